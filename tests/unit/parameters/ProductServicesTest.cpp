// What the product's objects offer, and the links, publications and utilities around them.
#include "ParameterTestSupport.h"

#include "Framework/QORDiagnostics.h"
#include "Framework/QORExtensions.h"
#include "Knowledge/KnowledgeValue.h"
#include "Knowledge/VolatileFactory.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"
#include "Platform/ClassDictionary.h"

#include <algorithm>

namespace {

using qor::Product;

const std::filesystem::path kSample = std::filesystem::path(ZUNDREL_SAMPLES_DIR) / "bracket.zmodel.json";

// Loads the sample bracket, makes it the current product and checks afterwards that nothing made
// from it is still alive. A test must not keep a handle beyond its own body, or the count in
// TearDown will not match.
class ProductServices : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // Counted before the load, so that the objects of the product itself are part of what must be
    // gone at the end.
    _liveBefore = QORLiveObjectCount();
    std::string error;
    _sample = Product::Load(kSample, error);
    ASSERT_TRUE(_sample) << error;
    // Only a plain pointer is handed over; _sample remains the owner.
    Product::SetCurrent(_sample.get());
  }
  void TearDown() override {
    // The current product is cleared before it is destroyed, so that no dangling pointer stays
    // behind. Both steps can be repeated, which lets a test end the product itself.
    Product::SetCurrent(nullptr);
    _sample.reset();
    EXPECT_EQ(QORLiveObjectCount(), _liveBefore) << "everything the product made goes with it";
    SessionFixture::TearDown();
  }
  QORBaseUnknown* At(const std::string& path) { return _sample->Find(path); }
  // The publications interface is offered by the root alone, so every publication goes through it.
  PLMIPublications_var Holder() { return PLMIPublications_var(_sample->GetRoot()); }

  // Gives the class names of the objects that point at the one at `path`, in the order in which
  // they are found. The default filter has no name, type 0 and false, and lets every link through.
  std::vector<std::string> PointingAt(const std::string& path,
                                      const QOROmbFilterOnInverseLink& filter = QOROmbFilterOnInverseLink(nullptr, 0,
                                                                                                          false)) {
    QORListValQORBaseUnknown_var pointing;
    EXPECT_EQ(QOROmbLinkApplicativeServices::FindPointingObjectsInSessionV2(QORILinkableObject_var(At(path)), pointing,
                                                                            filter),
              S_OK);
    std::vector<std::string> classes;
    // These lists count from 1.
    for (int i = 1; i <= pointing.Size(); ++i)
      classes.push_back(pointing[i]->IsA());
    return classes;
  }

  std::unique_ptr<Product> _sample;

private:
  std::size_t _liveBefore = 0;
};

TEST_F(ProductServices, AParameterOffersTheParameterInterfaces) {
  QORBaseUnknown* width = At("Bracket/Arm.1/Width");
  ASSERT_NE(width, nullptr);
  EXPECT_STREQ(width->IsA(), "PCCMemPlmParameter");
  EXPECT_TRUE(QORIPLMParameter_var(width));
  EXPECT_TRUE(QORILinkableObject_var(width));
  // Full names join their parts with backslashes, while the paths given to Find use slashes.
  EXPECT_EQ(QORICkeParm_var(width)->GetFullName().Utf8(), "Bracket\\Arm.1\\Width");

  QORICkeParm_var selected;
  ASSERT_EQ(QORIParmSelector_var(width)->GetSelectedParm(selected), S_OK);
  // Different interfaces of one object are compared through GetImpl, which leads to the object
  // behind each handle.
  EXPECT_EQ(selected->GetImpl(), width->GetImpl()) << "a parameter selects itself";

  QORBaseUnknown_var owner;
  ASSERT_EQ(QORIInstance_var(width)->GetOwnerObject(owner), S_OK);
  EXPECT_EQ(owner->GetImpl(), At("Bracket/Arm.1")->GetImpl());

  QORIPLMComponent_var component(width);
  EXPECT_EQ(component->GetDisplayName().Utf8(), "Arm width");
  EXPECT_EQ(component->GetComponentId().Utf8(), "Width");

  QORUnicodeString name;
  EXPECT_EQ(QORPLMParameterPrivateServices::GetParameterInternalName(QORIPLMParameter_var(width), name), S_OK);
  EXPECT_EQ(name.Utf8(), "Width");
  // The second way to the owner must agree with GetOwnerObject above; `owner` is simply reused.
  ASSERT_EQ(QORPLMParameterPrivateServices::GetAggregatingObject(QORIPLMParameter_var(width), owner), S_OK);
  EXPECT_EQ(owner->GetImpl(), At("Bracket/Arm.1")->GetImpl());
}

