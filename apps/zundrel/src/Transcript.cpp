// Writes transcripts, failures and errors.
#include "Transcript.h"

namespace zundrel {

// Writes a run's progress and results to one stream and its error messages to another, both held
// by reference, so they must outlive this object. Quiet drops commands, details, facts and notes;
// failures, errors and the summary are written regardless.
Transcript::Transcript(std::ostream& out, std::ostream& errors, bool quiet)
    : _out(out), _errors(errors), _quiet(quiet) {}

void Transcript::Command(const std::string& text) {
  if (!_quiet) _out << text << '\n';
}

void Transcript::Detail(const std::string& line) {
  if (_quiet) return;
  // A detail of several lines stays under its command.
  const std::size_t size = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
  std::size_t start = 0;
  // "a\nb\n" has size 3 here: start goes 0, 2, 4 and two indented lines come out. The test is <=
  // so that an empty text still gives one line.
  while (start <= size) {
    std::size_t end = line.find('\n', start);
    if (end == std::string::npos || end > size) end = size;
    _out << "  " << line.substr(start, end - start) << '\n';
    start = end + 1;
  }
}

void Transcript::Facts(const std::vector<qor::Fact>& facts) {
  for (const qor::Fact& fact : facts)
    Detail(qor::DescribeFact(fact));
}

void Transcript::Failure(const std::string& location, const std::string& what, const Verdict& verdict) {
  _out << location << ": failed: " << what << '\n';
  _out << "  expected: " << verdict.expected << '\n';
  _out << "  found:    " << verdict.found << '\n';
  _out.flush();
}

void Transcript::Failure(const std::string& location, const std::string& what) {
  _out << location << ": failed: " << what << '\n';
  _out.flush();
}

void Transcript::Error(const std::string& message) {
  // Flushed first so that earlier output comes before the error where both streams share a
  // terminal.
  _out.flush();
  _errors << message << '\n';
  _errors.flush();
}

void Transcript::Note(const std::string& line) {
  if (!_quiet) _out << line << '\n';
}

void Transcript::Summary(int passed, int failed) {
  _out << passed << " passed, " << failed << " failed\n";
  _out.flush();
}

} // namespace zundrel
