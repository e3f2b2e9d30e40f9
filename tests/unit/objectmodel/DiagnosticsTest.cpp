// Check reporters, the diagnostic log and error objects as facts; the lines transcripts print.
#include "Framework/QORDiagnostics.h"
#include "Platform/Facts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Provokes checks, log lines and errors and reads back the facts they leave, both as fields and as
// the line DescribeFact makes of them. The fact list is shared state, so the fixture clears it
// around each test and index 0 is the first fact the test itself caused. The error tests also
// follow the way from an error object to the result GetReturn gives and back through
// QORGetLastError, counting references on the way. The parameterised cases at the end build facts
// by hand and check only their printed line.
class Diagnostics : public ::testing::Test {
protected:
  void SetUp() override { qor::ClearFacts(); }
  void TearDown() override { qor::ClearFacts(); }
};

TEST_F(Diagnostics, ChecksAreRecordedAndReturn) {
  Check_Pointer_Failed__("pArgs", "Handler", 12);
  Check_TRUE_Failed__("count > 0", "Panel", 7, "no lines");
  // A null source name is allowed and prints as "?".
  CheckFailure__("unexpected state", nullptr, 3);
  QORSysLogAbend("QORPLMParmEdit on PCCMemParameterUsage");
  ASSERT_EQ(qor::FactCount(), 4u);
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(0)), "check failure: null pointer pArgs (Handler, line 12)");
  // The optional message follows the condition after a second colon.
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(1)), "check failure: false: count > 0: no lines (Panel, line 7)");
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(2)), "check failure: unexpected state (?, line 3)");
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(3)), "log: \"QORPLMParmEdit on PCCMemParameterUsage\"");
  EXPECT_EQ(qor::FactAt(3).kind, qor::FactKind::Log);
  // An index past the end answers an empty fact instead of failing, so a reader needs no range
  // check for this.
  EXPECT_EQ(qor::FactAt(99).text, "");
}

TEST_F(Diagnostics, ErrorResultStandsForItsErrorUntilManyLaterOnes) {
  QORHandle<QORInputError> error = QORHandle<QORInputError>::Adopt(new QORInputError("ErrorTolMinMax", "Panel"));
  const HRESULT result = QORError::GetReturn(2, error.get(), nullptr, __FILE__, __LINE__);
  EXPECT_TRUE(FAILED(result));
  // E_FAIL is what a null error gives, and it leads back to no object; a real error therefore
  // needs a result of its own.
  EXPECT_NE(result, E_FAIL);
  ASSERT_EQ(qor::FactCount(), 1u);
  EXPECT_EQ(qor::FactAt(0).kind, qor::FactKind::Error);
  EXPECT_EQ(qor::FactAt(0).text, "Panel/ErrorTolMinMax");

  QORError* found = QORError::QORGetLastError(result);
  ASSERT_EQ(found, error.get());
  EXPECT_EQ(error->GetRefCount(), 3u) << "kept by the recent errors, the handle and the answer";
  // QORGetLastError hands out a raw pointer with a reference on it. Without this release the count
  // at the end of the test would be 2, not 1.
  found->Release();
  EXPECT_EQ(QORError::QORGetLastError(E_FAIL), nullptr);
  EXPECT_EQ(QORError::GetReturn(2, nullptr, nullptr, __FILE__, __LINE__), E_FAIL);

  // Seeding the set with the first result makes the expected size 1 + 200 = 201 if no result is
  // ever given twice.
  std::set<HRESULT> results{result};
  // Enough later errors push the first one out of the recent errors. Its result then resolves to
  // null, yet must not be handed to a newer error, or an old result would lead to the wrong
  // object.
  for (int later = 0; later < 200; ++later) {
    QORHandle<QORError> other = QORHandle<QORError>::Adopt(new QORError("Key", "Catalog", "text"));
    results.insert(QORError::GetReturn(1, other.get(), nullptr, __FILE__, __LINE__));
  }
  EXPECT_EQ(results.size(), 201u) << "two errors answered the same result";
  EXPECT_EQ(QORError::QORGetLastError(result), nullptr);
  EXPECT_EQ(error->GetRefCount(), 1u) << "a forgotten error is still referenced";
}

TEST_F(Diagnostics, AnErrorKeepsWhereItWasRecordedAndItsFactTooWithoutPrintingIt) {
  QORHandle<QORError> error = QORHandle<QORError>::Adopt(new QORError("Key", "Catalog", "text"));
  EXPECT_STREQ(error->GetSource(), "");
  const HRESULT result = QORError::GetReturn(3, error.get(), nullptr, "Zundrelkit/Zundrel.m/src/Somewhere", 42);
  // Adopt takes over the reference that QORGetLastError added, so no release by hand is needed
  // here.
  QORHandle<QORError> found = QORHandle<QORError>::Adopt(QORError::QORGetLastError(result));
  ASSERT_EQ(found.get(), error.get());
  EXPECT_STREQ(found->GetSource(), "Zundrelkit/Zundrel.m/src/Somewhere");
  EXPECT_EQ(found->GetLine(), 42);
  EXPECT_EQ(found->GetSeverity(), 3);
  ASSERT_EQ(qor::FactCount(), 1u);
  EXPECT_EQ(qor::FactAt(0).path, "Zundrelkit/Zundrel.m/src/Somewhere");
  // Severity and line are kept as text, in that order, apart from the path. DescribeFact leaves
  // all three out, so the printed line does not change when source lines move.
  EXPECT_EQ(qor::FactAt(0).arguments, (std::vector<std::string>{"3", "42"}));
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(0)), "error: Catalog/Key: text");

  // Recording the same error again replaces the earlier place: the path set above is gone and the
  // source is an empty string, not null.
  QORError::GetReturn(2, error.get(), nullptr, nullptr, 0);
  EXPECT_STREQ(error->GetSource(), "") << "a null source is no source";
}

