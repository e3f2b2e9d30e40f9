// Fuzzes the reader of style resources: any text is read or refused with a line and a reason,
// never a crash; a style it accepts names each control once, puts each in one row of a group,
// keeps no empty row, and binds only events the control's class raises.
#include "FuzzCheck.h"

#include "Application/StyleFile.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

/// The shipped panel's style name, so that the shipped style is a seed the reader accepts.
constexpr const char* kStyleName = "QORPLMParmEditPanel.QORSYPStyle";

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void CheckAccepted(const qor::framework::StyleDefinition& style) {
  FUZZ_CHECK(style.name == kStyleName, "an accepted style bears its name");
  std::set<std::string> names;
  for (const qor::framework::StyleControl& control : style.controls) {
    FUZZ_CHECK(!control.name.empty() && names.insert(control.name).second, "control names are unique: " + control.name);
    FUZZ_CHECK(control.line >= 1, "a control knows its line");
    for (const qor::framework::StyleEventBinding& binding : control.events) {
      FUZZ_CHECK(qor::framework::ClassRaisesEvent(control.controlClass, binding.event),
                 "a bound event is raised by its class: " + binding.event);
      FUZZ_CHECK(!binding.handler.empty(), "a bound event names its handler");
    }
  }
  std::multiset<std::string> placed;
  for (const qor::framework::StyleGroupDefinition& group : style.groups) {
    for (const std::vector<std::string>& row : group.rows) {
      FUZZ_CHECK(!row.empty(), "no empty row in group " + group.id);
      placed.insert(row.begin(), row.end());
    }
  }
  FUZZ_CHECK(placed == std::multiset<std::string>(names.begin(), names.end()), "each control lies in exactly one row");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zundrel::fuzz::AsText(data, size));
  const qor::framework::StyleParseResult result = qor::framework::ParseStyleText(text, kStyleName);
  if (!result.ok) {
    FUZZ_CHECK(!result.error.empty(), "a refusal says why");
    FUZZ_CHECK(result.errorLine >= 0 && result.errorLine <= LineCount(text), "a refusal names a line of the text");
    return 0;
  }
  FUZZ_CHECK(result.error.empty(), "an accepted style has no error");
  CheckAccepted(result.style);
  return 0;
}
