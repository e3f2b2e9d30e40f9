// `zundrel diff A B [PATH]`: what differs between two products, field by field, as diff answers:
// 0 when they are equal, 1 when they differ, 2 when one cannot be read.
#pragma once

#include "Platform/ProductModel.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>

namespace zundrel {

/// Loads what a command line names as a product (a model file, `URL#ROOT`...); null with `error`.
using ProductLoader = std::function<std::unique_ptr<qor::Product>(const std::string& model, std::string& error)>;

class DiffCommand {
public:
  /// Adds the subcommand to `app`; products are loaded through `load`.
  DiffCommand(CLI::App& app, ProductLoader load);

  /// True when the command line chose this command.
  bool Chosen() const;
  /// Compares and prints; the exit status. Never throws.
  int Run() const;

private:
  CLI::App* _command = nullptr;
  ProductLoader _load;
  std::string _before;
  std::string _after;
  std::string _path;
  bool _json = false;
};

} // namespace zundrel
