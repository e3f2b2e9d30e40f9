// Selection paths and their search, the order by display name, and the generic reorder command on
// a small product with a test reorder extension.
#include "FrameworkTestSupport.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/QORClassDefinition.h"
#include "ParameterModel.h"
#include "Platform/ClassDictionary.h"
#include "Platform/ProductModel.h"
#include "Platform/Reorder.h"

namespace {

using zundrel_test::FactTexts;

class SelectionTest : public zundrel_test::FrameworkSession {};

TEST_F(SelectionTest, APathIsWalkedUpFromItsLeafAndDownFromItsTop) {
  std::vector<QORBaseUnknown_var> objects;
  for (int i = 0; i < 3; ++i)
    objects.push_back(QORBaseUnknown_var::Adopt(new QORCSO));
  QORHandle<QORPathElement> path = QORHandle<QORPathElement>::Adopt(new QORPathElement(objects));

  path->InitToLeafElement();
  EXPECT_EQ(path->NextFatherElement(), objects[2].get());
  EXPECT_EQ(path->NextFatherElement(), objects[1].get());
  EXPECT_EQ(path->NextFatherElement(), objects[0].get());
  EXPECT_EQ(path->NextFatherElement(), nullptr);
  path->InitToTopElement();
  EXPECT_EQ(path->NextChildElement(), objects[0].get());
  EXPECT_EQ(path->NextChildElement(), objects[1].get());
  EXPECT_EQ((*path)[3], objects[2].get());
  EXPECT_EQ((*path)[4], nullptr);
}

TEST_F(SelectionTest, SearchFindsTheNearestObjectToTheLeafByClassOrByInterface) {
  QORBaseUnknown_var control = QORBaseUnknown_var::Adopt(new QORVidCtl);
  QORBaseUnknown_var label = QORBaseUnknown_var::Adopt(new QORVidGPLabel(nullptr, "Label"));
  QORBaseUnknown_var otherLabel = QORBaseUnknown_var::Adopt(new QORVidGPLabel(nullptr, "Other"));
  QORHandle<QORPathElement> path = QORHandle<QORPathElement>::Adopt(new QORPathElement({control, otherLabel, label}));

  EXPECT_EQ(path->SearchObject("QORVidGPLabel"), label.get());
  EXPECT_EQ(path->SearchObject("QORVidWidget"), label.get());
  EXPECT_EQ(path->SearchObject(QORISYPIntrospectable::ClassName()), control.get());
  EXPECT_EQ(path->SearchObject("QORIParmSelector"), nullptr);
  EXPECT_EQ(path->SearchObject("NoSuchName"), nullptr);
}

/// A component with a title and an id.
class Named : public QORIPLMComponent {
public:
  Named(const char* title, const char* id) : _title(title), _id(id) {}
  QORUnicodeString GetDisplayName() override { return _title; }
  QORUnicodeString GetComponentId() override { return _id; }

private:
  QORUnicodeString _title;
  QORUnicodeString _id;
};

struct OrderCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> components; // title, id
  std::vector<int> order;
  const char* locale = "en";
  friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class DisplayNameOrder : public zundrel_test::FrameworkSession, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DisplayNameOrder, ComparesAtTheFirstLevelWithNumbersByValueAndKeepsTiesInPlace) {
  sessionSettings.locale = GetParam().locale;
  QORListPtrQORIPLMComponent list;
  for (const auto& [title, id] : GetParam().components) {
    QORHandle<Named> component = QORHandle<Named>::Adopt(new Named(title, id));
    list.Append(component.get());
  }
  QORRawCollint order;
  ASSERT_EQ(QORLPReorderServices::ReorderByDisplayName(list, "", order), S_OK);
  std::vector<int> found;
  for (int i = 1; i <= order.Size(); ++i)
    found.push_back(order[i]);
  EXPECT_EQ(found, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Framework, DisplayNameOrder,
    ::testing::Values(
        OrderCase{"NumbersByValue", {{"Length10", "a"}, {"Length2", "b"}, {"Length1", "c"}}, {3, 2, 1}},
        OrderCase{"CaseIgnored", {{"beta", "a"}, {"Alpha", "b"}, {"ALPHA2", "c"}}, {2, 3, 1}},
        OrderCase{"TiesKeepTheirOrder", {{"Same", "a"}, {"same", "b"}, {"007", "c"}, {"7", "d"}}, {3, 4, 1, 2}},
        OrderCase{"EmptyTitleUsesTheId", {{"", "Zeta"}, {"Mu", "m"}, {"", "Alpha"}}, {3, 2, 1}},
        OrderCase{"Nothing", {}, {}},
        OrderCase{
            "CyrillicCaseIgnored", {{"Жук", "a"}, {"Яблоко", "b"}, {"апельсин", "c"}, {"жук", "d"}}, {3, 1, 4, 2}},
        OrderCase{"GreekCaseIgnored", {{"Ωμέγα", "a"}, {"άλφα", "b"}, {"ΑΛΦΑ", "c"}}, {2, 3, 1}},
        OrderCase{"AccentsAmongTheirLetters", {{"Zone", "a"}, {"Écart", "b"}, {"Épaisseur", "c"}}, {2, 3, 1}, "fr"},
        OrderCase{"LigatureAndDiaeresisCaseIgnored",
                  {{"Zèbre", "a"}, {"œuvre", "b"}, {"Œuvre", "c"}, {"ÿ", "d"}, {"Ÿ", "e"}},
                  {2, 3, 4, 5, 1}},
        OrderCase{"PrecomposedAndCombiningAccentsTogether",
                  {{"Etude", "a"}, {"\xC3\x89t\xC3\xA9", "b"}, {"Zinc", "c"}, {"E\xCC\x81te\xCC\x81", "d"}},
                  {2, 4, 1, 3}},
        OrderCase{"DigitsOfOtherScriptsByValue",
                  {{"item \xD9\xA1\xD9\xA0", "a"}, {"item 2", "b"}, {"item \xD9\xA3", "c"}},
                  {2, 3, 1}},
        OrderCase{"KeysSortAsTheRoot",
                  {{"Zone", "a"}, {"écart", "b"}, {"Item 10", "c"}, {"item 9", "d"}},
                  {2, 4, 3, 1},
                  "keys"}),
    [](const auto& info) { return std::string(info.param.name); });

/// How the test extension answers a validation.
enum class Validation { Accept, RefuseWithError, RefuseSilently, Fail };

/// A reorder extension of plain parameters: the owner's children are reordered, every child but
/// "Fixed" takes part, and automatic requests for "Title" go by display name. "Keep" answers an
/// empty order, "Twice" and "Short" orders that are none of the children that take part. It
/// counts how many of it were made and are alive, and answers validations as `validation` says.
class ZTestReorder : public QORCmdReorderTRVOccAdapter {
  QOR_DECLARE_CLASS(ZTestReorder)

  ZTestReorder() {
    ++made;
    ++alive;
  }
  ~ZTestReorder() override { --alive; }

  HRESULT ValidateSelectedObject(const QORBaseUnknown_var& selected, QORBaseUnknown_var& reorderable,
                                 CmdReorderableType& type) override {
    switch (validation) {
    case Validation::Accept:
      break;
    case Validation::RefuseWithError: {
      QORHandle<QORError> error = QORHandle<QORError>::Adopt(new QORError("TooFew", "ZTest", "Too few to reorder."));
      QORError::GetReturn(2, error.get(), nullptr, "ZTestReorder", __LINE__);
      return S_FALSE;
    }
    case Validation::RefuseSilently:
      return S_FALSE;
    case Validation::Fail:
      return E_FAIL;
    }
    QORIInstance_var instance(selected.get());
    QORBaseUnknown_var owner;
    if (!instance || FAILED(instance->GetOwnerObject(owner)) || !owner) return S_FALSE;
    reorderable = owner;
    type = ReorderOwnerChildren;
    return S_OK;
  }
  HRESULT FilterReorderableChildren(const QORListValQORBaseUnknown_var& children, QORListValQORBaseUnknown_var& kept,
                                    QORListValQORBaseUnknown_var& keptCopy) override {
    for (int i = 1; i <= children.Size(); ++i) {
      QORIPLMComponent_var component(children[i].get());
      if (!component || component->GetComponentId() == QORUnicodeString("Fixed")) continue;
      kept.Append(children[i]);
      keptCopy.Append(children[i]);
    }
    return S_OK;
  }
  HRESULT AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                           QORListPtrQORIPLMComponent& list, QORRawCollint& order) override {
    if (attribute == QORUnicodeString("Keep")) return S_OK;
    if (attribute == QORUnicodeString("Twice") || attribute == QORUnicodeString("Short")) {
      order.Append(1);
      if (attribute == QORUnicodeString("Twice")) {
        order.Append(1);
        order.Append(2);
      }
      return S_OK;
    }
    if (attribute != QORUnicodeString("Title"))
      return QORCmdReorderTRVOccAdapter::AutomaticReorder(attribute, option, list, order);
    return QORLPReorderServices::ReorderByDisplayName(list, option, order);
  }
  HRESULT PostTreatmentAfterReorder() override {
    ++postTreatments;
    return S_OK;
  }
  HRESULT GetSelectionError() override {
    ++selectionErrorsAsked;
    QORHandle<QORError> error =
        QORHandle<QORError>::Adopt(new QORError("NotHere", "ZTest", "Nothing to reorder here."));
    return QORError::GetReturn(2, error.get(), nullptr, "ZTestReorder", __LINE__);
  }
  static int postTreatments;
  static int made;
  static int alive;
  static int selectionErrorsAsked;
  static Validation validation;
};
int ZTestReorder::postTreatments = 0;
int ZTestReorder::made = 0;
int ZTestReorder::alive = 0;
int ZTestReorder::selectionErrorsAsked = 0;
Validation ZTestReorder::validation = Validation::Accept;
QOR_DEFINE_CLASS_OF_TYPE(ZTestReorder, QORCmdReorderTRVOccAdapter, QORClassKindExtension, "PCCMemPlmParameter")

