// Short ways for the framework to record session facts.
#pragma once

#include "Platform/Facts.h"

#include <string>

namespace qor::framework {

/// Records a fact of `kind` with its text and, when given, its title, icon and operation.
inline void Record(FactKind kind, std::string text, std::string title = {}, int icon = 0, std::string operation = {}) {
  Fact fact{};
  fact.kind = kind;
  fact.text = std::move(text);
  fact.title = std::move(title);
  fact.icon = icon;
  fact.operation = std::move(operation);
  RecordFact(std::move(fact));
}

} // namespace qor::framework
