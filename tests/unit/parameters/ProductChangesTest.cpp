// What a recording of changes keeps of a product's writes, reorders and publications, and how it
// takes them back and does them again.
#include "ParameterTestSupport.h"

#include "Framework/QORExtensions.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"
#include "Platform/ProductChanges.h"

namespace {

using qor::ChangeRecording;
using qor::Product;
using qor::ProductChange;

// The order of these four is the starting point of the reorder checks: counted from 0, Width
// stands at 1 and Holes at 2. The values matter too: Width's 0.04 is the value a later test writes
// back to show that a round trip leaves no change.
const std::string kModel = qor::testing::ModelWith(
    R"({"id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.12, "displayUnit": "mm"},
       {"id": "Width", "type": "LengthParameter", "title": "Width", "value": 0.04},
       {"id": "Holes", "type": "IntegerParameter", "title": "Holes", "value": 4},
       {"id": "Painted", "type": "BooleanParameter", "title": "Painted", "value": true})");

// Each test opens a ChangeRecording on the fixture's product, writes through the product's
// interfaces, and takes the ProductChange that Finish hands out. What the change undoes or redoes
// is then compared with the product itself, either as the text State gives or as the node pointers
// Node finds. The helpers put the root's id in front, so tests name parameters by their short ids.
class ProductChanges : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    UseModel(kModel);
  }
  QORIPLMParameter_var Parameter(const std::string& id) {
    return QORIPLMParameter_var(product().Find("Bracket/" + id));
  }
  std::string State(const std::string& id) { return product().ShowParameter("Bracket/" + id); }
  QORBaseUnknown* Node(const std::string& id) { return product().Find("Bracket/" + id); }
  // The list has to name all of the holder's parameters, not just the ones that move, since
  // SetChildParameterOrder refuses a list with fewer. The assertion sits in a void helper, so a
  // failure ends the helper and marks the test failed, but the test body runs on.
  void Reorder(const std::vector<std::string>& ids) {
    std::vector<QORBaseUnknown*> order;
    for (const std::string& id : ids)
      order.push_back(Node(id));
    ASSERT_EQ(product().SetChildParameterOrder(product().GetRoot(), order), S_OK);
  }
  // Hands back the HRESULT instead of asserting, so that the ASSERT_EQ in the test body can stop
  // the test itself. The port type is looked up by name first because CreatePublication takes the
  // type and not its name.
  HRESULT Publish(const std::string& name, const std::string& id, PLMIPublication_var& publication) {
    QORIType_var portType;
    QORCkeTypeProtectedServices::RetrieveKnowledgeType(QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(),
                                                       portType);
    return PLMIPublications_var(product().GetRoot())
        ->CreatePublication(0, portType, name.c_str(), QORILinkableObject_var(Node(id)), publication, nullptr);
  }
};

TEST_F(ProductChanges, WritesAreTakenBackAndDoneAgainByState) {
  // Read before the recording starts, so that Undo can be held against the state no write has
  // touched yet.
  const std::string lengthBefore = State("Length");
  ChangeRecording recording(product());
  Parameter("Length")->SetRealValue(0.15);
  // The lower limit 0.05 is included (mode 1) and the upper limit 0.3 is excluded (mode 2); the
  // 0.15 just written lies between them.
  Parameter("Length")->SetLimits(0.05, 1, 0.3, 2);
  Parameter("Length")->SetTitle("Overall length");
  ProductChange change = recording.Finish();
  const std::string lengthAfter = State("Length");

  ASSERT_FALSE(change.IsEmpty());
  // Three writes to one parameter, of its value, limits and title, make a single entry.
  EXPECT_EQ(change.ChangedParameters(), std::vector<QORBaseUnknown*>{Node("Length")});
  // Empties the log of the three writes above; without this the last check would find them and not
  // tell what Undo and Redo add.
  ForgetWrites();
  change.Undo();
  EXPECT_EQ(State("Length"), lengthBefore);
  change.Redo();
  EXPECT_EQ(State("Length"), lengthAfter);
  EXPECT_TRUE(Writes().empty()) << "undo and redo are no parameter writes";
}

TEST_F(ProductChanges, WritesThatChangeNothingLeaveTheChangeEmpty) {
  ChangeRecording recording(product());
  Parameter("Holes")->SetRealValue(6.5); // refused: not whole
  // Goes 0.04, 0.05, 0.04: both writes are accepted, yet the end equals the start. The change is
  // therefore judged by the states at both ends and not by the number of writes.
  Parameter("Width")->SetRealValue(0.05);
  Parameter("Width")->SetRealValue(0.04);         // back to what it was
  Parameter("Width")->SetDisplayUnitSymbol("kg"); // refused: another magnitude
  EXPECT_TRUE(recording.Finish().IsEmpty());
}

