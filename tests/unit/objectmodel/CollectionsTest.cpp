// Lists counted from 1 at their edges: Locate through its index after removals, numbers sorted.
#include "TestClasses.h"

#include "Framework/QORCollections.h"

#include <gtest/gtest.h>

namespace {

// Drives text, number and object-handle lists through appends, removals and searches, with
// positions counted from 1 and 0 as Locate's answer for "not found". ListOf appends in order, so a
// text's position is its place in the braces; the tests then remove and append entries and ask
// Locate again, to see that it follows the shifted positions. The handle list is checked through
// the reference count of the object it holds.
QORListValQORUnicodeString ListOf(std::initializer_list<const char*> texts) {
  QORListValQORUnicodeString list;
  for (const char* text : texts)
    list.Append(text);
  return list;
}

TEST(TextList, LocateAnswersPositionsFromOneAtOrAfterFrom) {
  QORListValQORUnicodeString list = ListOf({"a", "b", "a", "c"});
  EXPECT_EQ(list.Locate("a"), 1);
  EXPECT_EQ(list.Locate("a", 2), 3);
  EXPECT_EQ(list.Locate("a", 3), 3);
  EXPECT_EQ(list.Locate("a", 4), 0);
  // A start of 0 lies before the first position and searches the whole list, while a start of 99
  // in a list of four simply finds nothing.
  EXPECT_EQ(list.Locate("a", 0), 1);
  EXPECT_EQ(list.Locate("c", 99), 0);
  EXPECT_EQ(list.Locate("z"), 0);
  EXPECT_EQ(list[4].Utf8(), "c");
}

TEST(TextList, LocateFollowsRemovalsAnywhere) {
  QORListValQORUnicodeString list = ListOf({"a", "b", "c", "b", "d"});
  list.RemovePosition(2); // a c b d
  EXPECT_EQ(list.Size(), 4);
  EXPECT_EQ(list.Locate("b"), 3);
  EXPECT_EQ(list.Locate("d"), 4);
  // The "d" began at 5 and moved to 4 with the first removal, so this takes it out.
  list.RemovePosition(4); // a c b
  EXPECT_EQ(list.Locate("d"), 0);
  list.Append("d");
  EXPECT_EQ(list.Locate("d"), 4);
  list.RemovePosition(1); // c b d
  list.Append("a");
  EXPECT_EQ(list.Locate("a"), 4);
  EXPECT_EQ(list.Locate("c"), 1);
}

TEST(TextList, RemovalsOutOfRangeAreIgnoredAndRemoveAllEmpties) {
  QORListValQORUnicodeString list = ListOf({"a", "b"});
  list.RemovePosition(0);
  list.RemovePosition(3);
  list.RemovePosition(-1);
  EXPECT_EQ(list.Size(), 2);
  EXPECT_EQ(list.Locate("b"), 2);
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.Locate("a"), 0);
  list.Append("b");
  EXPECT_EQ(list.Locate("b"), 1);
}

TEST(TextList, LocateIsExactForALargeList) {
  QORListValQORUnicodeString list;
  constexpr int kEntries = 100000;
  // The texts run "1" to "49999", then "0", twice over: "49999" stands at 49999 and 99999, "0" at
  // 50000 and 100000. Removing the first entry moves the nearer "0" to 49999.
  for (int entry = 1; entry <= kEntries; ++entry)
    list.Append(QORUnicodeString(std::to_string(entry % 50000)));
  EXPECT_EQ(list.Locate("49999"), 49999);
  EXPECT_EQ(list.Locate("49999", 50000), 99999);
  EXPECT_EQ(list.Locate("0"), 50000);
  list.RemovePosition(1);
  EXPECT_EQ(list.Locate("0"), 49999);
}

TEST(NumberList, SortsAscendingAndCountsFromOne) {
  QORRawColldouble numbers;
  for (double value : {3.5, -1.0, 2.0, -1.0})
    numbers.Append(value);
  // Equal values are both kept, giving -1, -1, 2, 3.5.
  numbers.QuickSort();
  ASSERT_EQ(numbers.Size(), 4);
  EXPECT_EQ(numbers[1], -1.0);
  EXPECT_EQ(numbers[2], -1.0);
  EXPECT_EQ(numbers[4], 3.5);
}

TEST(HandleList, HoldsAReferenceOnEachEntryUntilRemoved) {
  QORBaseUnknown_var part = QORBaseUnknown_var::Adopt(new TestPart());
  QORListValQORBaseUnknown_var list;
  list.Append(part);
  list.Append(part);
  // One reference is the handle's own and two are the list's, since the same object appended twice
  // is counted per entry.
  EXPECT_EQ(part->GetRefCount(), 3u);
  list.RemovePosition(1);
  EXPECT_EQ(part->GetRefCount(), 2u);
  EXPECT_EQ(list[1].get(), part.get());
  list.RemoveAll();
  EXPECT_EQ(part->GetRefCount(), 1u);
}

} // namespace
