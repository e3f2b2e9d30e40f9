// The dialog engine: transitions taken at start and after events, agents accepted early or
// together, the end of commands, notifications and the event boundary around transitions.
#include "FrameworkTestSupport.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Platform/ClassDictionary.h"

#include <functional>

namespace {

using zundrel_test::FactTexts;

/// A state command whose graph each test builds; it logs what its actions did.
class ProbeCommand : public QORStateCommand {
  // The macro leaves public access behind it: the tests use Builder, the constructor and the
  // members below from outside the class.
  QOR_DECLARE_CLASS(ProbeCommand)

  using Builder = std::function<void(ProbeCommand&)>;
  // The log belongs to the fixture and is held by reference, so its entries can still be read
  // after the command has been destroyed. The builder is only stored here; it runs when the
  // framework calls BuildGraph.
  ProbeCommand(std::vector<std::string>& log, Builder builder)
      : QORStateCommand("Probe"), _log(log), _builder(std::move(builder)) {}

  void BuildGraph() override { _builder(*this); }

  // The command owns the agents, while states and conditions get plain pointers to them. Agent()
  // finds them by the order in which they were made, starting at 0.
  QORDialogAgent* MakeAgent(const char* name) {
    _agents.push_back(new QORDialogAgent(name, 0, 3));
    return _agents.back();
  }
  QORDialogAgent* Agent(std::size_t index) const { return _agents.at(index); }
  /// Deletes agent `index` now, as an owner does.
  void DeleteAgent(std::size_t index) {
    QORCommandDeletion(_agents.at(index));
    // The slot is emptied and not erased, so the other agents keep their indices and the
    // destructor does not delete this one again.
    _agents.at(index) = nullptr;
  }

  /// Logs its data; answers false, which must not keep the transition from being taken.
  bool Note(void* data) {
    // The data comes back as the characters that Text() was given, so they must live until the
    // action runs; the tests pass string literals.
    _log.push_back(static_cast<const char*>(data));
    return false;
  }
  bool AcceptFirstAgent(void*) {
    _agents.at(0)->Accept();
    return true;
  }
  bool Ready(void*) {
    // The count shows that a condition was really asked again, which its unchanged answer could
    // not show.
    ++readyAsked;
    return ready;
  }
  bool CallThroughNullHandle(void*) {
    QORHandle<QORNotification> none;
    // The arrow on an empty handle is the failure wanted here; the test that uses this action
    // expects it as an event error naming the handle's type.
    return none->IsAKindOf("QORNotification") != 0;
  }

  bool ready = false;
  int readyAsked = 0;

protected:
  ~ProbeCommand() override {
    for (QORDialogAgent* agent : _agents)
      QORCommandDeletion(agent); // null ones are skipped
  }

private:
  std::vector<std::string>& _log;
  Builder _builder;
  std::vector<QORDialogAgent*> _agents;
};

QOR_DEFINE_CLASS(ProbeCommand, QORStateCommand, QORClassKindImplementation)

class ProbeNotification : public QORNotification {
  QOR_DECLARE_CLASS(ProbeNotification)
  ProbeNotification() : QORNotification(0) {}
};
QOR_DEFINE_CLASS(ProbeNotification, QORNotification, QORClassKindImplementation)

void* Text(const char* text) {
  // Action data is an untyped, non-const pointer, hence the cast. Note only reads through it;
  // writing to a literal would be undefined.
  return const_cast<char*>(text);
}

class DialogEngineTest : public zundrel_test::FrameworkSession {
protected:
  /// Starts a probe with `builder`; the engine holds it (null once it has ended, checked through a
  /// weak reference).
  ProbeCommand* Start(ProbeCommand::Builder builder) {
    // The creation reference goes to the engine, so no handle adopts it here. A command can end
    // and be destroyed within Start, as when its first transitions lead straight to the end. The
    // weak reference is therefore set beforehand, and the plain pointer is returned only if that
    // still resolves.
    auto* command = new ProbeCommand(log, std::move(builder));
    _started = command;
    QORDialogEngine::Start(command, session);
    return Running() ? command : nullptr;
  }
  bool Running() const { return static_cast<bool>(_started.Get()); }

  std::vector<std::string> log;

private:
  QORBaseUnknown_WR _started;
};

/// "Init" -> "Wait" at once (action Note "opened"), "Wait" holds agent 0 and ends on it.
void OpenThenWaitForAgent(ProbeCommand& c) {
  // A null condition lets the first transition be taken at once, and a null target state ends the
  // command. After Start the command thus stands in "Wait" with "opened" in the log, and accepting
  // agent 0 adds "ended".
  QORDialogAgent* end = c.MakeAgent("End");
  QORDialogState* init = c.GetInitialState("Init");
  QORDialogState* wait = c.AddDialogState("Wait");
  wait->AddDialogAgent(end);
  c.AddTransition(init, wait, nullptr, c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("opened")));
  c.AddTransition(wait, nullptr, c.IsOutputSetCondition(end),
                  c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("ended")));
}

