// What a field of the edit panel expects, in words, for the user who typed something it refused.
// The studio's own texts: the module's catalogs and messages stay as they are.
#pragma once

#include "Platform/ProductModel.h"

#include <QString>

#include <string>

namespace studio {

/// What the field named `field` of the panel of the parameter at `parameterPath` expects ("a
/// length: a number, optionally with a unit such as 12.5 mm"), or "" for a field that takes any
/// text or that the studio does not know.
QString ExpectedInField(const qor::Product& product, const std::string& parameterPath, const std::string& field);

/// The line shown beside a refused field: what was typed and what the field expects.
QString RefusalHint(const QString& typed, const QString& expected);

} // namespace studio
