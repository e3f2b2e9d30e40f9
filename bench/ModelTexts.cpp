// Model texts of the benchmarks, written in the model file format.
#include "ModelTexts.h"

#include <charconv>

namespace bench {
namespace {

// Builds every model text by joining literals and numbers in memory, with no JSON library and no
// escaping, so names and values passed in must already be valid inside JSON quotes. Two ways lead
// to a text: Product wraps finished fragments for the single-length and mixed texts, while
// ModelWriter appends to one growing string for the large flat and chain texts and counts the
// bytes of their texts as it goes. Numbers come from one series, 1.25 times the position; lengths
// are scaled by kMillimetre because the file holds metres while the panel shows millimetres.
constexpr double kMillimetre = 0.001;
// ProductWithParameters uses this both to fill an object and to work out the first parameter's
// number for a publication, so the two stay in step.
constexpr int kParametersPerObject = 100;

/// The shortest text that reads back to `value`, as the model file wants its numbers.
std::string Number(double value) {
  char buffer[64];
  // Without a format argument to_chars picks the shorter of plain and exponent notation, so 100000
  // becomes "1e+05". It writes no terminating zero, hence the string is built from the range up to
  // `end`.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

/// "[a,b,...]" of the shown numbers in metres.
std::string MetreList(int count) {
  std::string list = "[";
  for (double shown : ShownNumbers(count)) {
    // The opening bracket alone has size 1, so the first number gets no comma; a count of 0 gives
    // "[]".
    if (list.size() > 1) list += ',';
    list += Number(shown * kMillimetre);
  }
  return list + "]";
}

// The arguments are pasted between array brackets as they are: entries already joined by commas,
// or an empty string for an empty array. The PartNumber format is declared here because
// MixedParameter writes a value of that kind.
std::string Product(const std::string& parameters, const std::string& children = "",
                    const std::string& publications = "") {
  return R"({"format":"zundrel-model","version":1,)"
         R"("settings":{"decimals":{"Length":3,"Angle":2},"formats":{"PartNumber":{"default":"PN-000",)"
         R"("pattern":"PN-[0-9]{3}"}}},)"
         R"("root":{"id":"Bracket","title":"Bracket","parameters":[)" +
         parameters + R"(],"children":[)" + children + R"(],"publications":[)" + publications + "]}}";
}

// `fields` follows a comma, so it must hold at least one member and must not begin with a comma
// itself.
std::string Length(const std::string& fields) {
  return R"({"id":"Length","type":"LengthParameter","title":"Length","displayUnit":"mm",)" + fields + "}";
}

/// One parameter of the mixed product; the kinds take turns.
std::string MixedParameter(int index) {
  // Has no leading comma, so it must come first in the object; each case below goes on with one.
  const std::string id =
      R"("id":"P)" + std::to_string(index) + R"(","title":"Parameter )" + std::to_string(index) + '"';
  const double shown = 1.25 * (index + 1);
  switch (index % 8) {
  case 0:
    return "{" + id + R"(,"type":"LengthParameter","displayUnit":"mm","value":)" + Number(shown * kMillimetre) +
           R"(,"min":{"value":0,"mode":1},"max":{"value":100,"mode":2},"tolerances":{"min":0.1,"max":0.2,"percent":false}})";
  case 1:
    return "{" + id +
           R"(,"type":"AngleParameter","displayUnit":"deg","value":0.5,"precisions":{"min":1,"max":2,"percent":true}})";
  case 2:
    return "{" + id + R"(,"type":"RealParameter","role":"R)" + std::to_string(index) + R"(","value":)" + Number(shown) +
           "}";
  case 3:
    return "{" + id + R"(,"type":"IntegerParameter","value":)" + std::to_string(index) + "}";
  case 4:
    return "{" + id + R"(,"type":"StringParameter","description":"Text of )" + std::to_string(index) +
           R"(","value":"Value )" + std::to_string(index) + R"("})";
  case 5:
    return "{" + id + R"(,"type":"BooleanParameter","value":true})";
  case 6:
    return "{" + id + R"(,"type":"PartNumberFormattedStringParameter","value":"PN-123"})";
  default:
    return "{" + id + R"(,"type":"LengthParameter","displayUnit":"mm","value":0.00125,"authorized":)" + MetreList(5) +
           "}";
  }
}