TEST_F(ProductServices, ANavigationInstanceStandsForItsParameterWithoutBeingOne) {
  // Arm.1 has no Thickness parameter of its own: this node refers to Bracket/Thickness and belongs
  // to another class than Width beside it.
  QORBaseUnknown* instance = At("Bracket/Arm.1/Thickness");
  ASSERT_NE(instance, nullptr);
  EXPECT_STREQ(instance->IsA(), "PCCMemParameterUsage");
  // Code that needs the parameter itself must go through GetReference or the selector, as below.
  EXPECT_FALSE(QORIPLMParameter_var(instance));
  EXPECT_TRUE(QORIInstance_var(instance));
  EXPECT_TRUE(QORILinkableObject_var(instance));
  EXPECT_EQ(QORIPLMComponent_var(instance)->GetDisplayName().Utf8(), "Thickness") << "no title: the id";

  QORBaseUnknown_var reference;
  ASSERT_EQ(QORIPLMNavInstance_var(instance)->GetReference(reference), S_OK);
  EXPECT_EQ(reference->GetImpl(), At("Bracket/Thickness")->GetImpl());
  EXPECT_TRUE(QORIPLMParameter_var(reference));
  QORICkeParm_var selected;
  ASSERT_EQ(QORIParmSelector_var(instance)->GetSelectedParm(selected), S_OK);
  // The selector leads to the referenced parameter, so the full name has no Arm.1 in it.
  EXPECT_EQ(selected->GetFullName().Utf8(), "Bracket\\Thickness");
}

TEST_F(ProductServices, ObjectsOfferTheirInterfacesAndOnlyTheRootHoldsPublications) {
  QORBaseUnknown* root = _sample->GetRoot();
  QORBaseUnknown* arm = At("Bracket/Arm.1");
  EXPECT_TRUE(PLMIPublications_var(root));
  EXPECT_FALSE(PLMIPublications_var(arm));
  EXPECT_FALSE(QORIPLMParameter_var(arm));
  EXPECT_EQ(QORIPLMComponent_var(arm)->GetDisplayName().Utf8(), "Arm");
  QORBaseUnknown_var owner;
  EXPECT_EQ(QORIInstance_var(arm)->GetOwnerObject(owner), S_OK);
  EXPECT_EQ(owner->GetImpl(), root->GetImpl());
  // The root has no owner. `owner` still holds the root from the call above, so the check that
  // follows shows that a failing call empties it.
  EXPECT_LT(QORIInstance_var(root)->GetOwnerObject(owner), 0);
  EXPECT_FALSE(owner);
}

TEST_F(ProductServices, TheNodeClassesAreKnownByTheirMetaClasses) {
  for (const char* name : {"PCCMemPlmParameter", "PCCMemParameterUsage", "PCCMemParameterAggregation",
                           "PCCMemComputedParameter", "PCCMemParameterPort"}) {
    // Each node class must be found by the exact name that IsA gives for its objects.
    QORMetaClass* meta = FindMetaObject(name);
    ASSERT_NE(meta, nullptr) << name;
    EXPECT_STREQ(meta->GetClassName(), name);
  }
  EXPECT_STREQ(At("Bracket/HolePattern")->IsA(), "PCCMemParameterAggregation");
  EXPECT_STREQ(At("Bracket/Mass")->IsA(), "PCCMemComputedParameter");
  EXPECT_TRUE(At("Bracket/Mass")->IsAKindOf("PCCMemComputedParameter"));
  // A computed parameter is a class of its own and not a kind of the plain one, so a test for the
  // plain class by name misses it.
  EXPECT_FALSE(At("Bracket/Mass")->IsAKindOf("PCCMemPlmParameter"));
}

