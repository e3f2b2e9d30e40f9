// The parameter model's value, list, type and unit classes through the typed conformance suite.
#include "ObjectConformance.h"

#include "Knowledge/KnowledgeTypes.h"
#include "Knowledge/KnowledgeValue.h"

namespace {

struct ValueMaker {
  using Class = qor::KnowledgeValue;
  static QORBaseUnknown* Make() { // the caller owns it
    return new qor::KnowledgeValue("Item", qor::StoredValue(0.0125), {qor::ValueKind::Real, nullptr});
  }
};

struct VolatileStringMaker {
  using Class = qor::VolatileString;
  static QORBaseUnknown* Make() { return qor::VolatileString::Make(0, "12mm").detach(); } // the caller owns it
};

struct ListMaker {
  using Class = qor::KnowledgeList;
  static QORBaseUnknown* Make() { return new qor::KnowledgeList("List1"); } // the caller owns it
};

struct TypeMaker {
  using Class = qor::KnowledgeType;
  static QORBaseUnknown* Make() { // the caller owns it
    return new qor::KnowledgeType("TestType", nullptr, qor::ValueKind::String);
  }
};

struct MagnitudeMaker {
  using Class = qor::KnowledgeMagnitude;
  static QORBaseUnknown* Make() { // the caller owns it
    return new qor::KnowledgeMagnitude(qor::MagnitudeTable().front(), nullptr);
  }
};

struct UnitMaker {
  using Class = qor::KnowledgeUnit;
  static QORBaseUnknown* Make() { // the caller owns it
    return new qor::KnowledgeUnit(qor::MagnitudeTable().front().DefaultUnit());
  }
};

using ParameterModelClasses =
    ::testing::Types<ValueMaker, VolatileStringMaker, ListMaker, TypeMaker, MagnitudeMaker, UnitMaker>;
INSTANTIATE_TYPED_TEST_SUITE_P(ParameterModel, ObjectConformance, ParameterModelClasses);

} // namespace
