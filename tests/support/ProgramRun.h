// Runs one of the project's programs as a user's shell would, its outputs caught in files, for the
// tests that judge a program by its status and what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zundrel_test {

struct ProgramRun {
  /// The exit status; -1 when the program did not exit (a signal ended it).
  int status = -1;
  std::string out;
  std::string errors;
};

/// How a program is started besides its arguments.
struct RunSetting {
  /// Given as standard input; none: the test's own.
  std::optional<std::string> input;
  /// Where standard output goes instead of a file the run reads back (a full-disk device node of the test's own, for
  /// one).
  std::string outputTo;
  /// Put before the program on the shell's line, such as "env -u DISPLAY".
  std::string prefix;
};

/// A run given `text` as its standard input.
inline RunSetting WithInput(std::string text) {
  RunSetting setting;
  setting.input = std::move(text);
  return setting;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// `word` in single quotes for the shell.
inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// A folder of the current test's own, emptied first.
inline std::filesystem::path TestFolder(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
  for (char& c : unique)
    if (c == '/') c = '_';
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / unique;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

/// Runs `program` with `arguments` (each quoted for the shell).
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const RunSetting& setting = {}) {
  const std::filesystem::path folder = TestFolder("run");
  std::string command = setting.prefix.empty() ? "" : setting.prefix + " ";
  command += ShellQuoted(program);
  for (const std::string& argument : arguments)
    command += " " + ShellQuoted(argument);
  if (setting.input) {
    std::ofstream(folder / "in", std::ios::binary) << *setting.input;
    command += " <" + ShellQuoted((folder / "in").string());
  }
  command += " >" + ShellQuoted(setting.outputTo.empty() ? (folder / "out").string() : setting.outputTo);
  command += " 2>" + ShellQuoted((folder / "errors").string());
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(folder / "out");
  run.errors = ReadFile(folder / "errors");
  return run;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

} // namespace zundrel_test
