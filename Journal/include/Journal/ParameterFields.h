// Reads what a parameter stores, field by field, as `expect param` compares it.
#pragma once

#include "Journal/Comparison.h"

#include "ParameterModel.h"
#include "Platform/ProductModel.h"

#include <string>

#include <string_view>

namespace zundrel {

/// The parameter that `object` is, or that it stands for when it is a navigation instance; null
/// when it is neither.
QORIPLMParameter_var ParameterOf(QORBaseUnknown* object);

/// One field of `expect param` (IsParamField): numbers as stored (MKS values, limits and list
/// entries; tolerances and precisions as written), texts as they are, Booleans as true/false, and
/// none for what the parameter lacks (no value, no tolerances...). A limit whose mode is 0 also
/// matches none.
FoundValue ReadParameterField(QORIPLMParameter& parameter, std::string_view field);

/// True for the fields that the product's formulas answer rather than the parameter.
bool IsFormulaField(std::string_view field);
/// `formula` (the text exactly as set, none without one) or `formulaState` (none, ok, stale, or
/// the key of its mark) of the parameter at `path`.
FoundValue ReadFormulaField(const qor::Product& product, const std::string& path, std::string_view field);

} // namespace zundrel
