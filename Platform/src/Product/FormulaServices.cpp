// The formulas of a product as the front ends use them: commands that set, take away and
// recompute formulas, and reports of how each stands.
#include "Platform/Formulas.h"

#include "Formula/FormulaSyntax.h"
#include "Knowledge/NumberText.h"
#include "Knowledge/UnitTable.h"
#include "Platform/ProductModel.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"
#include "Product/ProductFormulas.h"
#include "Product/WriteRecord.h"

#include <algorithm>

namespace qor {

namespace {

/// The parameter a node is; a navigation instance stands for the parameter it names.
ModelParameter* ParameterOfNode(ProductNode* node) {
  // A null node fails both casts and comes back as null, so callers can pass a lookup's result on
  // unchecked and test only the parameter.
  if (auto* instance = dynamic_cast<NavigationInstance*>(node)) return instance->ResolvedParameter();
  return dynamic_cast<ModelParameter*>(node);
}

ModelParameter* ParameterAt(const Product& product, const std::string& path) {
  return ParameterOfNode(product.Data().Find(path));
}

// Tries the Boolean, then the text, and takes what is left as a double. The number is not
// converted, only followed by its magnitude's MKS symbol when there is one: 0.5 with the symbol
// "m" reads "0.5 m".
std::string ValueReport(const ModelParameter& parameter, const StoredValue& value) {
  if (const bool* truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  std::string number = FormatShortest(std::get<double>(value));
  const MagnitudeDefinition* magnitude = parameter.TypeInfo().Magnitude();
  if (magnitude && !magnitude->mksSymbol.empty()) {
    number += ' ';
    number += magnitude->mksSymbol;
  }
  return number;
}

FormulaReport Report(const ProductFormulas& formulas, const ModelParameter& parameter) {
  FormulaReport report;
  report.path = parameter.Path();
  report.formula = parameter.State().formula.Str();
  const FormulaStanding standing = formulas.Standing(parameter);
  switch (standing.state) {
  case FormulaStanding::State::None:
    report.state = "none";
    // Leaves before the values are filled in: without a formula there is nothing to compare the
    // stored value with.
    return report;
  case FormulaStanding::State::Ok:
    report.state = "ok";
    break;
  case FormulaStanding::State::Stale:
    report.state = "stale";
    break;
  case FormulaStanding::State::Marked:
    report.state = std::string(standing.mark.key);
    // The message is built from the path and formula already put into the report, so those two
    // must be set before the switch.
    report.message = standing.mark.Message(report.path, report.formula);
    report.column = standing.mark.column;
    break;
  }
  const OptionalValue& stored = parameter.State().value;
  report.stored = stored ? ValueReport(parameter, *stored) : "none";
  if (standing.computed) report.computed = ValueReport(parameter, *standing.computed);
  return report;
}

// Walks the tree depth first, a node's parameters before its objects, so problems come out in the
// order of the product's tree.
void CollectProblems(const ProductFormulas& formulas, const ProductNode& node, std::vector<FormulaReport>& found) {
  for (const ProductNode_var& child : node.ChildParameters()) {
    auto* parameter = dynamic_cast<ModelParameter*>(child.get());
    if (!parameter) continue;
    if (formulas.HasFormula(*parameter)) {
      FormulaReport report = Report(formulas, *parameter);
      if (report.IsProblem()) found.push_back(std::move(report));
    }
    // Outside the test for a formula on purpose: a parameter without one can still hold parameters
    // that have one.
    if (parameter->HoldsParameters()) CollectProblems(formulas, *parameter, found);
  }
  for (const ProductNode_var& object : node.ChildObjectList())
    CollectProblems(formulas, *object, found);
}

std::vector<std::string> PathsOf(const std::vector<ModelParameter*>& parameters) {
  std::vector<std::string> paths;
  paths.reserve(parameters.size());
  for (const ModelParameter* parameter : parameters)
    paths.push_back(parameter->Path());
  return paths;
}

} // namespace

// A path that leads to no parameter gets the same "none" as a parameter without a formula, with
// the path as it was asked for. For a navigation instance the report carries the path of the
// parameter it resolves to.
FormulaReport ReportFormula(const Product& product, const std::string& path) {
  const ModelParameter* parameter = ParameterAt(product, path);
  const ProductFormulas* formulas = product.Data().formulas.get();
  if (!parameter || !formulas) {
    FormulaReport none;
    none.path = path;
    none.state = "none";
    return none;
  }
  return Report(*formulas, *parameter);
}

FormulaReport ReportFormula(const Product& product, QORBaseUnknown* node) {
  ProductNode* found = NodeOf(node);
  // The node comes from the caller and may belong to another product, so it is resolved only once
  // this product is known to hold it.
  const ModelParameter* parameter = product.Data().Holds(found) ? ParameterOfNode(found) : nullptr;
  const ProductFormulas* formulas = product.Data().formulas.get();
  if (!parameter || !formulas) {
    FormulaReport none;
    none.path = found && product.Data().Holds(found) ? found->Path() : std::string();
    none.state = "none";
    return none;
  }
  return Report(*formulas, *parameter);
}

std::string FormulaText(const Product& product, QORBaseUnknown* node) {
  ProductNode* found = NodeOf(node);
  const ModelParameter* parameter = product.Data().Holds(found) ? ParameterOfNode(found) : nullptr;
  return parameter ? parameter->State().formula.Str() : std::string();
}

std::vector<FormulaReport> FormulaProblems(const Product& product) {
  std::vector<FormulaReport> problems;
  const ProductFormulas* formulas = product.Data().formulas.get();
  // HasAny comes first to spare a product without formulas the walk through its whole tree.
  if (formulas && formulas->HasAny() && product.Data().root) CollectProblems(*formulas, *product.Data().root, problems);
  return problems;
}

std::vector<std::string> FormulaInputs(const Product& product, const std::string& path) {
  const ModelParameter* parameter = ParameterAt(product, path);
  const ProductFormulas* formulas = product.Data().formulas.get();
  return parameter && formulas ? PathsOf(formulas->Inputs(*parameter)) : std::vector<std::string>();
}

std::vector<std::string> FormulaReaders(const Product& product, const std::string& path) {
  const ModelParameter* parameter = ParameterAt(product, path);
  const ProductFormulas* formulas = product.Data().formulas.get();
  if (!parameter || !formulas) return {};
  std::vector<std::string> paths = PathsOf(formulas->Readers(*parameter));
  // Sorted so that the answer does not hang on the order in which Readers gives them;
  // FormulaInputs keeps the order it receives.
  std::sort(paths.begin(), paths.end());
  return paths;
}

namespace {

/// A name a formula writes without backquotes: a letter or '_', then letters, digits, '_' or '.'
/// (ASCII here; ids of other scripts are completed by their path).
bool IsPlainName(std::string_view id) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (id.empty() || !letter(id.front())) return false;
  // "_x1" and "Arm.Length" pass; "2nd" fails on its first character and "Arm Length" on the space.
  return std::all_of(id.begin(), id.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '.'; });
}

} // namespace

