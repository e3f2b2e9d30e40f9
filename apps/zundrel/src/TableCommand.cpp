// A product's parameters to and from a CSV file, through the studio's exchange.
#include "TableCommand.h"

#include "HeadlessView.h"
#include "StandardInput.h"

#include "Exchange/ParameterExchange.h"
#include "Exchange/ParameterGroups.h"
#include "Exchange/SessionPanelHost.h"

#include "Journal/Executor.h"
#include "Journal/Session.h"

#include "Platform/AtomicSave.h"
#include "Platform/Facts.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/Repository.h"
#include "Platform/ShownText.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace zundrel {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kCannot = 2;

/// What messages call the CSV file.
std::string FileName(const std::string& file) {
  return IsStandardInput(file) ? kStandardInputName : file;
}

/// The whole of `in`, at most `maxBytes` of it (0: no limit); nothing, with `error` naming `name`,
/// when it holds more or cannot be read.
std::optional<std::string> ReadBounded(std::istream& in, std::uint64_t maxBytes, const std::string& name,
                                       std::string& error) {
  std::string text;
  std::array<char, 1 << 16> piece{};
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (maxBytes != 0 && text.size() + got > maxBytes) {
      error =
          name + ": too large to read (more than " + std::to_string(maxBytes) + " bytes; --max-model-size allows more)";
      return std::nullopt;
    }
    text.append(piece.data(), got);
  }
  if (in.bad()) {
    error = name + ": cannot be read";
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReadCsv(const std::string& file, std::uint64_t maxBytes, std::string& error) {
  if (IsStandardInput(file)) return ReadStandardInput(maxBytes, error);
  std::error_code notAFolder;
  std::ifstream in(file, std::ios::binary);
  // A folder opens like a file and reads as empty: it would pass as a file that changes nothing.
  if (!in || std::filesystem::is_directory(file, notAFolder)) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  return ReadBounded(in, maxBytes, file, error);
}

/// A session on the product `model` names: a model file, `URL#ROOT` (relative SQLite paths from
/// the working folder), or standard input for '-'.
std::unique_ptr<Session> OpenSession(const TableRequest& request, std::string& error) {
  if (const qor::ModuleLoadResult& modules = LoadModulesOnce(); !modules.ok) {
    error = "cannot load the modules: " + modules.message;
    return nullptr;
  }
  if (IsStandardInput(request.model)) {
    const std::optional<std::string> text = ReadStandardInput(request.maxInputBytes, error);
    return text ? Session::LoadText(*text, kStandardInputName, request.settings, error) : nullptr;
  }
  if (qor::IsRepositoryUrl(request.model)) return Session::Open(request.model, ".", request.settings, error);
  return Session::Load(request.model, request.settings, error);
}

/// A text of the file or the product as a line shows it: control characters escaped, so that no
/// text passes for a line of its own; an empty one said so.
std::string Shown(const std::string& text) {
  return text.empty() ? "(empty)" : qor::EscapeControls(text);
}

/// "line 3, Bracket/Width, value: 40 mm → 45 mm: changes"
void PrintEdit(std::ostream& out, const PlannedEdit& edit) {
  out << "line " << edit.sourceRow << ", " << qor::EscapeControls(edit.path) << ", " << ColumnOfField(edit.field)
      << ": " << Shown(edit.oldText) << " \u2192 " << Shown(edit.newText) << ": "
      << (edit.refused.IsEmpty() ? std::string("changes") : "refused: " + qor::EscapeControls(edit.refused.English()))
      << '\n';
}

std::string Changes(std::size_t count) {
  return count == 1 ? "1 change" : std::to_string(count) + " changes";
}

/// Writes what the import changed: one revision of the repository the product was read from, or
/// one save of its model file.
int WriteImport(const TableRequest& request, Session& session, const qor::ProductChange& change,
                const std::vector<qor::Fact>& facts, int changed, std::ostream& out, std::ostream& errors) {
  const std::string shownModel = qor::MaskPassword(request.model);
  if (session.Repository()) {
    const std::string label = "Import " + std::filesystem::path(FileName(request.file)).filename().string();
    const qor::CommitOutcome outcome = session.Commit(change, label, facts, Session::PutBack::Before);
    if (outcome.result != qor::CommitOutcome::Result::Committed) {
      errors << shownModel << ": " << outcome.message << '\n';
      return outcome.result == qor::CommitOutcome::Result::Refused ? kRefused : kCannot;
    }
    out << shownModel << ": " << Changes(static_cast<std::size_t>(changed)) << " committed as revision "
        << outcome.revision << '\n';
    return kDone;
  }
  std::string error;
  if (!session.Product().Save(request.model, error)) {
    errors << error << '\n';
    return kCannot;
  }
  out << shownModel << ": " << Changes(static_cast<std::size_t>(changed)) << " saved\n";
  return kDone;
}

} // namespace

