// Reader of style resources.
#include "Application/StyleFile.h"

#include "Application/ResourceNames.h"
#include "Application/TextLines.h"

#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace qor::framework {
namespace {

// Turns style text into a StyleParseResult, one statement per line. ParseStyleText has VisitLines
// feed the lines to StyleReader::ReadLine, which splits a line at white space and picks a reading
// method by its first word; a false answer ends the walk, and Finish settles the outcome. Between
// lines the reader remembers whether the style line was seen and whether a group is open, and new
// rows and controls go to the last group. Quotes have no special meaning, so a name or value
// cannot contain a space.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(line)};
  std::string word;
  while (stream >> word)
    words.push_back(word);
  return words;
}

// The match is exact and case-sensitive. No value lets ReadLine report the word as an unknown
// statement.
std::optional<StyleControlClass> ClassNamed(const std::string& word) {
  if (word == "label") return StyleControlClass::Label;
  if (word == "editor") return StyleControlClass::Editor;
  if (word == "checkbox") return StyleControlClass::CheckBox;
  if (word == "button") return StyleControlClass::Button;
  if (word == "combo") return StyleControlClass::Combo;
  return std::nullopt;
}

// The inverse of ClassNamed, used in messages; the two word lists must stay in step.
const char* ClassWord(StyleControlClass controlClass) {
  switch (controlClass) {
  case StyleControlClass::Label:
    return "label";
  case StyleControlClass::Editor:
    return "editor";
  case StyleControlClass::CheckBox:
    return "checkbox";
  case StyleControlClass::Button:
    return "button";
  case StyleControlClass::Combo:
    return "combo";
  }
  return "control";
}

// Holds the events of every class together, so that ReadOption can tell a misspelt event from one
// that the class does not raise. An event added to ClassRaisesEvent must be added here too, or
// styles that use it are refused as unknown.
bool IsKnownEvent(const std::string& event) {
  return event == "TextEdited" || event == "EditingFinished" || event == "Clicked" || event == "CheckStateChanged" ||
         event == "SelectionChanged";
}

bool ShowsText(StyleControlClass controlClass) {
  return controlClass == StyleControlClass::Label || controlClass == StyleControlClass::Button ||
         controlClass == StyleControlClass::CheckBox;
}

/// Reads the statements one by one and keeps the first problem.
class StyleReader {
public:
  explicit StyleReader(const std::string& expectedName) : _expectedName(expectedName) {}

  // Answers false to stop the walk at the first problem.
  bool ReadLine(int lineNumber, std::string_view line) {
    // Set before anything can fail, because Fail takes the line number from here.
    _line = lineNumber;
    const std::string_view trimmed = TrimBlanks(line);
    // A '#' opens a comment only at the start of a line: "row # buttons" fails for its extra
    // words.
    if (trimmed.empty() || trimmed.front() == '#') return true;
    const std::vector<std::string> words = SplitWords(trimmed);
    // White space that the trimming keeps (form feeds, vertical tabs) still makes a blank line.
    if (words.empty()) return true;
    const std::string& statement = words.front();
    // Until the style line is accepted, every statement goes there, so a group that comes too
    // early is reported as a wrong first statement.
    if (!_sawStyle) return ReadStyleLine(words);
    if (statement == "style") return Fail("the style line is given twice");
    if (statement == "group") return ReadGroup(words);
    if (statement == "end") return ReadEnd(words);
    if (statement == "row") return ReadRow(words);
    if (const auto controlClass = ClassNamed(statement)) return ReadControl(*controlClass, words);
    return Fail("unknown statement or class \"" + statement + "\"");
  }

  // Adds the problems that only the end of the text reveals. Both checks require an empty error,
  // so a problem found earlier keeps its message and line. The result is moved out, so a reader
  // serves one text.
  StyleParseResult Finish(int lastLine) {
    if (_result.error.empty() && !_sawStyle) {
      _line = 0;
      Fail("missing \"style " + _expectedName + "\" line");
    }
    if (_result.error.empty() && _inGroup) {
      _line = lastLine;
      Fail("group \"" + _result.style.groups.back().id + "\" has no \"end\"");
    }
    _result.ok = _result.error.empty();
    return std::move(_result);
  }

private:
  // Answers false so that callers can fail and return in one statement. It overwrites an earlier
  // error; the first one survives because reading stops there and Finish checks before calling.
  bool Fail(const std::string& message) {
    _result.errorLine = _line;
    _result.error = message;
    return false;
  }

  bool ReadStyleLine(const std::vector<std::string>& words) {
    if (words.front() != "style") return Fail("the first statement must be \"style " + _expectedName + "\"");
    if (words.size() != 2) return Fail("expected \"style NAME\"");
    if (words[1] != _expectedName)
      return Fail("the style is named \"" + words[1] + "\", expected \"" + _expectedName + "\"");
    _sawStyle = true;
    _result.style.name = words[1];
    return true;
  }

