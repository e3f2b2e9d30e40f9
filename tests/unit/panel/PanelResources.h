// A resource folder for one test: the shipped catalogs and a copy of the panel's style without one
// of its controls, or with a label in its place.
#pragma once

#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

enum class Change { Remove, MakeLabel };

/// A resource folder with the shipped catalogs and a copy of the panel's style in which one control
/// is removed or turned into a label.
class ReducedResources {
public:
  ReducedResources(const std::string& control, Change change) {
    const std::filesystem::path shipped = qor::DefaultResourceDir();
    _dir = std::filesystem::temp_directory_path() / ("zundrel-panel-" + control + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir / "styles");
    std::filesystem::copy(shipped / "catalogs", _dir / "catalogs", std::filesystem::copy_options::recursive);
    std::ifstream in(shipped / "styles" / StyleFile);
    std::ofstream out(_dir / "styles" / StyleFile);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, name;
      words >> kind >> name;
      if (name != control) {
        out << line << '\n';
        continue;
      }
      found = true;
      if (change == Change::MakeLabel) out << "    label " << control << '\n';
    }
    EXPECT_TRUE(found) << control << " is not in the shipped style";
  }
  ~ReducedResources() { std::filesystem::remove_all(_dir); }
  const std::filesystem::path& Dir() const { return _dir; }

private:
  static constexpr const char* StyleFile = "QORPLMParmEditPanel.QORSYPStyle.zstyle";
  std::filesystem::path _dir;
};
