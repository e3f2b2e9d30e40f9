// Records the calls of parameter writers as Write facts, with their arguments as stable texts.
#pragma once

#include "Framework/QORTypes.h"
#include "Parameters/QORKnowledgeTypes.h"

#include <string>
#include <vector>

namespace qor {

/// Appends a Write fact (path, operation, arguments, result) and answers `result`.
HRESULT RecordWrite(const std::string& path, const char* operation, std::vector<std::string> arguments, HRESULT result);

/// Argument texts: numbers in their shortest exact form, flags as "true"/"false".
std::string NumberArgument(double value);
std::string FlagArgument(bool value);
/// One text per item of the list (the item's GetText; "" for an item without one); none for a
/// null list.
std::vector<std::string> ListArguments(const QORIList_var& list);

} // namespace qor