int RunTableExport(const TableRequest& request, std::ostream& out, std::ostream& errors) {
  ExchangeText refused;
  const std::optional<ColumnChoice> columns =
      request.columns.empty() ? AllExportColumns() : ChooseColumns(request.columns, refused);
  if (!columns) {
    errors << "zundrel table export: --columns: " << refused.English() << '\n';
    return kCannot;
  }
  std::string error;
  HeadlessView view;
  std::unique_ptr<Session> session = OpenSession(request, error);
  if (!session) {
    errors << error << '\n';
    return kCannot;
  }
  session->MakeCurrent(&view);
  const qor::Product& product = session->Product();
  // Every parameter of the product as the studio's product-wide table lists them.
  ParameterGroups groups;
  groups.Build(product.GetRoot());
  std::vector<QORBaseUnknown*> parameters;
  parameters.reserve(static_cast<std::size_t>(groups.RowCount()));
  for (int row = 0; row < groups.RowCount(); ++row)
    parameters.push_back(groups.NodeAt(row));
  const std::string text = ExportFile(product, parameters, *columns);
  if (IsStandardInput(request.file)) {
    out << text;
    return kDone;
  }
  if (!qor::SaveFileAtomically(request.file, text, error)) {
    errors << error << '\n';
    return kCannot;
  }
  if (!request.quiet)
    out << request.file << ": " << parameters.size() << " parameters of " << qor::MaskPassword(request.model)
        << " exported\n";
  return kDone;
}

int RunTableImport(const TableRequest& request, std::ostream& out, std::ostream& errors) {
  if (IsStandardInput(request.model)) {
    errors << "zundrel table import: the product is written back where it was read: name a model file or "
              "URL#ROOT, not '-'\n";
    return kCannot;
  }
  std::string error;
  const std::optional<std::string> text = ReadCsv(request.file, request.maxInputBytes, error);
  if (!text) {
    errors << error << '\n';
    return kCannot;
  }
  const ImportTable table = ReadImport(*text);
  if (!table.error.IsEmpty()) {
    errors << FileName(request.file) << ": " << table.error.English() << '\n';
    return kCannot;
  }
  HeadlessView view;
  std::unique_ptr<Session> session = OpenSession(request, error);
  if (!session) {
    errors << error << '\n';
    return kCannot;
  }
  if (!request.author.empty()) session->SetAuthor(request.author);
  session->MakeCurrent(&view);
  qor::Product& product = session->Product();
  std::vector<PlannedEdit> edits = PlanImport(product, table);
  if (edits.empty()) {
    out << FileName(request.file) << " changes nothing in " << qor::MaskPassword(request.model) << '\n';
    return kDone;
  }

  // The module says what it would refuse: each change is tried and taken back.
  SessionPanelHost host(*session);
  {
    qor::ChangeRecording trial(product);
    qor::FormulaCommand formulas(product);
    TryEdits(host, edits);
    formulas.End();
    trial.Finish().Undo();
  }
  std::size_t refused = 0;
  for (const PlannedEdit& edit : edits) {
    if (!edit.refused.IsEmpty()) ++refused;
    if (!request.quiet || !edit.refused.IsEmpty()) PrintEdit(out, edit);
  }
  if (request.dryRun) {
    out << "dry run: " << Changes(edits.size()) << ", " << refused << " refused; nothing written\n";
    return refused == 0 ? kDone : kRefused;
  }
  // A file is taken whole or not at all: a script that goes on after a refused line would leave
  // the product half as the spreadsheet says.
  if (refused > 0) {
    out << refused << " of " << Changes(edits.size()) << " refused; nothing written\n";
    return kRefused;
  }

  const std::size_t firstFact = qor::FactCount();
  qor::ChangeRecording recording(product);
  // The formulas that read what the file changes are recomputed once, when the last edit is made.
  qor::FormulaCommand formulas(product);
  const AppliedEdits applied = ApplyEdits(host, edits);
  formulas.End();
  const qor::ProductChange change = recording.Finish();
  if (!applied.refused.empty()) {
    change.Undo();
    for (const PlannedEdit& edit : applied.refused)
      PrintEdit(out, edit);
    out << applied.refused.size() << " of " << Changes(edits.size()) << " refused; nothing written\n";
    return kRefused;
  }
  if (change.IsEmpty()) {
    out << FileName(request.file) << " changes nothing in " << qor::MaskPassword(request.model) << '\n';
    return kDone;
  }
  return WriteImport(request, *session, change, qor::FactsSince(firstFact), applied.changed, out, errors);
}

} // namespace zundrel
