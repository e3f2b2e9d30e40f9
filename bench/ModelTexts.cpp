// Model texts of the benchmarks, written in the model file format.
#include "ModelTexts.h"

#include <charconv>

namespace bench {
namespace {

constexpr double kMillimetre = 0.001;
constexpr int kParametersPerObject = 100;

/// The shortest text that reads back to `value`, as the model file wants its numbers.
std::string Number(double value) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

/// "[a,b,...]" of the shown numbers in metres.
std::string MetreList(int count) {
  std::string list = "[";
  for (double shown : ShownNumbers(count)) {
    if (list.size() > 1) list += ',';
    list += Number(shown * kMillimetre);
  }
  return list + "]";
}

std::string Product(const std::string& parameters, const std::string& children = "",
                    const std::string& publications = "") {
  return R"({"format":"zundrel-model","version":1,)"
         R"("settings":{"decimals":{"Length":3,"Angle":2},"formats":{"PartNumber":{"default":"PN-000",)"
         R"("pattern":"PN-[0-9]{3}"}}},)"
         R"("root":{"id":"Bracket","title":"Bracket","parameters":[)" +
         parameters + R"(],"children":[)" + children + R"(],"publications":[)" + publications + "]}}";
}

std::string Length(const std::string& fields) {
  return R"({"id":"Length","type":"LengthParameter","title":"Length","displayUnit":"mm",)" + fields + "}";
}

/// One parameter of the mixed product; the kinds take turns.
std::string MixedParameter(int index) {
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

} // namespace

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
  for (int object = 0; index < count; ++object) {
    const std::string objectId = "Part." + std::to_string(object);
    std::string parameters;
    for (int inObject = 0; inObject < kParametersPerObject && index < count; ++inObject, ++index) {
      if (!parameters.empty()) parameters += ',';
      parameters += MixedParameter(index);
    }
    if (!children.empty()) children += ',';
    children += R"({"id":")" + objectId + R"(","title":"Part )" + std::to_string(object) + R"(","parameters":[)" +
                parameters + R"(],"children":[]})";
    if (object % 10 == 0) {
      if (!publications.empty()) publications += ',';
      publications += R"({"name":"Published)" + std::to_string(object) + R"(","target":"Bracket/)" + objectId + "/P" +
                      std::to_string(object * kParametersPerObject) + R"("})";
    }
  }
  return Product("", children, publications);
}

} // namespace bench
