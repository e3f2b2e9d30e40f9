// Sets a parameter's value, title or description through the module's edit panel, as a person
// would: the edit command runs on the parameter, the text is typed into the panel's field (or the
// line of its list that holds the value chosen), editing finished and OK pressed, exactly as a
// journal would, so that the module's checks, warnings and writes stay the only road to the
// parameter. Each front end runs it on its own session through a PanelHost: the studio with the
// panel held off the screen, the runner without a screen.
#pragma once

#include "Exchange/ExchangeText.h"
#include "Exchange/InPlaceField.h"
#include "Exchange/ParameterExchange.h"

#include "Journal/JournalSyntax.h"

#include "Platform/ProductModel.h"

#include <string>
#include <vector>

namespace zundrel {

/// What a front end lends the panel edit: its session, and what it does around each step.
class PanelHost {
public:
  virtual ~PanelHost() = default;
  /// The product edited (borrowed); null when none is open.
  virtual const qor::Product* Product() const = 0;
  /// Makes the parameter at `path` the selection; "" when it is, else why not.
  virtual std::string Select(const std::string& path) = 0;
  /// Starts the module's edit command on the selection; empty when it runs, else why not.
  virtual ExchangeText StartEdit() = 0;
  /// Told after each user event made on the panel, as the front end's view would have told it.
  virtual void EventMade(const JournalCommand& event) = 0;
  /// Ends a command that its panel's Cancel did not end: nothing is left running out of sight.
  virtual void EndCommands() = 0;
  /// Whether the command that ended last changed the product (and the change was kept).
  virtual bool LastCommandChangedProduct() = 0;
  /// Gives the parameter at `path` the formula `text` ("" takes it away), as the front end's own
  /// command (a formula is the product's, no field of the module's panel); empty when it was set,
  /// else why not.
  virtual ExchangeText SetFormula(const std::string& path, const std::string& text) = 0;
};

/// What to do when the panel's editor for the field is off or hidden (a list of several values,
/// no value, a port).
enum class WhenNotInPlace {
  /// The panel stays, with the command running: the user goes on there.
  OpenPanel,
  /// The command is cancelled and the edit refused (a paste, an import).
  Refuse,
};

struct PanelOutcome {
  enum class Result {
    Applied,   // the module took it
    Unchanged, // the module ended the command without a change
    Refused,   // a warning or the panel refused it; the command was cancelled
    InPanel,   // the panel stays instead (WhenNotInPlace::OpenPanel)
    NotRun,    // no command could run (nothing open, a command running, no edit command)
  };
  Result result = Result::NotRun;
  /// Why it was refused or not run, in the module's words where it said something.
  ExchangeText why;
};

/// The name of the panel's editor for `field`.
const char* PanelControlOf(InPlaceField field);

/// Edits the parameter at `path` through the panel: selects it, starts the edit command, types
/// `text` into the field's editor and finishes it, or chooses the line of the panel's list that
/// holds it (a Boolean, one of authorized values: LineForValue), then presses OK. A warning or a
/// message on finishing or on OK cancels the command, and is the reason given.
PanelOutcome EditThroughPanel(PanelHost& host, const std::string& path, InPlaceField field, const std::string& text,
                              WhenNotInPlace policy);

/// Tries each edit of `edits` that is not refused yet through the panel (a formula through the
/// host), and refuses with the module's reason those that it would not make. The caller takes back what the tries
/// changed.
void TryEdits(PanelHost& host, std::vector<PlannedEdit>& edits);

/// What ApplyEdits made.
struct AppliedEdits {
  int changed = 0;
  /// The edits that were not made, each with why (those refused before and those the module
  /// refused now).
  std::vector<PlannedEdit> refused;
};
/// Makes every edit of `edits` that is not refused through the panel (a formula through the host),
/// in order.
AppliedEdits ApplyEdits(PanelHost& host, const std::vector<PlannedEdit>& edits);

} // namespace zundrel
