// Writes the roff of the manual page's generated sections.
#include "ManualPage.h"

#include <sstream>

namespace zundrel {
namespace {

/// The option's names in bold, its value in italics, as the synopsis of a man page writes them.
std::string OptionHead(const OptionView& option) {
  std::string head;
  // The font escapes stay outside RoffText, which would turn their backslashes into printed ones.
  // The names -o and --out become \fB\-o\fR, \fB\-\-out\fR.
  for (const std::string& name : option.names)
    head += (head.empty() ? "" : ", ") + std::string("\\fB") + RoffText(name) + "\\fR";
  if (!option.value.empty()) head += " \\fI" + RoffText(option.value) + "\\fR";
  return head;
}

std::string OptionBody(const OptionView& option) {
  std::string body = option.description;
  // The default is added before the escaping, so hyphens and backslashes in it are escaped too.
  if (!option.defaultValue.empty()) body += " (default: " + option.defaultValue + ")";
  return RoffText(body);
}

std::string PositionalUsage(const OptionView& positional) {
  std::string usage = "\\fI" + RoffText(positional.value) + "\\fR" + (positional.repeated ? " ..." : "");
  // The brackets enclose the dots as well: an optional, repeated FILE reads "[FILE ...]", a
  // required one "FILE ...".
  return positional.required ? usage : "[" + usage + "]";
}

void WriteOptions(std::ostringstream& out, const std::vector<OptionView>& options) {
  // .TP takes the next line as the tag and what follows as its indented text, so the head has to
  // stay on one line.
  for (const OptionView& option : options)
    out << ".TP\n" << OptionHead(option) << "\n" << OptionBody(option) << "\n";
}

void WritePositionals(std::ostringstream& out, const std::vector<OptionView>& positionals) {
  for (const OptionView& positional : positionals)
    out << ".TP\n" << PositionalUsage(positional) << "\n" << OptionBody(positional) << "\n";
}

std::string Synopsis(const ProgramView& program) {
  std::ostringstream out;
  if (program.commands.empty()) {
    out << ".B " << RoffText(program.name) << "\n[\\fIoptions\\fR]";
    for (const OptionView& positional : program.positionals)
      out << " " << PositionalUsage(positional);
    out << "\n";
  }
  const std::vector<NamedCommand> commands = RunnableCommands(program.commands);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const CommandView& command = *commands[i].command;
    // Without .br roff would fill the commands' synopses into one running paragraph.
    if (i > 0) out << ".br\n";
    out << ".B " << RoffText(program.name + " " + commands[i].name) << "\n[\\fIoptions\\fR]";
    for (const OptionView& positional : command.positionals)
      out << " " << PositionalUsage(positional);
    out << "\n";
  }
  return out.str();
}

/// A command under the name it is written with (`name`), and then each command it holds.
void WriteCommand(std::ostringstream& out, const std::string& name, const CommandView& command) {
  // The full stop is added here, so a command's description is expected to come without one.
  out << ".TP\n.B " << RoffText(name) << "\n" << RoffText(command.description) << ".";
  if (!command.footer.empty()) out << "\n" << RoffText(command.footer);
  out << "\n";
  // .RS and .RE indent the arguments below their command and must stay paired, so both are written
  // under the same condition.
  if (!command.positionals.empty() || !command.options.empty()) {
    out << ".RS\n";
    WritePositionals(out, command.positionals);
    WriteOptions(out, command.options);
    out << ".RE\n";
  }
  // Held commands come after .RE and thus stand at their holder's level, told apart by the full
  // name: "add" held by "set" is written as "set add".
  for (const CommandView& held : command.commands)
    WriteCommand(out, name + " " + held.name, held);
}

std::string Commands(const ProgramView& program) {
  std::ostringstream out;
  for (const CommandView& command : program.commands)
    WriteCommand(out, command.name, command);
  return out.str();
}

std::string Paragraphs(const std::vector<std::string>& paragraphs) {
  std::string text;
  for (const std::string& paragraph : paragraphs)
    text += (text.empty() ? "" : ".PP\n") + RoffText(paragraph) + "\n";
  return text;
}

void Replace(std::string& page, const std::string& marker, const std::string& text) {
  // The marker's newline is replaced with it, so a text must bring its own newline; an empty text
  // removes the line entirely.
  const std::string line = marker + "\n";
  // The search goes on behind the inserted text, so a marker spelled inside that text is left
  // alone and cannot be expanded again and again.
  for (std::size_t at = page.find(line); at != std::string::npos; at = page.find(line, at + text.size()))
    page.replace(at, line.size(), text);
}

} // namespace

std::string RoffText(const std::string& text) {
  std::string roff;
  bool lineStart = true;
  for (char c : text) {
    // A dot or apostrophe at the start of a line would be read as a roff request. The zero-width
    // \& before it makes ".5" print as it is.
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
  }
  return roff;
}

std::string ManualPage(std::string page, const ProgramView& program, const ManualTexts& texts,
                       const std::string& version) {
  std::ostringstream options;
  WritePositionals(options, program.positionals);
  WriteOptions(options, program.options);
  // Unlike the markers below, this one is matched without a newline, so it may stand within a
  // line; 9 is its length. It is replaced first, so texts inserted later keep any @VERSION@ they
  // hold.
  for (std::size_t at = page.find("@VERSION@"); at != std::string::npos; at = page.find("@VERSION@", at))
    page.replace(at, 9, version);
  Replace(page, "@SYNOPSIS@", Synopsis(program));
  Replace(page, "@DESCRIPTION@", RoffText(texts.description) + "\n");
  Replace(page, "@COMMANDS@", Commands(program));
  Replace(page, "@OPTIONS@", options.str());
  Replace(page, "@EXIT_STATUS@", RoffText(texts.exitStatus) + "\n");
  Replace(page, "@ENVIRONMENT@", Paragraphs(texts.environment));
  return page;
}

} // namespace zundrel
