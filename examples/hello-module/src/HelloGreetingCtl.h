// The hello module's greeting panel: the name to greet, in an editor, and the greeting it makes.
#pragma once

#include "CommandFramework.h"

/// Holds the name to greet as its text property "Name". Its controls come from the style
/// "HelloGreetingCtl.QORSYPStyle": the editor "NameEditor", bound to "Name", and the label
/// "GreetingLabel", which shows the greeting of the name (empty while the name is).
class HelloGreetingCtl : public QORVidCtl {
  QOR_DECLARE_CLASS(HelloGreetingCtl)

  /// The panel, with `name` to greet (empty: none yet).
  explicit HelloGreetingCtl(const QORUnicodeString& name);

  /// "HelloGreetingCtl" for level 0 or less, else the base's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

  /// The name as last typed in the editor or set by the program.
  const QORUnicodeString& GetName() const { return _name; }
  /// Stores a new name, announces the property (the bound editor shows it) and updates the greeting.
  void SetName(const QORUnicodeString& name);
  /// The greeting of the name, from the module's catalog; empty while the name is.
  QORUnicodeString Greeting() const;

  /// The editor's text was edited: the name follows it. An event from elsewhere changes nothing.
  void OnNameEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);

  /// The factory registered as "HelloGreetingCtlSYPMetaClassBuilder": the panel's introspection
  /// builder (its property and its handler), its meta-class created. The caller owns it; null when
  /// allocation fails.
  static QORBaseUnknown* CreateMetaClassBuilder();

protected:
  ~HelloGreetingCtl() override;

private:
  void ShowGreeting();

  QORUnicodeString _name;
  QORVidGPLabel* _greetingLabel = nullptr; // belongs to the style's widget tree
};