QORBaseUnknown* CreateZTestReorder() {
  return new ZTestReorder;
}
void* CreateBOAZTestReorder(QORBaseUnknown* object, QORBaseUnknown* second) {
  return ToCreateBOA(object, second, ZTestReorder::MetaObject(), QORICmdReorder::IID(), &CreateZTestReorder);
}

constexpr const char* kModel = R"({
  "format": "zundrel-model", "version": 1,
  "root": { "id": "Bracket", "title": "Bracket", "parameters": [
    { "id": "Length10", "type": "LengthParameter", "title": "Length10", "value": 0.01 },
    { "id": "Fixed", "type": "RealParameter", "title": "Aaa fixed", "value": 1 },
    { "id": "length2", "type": "LengthParameter", "value": 0.002 },
    { "id": "Width", "type": "LengthParameter", "title": "alpha", "value": 0.003 } ] }
})";

class GenericReorderTest : public zundrel_test::FrameworkSession {
protected:
  void SetUp() override {
    FrameworkSession::SetUp();
    QORFillDictionary::Register(ZTestReorder::MetaObject(), QORICmdReorder::MetaObject(), &CreateBOAZTestReorder,
                                nullptr, 1);
    std::string error;
    product = qor::Product::LoadFromText(kModel, "reorder model", error);
    ASSERT_NE(product, nullptr) << error;
    qor::Product::SetCurrent(product.get());
    selection = QORHandle<QORCSO>::Adopt(new QORCSO);
    QORHandle<QORPathElement> path =
        QORHandle<QORPathElement>::Adopt(new QORPathElement(product->Chain("Bracket/length2")));
    selection->AddElement(path.get());
  }
  void TearDown() override {
    ZTestReorder::validation = Validation::Accept;
    selection = nullptr;
    qor::Product::SetCurrent(nullptr);
    product.reset();
    qor::ResetClassDictionary();
    FrameworkSession::TearDown();
  }
  std::vector<std::string> Children() const { return product->ChildParameterIds("Bracket"); }