TEST_F(DialogEngineTest, TakesTheFirstTransitionAtStartAndEndsWhenTheAgentIsAccepted) {
  ProbeCommand* command = Start(OpenThenWaitForAgent);
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "Wait");
  EXPECT_EQ(log, std::vector<std::string>{"opened"});

  // Transitions are looked at when the event ends, so the command is gone once RunEvent returns
  // and `command` must not be used after it.
  qor::RunEvent([command] { command->Agent(0)->Accept(); });

  EXPECT_FALSE(Running());
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "ended"}));
  EXPECT_EQ(FactTexts(qor::FactKind::CommandStarted), std::vector<std::string>{"ProbeCommand"});
  EXPECT_EQ(FactTexts(qor::FactKind::CommandEnded), std::vector<std::string>{"ProbeCommand"});
}

TEST_F(DialogEngineTest, ConditionsAreEvaluatedAfreshAfterEveryEvent) {
  ProbeCommand* command = Start([](ProbeCommand& c) {
    QORDialogState* init = c.GetInitialState("Init");
    QORDialogState* notReady = c.AddDialogState("NotReady");
    QORDialogState* done = c.AddDialogState("Done");
    // The two transitions out of "Init" exclude each other: with ready false at the start, only
    // the one to "NotReady" can be taken.
    c.AddTransition(init, done, c.Condition(&ProbeCommand::Ready));
    c.AddTransition(init, notReady, c.NotCondition(&ProbeCommand::Ready));
    c.AddTransition(notReady, done, c.Condition(&ProbeCommand::Ready));
  });
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "NotReady");

  const int askedAfterStart = command->readyAsked;
  // An event that does nothing is enough to have the conditions asked again.
  qor::RunEvent([] {});
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "NotReady");
  EXPECT_GT(command->readyAsked, askedAfterStart);

  // Setting the field moves nothing by itself; the next event finds the condition true and takes
  // the transition.
  command->ready = true;
  qor::RunEvent([] {});
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "Done");
}

TEST_F(DialogEngineTest, AnAgentAcceptedBeforeItsStateIsEnteredIsKept) {
  Start([](ProbeCommand& c) {
    QORDialogAgent* cancel = c.MakeAgent("Cancel");
    QORDialogState* init = c.GetInitialState("Init");
    QORDialogState* dialog = c.AddDialogState("Dialog");
    dialog->AddDialogAgent(cancel);
    // The action runs on the way into "Dialog", so the agent is accepted before the state that
    // holds it is entered. If entering cleared the output, the command would wait there; instead
    // it ends within Start, whose answer is therefore not used.
    c.AddTransition(init, dialog, nullptr, c.Action(&ProbeCommand::AcceptFirstAgent));
    c.AddTransition(dialog, nullptr, c.IsOutputSetCondition(cancel),
                    c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("cancelled")));
  });
  EXPECT_FALSE(Running());
  EXPECT_EQ(log, std::vector<std::string>{"cancelled"});
}

struct AcceptanceCase {
  const char* name;
  // The order is separate from the transitions' order, which is always OK first. With {1, 0} the
  // expected "cancel" shows that acceptance decides; going by the order of the transitions would
  // give "ok".
  std::vector<std::size_t> acceptOrder; // agents 0 (OK) and 1 (Cancel), in the order accepted
  const char* taken;
  // GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
  // bytes.
  friend void PrintTo(const AcceptanceCase& c, std::ostream* out) { *out << c.name; }
};

class TwoAgentsInOneEvent : public DialogEngineTest, public ::testing::WithParamInterface<AcceptanceCase> {};