/// A reorder extension registered for "Reorder_PlmParameter", as the module registers its own.
class TestReorderExtension : public QORECmdReorder {
public:
  // Made once, on the first call, and kept in a static, so that registration and creation use the
  // same meta class.
  static QORMetaClass* Meta() {
    static QORMetaClass* meta =
        RetrieveMetaObject("TestReorderExtension", 2, QORECmdReorder::MetaObject(), "Reorder_PlmParameter",
                           "ParameterTests", sizeof(TestReorderExtension));
    return meta;
  }
  static QORBaseUnknown* Create() { return new TestReorderExtension(); } // ToCreateBOA owns it
  // The function given to the dictionary for this interface: it makes the extension for `object`
  // through Create.
  static void* Entry(QORBaseUnknown* object, QORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), QORICmdReorder::IID(), &Create);
  }
};

TEST_F(ProductServices, ParameterClassesAreFoundAsTheReorderType) {
  // One registration, for the type "Reorder_PlmParameter", must serve the three parameter classes
  // asked for below: plain, aggregation and computed.
  QORFillDictionary::Register(TestReorderExtension::Meta(), QORICmdReorder::MetaObject(), &TestReorderExtension::Entry,
                              nullptr, 1);
  EXPECT_TRUE(QORICmdReorder_var(At("Bracket/Length")));
  EXPECT_TRUE(QORICmdReorder_var(At("Bracket/HolePattern")));
  EXPECT_TRUE(QORICmdReorder_var(At("Bracket/Mass")));
  EXPECT_FALSE(QORICmdReorder_var(At("Bracket/Arm.1"))) << "objects are no parameters";
  // Takes the test's registration out again for the tests that follow. The checks above are
  // EXPECTs, so this line is reached even when one of them fails.
  qor::ResetClassDictionary();
}

TEST_F(ProductServices, PointingObjectsAreTheInstancesAndPublicationsOfAParameter) {
  // Arm.1/Thickness is the instance that refers to this parameter. The sample's one publication
  // points at Length, and nothing points at Width.
  EXPECT_EQ(PointingAt("Bracket/Thickness"), std::vector<std::string>{"PCCMemParameterUsage"});
  EXPECT_EQ(PointingAt("Bracket/Length"), std::vector<std::string>{"PCCMemParameterPort"});
  EXPECT_TRUE(PointingAt("Bracket/Width").empty());
}

TEST_F(ProductServices, TheFilterOnInverseLinksKeepsTheLinksItNames) {
  QORIType_var portType;
  ASSERT_EQ(QORCkeTypeProtectedServices::RetrieveKnowledgeType(
                QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(), portType),
            S_OK);
  PLMIPublication_var publication;
  // Publishing Thickness, which Arm.1 already refers to, gives one parameter with both sorts of
  // link, so that each filter has something to keep and something to leave out.
  ASSERT_EQ(Holder()->CreatePublication(0, portType, "ThicknessPub", QORILinkableObject_var(At("Bracket/Thickness")),
                                        publication, nullptr),
            S_OK);
  const std::vector<std::string> both{"PCCMemParameterUsage", "PCCMemParameterPort"};
  const std::vector<std::string> usage{"PCCMemParameterUsage"};
  const std::vector<std::string> port{"PCCMemParameterPort"};
  using Links = QOROmbLinkApplicativeServices;
  EXPECT_EQ(PointingAt("Bracket/Thickness"), both);
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(Links::PublicationLinkName)), port);
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(Links::NavigationLinkName)), usage);
  EXPECT_TRUE(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink("NoSuchLink")).empty());
  // Without a name the type alone decides.
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(nullptr, Links::PublicationLinkType)), port);
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(nullptr, Links::NavigationLinkType)), usage);
  // The name and the type must both fit: the name alone keeps the usage, but type 2 does not go
  // with it, so nothing is left.
  EXPECT_TRUE(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(Links::NavigationLinkName, 2)).empty());
  // Type 0 with false as the third argument lets both links through, as in PointingAt's default.
  // With true it is taken at its word and keeps only the navigation link, just as 2 keeps only the
  // publication below.
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(nullptr, 0, true)), usage);
  EXPECT_EQ(PointingAt("Bracket/Thickness", QOROmbFilterOnInverseLink(nullptr, 2, true)), port);
  EXPECT_EQ(Holder()->RemovePublication(publication), S_OK);
}