  std::unique_ptr<qor::Product> product;
  QORHandle<QORCSO> selection;
};

TEST_F(GenericReorderTest, ValidationAsksTheLeafsExtensionForTheReorderableObject) {
  const qor::ReorderValidation validation = qor::ReorderValidate(*selection);
  EXPECT_EQ(validation.result, S_OK);
  EXPECT_EQ(validation.reorderable.get(), product->Find("Bracket"));
  EXPECT_EQ(validation.type, 2);
  EXPECT_EQ(FactTexts(qor::FactKind::Reorder), std::vector<std::string>{"validate: Bracket type 2"});
}

TEST_F(GenericReorderTest, AnAutomaticOrderMovesOnlyTheChildrenThatTakePartWithinTheirPlaces) {
  const int before = ZTestReorder::postTreatments;
  const qor::ReorderOutcome outcome = qor::ReorderAutomatic(*selection, "Title", "");
  EXPECT_TRUE(outcome.applied) << outcome.message;
  EXPECT_EQ(Children(), (std::vector<std::string>{"Width", "Fixed", "length2", "Length10"}));
  EXPECT_EQ(ZTestReorder::postTreatments, before + 1);
}

TEST_F(GenericReorderTest, TheUsersOrderIsAppliedAndARefusedRequestChangesNothing) {
  EXPECT_TRUE(qor::ReorderByIds(*selection, {"length2", "Width", "Length10"}).applied);
  EXPECT_EQ(Children(), (std::vector<std::string>{"length2", "Fixed", "Width", "Length10"}));

  const std::vector<std::string> kept = Children();
  EXPECT_FALSE(qor::ReorderAutomatic(*selection, "Role", "").applied);
  EXPECT_FALSE(qor::ReorderByIds(*selection, {"length2", "Fixed", "Width", "Length10"}).applied);
  EXPECT_FALSE(qor::ReorderByIds(*selection, {"length2", "Width"}).applied);
  EXPECT_EQ(Children(), kept);
  EXPECT_EQ(FactTexts(qor::FactKind::Reorder).size(), 4u);
}

