// Sessions take the platform over with their own settings and give back only what is still theirs,
// as the studio does when a model replaces the open one.
#include "Journal/Session.h"

#include "Framework/QORVid.h"
#include "ParameterModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zundrel {
namespace {

// Loads one small model from text and follows three pieces of state that belong to the whole
// process: the current product, the session settings and the display switch. A loaded session
// stays passive until MakeCurrent installs it, and Close puts the defaults back only while that
// session is still the current one. The session tests therefore load first, then take over, then
// look at the shared state.
constexpr const char* kModel = R"({"format": "zundrel-model", "version": 1, "settings": {"displayBO": false},
  "root": {"id": "Part", "title": "Part", "parameters": [{"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

// The check here is an EXPECT, as ASSERT needs a function that returns void; a failed load comes
// back null and the caller has to stop on it.
std::unique_ptr<Session> Loaded(const std::string& locale, std::optional<bool> displayBO) {
  qor::SessionSettings settings;
  settings.locale = locale;
  settings.displayBO = displayBO;
  std::string error;
  std::unique_ptr<Session> session = Session::LoadText(kModel, "part.zmodel.json", settings, error);
  EXPECT_NE(session, nullptr) << error;
  return session;
}

TEST(Session, NothingIsCurrentUntilItTakesOver) {
  std::unique_ptr<Session> session = Loaded("fr", true);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(qor::Product::Current(), nullptr);
  EXPECT_EQ(qor::CurrentSessionSettings().locale, "en");
  session->MakeCurrent(nullptr);
  EXPECT_EQ(qor::Product::Current(), &session->Product());
  EXPECT_EQ(qor::CurrentSessionSettings().locale, "fr");
  EXPECT_TRUE(QORPLMParameterUtilities::DisplayBO()) << "the session overrides the model's switch";
  // Written through Settings() after the takeover, without a second MakeCurrent.
  session->Settings().displayBO = false;
  EXPECT_FALSE(QORPLMParameterUtilities::DisplayBO()) << "a change holds at once";
  session->Close();
  EXPECT_EQ(qor::Product::Current(), nullptr);
  EXPECT_EQ(qor::CurrentSessionSettings().locale, "en");
}

TEST(Session, ClosingASessionThatWasReplacedLeavesTheNewOneCurrent) {
  // Made before the sessions, so that whatever they create and do not release counts as left.
  const ObjectAccount account;
  std::unique_ptr<Session> first = Loaded("fr", std::nullopt);
  std::unique_ptr<Session> second = Loaded("keys", true);
  ASSERT_TRUE(first && second);
  first->MakeCurrent(nullptr);
  second->MakeCurrent(nullptr);
  // The second session has taken over by now, so this Close must leave its product, locale and
  // switch alone.
  first->Close();
  EXPECT_EQ(qor::Product::Current(), &second->Product());
  EXPECT_EQ(qor::CurrentSessionSettings().locale, "keys");
  EXPECT_TRUE(QORPLMParameterUtilities::DisplayBO());
  second->Close();
  EXPECT_EQ(qor::CurrentSessionSettings().locale, "en");
  EXPECT_TRUE(account.Left().empty()) << "both sessions released what they made";
}

TEST(ObjectAccount, NamesWhatIsLeftAliveSinceItWasMade) {
  auto before = QORHandle<QORVidWidget>::Adopt(new QORVidWidget(nullptr, "Before"));
  const ObjectAccount account;
  auto left = QORHandle<QORVidWidget>::Adopt(new QORVidWidget(nullptr, "Left"));
  EXPECT_EQ(account.Left(), std::vector<std::string>{"QORVidWidget"}) << "one more than before";
  left.reset();
  EXPECT_TRUE(account.Left().empty()) << "what was alive before is no leak";
}

TEST(Session, ASelectionKeepsThePathsThatNameSomething) {
  std::unique_ptr<Session> session = Loaded("en", std::nullopt);
  ASSERT_NE(session, nullptr);
  session->MakeCurrent(nullptr);
  // Select goes on past a path that names nothing: Part/Length is selected although Part/Width
  // before it fails. Only the first such path is told, so Part/Depth does not appear in the
  // answer.
  EXPECT_EQ(session->Select({"Part/Width", "Part/Length", "Part/Depth"}), "nothing at 'Part/Width' to select");
  EXPECT_EQ(session->SelectedPaths(), std::vector<std::string>{"Part/Length"});
  EXPECT_EQ(session->Selection().GetSize(), 1);
}

} // namespace
} // namespace zundrel
