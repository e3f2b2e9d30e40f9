// Plays monkey steps through the same user events as journals, in a session of the runner.
#include "MonkeyPlayer.h"

#include "Journal/UserEvents.h"
#include "JournalRunner.h"

#include "CommandFramework.h"
#include "Platform/DialogEngine.h"
#include "Platform/JournalWords.h"
#include "Platform/UiModel.h"

namespace zundrel {
namespace {

const char* VerbWord(Verb verb) {
  switch (verb) {
  case Verb::Select:
    return "select";
  case Verb::Edit:
    return "edit";
  case Verb::Type:
    return "type";
  case Verb::Finish:
    return "finish";
  case Verb::Click:
    return "click";
  case Verb::Tick:
    return "tick";
  case Verb::Untick:
    return "untick";
  case Verb::Choose:
    return "choose";
  case Verb::Ok:
    return "ok";
  case Verb::Cancel:
    return "cancel";
  default:
    return "?";
  }
}

} // namespace

JournalCommand MakeCommand(Verb verb, std::vector<std::string> arguments) {
  JournalCommand command;
  command.verb = verb;
  command.text = VerbWord(verb);
  for (const std::string& word : arguments) {
    command.text += ' ';
    command.text += qor::QuoteWord(word);
  }
  command.arguments = std::move(arguments);
  return command;
}

std::unique_ptr<MonkeyPlayer> MonkeyPlayer::Open(const std::filesystem::path& model,
                                                 const qor::SessionSettings& settings, std::string& error) {
  if (const std::string& failure = LoadModuleOnce(); !failure.empty()) {
    error = failure;
    return nullptr;
  }
  std::unique_ptr<MonkeyPlayer> player(new MonkeyPlayer());
  // Taken before anything of the session exists, so that the account covers the product too.
  player->_account.emplace();
  player->_session = Session::Load(model, settings, error);
  if (!player->_session) return nullptr;
  player->_session->MakeCurrent(&player->_view);
  player->_checks.emplace(player->_session->Product());
  return player;
}

StepOutcome MonkeyPlayer::Play(const JournalCommand& command) {
  const std::size_t factsBefore = qor::FactCount();
  StepOutcome outcome;
  if (command.verb == Verb::Select) {
    outcome.refused = Select(command.arguments);
  } else if (command.verb == Verb::Edit) {
    outcome.refused = Edit();
  } else {
    outcome.refused = MakeUserEvent(command);
  }
  if (outcome.refused.empty()) outcome.failure = _checks->AfterEvent(command.verb, qor::FactsSince(factsBefore));
  return outcome;
}

std::optional<MonkeyFailure> MonkeyPlayer::Close() {
  _session->Close();
  const std::vector<std::string> left = _account->Left();
  if (left.empty()) return std::nullopt;
  std::string classes;
  for (const std::string& name : left)
    classes += (classes.empty() ? "" : ", ") + name;
  return MonkeyFailure{"objects left",
                       "the session left " + std::to_string(left.size()) + " platform objects alive: " + classes};
}

std::string MonkeyPlayer::Select(const std::vector<std::string>& paths) {
  return _session->Select(paths);
}

std::string MonkeyPlayer::Edit() {
  if (qor::FrontDialog()) return "a panel is open already";
  QORPathElement* path = QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(),
                                                           _session->Selection().GetElement(1), "QORPathElement");
  if (!path) return "nothing is selected to edit";
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  _checks->BeforeEdit(_session->Product().PathOf(leaf));
  QORCommand* command = nullptr;
  qor::RunEvent([&] {
    QORIEdit_var edit(leaf);
    if (edit) command = edit->Activate(path);
  });
  if (command) QORDialogEngine::Start(command, _session->Father());
  return "";
}

} // namespace zundrel
