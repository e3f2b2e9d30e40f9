// How the studio shows warnings, message boxes and questions.
// Modal dialogs for a person, or a record that never waits (journal replay in the window, tests).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace studio {

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class SaveAnswer { Save, Discard, Cancel };
/// Whether a confirmation offers to go on (there is something to go on with).
enum class AcceptButton { Enabled, Disabled };

class MessagePresenter {
public:
  virtual ~MessagePresenter() = default;
  /// A modal warning; returns when it was closed.
  virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text) = 0;
  /// A modal message with an icon; returns when it was closed.
  virtual void ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) = 0;
  /// Whether to save unsaved changes before they would be lost.
  virtual SaveAnswer AskToSave(QWidget* parent, const QString& title, const QString& question) = 0;
  /// The file to save into, starting from `proposed`; "" when the user cancels.
  virtual QString AskForSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                                 const QString& filter) = 0;
  /// The changes something would make, as a table under `columns`; true when the user goes on
  /// (`accept` names that button, which `button` may show disabled: then only cancelling is left).
  virtual bool ConfirmChanges(QWidget* parent, const QString& title, const QStringList& columns,
                              const std::vector<QStringList>& rows, const QString& accept, AcceptButton button) = 0;
};

/// Modal QMessageBox dialogs.
class DialogPresenter : public MessagePresenter {
public:
  void ShowWarning(QWidget* parent, const QString& title, const QString& text) override;
  void ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override;
  SaveAnswer AskToSave(QWidget* parent, const QString& title, const QString& question) override;
  QString AskForSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                         const QString& filter) override;
  bool ConfirmChanges(QWidget* parent, const QString& title, const QStringList& columns,
                      const std::vector<QStringList>& rows, const QString& accept, AcceptButton button) override;
};

/// Keeps what would have been shown and answers questions with a preset answer.
class RecordingPresenter : public MessagePresenter {
public:
  struct Shown {
    bool warning = false;
    MessageIcon icon = MessageIcon::None;
    QString title;
    QString text;
  };

  void ShowWarning(QWidget* parent, const QString& title, const QString& text) override;
  void ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override;
  SaveAnswer AskToSave(QWidget* parent, const QString& title, const QString& question) override;
  /// Answers the file set with SetSaveFile ("" unless set), and counts the question.
  QString AskForSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                         const QString& filter) override;
  /// Keeps the rows shown and answers SetConfirmAnswer's answer (false unless set).
  bool ConfirmChanges(QWidget* parent, const QString& title, const QStringList& columns,
                      const std::vector<QStringList>& rows, const QString& accept, AcceptButton button) override;

  const std::vector<Shown>& GetShown() const { return _shown; }
  void SetConfirmAnswer(bool answer) { _confirm = answer; }
  /// The rows of the last ConfirmChanges (none before any).
  const std::vector<QStringList>& ConfirmedRows() const { return _confirmedRows; }
  /// The accept button of the last ConfirmChanges: its text, and whether it was enabled.
  const QString& ConfirmedAccept() const { return _confirmedAccept; }
  bool ConfirmedAcceptEnabled() const { return _confirmedButton == AcceptButton::Enabled; }
  void Clear() { _shown.clear(); }
  void SetSaveAnswer(SaveAnswer answer) { _answer = answer; }
  int QuestionCount() const { return _questions; }
  void SetSaveFile(const QString& file) { _saveFile = file; }
  int FileQuestionCount() const { return _fileQuestions; }
  /// The file the last file question proposed.
  const QString& ProposedFile() const { return _proposedFile; }
  /// Called with each record as it is made.
  void SetListener(std::function<void(const Shown&)> listener) { _listener = std::move(listener); }

private:
  void Keep(Shown shown);

  std::vector<Shown> _shown;
  SaveAnswer _answer = SaveAnswer::Cancel;
  int _questions = 0;
  QString _saveFile;
  int _fileQuestions = 0;
  QString _proposedFile;
  bool _confirm = false;
  std::vector<QStringList> _confirmedRows;
  QString _confirmedAccept;
  AcceptButton _confirmedButton = AcceptButton::Enabled;
  std::function<void(const Shown&)> _listener;
};

} // namespace studio
