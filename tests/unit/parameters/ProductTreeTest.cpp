// Walking a product's tree node by node, as the studio's views do.
#include "ParameterTestSupport.h"

#include "Platform/ProductTree.h"

namespace {

using namespace qor::tree;

// Builds one model for the walking tests: the root holds P0 to P49, then Pattern with Pitch inside
// it, then Ref, which refers to P3, and beside these the objects Arm.1 and Arm.2. The functions
// under test take bare nodes and give back counts, positions or nodes, so the checks compare
// pointers with what At finds by path. The long row of plain parameters is there to give position
// hints something to be wrong about.
class ProductTree : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    std::string parameters;
    for (int i = 0; i < 50; ++i) {
      // Commas go in front of all but the first entry; the text that follows the loop brings its
      // own comma before Pattern.
      if (i > 0) parameters += ",";
      parameters += R"({"id": "P)" + std::to_string(i) + R"(", "type": "RealParameter", "value": 1})";
    }
    UseModel(R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "title": "Bracket",
      "parameters": [)" +
             parameters + R"(,
        {"id": "Pattern", "class": "PCCMemParameterAggregation", "type": "RealParameter",
         "parameters": [{"id": "Pitch", "type": "LengthParameter", "value": 0.01}]},
        {"id": "Ref", "navigationOf": "Bracket/P3"}],
      "children": [{"id": "Arm.1", "title": "Arm", "parameters": [], "children": []},
                   {"id": "Arm.2", "title": "Arm", "parameters": [], "children": []}]}})");
  }
  QORBaseUnknown* At(const std::string& path) { return product().Find(path); }
};

TEST_F(ProductTree, ChildrenAreCountedAndFoundByPosition) {
  QORBaseUnknown* root = product().GetRoot();
  // Fifty plain parameters with Pattern and Ref make 52. Positions count from 0, so 51 is the
  // last, and 52 and -1 give null instead of failing.
  EXPECT_EQ(CountChildParameters(root), 52);
  EXPECT_EQ(ChildParameterAt(root, 0), At("Bracket/P0"));
  EXPECT_EQ(ChildParameterAt(root, 51), At("Bracket/Ref"));
  EXPECT_EQ(ChildParameterAt(root, 52), nullptr);
  EXPECT_EQ(ChildParameterAt(root, -1), nullptr);
  // Objects are counted apart from parameters: Arm.2 is at 1 here, whatever number of parameters
  // the root holds.
  EXPECT_EQ(CountChildObjects(root), 2);
  EXPECT_EQ(ChildObjectAt(root, 1), At("Bracket/Arm.2"));
  EXPECT_EQ(CountChildParameters(At("Bracket/Pattern")), 1);
  EXPECT_EQ(CountChildObjects(At("Bracket/Pattern")), 0) << "only objects hold objects";
  // A navigation instance holds no parameters itself, and a null node counts as holding none.
  EXPECT_EQ(CountChildParameters(At("Bracket/Ref")), 0);
  EXPECT_EQ(CountChildParameters(nullptr), 0);
}

TEST_F(ProductTree, OwnersPositionsAndKinds) {
  EXPECT_EQ(OwnerOf(At("Bracket/Pattern/Pitch")), At("Bracket/Pattern"));
  EXPECT_EQ(OwnerOf(product().GetRoot()), nullptr);
  // The optional second argument is a guess at the position. The checks give it right, too low (3
  // for 40) and too high (49 for 2), and the answer stays the true position each time.
  EXPECT_EQ(PositionInOwner(At("Bracket/P40")), 40);
  EXPECT_EQ(PositionInOwner(At("Bracket/P40"), 40), 40);
  EXPECT_EQ(PositionInOwner(At("Bracket/P40"), 3), 40) << "a wrong hint only costs time";
  EXPECT_EQ(PositionInOwner(At("Bracket/P2"), 49), 2);
  EXPECT_EQ(PositionInOwner(At("Bracket/Arm.2"), 0), 1) << "objects among objects";
  // The root stands in no owner, so it has no position: -1 here, as OwnerOf gives null for it
  // above.
  EXPECT_EQ(PositionInOwner(product().GetRoot()), -1);
  EXPECT_TRUE(IsObject(At("Bracket/Arm.1")));
  EXPECT_FALSE(IsObject(At("Bracket/P1")));
  EXPECT_EQ(IdOf(At("Bracket/Pattern/Pitch")), "Pitch");
}

// A view skips looking at each of a holder's parameters for rows of their own when this says none
// has any: a holder that answers false while one of its parameters holds rows hides them.
TEST_F(ProductTree, HoldersTellWhetherAnyOfTheirParametersHoldsParameters) {
  EXPECT_TRUE(HasNestedParameters(product().GetRoot())) << "Pattern holds Pitch";
  // The question is about the level below: Pattern holds Pitch, but Pitch holds nothing, so the
  // answer is false although Pattern has a parameter.
  EXPECT_FALSE(HasNestedParameters(At("Bracket/Pattern")));
  EXPECT_FALSE(HasNestedParameters(At("Bracket/Arm.1")));
  EXPECT_FALSE(HasNestedParameters(At("Bracket/P1")));
  EXPECT_FALSE(HasNestedParameters(nullptr));

  // Replaces the fixture's model with one that has aggregations inside aggregations, and empty
  // ones, on the root and on a child object.
  UseModel(R"({"format": "zundrel-model", "version": 1, "root": {"id": "R",
    "parameters": [
      {"id": "Empty", "class": "PCCMemParameterAggregation", "type": "RealParameter", "parameters": []},
      {"id": "Outer", "class": "PCCMemParameterAggregation", "type": "RealParameter", "parameters": [
        {"id": "Inner", "class": "PCCMemParameterAggregation", "type": "RealParameter", "parameters": [
          {"id": "X", "type": "RealParameter", "value": 1}]}]}],
    "children": [{"id": "Sub", "parameters": [
      {"id": "Flat", "class": "PCCMemParameterAggregation", "type": "RealParameter", "parameters": []},
      {"id": "Y", "type": "RealParameter", "value": 2}]}]}})");
  EXPECT_TRUE(HasNestedParameters(At("R"))) << "Outer holds Inner";
  EXPECT_TRUE(HasNestedParameters(At("R/Outer"))) << "Inner holds X";
  // Inner holds X, and X holds nothing. Of the chain Outer, Inner, X, only Outer has a parameter
  // that itself holds one.
  EXPECT_FALSE(HasNestedParameters(At("R/Outer/Inner")));
  EXPECT_FALSE(HasNestedParameters(At("R/Sub"))) << "an empty aggregation holds nothing to show";
  EXPECT_FALSE(HasNestedParameters(At("R/Empty")));
}

} // namespace
