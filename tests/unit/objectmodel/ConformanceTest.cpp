// The object model's own classes through the typed conformance suite.
#include "ObjectConformance.h"
#include "TestClasses.h"

#include "Framework/QORDiagnostics.h"

namespace {

struct ErrorMaker {
  using Class = QORError;
  static QORBaseUnknown* Make() { return new QORError("Key", "Catalog"); } // the caller owns it
};

struct InputErrorMaker {
  using Class = QORInputError;
  static QORBaseUnknown* Make() { return new QORInputError("Key", "Catalog"); } // the caller owns it
};

struct PartMaker {
  using Class = TestPart;
  static QORBaseUnknown* Make() { return new TestPart(); } // the caller owns it
};

using ObjectModelClasses = ::testing::Types<ErrorMaker, InputErrorMaker, PartMaker>;
INSTANTIATE_TYPED_TEST_SUITE_P(ObjectModel, ObjectConformance, ObjectModelClasses);

} // namespace
