// Writes what a person does in the studio as a journal.
// `zundrel replay` runs it to the same final model: the model, the selections, the commands and
// the user events on the panels.
#pragma once

#include "UserEvent.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace studio {

class JournalRecorder {
public:
  /// Starts a journal in `journal` (created or replaced). Fails with a message naming the file.
  /// The journal is written whole, as every file of the programs is (the atomic save), each time a
  /// line is added: a link is followed, a device or another user's file is never replaced, and
  /// a crash leaves the journal as it was after its last whole line.
  bool Start(const std::filesystem::path& journal, std::string& error);
  /// Writes what is pending and closes the journal.
  void Stop();
  bool IsRecording() const { return _recording; }
  /// Why the last write of the journal failed ("" when it did not); the next line tries again.
  const std::string& WriteError() const { return _writeError; }
  /// While suspended nothing is written (a trial run that is taken back); the selection is still
  /// followed.
  void SetSuspended(bool suspended) { _suspended = suspended; }
  const std::filesystem::path& GetFile() const { return _file; }

  /// `model FILE`, relative to the journal's folder when it can be; the next command selects again.
  void RecordModel(const std::filesystem::path& modelFile);
  /// Writes `modelText` into a model file beside the journal (<journal>.N.zmodel.json) and
  /// records it as the model.
  bool RecordModelText(const std::string& modelText, std::string& error);
  void RecordLocale(const std::string& locale);
  void RecordSetting(const std::string& name, bool on);

  /// The selection the next command acts on; written just before that command, when it changed.
  void RecordSelection(const std::vector<std::string>& paths);
  /// A command on the selection: `edit`, `publish`, `create NAME`, `reorder ...`.
  void RecordCommand(const std::vector<std::string>& words);
  /// A user event on a panel. Successive typing in one editor is written as one `type` line with
  /// the text it left, since the journal replays a `type` as typing that whole text.
  void RecordEvent(const UserEvent& event);

  /// An expectation, from its words after `expect`; each word quoted when it needs it.
  void RecordExpectation(const std::vector<std::string>& words);

private:
  void WriteLine(const std::string& line);
  bool Writing() const { return IsRecording() && !_suspended; }
  void FlushTyping();

  /// Writes the journal's text as the whole file.
  bool Save(std::string& error);

  std::filesystem::path _file;
  bool _recording = false;
  std::string _text;
  std::string _writeError;
  int _modelFiles = 0;
  std::vector<std::string> _selection;
  std::optional<std::vector<std::string>> _writtenSelection;
  std::optional<UserEvent> _typing;
  bool _suspended = false;
};

} // namespace studio
