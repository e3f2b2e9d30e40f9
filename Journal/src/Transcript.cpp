// Writes transcripts, failures and errors.
#include "Journal/Transcript.h"

#include "Platform/Repository.h"

namespace zundrel {
namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// A message that quotes a huge word of a journal keeps its head and its tail, so that it still
/// says where and what, and stays readable.
std::string Abridged(const std::string& message) {
  constexpr std::size_t kLimit = 1000;
  constexpr std::size_t kHead = 600;
  constexpr std::size_t kTail = 200;
  if (message.size() <= kLimit) return message;
  std::size_t head = kHead;
  while (head > 0 && IsContinuationByte(message[head]))
    --head;
  std::size_t tail = message.size() - kTail;
  while (tail < message.size() && IsContinuationByte(message[tail]))
    ++tail;
  return message.substr(0, head) + " [... " + std::to_string(tail - head) + " bytes ...] " + message.substr(tail);
}

} // namespace

Transcript::Transcript(std::ostream& out, std::ostream& errors, bool quiet)
    : _out(out), _errors(errors), _quiet(quiet) {}

// Every line goes out through MaskPassword: a journal's model line may hold a repository's
// password, and so may what a message quotes of it.
void Transcript::Command(const std::string& text) {
  if (!_quiet) _out << qor::MaskPassword(text) << '\n';
}

void Transcript::Detail(const std::string& line) {
  if (_quiet) return;
  // A detail of several lines stays under its command.
  const std::size_t size = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
  std::size_t start = 0;
  while (start <= size) {
    std::size_t end = line.find('\n', start);
    if (end == std::string::npos || end > size) end = size;
    _out << "  " << qor::MaskPassword(line.substr(start, end - start)) << '\n';
    start = end + 1;
  }
}

void Transcript::Facts(const std::vector<qor::Fact>& facts) {
  for (const qor::Fact& fact : facts)
    Detail(qor::DescribeFact(fact));
}

void Transcript::Failure(const std::string& location, const std::string& what, const Verdict& verdict) {
  const std::string failure = location + ": failed: " + qor::MaskPassword(what) + "\n  expected: " +
                              verdict.expected + "\n  found:    " + verdict.found;
  _problems.push_back(failure);
  _out << failure << '\n';
  _out.flush();
}

void Transcript::Failure(const std::string& location, const std::string& what) {
  _problems.push_back(location + ": failed: " + qor::MaskPassword(what));
  _out << _problems.back() << '\n';
  _out.flush();
}

void Transcript::Error(const std::string& message) {
  _problems.push_back(Abridged(qor::MaskPassword(message)));
  _out.flush();
  _errors << _problems.back() << '\n';
  _errors.flush();
}

void Transcript::Note(const std::string& line) {
  if (!_quiet) _out << qor::MaskPassword(line) << '\n';
}

void Transcript::FailedJournals(const std::vector<std::string>& journals) {
  if (journals.empty()) return;
  _out << "Failed journals:\n";
  for (const std::string& journal : journals)
    _out << "  " << qor::MaskPassword(journal) << '\n';
}

void Transcript::BeginJournal() {
  _problems.clear();
}

void Transcript::Summary(int passed, int failed) {
  _out << passed << " passed, " << failed << " failed\n";
  _out.flush();
}

} // namespace zundrel