TEST_F(ProductChanges, AReorderKeepsBothOrdersAndTheRangeThatMoved) {
  ChangeRecording recording(product());
  // Against the model's order, positions 0 and 3 keep Length and Painted while 1 and 2 swap Width
  // and Holes. That gives first 1 and last 2 below, both counted from 0 and both part of the
  // range.
  Reorder({"Length", "Holes", "Width", "Painted"});
  ProductChange change = recording.Finish();

  const std::vector<ProductChange::Reorder> reorders = change.Reorders();
  ASSERT_EQ(reorders.size(), 1u);
  EXPECT_EQ(reorders[0].owner, product().GetRoot());
  EXPECT_EQ(reorders[0].first, 1);
  EXPECT_EQ(reorders[0].last, 2);
  // Moving a parameter is not a change of the parameter, so the two that moved are not listed
  // here.
  EXPECT_TRUE(change.ChangedParameters().empty());
  change.Undo();
  EXPECT_EQ(product().ChildParameterIds("Bracket"), (std::vector<std::string>{"Length", "Width", "Holes", "Painted"}));
  change.Redo();
  EXPECT_EQ(product().ChildParameterIds("Bracket"), (std::vector<std::string>{"Length", "Holes", "Width", "Painted"}));
}

TEST_F(ProductChanges, PublicationsCreatedAndRemovedComeBackAsTheyWere) {
  PLMIPublication_var kept;
  // Published before the recording starts, so it counts as already there: the change has one
  // publication before, and its removal is what gets recorded.
  ASSERT_EQ(Publish("KeptWidth", "Width", kept), S_OK);
  ChangeRecording recording(product());
  PLMIPublication_var created;
  ASSERT_EQ(Publish("PlateLength", "Length", created), S_OK);
  ASSERT_EQ(PLMIPublications_var(product().GetRoot())->RemovePublication(kept), S_OK);
  ProductChange change = recording.Finish();

  // One created and one removed leave the count at 1 on both sides, so equal counts do not mean
  // that nothing happened; this flag has to be asked.
  ASSERT_TRUE(change.PublicationsChanged());
  EXPECT_EQ(change.PublicationCountBefore(), 1);
  EXPECT_EQ(change.PublicationCountAfter(), 1);
  // The target of the removed publication comes first, then that of the created one, although the
  // creation was made first.
  EXPECT_EQ(change.PublicationTargets(), (std::vector<QORBaseUnknown*>{Node("Width"), Node("Length")}));
  change.Undo();
  // The text shown for a parameter names its publications, so searching it for the name tells
  // whether the publication is there.
  EXPECT_EQ(product().ShowParameter("Bracket/Width").find("KeptWidth") != std::string::npos, true);
  EXPECT_EQ(product().ShowParameter("Bracket/Length").find("PlateLength"), std::string::npos);
  change.Redo();
  EXPECT_NE(product().ShowParameter("Bracket/Length").find("PlateLength"), std::string::npos);
  EXPECT_EQ(product().ShowParameter("Bracket/Width").find("KeptWidth"), std::string::npos);
  // What was put back is a publication like any other: it can be removed again.
  PLMIPublications_var holder(product().GetRoot());
  PLMIPublication_var first;
  // Publications are counted from 1. After Redo the only one left is PlateLength, so it is the
  // first.
  ASSERT_EQ(holder->GetPublication(1, first), S_OK);
  EXPECT_EQ(holder->RemovePublication(first), S_OK);
}

TEST_F(ProductChanges, RecordingsInsideOneAnotherEachSeeTheirPart) {
  // Held by pointer because the outer recording must be destroyed before the inner one; plain
  // locals would go in the reverse order of their making.
  auto outer = std::make_unique<ChangeRecording>(product());
  Parameter("Length")->SetRealValue(0.2);
  auto inner = std::make_unique<ChangeRecording>(product());
  Parameter("Width")->SetRealValue(0.05);
  // The outer one ends first: the inner one goes on without telling it.
  ProductChange outerChange = outer->Finish();
  outer.reset();
  Parameter("Holes")->SetRealValue(5);
  ProductChange innerChange = inner->Finish();

  // Length was written before the inner recording began and Holes after the outer one had
  // finished, so only Width falls into both.
  EXPECT_EQ(outerChange.ChangedParameters(), (std::vector<QORBaseUnknown*>{Node("Length"), Node("Width")}));
  EXPECT_EQ(innerChange.ChangedParameters(), (std::vector<QORBaseUnknown*>{Node("Width"), Node("Holes")}));
  // The inner recording has finished but still exists here; a new one must start from the present
  // state and see Painted alone.
  ChangeRecording after(product());
  Parameter("Painted")->SetBooleanValue(false);
  EXPECT_EQ(after.Finish().ChangedParameters(), std::vector<QORBaseUnknown*>{Node("Painted")});
}

TEST_F(ProductChanges, AChangeOutlivesItsProductSafely) {
  DropProduct();
  // Counted with no product alive. The count at the end is also taken without one, so a difference
  // can only come from what the change still holds.
  const std::size_t liveBefore = QORLiveObjectCount();
  UseModel(kModel);
  ProductChange change;
  {
    // The block ends the recording before its product is dropped, leaving the change as the one
    // thing that outlives the product.
    ChangeRecording recording(product());
    Parameter("Length")->SetRealValue(0.2);
    Reorder({"Width", "Length", "Holes", "Painted"});
    change = recording.Finish();
  }
  DropProduct();
  // The nodes the change speaks of have lost their product, so neither call may reach into it. The
  // test asks for no result, only that both return.
  change.Undo();
  change.Redo();
  // Assigning an empty change lets go of what the old one held; counting before this would include
  // it.
  change = ProductChange();
  EXPECT_EQ(QORLiveObjectCount(), liveBefore) << "what the change held went with it";
}

} // namespace
