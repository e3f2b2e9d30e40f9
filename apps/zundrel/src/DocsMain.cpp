// zundrel-docs: writes, at build time, the manual page and the shell completions of zundrel from
// the description of its command line that --help shows, so that they cannot drift apart.
//   zundrel-docs man TEMPLATE OUTPUT | bash OUTPUT | zsh OUTPUT
#include "CommandLine.h"
#include "CommandLineView.h"
#include "ManualPage.h"
#include "ShellCompletion.h"

#include "Platform/AtomicSave.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage() {
  std::cerr << "usage: zundrel-docs man TEMPLATE OUTPUT | bash OUTPUT | zsh OUTPUT\n";
  return 2;
}

int Write(const std::string& file, const std::string& text) {
  std::string error;
  if (qor::SaveFileAtomically(file, text, error)) return 0;
  std::cerr << "zundrel-docs: " << error << '\n';
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  zundrel::Options options;
  const zundrel::CommandLine commandLine(options);
  const zundrel::ProgramView program = zundrel::ViewOf(commandLine.App());
  const std::string kind = argv[1];
  if (kind == "man" && argc == 4) {
    std::ifstream in(argv[2]);
    std::ostringstream page;
    page << in.rdbuf();
    if (!in) {
      std::cerr << "zundrel-docs: cannot read " << argv[2] << '\n';
      return 1;
    }
    return Write(argv[3],
                 zundrel::ManualPage(page.str(), program, zundrel::CommandLine::Manual(), ZUNDREL_VERSION));
  }
  if (kind == "bash" && argc == 3) return Write(argv[2], zundrel::BashCompletion(program));
  if (kind == "zsh" && argc == 3) return Write(argv[2], zundrel::ZshCompletion(program));
  return Usage();
}