TEST_F(GenericReorderTest, AnEmptyAutomaticOrderIsSuccessAndOtherOrdersAreRefusedNamingTheExtension) {
  const std::vector<std::string> before = Children();
  const int postTreatments = ZTestReorder::postTreatments;
  const qor::ReorderOutcome kept = qor::ReorderAutomatic(*selection, "Keep", "");
  EXPECT_TRUE(kept.applied) << kept.message;
  EXPECT_EQ(Children(), before);
  EXPECT_EQ(ZTestReorder::postTreatments, postTreatments) << "nothing was reordered";

  for (const char* attribute : {"Twice", "Short"}) {
    const qor::ReorderOutcome refused = qor::ReorderAutomatic(*selection, attribute, "");
    EXPECT_FALSE(refused.applied) << attribute;
    EXPECT_NE(refused.message.find("ZTestReorder"), std::string::npos) << refused.message;
    EXPECT_EQ(Children(), before) << attribute;
  }
}

TEST_F(GenericReorderTest, EachRequestAsksForAnExtensionOfItsOwnAndDropsIt) {
  const int made = ZTestReorder::made;
  const int alive = ZTestReorder::alive;
  qor::ReorderValidate(*selection);
  EXPECT_EQ(ZTestReorder::alive, alive) << "the request's extension outlived it";
  EXPECT_TRUE(qor::ReorderByIds(*selection, {"Width", "length2", "Length10"}).applied);
  EXPECT_EQ(ZTestReorder::made, made + 2);
  EXPECT_EQ(ZTestReorder::alive, alive);

  // The object's own extension, asked for directly, is another one and stays with the object.
  QORICmdReorder_var own(product->Find("Bracket/length2"));
  ASSERT_TRUE(own);
  qor::ReorderValidate(*selection);
  EXPECT_EQ(ZTestReorder::made, made + 4);
  EXPECT_EQ(ZTestReorder::alive, alive + 1);
}

struct RefusalCase {
  const char* name;
  Validation validation;
  const char* message;
  std::vector<std::string> errors; // the error facts' "catalog/key", in order
  int selectionErrorsAsked;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class ReorderRefusal : public GenericReorderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReorderRefusal, TellsTheExtensionsReasonAndRaisesNothingMore) {
  ZTestReorder::validation = GetParam().validation;
  const int asked = ZTestReorder::selectionErrorsAsked;
  const qor::ReorderValidation validation = qor::ReorderValidate(*selection);
  EXPECT_FALSE(validation.reorderable);
  EXPECT_EQ(validation.message, GetParam().message);
  EXPECT_EQ(FactTexts(qor::FactKind::Error), GetParam().errors);
  EXPECT_EQ(ZTestReorder::selectionErrorsAsked, asked + GetParam().selectionErrorsAsked);
  EXPECT_EQ(FactTexts(qor::FactKind::Reorder), std::vector<std::string>{"validate: refused: " + validation.message});
}

INSTANTIATE_TEST_SUITE_P(
    Framework, ReorderRefusal,
    ::testing::Values(
        RefusalCase{"ItsOwnError", Validation::RefuseWithError, "Too few to reorder.", {"ZTest/TooFew"}, 0},
        RefusalCase{"AskedForItsError", Validation::RefuseSilently, "Nothing to reorder here.", {"ZTest/NotHere"}, 1},
        RefusalCase{"AFailure",
                    Validation::Fail,
                    "Bracket/length2 cannot move: it is a parameter, which ZTestReorder does not reorder",
                    {},
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