TEST_F(Diagnostics, KeptErrorsAreNotCountedAsLiveObjects) {
  const std::size_t before = QORLiveObjectCount();
  auto* error = new QORError("Key", "Catalog", "given text"); // released below; the recent errors keep it
  EXPECT_EQ(error->GetMessageText().Utf8(), "given text");
  QORError::GetReturn(2, error, nullptr, __FILE__, __LINE__);
  // From here only the recent errors hold the object. It is still alive, but the live count must
  // be back at its starting value, or kept errors would look like leaks.
  error->Release();
  EXPECT_EQ(QORLiveObjectCount(), before);
  // A message with a space is quoted, whereas the single word in the test above was printed bare.
  EXPECT_EQ(qor::DescribeFact(qor::FactAt(0)), "error: Catalog/Key: \"given text\"");
}

struct DescribeCase {
  const char* name;
  qor::Fact fact;
  const char* line;
};

// GoogleTest finds this overload by argument lookup and shows the case's name in place of the raw
// bytes of the struct.
void PrintTo(const DescribeCase& given, std::ostream* out) {
  *out << given.name;
}

class FactLine : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(FactLine, IsStableAndQuotedForJournalReaders) {
  EXPECT_EQ(qor::DescribeFact(GetParam().fact), GetParam().line);
}

// The values are given by position, so this helper and the two below depend on the order of the
// fields in Fact.
qor::Fact Make(qor::FactKind kind, std::string text, std::string title = {}, int icon = 0) {
  return {kind, std::move(text), std::move(title), icon, {}, {}, {}, 0};
}

// The path has spaces and is printed in quotes, while the called name stands bare after it.
qor::Fact Write(std::vector<std::string> arguments, HRESULT result) {
  return {qor::FactKind::Write, {}, {}, 0, "Bracket/Arm 1/Length", "SetTitle", std::move(arguments), result};
}

// "Cmd" goes into the text field, but the expected line shows only the notification's name.
qor::Fact Notified(std::string name) {
  return {qor::FactKind::Notification, "Cmd", {}, 0, {}, std::move(name), {}, 0};
}

// A one-word warning stays bare; one that is empty or holds spaces, quotes or line breaks is
// quoted and escaped, which keeps every fact here on one line. Message boxes quote even the
// one-word title "Publish", whereas event errors and reorders print their spaces without quotes. A
// failed result adds "(failed)" to a write.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FactLine,
    ::testing::Values(
        DescribeCase{"WarningWord", Make(qor::FactKind::Warning, "Bad"), "warning: Bad"},
        DescribeCase{"WarningWithQuotes", Make(qor::FactKind::Warning, "Say \"hi\" \\ now"),
                     "warning: \"Say \\\"hi\\\" \\\\ now\""},
        DescribeCase{"WarningOnTwoLines", Make(qor::FactKind::Warning, "one\ntwo"), "warning: \"one\\ntwo\""},
        DescribeCase{"EmptyWarning", Make(qor::FactKind::Warning, ""), "warning: \"\""},
        DescribeCase{"MessageBox", Make(qor::FactKind::MessageBox, "Already published", "Publish", 3),
                     "message: 3 \"Publish\" \"Already published\""},
        DescribeCase{"Write", Write({"New title", "x"}, S_OK),
                     "write: \"Bracket/Arm 1/Length\" SetTitle \"New title\" x"},
        DescribeCase{"FailedWrite", Write({}, E_FAIL), "write: \"Bracket/Arm 1/Length\" SetTitle (failed)"},
        DescribeCase{"Notification", Notified("ZundrelOKNotification"), "notified: ZundrelOKNotification"},
        DescribeCase{"CommandStarted", Make(qor::FactKind::CommandStarted, "QORPLMParmEditCmd"),
                     "command started: QORPLMParmEditCmd"},
        DescribeCase{"CommandEnded", Make(qor::FactKind::CommandEnded, "QORPLMParmEditCmd"),
                     "command ended: QORPLMParmEditCmd"},
        DescribeCase{"ErrorWithoutMessage", Make(qor::FactKind::Error, "Catalog/Key"), "error: Catalog/Key"},
        DescribeCase{"EventError", Make(qor::FactKind::EventError, "call through a null QORIType_var"),
                     "event error: call through a null QORIType_var"},
        DescribeCase{"Reorder", Make(qor::FactKind::Reorder, "moved 2 children"), "reorder: moved 2 children"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
