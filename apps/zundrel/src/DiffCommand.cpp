// The diff command: both products loaded, their states compared, the difference printed.
#include "DiffCommand.h"

#include "Platform/ProductCompare.h"
#include "Platform/ProductState.h"
#include "Platform/Repository.h"

#include <iostream>
#include <new>

namespace zundrel {

namespace {

constexpr int kEqual = 0;
constexpr int kDifferent = 1;
constexpr int kCannotCompare = 2;

} // namespace

DiffCommand::DiffCommand(CLI::App& app, ProductLoader load) : _load(std::move(load)) {
  _command = app.add_subcommand("diff", "Compare two products field by field; exit 0 when they are equal, 1 when "
                                        "they differ, 2 when one cannot be read");
  _command->add_option("a", _before, "Model file (.zmodel.json), or URL#ROOT of a repository")->required();
  _command->add_option("b", _after, "Model file (.zmodel.json), or URL#ROOT of a repository")->required();
  _command->add_option("path", _path, "Compare only this path and what it holds, such as Bracket/Arm.1");
  _command->add_flag("--json", _json, "Print the difference as JSON, for tools");
  _command->fallthrough();
}

bool DiffCommand::Chosen() const {
  return _command->parsed();
}

int DiffCommand::Run() const {
  try {
    std::string error;
    std::unique_ptr<qor::Product> before = _load(_before, error);
    std::unique_ptr<qor::Product> after = before ? _load(_after, error) : nullptr;
    if (!after) {
      std::cerr << error << '\n';
      return kCannotCompare;
    }
    const qor::ProductState old = qor::StateOf(*before);
    const qor::ProductState now = qor::StateOf(*after);
    if (!_path.empty() && !old.Find(_path) && !now.Find(_path)) {
      std::cerr << "zundrel diff: nothing at '" << _path << "' in " << qor::MaskPassword(_before) << " or "
                << qor::MaskPassword(_after) << '\n';
      return kCannotCompare;
    }
    const qor::ProductDifference difference = qor::CompareStates(old, now, _path);
    std::cout << (_json ? qor::DifferenceJson(difference, qor::MaskPassword(_before), qor::MaskPassword(_after))
                        : qor::DifferenceText(difference));
    return difference.Empty() ? kEqual : kDifferent;
  } catch (const std::bad_alloc&) {
    std::cerr << "zundrel diff: not enough memory\n";
    return kCannotCompare;
  }
}

} // namespace zundrel
