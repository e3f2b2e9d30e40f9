// Reader of style resources (.zstyle): groups and rows of named controls, with their property,
// text and event bindings.
#pragma once

#include <string>
#include <vector>

namespace qor::framework {

enum class StyleControlClass { Label, Editor, CheckBox, Button, Combo };

struct StyleEventBinding {
  std::string event;   // "TextEdited", "Clicked", ...
  std::string handler; // a handler name of the styled control's introspection meta-class
};

struct StyleControl {
  StyleControlClass controlClass = StyleControlClass::Label;
  std::string name;
  std::string property;    // editors only; "" when unbound
  std::string textCatalog; // labels and buttons; "" when no text is given
  std::string textKey;
  std::vector<StyleEventBinding> events;
  int line = 0;
};

struct StyleGroupDefinition {
  std::string id;
  std::string caption;
  std::vector<std::vector<std::string>> rows; // control names, no empty row
};

struct StyleDefinition {
  std::string name;
  std::vector<StyleGroupDefinition> groups;
  std::vector<StyleControl> controls; // in file order (the tab order)
};

struct StyleParseResult {
  bool ok = false;
  StyleDefinition style;
  int errorLine = 0; // line of the first problem (0: the file as a whole)
  std::string error; // what is wrong
};

/// Reads a style's text. The first statement must be "style <expectedName>". Stops at the first
/// problem: unknown statement, class, option or event, an event the class does not raise, a
/// duplicate name, a control or row outside a group, a group left open, a missing style line.
StyleParseResult ParseStyleText(const std::string& text, const std::string& expectedName);

/// The events a control class raises, by style name.
bool ClassRaisesEvent(StyleControlClass controlClass, const std::string& event);

} // namespace qor::framework