TEST_F(ProductServices, CreatesAndRemovesPublications) {
  QORIType_var portType;
  ASSERT_EQ(QORCkeTypeProtectedServices::RetrieveKnowledgeType(
                QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(), portType),
            S_OK);
  PLMIPublication_var publication;
  ASSERT_EQ(Holder()->CreatePublication(0, portType, "BendAngle", QORILinkableObject_var(At("Bracket/BendAngle")),
                                        publication, nullptr),
            S_OK);
  ASSERT_TRUE(publication);
  EXPECT_STREQ(publication->GetImpl()->IsA(), "PCCMemParameterPort");
  QORBaseUnknown_var pointed;
  // The link can be followed from both ends: from the port to its parameter here, and from the
  // parameter to the port through PointingAt below.
  ASSERT_EQ(QORIPLMParameterPort_var(publication)->GetPointedParameter(pointed), S_OK);
  EXPECT_EQ(pointed->GetImpl(), At("Bracket/BendAngle")->GetImpl());
  // The sample's own publication and the new one.
  EXPECT_EQ(Holder()->GetPublicationCount(), 2);
  EXPECT_EQ(PointingAt("Bracket/BendAngle"), std::vector<std::string>{"PCCMemParameterPort"});

  EXPECT_EQ(Holder()->RemovePublication(publication), S_OK);
  EXPECT_EQ(Holder()->GetPublicationCount(), 1);
  EXPECT_TRUE(PointingAt("Bracket/BendAngle").empty());
  // The handle still keeps the removed publication alive, so it can be passed again, but the
  // holder no longer knows it.
  EXPECT_EQ(Holder()->RemovePublication(publication), E_INVALIDARG) << "no longer one of the holder's";
  PLMIPublication_var again;
  // Same name but another parameter: a leftover entry for the old publication would make this
  // fail.
  EXPECT_EQ(Holder()->CreatePublication(0, portType, "BendAngle", QORILinkableObject_var(At("Bracket/Width")), again,
                                        nullptr),
            S_OK)
      << "the name of a removed publication is free again";
}

TEST_F(ProductServices, ANameAlreadyUsedIsRefusedWithAnErrorThatSaysSo) {
  QORIType_var portType;
  QORCkeTypeProtectedServices::RetrieveKnowledgeType(QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(),
                                                     portType);
  // Facts pile up over the session, so the position is noted first and only what the refused call
  // adds is looked at.
  std::size_t factsBefore = qor::FactCount();
  PLMIPublication_var publication;
  // The sample already has a publication of this name. Its target is another parameter, which does
  // not matter: the name alone must be unique on the holder.
  HRESULT result = Holder()->CreatePublication(0, portType, "BracketLength",
                                               QORILinkableObject_var(At("Bracket/Width")), publication, nullptr);
  EXPECT_LT(result, 0);
  EXPECT_FALSE(publication);
  EXPECT_EQ(Holder()->GetPublicationCount(), 1);

  // The error is looked up by the result that the failing call returned.
  QORError* error = QORError::QORGetLastError(result, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetMessageText().Utf8(), "A publication named \"BracketLength\" already exists on Bracket.");
  // The error comes as a plain pointer, so it has to be released by hand, after its text was read.
  error->Release();
  std::vector<qor::Fact> facts = qor::FactsSince(factsBefore);
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0].kind, qor::FactKind::Error);
  // The fact keeps the key of the message, not the text shown to the user.
  EXPECT_EQ(facts[0].text, "PLMPublications/PublicationNameUsed");
}

