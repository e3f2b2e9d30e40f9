// The panel edit on a journal session, for a front end without a screen (the runner's table
// import): the module's edit command started as a journal's `edit` line starts it, nothing told
// of the events made.
#pragma once

#include "Exchange/PanelEdit.h"

#include "Journal/Session.h"

#include "Platform/ProductChanges.h"

#include <memory>

namespace zundrel {

class SessionPanelHost final : public PanelHost {
public:
  /// Borrowed; it outlives the host and is the current session while the host edits.
  explicit SessionPanelHost(Session& session) : _session(session) {}

  const qor::Product* Product() const override { return &_session.Product(); }
  std::string Select(const std::string& path) override;
  ExchangeText StartEdit() override;
  void EventMade(const JournalCommand&) override {}
  void EndCommands() override;
  bool LastCommandChangedProduct() override;
  ExchangeText SetFormula(const std::string& path, const std::string& text) override;

private:
  Session& _session;
  /// What the command started last changed, until asked.
  std::unique_ptr<qor::ChangeRecording> _recording;
};

} // namespace zundrel