  bool ReadGroup(const std::vector<std::string>& words) {
    if (_inGroup) return Fail("group inside group \"" + _result.style.groups.back().id + "\"");
    if (words.size() < 2 || words.size() > 3) return Fail("expected \"group ID [caption=KEY]\"");
    StyleGroupDefinition group;
    group.id = words[1];
    if (words.size() == 3) {
      constexpr std::string_view prefix = "caption=";
      // The search at position 0 is a "starts with" test. "caption=Main" gives "Main", while a
      // bare "caption=" is refused.
      if (words[2].rfind(prefix, 0) != 0 || words[2].size() == prefix.size())
        return Fail("unknown group option \"" + words[2] + "\"");
      group.caption = words[2].substr(prefix.size());
    }
    _result.style.groups.push_back(std::move(group));
    _inGroup = true;
    return true;
  }

  bool ReadEnd(const std::vector<std::string>& words) {
    if (!_inGroup) return Fail("\"end\" without a group");
    if (words.size() != 1) return Fail("unexpected words after \"end\"");
    auto& rows = _result.style.groups.back().rows;
    // A "row" with no control after it leaves an empty row; dropping these here keeps the header's
    // promise that there are none. For example, row, label a, row, end leaves one row.
    std::erase_if(rows, [](const std::vector<std::string>& row) { return row.empty(); });
    _inGroup = false;
    return true;
  }

  bool ReadRow(const std::vector<std::string>& words) {
    if (!_inGroup) return Fail("row outside a group");
    if (words.size() != 1) return Fail("unexpected words after \"row\"");
    _result.style.groups.back().rows.emplace_back();
    return true;
  }

  bool ReadControl(StyleControlClass controlClass, const std::vector<std::string>& words) {
    if (!_inGroup) return Fail("control outside a group");
    if (words.size() < 2) return Fail(std::string("expected \"") + ClassWord(controlClass) + " NAME ...\"");
    StyleControl control;
    control.controlClass = controlClass;
    control.name = words[1];
    control.line = _line;
    // The set spans the whole style, so a name cannot be reused in another group either.
    if (!_names.insert(control.name).second) return Fail("the name \"" + control.name + "\" is used twice");
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (!ReadOption(control, words[i])) return false;
    }
    auto& rows = _result.style.groups.back().rows;
    // Controls placed before any "row" statement open the group's first row themselves.
    if (rows.empty()) rows.emplace_back();
    // The name must be copied into the row before the control is moved away on the next line.
    rows.back().push_back(control.name);
    _result.style.controls.push_back(std::move(control));
    return true;
  }

  bool ReadOption(StyleControl& control, const std::string& word) {
    // Splits at the first '=', so a value may contain more of them: "Clicked=OnOk" gives key
    // "Clicked" and value "OnOk". An empty key or value is refused.
    const std::size_t equal = word.find('=');
    if (equal == std::string::npos || equal == 0 || equal + 1 == word.size())
      return Fail("expected OPTION=VALUE, found \"" + word + "\"");
    const std::string key = word.substr(0, equal);
    const std::string value = word.substr(equal + 1);
    const char* classWord = ClassWord(control.controlClass);
    if (key == "property") {
      if (control.controlClass != StyleControlClass::Editor)
        return Fail(std::string("property= is for editors, not for the ") + classWord + " \"" + control.name + "\"");
      // An empty property can stand for "not given yet" because empty values were refused above.
      if (!control.property.empty()) return Fail("property= is given twice");
      control.property = value;
      return true;
    }
    if (key == "text") {
      if (!ShowsText(control.controlClass))
        return Fail(std::string("text= is for labels and buttons, not for the ") + classWord + " \"" + control.name +
                    "\"");
      // Only the first slash separates: "text=Main/Ok/Short" gives catalog "Main" and key
      // "Ok/Short".
      const std::size_t slash = value.find('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 == value.size())
        return Fail("expected text=CATALOG/KEY, found \"" + word + "\"");
      control.textCatalog = value.substr(0, slash);
      control.textKey = value.substr(slash + 1);
      return true;
    }
    if (!IsKnownEvent(key)) return Fail("unknown option or event \"" + key + "\"");
    if (!ClassRaisesEvent(control.controlClass, key))
      return Fail(std::string("a ") + classWord + " raises no " + key + " event");
    // Bindings keep the order in which the line gives them.
    control.events.push_back({key, value});
    return true;
  }

  std::string _expectedName;
  StyleParseResult _result;
  std::set<std::string> _names;
  bool _sawStyle = false;
  bool _inGroup = false;
  int _line = 0;
};

} // namespace

// Buttons and check boxes share one set of events, and labels raise none. The final return covers
// a value outside the enumeration.
bool ClassRaisesEvent(StyleControlClass controlClass, const std::string& event) {
  switch (controlClass) {
  case StyleControlClass::Editor:
    return event == "TextEdited" || event == "EditingFinished";
  case StyleControlClass::Button:
  case StyleControlClass::CheckBox:
    return event == "Clicked" || event == "CheckStateChanged";
  case StyleControlClass::Combo:
    return event == "SelectionChanged";
  case StyleControlClass::Label:
    return false;
  }
  return false;
}

StyleParseResult ParseStyleText(const std::string& text, const std::string& expectedName) {
  StyleReader reader(expectedName);
  // The number of the last line visited is kept for Finish, which reports an unclosed group there.
  const int lastLine =
      VisitLines(text, [&reader](int number, std::string_view line) { return reader.ReadLine(number, line); });
  return reader.Finish(lastLine);
}

} // namespace qor::framework