TEST_F(ProductServices, TheUtilitiesAnswerTheModelsSwitchesUnlessTheSessionOverridesThem) {
  QORPLMParameterUtilities* utilities = nullptr;
  ASSERT_EQ(QORPLMParameterUtilities::GetPLMParameterUtilities(utilities), S_OK);
  QORPLMParameterUtilities* again = nullptr;
  // Each call hands out a reference to the same object, which is why two releases stand at the end
  // of the test.
  ASSERT_EQ(QORPLMParameterUtilities::GetPLMParameterUtilities(again), S_OK);
  EXPECT_EQ(utilities, again) << "one set of utilities for the process";

  // With nothing set in the session, the answers are those of the sample model: off for DisplayBO,
  // on for reordering.
  EXPECT_FALSE(QORPLMParameterUtilities::DisplayBO());
  EXPECT_TRUE(utilities->IsParameterReorderActive());
  // A session setting wins over the model in both directions: here it turns one switch on and the
  // other off.
  sessionSettings.displayBO = true;
  sessionSettings.parameterReorder = false;
  EXPECT_TRUE(QORPLMParameterUtilities::DisplayBO());
  EXPECT_FALSE(utilities->IsParameterReorderActive());
  Product::SetCurrent(nullptr);
  // With the override gone and no current product, neither source is left to ask, and the answer
  // falls back to false.
  sessionSettings.displayBO.reset();
  EXPECT_FALSE(QORPLMParameterUtilities::DisplayBO()) << "no product: off";

  again->Release();
  utilities->Release();
}

TEST_F(ProductServices, ListsChildParametersInOrderAndReordersThem) {
  QORPLMParameterUtilities* utilities = nullptr;
  QORPLMParameterUtilities::GetPLMParameterUtilities(utilities);
  QORListValQORBaseUnknown_var children;
  ASSERT_EQ(utilities->ListChildParameters(QORBaseUnknown_var(At("Bracket/HolePattern")), children), S_OK);
  ASSERT_EQ(children.Size(), 3);
  EXPECT_EQ(QORIPLMComponent_var(children[1])->GetComponentId().Utf8(), "PitchX");
  QORListValQORBaseUnknown_var none;
  // Length is a parameter without children of its own. Asking it for them is an error and not an
  // empty list.
  EXPECT_LT(utilities->ListChildParameters(QORBaseUnknown_var(At("Bracket/Length")), none), 0);
  utilities->Release();

  // The third child first, then the first and the second. The plain pointers stay valid because
  // `children` still holds the objects.
  std::vector<QORBaseUnknown*> order{children[3].get(), children[1].get(), children[2].get()};
  EXPECT_EQ(_sample->SetChildParameterOrder(At("Bracket/HolePattern"), order), S_OK);
  EXPECT_EQ(_sample->ChildParameterIds("Bracket/HolePattern"),
            (std::vector<std::string>{"EdgeDistance", "PitchX", "PitchY"}));
  // Two of the three children are left, and a list that does not name them all is refused.
  order.pop_back();
  EXPECT_EQ(_sample->SetChildParameterOrder(At("Bracket/HolePattern"), order), E_INVALIDARG)
      << "the same children, no fewer";
  // Moving a child changes its place in the order but not its path.
  EXPECT_EQ(_sample->PathOf(children[1].get()), "Bracket/HolePattern/PitchX");
}

TEST_F(ProductServices, AParameterHeldAfterItsProductEndsIsCutFromIt) {
  // This handle keeps the parameter alive beyond its product. It is released at the end of the
  // test body, before TearDown counts the live objects.
  QORIPLMParameter_var length(At("Bracket/Length"));
  Product::SetCurrent(nullptr);
  _sample.reset();
  QORBaseUnknown_var owner;
  // The way up to the owner is gone and must fail rather than reach into the destroyed product;
  // what the parameter holds itself, such as its title, can still be read.
  EXPECT_LT(QORIInstance_var(length)->GetOwnerObject(owner), 0);
  QORUnicodeString title;
  EXPECT_EQ(length->GetTitle(title), S_OK);
  EXPECT_EQ(title.Utf8(), "Length");
}