TEST_P(TwoAgentsInOneEvent, TheAgentAcceptedFirstIsTaken) {
  ProbeCommand* command = Start([](ProbeCommand& c) {
    QORDialogAgent* ok = c.MakeAgent("OK");
    QORDialogAgent* cancel = c.MakeAgent("Cancel");
    QORDialogState* init = c.GetInitialState("Init");
    QORDialogState* dialog = c.AddDialogState("Dialog");
    dialog->AddDialogAgent(ok);
    dialog->AddDialogAgent(cancel);
    c.AddTransition(init, dialog);
    c.AddTransition(dialog, nullptr, c.IsOutputSetCondition(ok),
                    c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("ok")));
    c.AddTransition(dialog, nullptr, c.IsOutputSetCondition(cancel),
                    c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("cancel")));
  });
  ASSERT_NE(command, nullptr);
  // Both agents must be accepted in one event; with an event each, the first would end the command
  // before the second was accepted.
  qor::RunEvent([command] {
    for (std::size_t agent : GetParam().acceptOrder)
      command->Agent(agent)->Accept();
  });
  // One entry only: the transition taken ends the command, so the other agent's action does not
  // run.
  EXPECT_EQ(log, std::vector<std::string>{GetParam().taken});
}

INSTANTIATE_TEST_SUITE_P(Framework, TwoAgentsInOneEvent,
                         ::testing::Values(AcceptanceCase{"CancelBeforeOk", {1, 0}, "cancel"},
                                           AcceptanceCase{"OkBeforeCancel", {0, 1}, "ok"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogEngineTest, AnAgentOutputIsClearedWhenItsTransitionIsTaken) {
  ProbeCommand* command = Start([](ProbeCommand& c) {
    QORDialogAgent* again = c.MakeAgent("Again");
    QORDialogState* init = c.GetInitialState("Init");
    init->AddDialogAgent(again);
    // The state leads back to itself, so an output left set would satisfy the condition again and
    // log a second "again", at the latest in the empty event below.
    c.AddTransition(init, init, c.IsOutputSetCondition(again),
                    c.Action(&ProbeCommand::Note, nullptr, nullptr, Text("again")));
  });
  ASSERT_NE(command, nullptr);
  qor::RunEvent([command] { command->Agent(0)->Accept(); });
  qor::RunEvent([] {});
  EXPECT_EQ(log, std::vector<std::string>{"again"});
  EXPECT_FALSE(command->Agent(0)->IsOutputSet());
  EXPECT_TRUE(FactTexts(qor::FactKind::CheckFailure).empty());
}

TEST_F(DialogEngineTest, ADeletedAgentLeavesItsStatesAndItsConditionNoLongerHolds) {
  ProbeCommand* command = Start(OpenThenWaitForAgent);
  ASSERT_NE(command, nullptr);
  // Accepted outside an event, so no transition is taken yet and the agent can be deleted while
  // its output is still set. The condition built on it must then be false and must not reach the
  // deleted agent.
  command->Agent(0)->Accept();
  command->DeleteAgent(0);
  EXPECT_EQ(command->GetCurrentState()->GetAgentCount(), 0);
  qor::RunEvent([] {});
  EXPECT_TRUE(Running());
}

TEST_F(DialogEngineTest, ANotificationReachesTheFatherWithItsClassName) {
  ProbeCommand* command = Start(OpenThenWaitForAgent);
  ASSERT_NE(command, nullptr);
  QORHandle<ProbeNotification> notification = QORHandle<ProbeNotification>::Adopt(new ProbeNotification);
  command->SendNotification(command->GetFather(), notification.get());
  EXPECT_EQ(session->GetLastNotification(), "ProbeNotification");
  // Fact 0 is the start of the command, fact 1 the notification; its text names the sender.
  ASSERT_EQ(qor::FactCount(), 2u);
  EXPECT_EQ(qor::FactAt(1).kind, qor::FactKind::Notification);
  EXPECT_EQ(qor::FactAt(1).operation, "ProbeNotification");
  EXPECT_EQ(qor::FactAt(1).text, "ProbeCommand");
}

/// A state command without a meta-class of its own: it answers IsA as QORStateCommand does.
class PlainStateCommand : public QORStateCommand {
public:
  // No class macros here, on purpose for the naming test: IsA cannot tell this class from its
  // base.
  PlainStateCommand() : QORStateCommand("Plain") {}
  void BuildGraph() override { GetInitialState("Wait"); }
};

QORBaseUnknown* CreatePlainStateCommand() {
  return new PlainStateCommand;
}

TEST_F(DialogEngineTest, ACommandIsNamedByItsOwnClassOrTheNameItWasCreatedUnder) {
  auto* plain = new PlainStateCommand;
  // As IsA gives only the base's name, the facts must get theirs elsewhere: the first command,
  // made with new, goes by its C++ class, and the second by the name it was registered and created
  // under.
  EXPECT_STREQ(plain->IsA(), "QORStateCommand");
  QORDialogEngine::Start(plain, session);
  QORHandle<ProbeNotification> notification = QORHandle<ProbeNotification>::Adopt(new ProbeNotification);
  plain->SendNotification(session, notification.get());
  QORDialogEngine::End(plain);

  QORFillDictionary::Register("ZTestNamedCommand", &CreatePlainStateCommand);
  QORBaseUnknown* made = qor::CreateByName("ZTestNamedCommand");
  ASSERT_NE(made, nullptr);
  QORDialogEngine::Start(QORSysDynamicCast<QORCommand>(QORCommand::MetaObject(), made, QORCommand::ClassName()),
                         session);
  QORDialogEngine::EndAll();
  // Drops the test's entry, so that later tests do not find "ZTestNamedCommand"; by then the
  // command made from it has ended.
  qor::ResetClassDictionary();

  EXPECT_EQ(FactTexts(qor::FactKind::CommandStarted),
            (std::vector<std::string>{"PlainStateCommand", "ZTestNamedCommand"}));
  EXPECT_EQ(FactTexts(qor::FactKind::CommandEnded),
            (std::vector<std::string>{"PlainStateCommand", "ZTestNamedCommand"}));
  EXPECT_EQ(FactTexts(qor::FactKind::Notification), std::vector<std::string>{"PlainStateCommand"});
}

TEST_F(DialogEngineTest, ACommandThatIsNoStateCommandEndsAtOnce) {
  // An agent is a command as well, so Start accepts it, but it has no states to run.
  QORDialogEngine::Start(new QORDialogAgent("Plain"), session);
  EXPECT_TRUE(QORDialogEngine::Running().empty());
}

TEST_F(DialogEngineTest, ANullHandleInAnActionIsReportedAndEndsOnlyThatCommand) {
  ProbeCommand* failing = Start([](ProbeCommand& c) {
    QORDialogAgent* go = c.MakeAgent("Go");
    QORDialogState* init = c.GetInitialState("Init");
    init->AddDialogAgent(go);
    c.AddTransition(init, nullptr, c.IsOutputSetCondition(go), c.Action(&ProbeCommand::CallThroughNullHandle));
  });
  ASSERT_NE(failing, nullptr);
  qor::RunEvent([failing] { failing->Agent(0)->Accept(); });

  EXPECT_FALSE(Running());
  // The error is caught at the transition: it is reported once, with the handle's type and the
  // command's class, and does not leave RunEvent.
  const auto errors = FactTexts(qor::FactKind::EventError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("null QORNotification_var"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("transition of ProbeCommand"), std::string::npos) << errors[0];

  // The session goes on: the next command runs as usual.
  ASSERT_NE(Start(OpenThenWaitForAgent), nullptr);
  EXPECT_EQ(log.back(), "opened");
}

struct ResourceCase {
  const char* name;
  // A function and not a finished text, because the cases are built when the tests are registered;
  // the objects are made only when the test runs.
  std::function<std::string()> answer;
  const char* expected;
  friend void PrintTo(const ResourceCase& c, std::ostream* out) { *out << c.name; }
};

class ResourceNames : public DialogEngineTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(ResourceNames, EachLevelAsksTheBaseForLevelMinusOne) {
  EXPECT_EQ(GetParam().answer(), GetParam().expected);
}

template <class T> std::function<std::string()> ResourceOf(int level) {
  return [level] {
    QORHandle<T> object = QORHandle<T>::Adopt(new T(nullptr, "R"));
    // Copied into a string before the handle releases the object at the end of the call.
    return std::string(object->GetResourceFilename(level));
  };
}

std::function<std::string()> AgentResource(int level) {
  return [level] {
    QORHandle<QORDialogAgent> agent = QORHandle<QORDialogAgent>::Adopt(new QORDialogAgent("A"));
    return std::string(agent->GetResourceFilename(level));
  };
}

// Each step down in level moves one class towards the root: level 1 on an agent is level 0 on its
// base, "QORCommand", and level 2 runs past the root and gives an empty name. Levels below zero
// answer like zero. A label's own level is named "QORVidWidget", not after the label.
INSTANTIATE_TEST_SUITE_P(Framework, ResourceNames,
                         ::testing::Values(ResourceCase{"AgentLevelZero", AgentResource(0), "QORDialogAgent"},
                                           ResourceCase{"AgentBelowZero", AgentResource(-3), "QORDialogAgent"},
                                           ResourceCase{"AgentLevelOne", AgentResource(1), "QORCommand"},
                                           ResourceCase{"AgentPastTheRoot", AgentResource(2), ""},
                                           ResourceCase{"LabelLevelZero", ResourceOf<QORVidGPLabel>(0), "QORVidWidget"},
                                           ResourceCase{"LabelLevelOne", ResourceOf<QORVidGPLabel>(1), "QORCommand"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
