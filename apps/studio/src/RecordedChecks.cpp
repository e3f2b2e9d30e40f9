// The expectations a journal recorded with checks gets after a command that changed the product.
#include "RecordedChecks.h"

#include "Journal/JournalSyntax.h"
#include "Journal/ParameterFields.h"

#include <string_view>
#include <utility>

namespace studio {

namespace {

using Words = std::vector<std::string>;

/// Every field of `parameter`, as `expect param` reads it, in the journal page's order.
std::vector<Words> FieldWords(const qor::Product& product, QORBaseUnknown* node) {
  std::vector<Words> fields;
  QORIPLMParameter_var parameter = zundrel::ParameterOf(node);
  const std::string path = product.PathOf(node);
  // Each field gets exactly one entry, even when the node has no parameter, so the lists read
  // before and after the change can be compared index by index.
  for (std::string_view field : zundrel::ParamFields()) {
    if (!parameter)
      fields.push_back(Words{"none"});
    else if (zundrel::IsFormulaField(field))
      fields.push_back(zundrel::ReadFormulaField(product, path, field).Words());
    else
      fields.push_back(zundrel::ReadParameterField(*parameter, field).Words());
  }
  return fields;
}

} // namespace

std::vector<Words> ChecksFor(const qor::Product& product, const qor::ProductChange& change) {
  std::vector<Words> checks;
  const std::vector<QORBaseUnknown*> changed = change.ChangedParameters();
  // The new values are read first, while the product still holds them; the old ones can only be
  // read between Undo and Redo.
  std::vector<std::vector<Words>> after;
  after.reserve(changed.size());
  for (QORBaseUnknown* node : changed)
    after.push_back(FieldWords(product, node));
  std::vector<std::vector<Words>> before;
  before.reserve(changed.size());
  change.Undo();
  for (QORBaseUnknown* node : changed)
    before.push_back(FieldWords(product, node));
  // Paths and child ids are read below, so the product must be back in its changed state by here.
  change.Redo();

  const std::vector<std::string_view>& fields = zundrel::ParamFields();
  for (std::size_t parameter = 0; parameter < changed.size(); ++parameter) {
    const std::string path = product.PathOf(changed[parameter]);
    // A node without a path cannot be named in an expect line, so it gets none.
    if (path.empty()) continue;
    for (std::size_t field = 0; field < fields.size(); ++field) {
      // Only differing fields give a line, and it carries the new words: {"4"} before and {"5"}
      // after yields `expect param PATH FIELD 5`.
      if (before[parameter][field] == after[parameter][field]) continue;
      Words line{"expect", "param", path, std::string(fields[field])};
      line.insert(line.end(), after[parameter][field].begin(), after[parameter][field].end());
      checks.push_back(std::move(line));
    }
  }
  // Reorders give a line without a before/after comparison, listing the owner's children in their
  // present order.
  for (const qor::ProductChange::Reorder& reorder : change.Reorders()) {
    const std::string owner = product.PathOf(reorder.owner);
    if (owner.empty()) continue;
    Words line{"expect", "children", owner};
    for (std::string& id : product.ChildParameterIds(owner))
      line.push_back(std::move(id));
    checks.push_back(std::move(line));
  }
  return checks;
}

} // namespace studio