TEST(VolatileFactory, MakesListsAndStringValuesThatBelongToNoModel) {
  // The inner block ends the life of every handle before the objects are counted again.
  std::size_t liveBefore = QORLiveObjectCount();
  {
    QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
    QORIList_var list(factory->CreateList("List1"));
    ASSERT_TRUE(list);
    QORIValue_var first(factory->CreateString("MulVal", "12mm"));
    QORIValue_var second(factory->CreateString("MulVal", "Steel"));
    // Position 0 appends, while a position from 1 up inserts before the item that stands there.
    // "Steel" goes in first and "12mm" is then put before it.
    EXPECT_EQ(list->AddValue(0, second), S_OK);
    EXPECT_EQ(list->AddValue(1, first), S_OK) << "inserted before the first";
    // Position 4 lies beyond a list of two. This call and the next are refused and leave the size
    // at 2.
    EXPECT_EQ(list->AddValue(4, first), E_INVALIDARG);
    EXPECT_EQ(list->AddValue(0, nullptr), E_INVALIDARG);
    ASSERT_EQ(list->Size(), 2);

    QORIValue_var item;
    ASSERT_EQ(list->GetItem(1, item), S_OK);
    double real = 0;
    EXPECT_EQ(item->GetReal(real), S_OK);
    // The text is read with its unit and given in metres: 12 mm = 0.012. ValueAsReal does no such
    // reading and gives 0 for a text.
    EXPECT_DOUBLE_EQ(real, 0.012);
    EXPECT_EQ(item->ValueAsReal(), 0.0) << "a text's value as a number";
    ASSERT_EQ(list->GetItem(2, item), S_OK);
    EXPECT_LT(item->GetReal(real), 0);
    // The failed reading of "Steel" sets the result to 0; otherwise the 0.012 from before would
    // still be there.
    EXPECT_EQ(real, 0.0);
    EXPECT_LT(list->GetItem(3, item), 0);
    // Takes out "12mm", so only "Steel" is left and position 5 is out of range.
    EXPECT_EQ(list->RemoveAt(1), S_OK);
    EXPECT_EQ(list->Size(), 1);
    EXPECT_EQ(list->RemoveAt(5), E_INVALIDARG);
  }
  EXPECT_EQ(QORLiveObjectCount(), liveBefore);
}

TEST(VolatileFactory, StringValuesKeepTextsOfEveryLengthAndTheNamesTheyWereMadeWith) {
  std::size_t liveBefore = QORLiveObjectCount();
  {
    QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
    // Around the 16 bytes that fit a value's own block, and far beyond.
    const std::vector<std::string> texts{
        "", "7", "0.123456789012345", "0.1234567890123456", std::string(300, 'x'), "12.5 mm"};
    // "AuthVal" comes a second time after "MulVal", so going back to a name used before is covered
    // as well.
    const char* const names[] = {"AuthVal", "MulVal", "AuthVal"};
    for (const char* name : names) {
      for (const std::string& text : texts) {
        QORBaseUnknown_var made = factory->CreateString(name, text);
        // `made` is kept beside the value interface because the cast below needs the object that
        // the factory returned.
        QORIValue_var value(made);
        ASSERT_TRUE(value) << text;
        QORUnicodeString read;
        // The same text must come back unchanged through GetText, GetValueText and ValueAsText,
        // the empty one included.
        EXPECT_EQ(value->GetText(read), S_OK);
        EXPECT_EQ(read.Utf8(), text);
        EXPECT_EQ(value->GetValueText(read), S_OK);
        EXPECT_EQ(read.Utf8(), text);
        EXPECT_EQ(value->ValueAsText().Utf8(), text);
        // The name is asked of the factory, which takes the concrete string object and not the
        // value interface.
        auto* string = dynamic_cast<qor::VolatileString*>(made.get());
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(qor::VolatileFactory::Instance().NameOf(*string), name);
      }
    }
  }
  EXPECT_EQ(QORLiveObjectCount(), liveBefore);
}

} // namespace
