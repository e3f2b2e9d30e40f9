// The fields of a parameter that the table edits in their cells, and that pastes and imports set.
#pragma once

namespace zundrel {

enum class InPlaceField { Value, Title, Description };

} // namespace zundrel