/// Builds a model text of a root with parameters and publications, keeping count of the texts.
class ModelWriter {
public:
  // Leaves the parameters array open. Entries must come first, each as BeginEntry, Member calls
  // and EndEntry, then the publications, and Finish once at the end.
  explicit ModelWriter(std::size_t expectedBytes) {
    _model.text.reserve(expectedBytes);
    _model.text += R"({"format":"zundrel-model","version":1,"settings":{"decimals":{"Length":3,"Angle":2}},)"
                   R"("root":{"id":"Bracket","title":"Bracket","parameters":[)";
  }

  /// Starts an entry of the root's parameters with its id (and its title when not empty).
  void BeginEntry(const std::string& id, const std::string& title) {
    Separate(_entries);
    _model.text += R"({"id":")" + id + '"';
    // Only the contents are counted, not the quotes or keys around them.
    _model.textBytes += id.size() + title.size();
    if (!title.empty()) _model.text += R"(,"title":")" + title + '"';
  }
  /// A member of the entry as it is written (`,"key":value`), holding `texts` bytes of texts.
  void Member(const std::string& member, std::size_t texts = 0) {
    _model.text += member;
    _model.textBytes += texts;
  }
  void EndEntry() { _model.text += '}'; }

  void Publication(const std::string& name, const std::string& target) {
    // The first publication closes the parameters array and writes the empty children, so no entry
    // may be begun after it.
    if (!_inPublications) {
      _model.text += R"(],"children":[],"publications":[)";
      _inPublications = true;
    }
    Separate(_publications);
    _model.text += R"({"name":")" + name + R"(","target":")" + target + R"("})";
  }

  GeneratedModel Finish() {
    // Without publications the parameters array is still open here; this closes it and leaves an
    // empty publications array for the ending below to close.
    if (!_inPublications) _model.text += R"(],"children":[],"publications":[)";
    _model.text += "]}}";
    // A member is not moved implicitly on return, so the move spares a copy of a large text. The
    // writer must not be used afterwards.
    return std::move(_model);
  }

private:
  // The flag is false until its list has an item; the call then sets it, so each later item is
  // preceded by a comma.
  void Separate(bool& first) {
    if (first) _model.text += ',';
    first = true;
  }

  GeneratedModel _model;
  bool _entries = false;
  bool _publications = false;
  bool _inPublications = false;
};

void FlatParameters(ModelWriter& writer, int count) {
  const std::string limits = R"(,"min":{"value":0,"mode":1},"max":{"value":1000,"mode":2})";
  for (int index = 0; index < count; ++index) {
    const std::string number = std::to_string(index);
    writer.BeginEntry("P" + number, "Parameter " + number);
    const double shown = 1.25 * (index + 1);
    switch (index % 6) {
    case 0:
      writer.Member(R"(,"type":"LengthParameter","displayUnit":"mm","value":)" + Number(shown * kMillimetre) + limits +
                        R"(,"tolerances":{"min":0.1,"max":0.2,"percent":false})",
                    2);
      break;
    case 1:
      writer.Member(R"(,"type":"AngleParameter","displayUnit":"deg","value":0.5)" + limits +
                        R"(,"tolerances":{"min":1,"max":2,"percent":true})",
                    3);
      break;
    case 2:
      writer.Member(R"(,"type":"RealParameter","value":)" + Number(shown) + limits +
                    R"(,"tolerances":{"min":0.5,"max":0.5,"percent":false})");
      break;
    case 3:
      writer.Member(R"(,"type":"IntegerParameter","value":)" + number + limits +
                    R"(,"tolerances":{"min":1,"max":1,"percent":false})");
      break;
    case 4: {
      const std::string value = "Value " + number;
      // For index 4 the value "Value 4" adds 7 bytes to the 2 of "P4" and the 11 of "Parameter 4",
      // 20 in all.
      writer.Member(R"(,"type":"StringParameter","value":")" + value + '"', value.size());
      break;
    }
    default:
      // Index 5, 11, 17... arrive here, so the remainder by 12 alternates true and false. The
      // std::string is needed because two character pointers cannot be added.
      writer.Member(std::string(R"(,"type":"BooleanParameter","value":)") + (index % 12 == 5 ? "true" : "false"));
    }
    writer.EndEntry();
  }
}

