// The fields of a parameter that the table edits in their cells, and that pastes and imports set.
#pragma once

namespace zundrel {

/// Value, Title and Description go through the module's panel; Formula is the product's own, set
/// through its formulas (Platform/Formulas.h).
enum class InPlaceField { Value, Title, Description, Formula };

} // namespace zundrel
