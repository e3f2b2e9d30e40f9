// zundrel-studio-manual: writes, at build time, the studio's manual page from its option table, the
// one its --help shows.
//   zundrel-studio-manual TEMPLATE OUTPUT
#include "StudioOptionTable.h"

#include "CommandLineView.h"
#include "ManualPage.h"

#include "Platform/AtomicSave.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Builds a description of the program from the studio's option tables, hands it to ManualPage with
// the fixed texts and the template, and saves the result. Every table entry passes through ViewOf,
// which puts two dashes before the name; main then undoes this for the positional argument. The
// template is read before the output is written, and each failure ends with a message on standard
// error and a nonzero status.
zundrel::OptionView ViewOf(const studio::StudioOptionText& option) {
  zundrel::OptionView view;
  view.names = {std::string("--") + option.name};
  view.value = option.valueName;
  view.description = option.description;
  return view;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zundrel-studio-manual TEMPLATE OUTPUT\n";
    return 2;
  }
  zundrel::ProgramView program;
  program.name = "zundrel-studio";
  program.description = studio::kStudioDescription;
  for (const studio::StudioOptionText& option : studio::kStudioOptions)
    program.options.push_back(ViewOf(option));
  for (const studio::StudioOptionText& option : studio::kStudioInformationOptions)
    program.options.push_back(ViewOf(option));
  zundrel::OptionView argument = ViewOf(studio::kStudioArgument);
  // ViewOf made the name two dashes plus the table's name; a positional argument is typed without
  // them, so the bare name replaces it.
  argument.names = {studio::kStudioArgument.name};
  program.positionals.push_back(argument);

  const zundrel::ManualTexts texts{
      studio::kStudioDescription,
      "0 when the window was closed, 1 when the command line is wrong or the output cannot be written. With "
      "--replay, the worst status of the journals, as zundrel replay gives it: 0 every expectation held, 1 one did "
      "not, 2 a journal could not be run.",
      {"LC_ALL, LC_MESSAGES, LANG: the language of the window and the panels, when --locale is not given: the first "
       "of them that is set decides; a French locale gives French, every other locale English.",
       "DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM: where the window is shown, as for every Qt program; --help and "
       "--version need none of them."}};
  std::ifstream in(argv[1]);
  std::ostringstream page;
  page << in.rdbuf();
  // A template that could not be opened left `in` failed from its construction, so this test after
  // the copy still catches it, before the output is touched.
  if (!in) {
    std::cerr << "zundrel-studio-manual: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string error;
  if (!qor::SaveFileAtomically(argv[2], zundrel::ManualPage(page.str(), program, texts, ZUNDREL_VERSION), error)) {
    std::cerr << "zundrel-studio-manual: " << error << '\n';
    return 1;
  }
  return 0;
}