// Appended rather than joined with "N" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
// literal joined to a temporary string.
std::string ChainName(int index) {
  std::string name = "N";
  name += std::to_string(index);
  return name;
}

} // namespace

GeneratedModel FlatProduct(int count) {
  // The cast comes before the multiplication so that a large count does not overflow int. The size
  // is only a reservation, but a negative count would turn into a huge one and throw.
  ModelWriter writer(static_cast<std::size_t>(count) * 170);
  FlatParameters(writer, count);
  return writer.Finish();
}

GeneratedModel FlatProductPublished(int count) {
  ModelWriter writer(static_cast<std::size_t>(count) * 220);
  FlatParameters(writer, count);
  for (int index = 0; index < count; ++index)
    writer.Publication("Pub" + std::to_string(index), "Bracket/P" + std::to_string(index));
  return writer.Finish();
}

GeneratedModel NavigationChain(int count) {
  ModelWriter writer(static_cast<std::size_t>(count) * 60);
  for (int index = 0; index < count; ++index) {
    writer.BeginEntry(ChainName(index), "");
    // Each instance names one written after it: a count of 2 gives N0 to N1, N1 to End, then End
    // itself. A count of 0 leaves End alone.
    const std::string next = index + 1 < count ? ChainName(index + 1) : std::string("End");
    std::string member = R"(,"navigationOf":"Bracket/)";
    member += next;
    member += '"';
    writer.Member(member);
    writer.EndEntry();
  }
  writer.BeginEntry("End", "");
  writer.Member(R"(,"type":"RealParameter","value":1)");
  writer.EndEntry();
  return writer.Finish();
}

std::vector<double> ShownNumbers(int count) {
  std::vector<double> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index)
    numbers.push_back(1.25 * (index + 1));
  return numbers;
}

std::vector<std::string> TypedNumbers(int count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (double number : ShownNumbers(count))
    texts.push_back(Number(number));
  return texts;
}

std::string LengthWithAuthorizedValues(int count) {
  // The value is computed just as the first list entry is, so both have the same text and the
  // value is among the authorized ones when count is at least 1.
  return Product(Length(R"("value":)" + Number(1.25 * kMillimetre) + R"(,"authorized":)" + MetreList(count)));
}

std::string LengthWithAuthorizedValuesWithinLimits(int count) {
  return Product(Length(R"("value":)" + Number(1.25 * kMillimetre) +
                        R"(,"min":{"value":0,"mode":1},"max":{"value":1000,"mode":1},"authorized":)" +
                        MetreList(count)));
}

std::string LengthWithMultipleValues(int count) {
  return Product(Length(R"("valueMode":2,"multiple":)" + MetreList(count)));
}

std::string LengthWithValue() {
  return Product(Length(R"("value":)" + Number(12.5 * kMillimetre)));
}

std::string ProductWithParameters(int count) {
  std::string children;
  std::string publications;
  int index = 0;
  // Ends on the parameter index, which the inner loop advances across objects. A count of 250
  // gives Part.0 with P0 to P99, Part.1 with P100 to P199 and Part.2 with P200 to P249.
  for (int object = 0; index < count; ++object) {
    const std::string objectId = "Part." + std::to_string(object);
    std::string parameters;
    for (int inObject = 0; inObject < kParametersPerObject && index < count; ++inObject, ++index) {
      if (!parameters.empty()) parameters += ',';
      // The kind follows the running index, so objects need not start alike: P100, first in
      // Part.1, has remainder 4 and is a string.
      parameters += MixedParameter(index);
    }
    if (!children.empty()) children += ',';
    children += R"({"id":")" + objectId + R"(","title":"Part )" + std::to_string(object) + R"(","parameters":[)" +
                parameters + R"(],"children":[]})";
    // Every tenth object publishes its first parameter: Part.10 gives "Bracket/Part.10/P1000".
    // That parameter exists, since an object is begun only while parameters remain.
    if (object % 10 == 0) {
      if (!publications.empty()) publications += ',';
      publications += R"({"name":"Published)" + std::to_string(object) + R"(","target":"Bracket/)" + objectId + "/P" +
                      std::to_string(object * kParametersPerObject) + R"("})";
    }
  }
  return Product("", children, publications);
}

} // namespace bench
