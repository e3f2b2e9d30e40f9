// Writes what a person does in the studio as a journal.
#include "JournalRecorder.h"

#include "Platform/AtomicSave.h"
#include "Platform/JournalWords.h"

namespace studio {

namespace {

// Turns what a person does into journal lines, gathered in one text that is saved whole each time
// a line is added. Start has to succeed before the other methods write anything. Typing waits as a
// pending event and the selection as a remembered list, and both reach the text only when a later
// step calls for them. The methods that write a line therefore flush the typing first, which keeps
// the journal in the order things happened.
std::string EventLine(const UserEvent& event) {
  std::string control = qor::QuoteWord(event.control);
  switch (event.kind) {
  case UserEventKind::Type:
    return "type " + control + " " + qor::QuoteText(event.text);
  case UserEventKind::Finish:
    return "finish " + control;
  case UserEventKind::Click:
    return "click " + control;
  case UserEventKind::Tick:
    return "tick " + control;
  case UserEventKind::Untick:
    return "untick " + control;
  case UserEventKind::Choose:
    return "choose " + control + " " + std::to_string(event.line);
  case UserEventKind::Accept:
    return "ok";
  case UserEventKind::Reject:
    return "cancel";
  }
  return std::string();
}

// The command word first, then its arguments, each quoted when it needs it.
std::string CommandLine(const std::vector<std::string>& words) {
  std::string line = words.front();
  for (std::size_t index = 1; index < words.size(); ++index) {
    line += ' ';
    line += qor::QuoteWord(words[index]);
  }
  return line;
}

} // namespace

bool JournalRecorder::Start(const std::filesystem::path& journal, std::string& error) {
  // A recording still running must be completed while _file and _text are still its own.
  Stop();
  _text = "# Recorded by Zundrel Studio\n";
  _file = journal;
  // Saving the heading line at once shows whether the file can be written; on failure _recording
  // stays false, as Stop left it.
  if (!Save(error)) {
    _text.clear();
    return false;
  }
  _recording = true;
  _modelFiles = 0;
  _selection.clear();
  _writtenSelection.reset();
  _typing.reset();
  _suspended = false;
  _writeError.clear();
  return true;
}

void JournalRecorder::Stop() {
  if (!IsRecording()) return;
  // Must come before _recording is cleared, because WriteLine drops lines once nothing is being
  // recorded.
  FlushTyping();
  // After a failed write the text still holds every line, so one more save can bring the file up
  // to date.
  if (!_writeError.empty()) Save(_writeError);
  _recording = false;
  _text.clear();
}

bool JournalRecorder::Save(std::string& error) {
  return qor::SaveFileAtomically(_file, _text, error);
}

void JournalRecorder::WriteLine(const std::string& line) {
  if (!IsRecording()) return;
  _text += line;
  _text += '\n';
  std::string error;
  // The line stays in _text even when the save fails, so the next save, which writes the whole
  // text, includes it.
  _writeError = Save(error) ? std::string() : error;
}

void JournalRecorder::FlushTyping() {
  if (!_typing) return;
  UserEvent typing = std::move(*_typing);
  // Moving the event out leaves the optional engaged, so it is reset by hand; otherwise the same
  // typing would be written again.
  _typing.reset();
  WriteLine(EventLine(typing));
}

void JournalRecorder::RecordModel(const std::filesystem::path& modelFile) {
  if (!Writing()) return;
  FlushTyping();
  std::error_code failure;
  std::filesystem::path shown = std::filesystem::relative(modelFile, _file.parent_path(), failure);
  // No relative path exists between two drives, for example; the line then names the model by its
  // absolute path.
  if (failure || shown.empty()) shown = std::filesystem::absolute(modelFile, failure);
  WriteLine("model " + qor::QuoteWord(shown.generic_string()));
  // A model line starts a new session, without a selection.
  _writtenSelection.reset();
}

bool JournalRecorder::RecordModelText(const std::string& modelText, std::string& error) {
  if (!Writing()) return true;
  std::filesystem::path modelFile = _file;
  modelFile.replace_extension();
  modelFile += ".";
  // For run.zjl the first model goes to run.1.zmodel.json and the second to run.2.zmodel.json.
  modelFile += std::to_string(++_modelFiles);
  modelFile += ".zmodel.json";
  if (!qor::SaveFileAtomically(modelFile, modelText, error)) return false;
  RecordModel(modelFile);
  return true;
}

void JournalRecorder::RecordLocale(const std::string& locale) {
  if (_suspended) return;
  FlushTyping();
  WriteLine("locale " + qor::QuoteWord(locale));
}

void JournalRecorder::RecordSetting(const std::string& name, bool on) {
  if (_suspended) return;
  FlushTyping();
  WriteLine("set " + qor::QuoteWord(name) + (on ? " on" : " off"));
}

void JournalRecorder::RecordSelection(const std::vector<std::string>& paths) {
  _selection = paths;
}

void JournalRecorder::RecordCommand(const std::vector<std::string>& words) {
  if (!Writing() || words.empty()) return;
  FlushTyping();
  // Two commands on the same selection A give one select line followed by both commands; an unset
  // _writtenSelection counts as changed.
  if (!_writtenSelection || *_writtenSelection != _selection) {
    std::vector<std::string> select{"select"};
    select.insert(select.end(), _selection.begin(), _selection.end());
    if (!_selection.empty()) WriteLine(CommandLine(select));
    _writtenSelection = _selection;
  }
  WriteLine(CommandLine(words));
}

void JournalRecorder::RecordEvent(const UserEvent& event) {
  if (!Writing()) return;
  if (event.kind == UserEventKind::Type) {
    // Typing "a" and then "ab" in one control leaves a single pending event holding "ab"; typing
    // in another control writes that one out first.
    if (_typing && _typing->control != event.control) FlushTyping();
    _typing = event;
    return;
  }
  FlushTyping();
  WriteLine(EventLine(event));
}

void JournalRecorder::RecordExpectation(const std::vector<std::string>& words) {
  if (!Writing() || words.empty()) return;
  FlushTyping();
  WriteLine(CommandLine(words));
}

} // namespace studio
