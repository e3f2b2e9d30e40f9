// The call point of the formula engine's recompute for merges.
#include "Revisions/MergeFormulas.h"

namespace qor {

bool RecomputeMergedFormulas(ProductState& merged, std::string& error) {
  // Products do not recompute their formulas yet: once they do, this loads ModelTextOf(merged),
  // recomputes the product's formulas and takes StateOf it back. Until then what each side
  // computed is merged as it is.
  (void)merged;
  (void)error;
  return true;
}

} // namespace qor