std::vector<std::string> FormulaCompletions(const Product& product, const std::string& path) {
  std::vector<std::string> words;
  const std::vector<std::string_view> language = formula::syntax::Words();
  for (std::string_view word : language)
    words.emplace_back(word);
  for (const MagnitudeDefinition& magnitude : MagnitudeTable())
    for (const UnitDefinition& unit : magnitude.units)
      words.emplace_back(unit.symbol);
  const ProductNode* node = product.Data().Find(path);
  // The node is taken as found, not resolved as ParameterAt would do, so a navigation instance is
  // offered the names beside itself. When the path finds nothing, the language's words and the
  // unit symbols are still given.
  if (const ProductNode* owner = node ? node->Owner() : nullptr) {
    for (const ProductNode_var& child : owner->ChildParameters()) {
      const std::string& id = child->Id();
      if (IsPlainName(id) && std::find(language.begin(), language.end(), id) == language.end()) words.push_back(id);
    }
  }
  std::sort(words.begin(), words.end());
  // Drops only neighbours that are equal, hence the sort before it. A parameter called "m" and a
  // unit "m" end up as one entry.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

bool HasFormulas(const Product& product) {
  const ProductFormulas* formulas = product.Data().formulas.get();
  return formulas && formulas->HasAny();
}

bool SetFormula(Product& product, const std::string& path, std::string_view text, FormulaRefusal* refusal) {
  ModelParameter* parameter = ParameterAt(product, path);
  ProductFormulas* formulas = product.Data().formulas.get();
  if (!parameter || !formulas) {
    // Nothing is raised or recorded here, unlike a formula that is refused below; the empty key
    // tells the two apart for the caller.
    if (refusal) *refusal = FormulaRefusal{"", 0, "no parameter at '" + path + "'"};
    return false;
  }
  FormulaCommand command(product);
  if (std::optional<formula::FormulaError> refused = formulas->SetFormula(*parameter, text)) {
    // Raised first because the record of the failed write needs the code this returns.
    const HRESULT code = RaiseFormulaError(*refused, parameter->Path(), text);
    RecordWrite(parameter->Path(), "SetFormula", {std::string(text)}, code);
    if (refusal)
      *refusal = FormulaRefusal{std::string(refused->key), refused->column, refused->Message(parameter->Path(), text)};
    return false;
  }
  // Ends the command before success is reported, so that the dependent formulas are already
  // recomputed when this is the outermost command. On the refusal path above, the destructor ends
  // it.
  command.End();
  return true;
}

bool RemoveFormula(Product& product, const std::string& path) {
  ModelParameter* parameter = ParameterAt(product, path);
  ProductFormulas* formulas = product.Data().formulas.get();
  if (!parameter || !formulas) return false;
  FormulaCommand command(product);
  formulas->RemoveFormula(*parameter);
  command.End();
  // True says that the parameter was found, not that it had a formula to remove.
  return true;
}

std::size_t RecomputeAll(Product& product) {
  ProductFormulas* formulas = product.Data().formulas.get();
  if (!formulas) return 0;
  FormulaCommand command(product);
  const std::size_t written = formulas->Commands().RecomputeAll();
  // Values written by the recompute are not noted as changes, so End does not compute them a
  // second time.
  return written + command.End();
}

std::size_t RecomputeDependents(Product& product, const std::vector<std::string>& paths) {
  ProductFormulas* formulas = product.Data().formulas.get();
  if (!formulas) return 0;
  FormulaCommand command(product);
  for (const std::string& path : paths) {
    // Must come after the command is opened, since Touch ignores parameters outside one. Paths
    // without a parameter are skipped.
    if (ModelParameter* parameter = ParameterAt(product, path)) formulas->Commands().Touch(*parameter);
  }
  // Gives 0 inside another command, whose own end then does the recompute.
  return command.End();
}

// Only a weak hold is kept, so a command that outlives the product's formulas ends without doing
// anything.
FormulaCommand::FormulaCommand(Product& product) : _formulas(product.Data().formulas) {
  if (const std::shared_ptr<ProductFormulas> formulas = _formulas.lock()) formulas->Commands().Begin();
}

FormulaCommand::~FormulaCommand() {
  End();
}

std::size_t FormulaCommand::End() {
  const std::shared_ptr<ProductFormulas> formulas = _formulas.lock();
  // Let go before ending, so that the destructor after an explicit End does nothing. Otherwise a
  // command nested at depth 2 would count down twice, to 0, and recompute while the outer command
  // is still running.
  _formulas.reset();
  return formulas ? formulas->Commands().End() : 0;
}

} // namespace qor
