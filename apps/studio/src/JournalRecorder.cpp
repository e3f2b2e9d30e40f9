// Writes what a person does in the studio as a journal.
#include "JournalRecorder.h"

#include "Platform/Facts.h"

namespace studio {

namespace {

// Each kind is written with the verb that JournalPlayer's EventOf reads back. Accept and Reject
// concern the whole panel, so their lines leave the control out.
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
  // The list must not be empty. RecordCommand returns early on an empty one, and the selection's
  // list starts with "select".
  std::string line = words.front();
  for (std::size_t index = 1; index < words.size(); ++index) {
    line += ' ';
    line += qor::QuoteWord(words[index]);
  }
  return line;
}

} // namespace

bool JournalRecorder::Start(const std::filesystem::path& journal, std::string& error) {
  // The same stream serves every journal, so one still open is finished first, with its pending
  // typing, before _out is opened again.
  Stop();
  _out.open(journal, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!_out) {
    error = journal.string() + ": cannot be written";
    return false;
  }
  _file = journal;
  _modelFiles = 0;
  _selection.clear();
  _writtenSelection.reset();
  _typing.reset();
  WriteLine("# Recorded by Zundrel Studio");
  return true;
}

void JournalRecorder::Stop() {
  if (!IsRecording()) return;
  // Pending typing must go out before the close: WriteLine drops every line once the stream is
  // closed.
  FlushTyping();
  _out.close();
}

void JournalRecorder::WriteLine(const std::string& line) {
  if (!IsRecording()) return;
  _out << line << '\n';
  // Flushing after each line hands it to the system at once, so a studio that ends abruptly leaves
  // the lines recorded so far.
  _out.flush();
}

void JournalRecorder::FlushTyping() {
  if (!_typing) return;
  UserEvent typing = std::move(*_typing);
  _typing.reset();
  WriteLine(EventLine(typing));
}

void JournalRecorder::RecordModel(const std::filesystem::path& modelFile) {
  if (!IsRecording()) return;
  FlushTyping();
  std::error_code failure;
  // For a journal in /w/j and a model /w/m/p.zmodel.json this gives ../m/p.zmodel.json. The result
  // is empty when no relative path exists, as between two drives; the absolute path is then
  // written.
  std::filesystem::path shown = std::filesystem::relative(modelFile, _file.parent_path(), failure);
  if (failure || shown.empty()) shown = std::filesystem::absolute(modelFile, failure);
  WriteLine("model " + qor::QuoteWord(shown.generic_string()));
  // A model line starts a new session, without a selection.
  _writtenSelection.reset();
}

bool JournalRecorder::RecordModelText(const std::string& modelText, std::string& error) {
  if (!IsRecording()) return true;
  std::filesystem::path modelFile = _file;
  // `a.zjl` gives a.1.zmodel.json, then a.2.zmodel.json. The count restarts with each Start, so
  // recording again under the same name replaces these files.
  modelFile.replace_extension();
  modelFile += ".";
  modelFile += std::to_string(++_modelFiles);
  modelFile += ".zmodel.json";
  std::ofstream model(modelFile, std::ios::out | std::ios::trunc | std::ios::binary);
  model << modelText;
  // The stream is closed before it is tested, because a failure to write the last buffered bytes
  // shows only then.
  model.close();
  if (!model) {
    error = modelFile.string() + ": cannot be written";
    return false;
  }
  RecordModel(modelFile);
  return true;
}

void JournalRecorder::RecordLocale(const std::string& locale) {
  FlushTyping();
  WriteLine("locale " + qor::QuoteWord(locale));
}

void JournalRecorder::RecordSetting(const std::string& name, bool on) {
  FlushTyping();
  WriteLine("set " + qor::QuoteWord(name) + (on ? " on" : " off"));
}

void JournalRecorder::RecordSelection(const std::vector<std::string>& paths) {
  // Moving through the rows writes nothing; RecordCommand writes the selection that is current
  // when a command runs.
  _selection = paths;
}

void JournalRecorder::RecordCommand(const std::vector<std::string>& words) {
  if (!IsRecording() || words.empty()) return;
  FlushTyping();
  // An unset _writtenSelection differs from any selection, so the first command after Start or
  // after a `model` line selects again.
  if (!_writtenSelection || *_writtenSelection != _selection) {
    std::vector<std::string> select{"select"};
    select.insert(select.end(), _selection.begin(), _selection.end());
    if (!_selection.empty()) WriteLine(CommandLine(select));
    _writtenSelection = _selection;
  }
  WriteLine(CommandLine(words));
}

void JournalRecorder::RecordEvent(const UserEvent& event) {
  if (!IsRecording()) return;
  if (event.kind == UserEventKind::Type) {
    // Typing "1" then "12" in one editor leaves one pending event holding "12". Typing in another
    // editor writes the first one out, which keeps the lines in the order of the events.
    if (_typing && _typing->control != event.control) FlushTyping();
    _typing = event;
    return;
  }
  FlushTyping();
  WriteLine(EventLine(event));
}

void JournalRecorder::RecordComment(const std::string& text) {
  FlushTyping();
  WriteLine("# " + text);
}

} // namespace studio
