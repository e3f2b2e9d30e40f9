// The volatile factory: lists and string values that belong to no model.
#pragma once

#include "Parameters/QORKnowledgeTypes.h"
#include "Platform/VolatileLists.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qor {

class QOR_PLATFORM_API VolatileFactory final : public QORIVolatileFactory {
  QOR_DECLARE_CLASS(VolatileFactory)

  /// The factory, created on first use and kept (marked permanent) for the process.
  static VolatileFactory& Instance();

  /// A new empty KnowledgeList; its owner is the caller. The factory keeps a weak reference on it
  /// for LiveVolatileLists.
  QORBaseUnknown_var CreateList(const QORUnicodeString& name) override;
  /// A new string value (read as a number by GetReal when it holds one); its owner is the caller.
  QORBaseUnknown_var CreateString(const QORUnicodeString& name, const QORUnicodeString& text) override;
  /// The name a volatile string was made with.
  const std::string& NameOf(const class VolatileString& value) const;

  /// The lists made that are alive now, the oldest first.
  std::vector<VolatileListView> LiveLists();

protected:
  ~VolatileFactory() override;

private:
  VolatileFactory();
  /// Forgets the lists that are gone.
  void ForgetGoneLists();
  /// The place of `name` among the names of values, added when it is new; kept for the process.
  std::uint32_t ValueNameIndex(const std::string& name);

  struct MadeList {
    std::uint64_t serial;
    QORBaseUnknown_WR list;
  };
  std::vector<MadeList> _lists;
  std::uint64_t _made = 0;
  /// A few names (one per kind of list entry), each kept once; a deque never moves them.
  std::deque<std::string> _valueNames;
  /// The place of the name asked for last: a list of many entries asks for the same one each time.
  std::uint32_t _lastValueName = 0;
  const std::string* _lastValueNameText = nullptr;
};

} // namespace qor
