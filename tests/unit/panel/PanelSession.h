// Opens the edit panel of one parameter of a small model the way a user does: through the edit
// extension of the selected parameter, its command and frame, with the module loaded at run time.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"
#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/ModuleLoader.h"
#include "Platform/ProductModel.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// The settings of the panel tests' sessions: the "keys" locale, so that texts name their keys.
inline const qor::SessionSettings& KeysSession() {
  static const qor::SessionSettings keys = [] {
    qor::SessionSettings made;
    made.locale = "keys";
    return made;
  }();
  return keys;
}

/// Loads the module once per test program, and makes the "keys" settings current.
inline void LoadZundrelModule() {
  qor::Settings().modulePath = qor::DefaultModulePath();
  qor::SetCurrentSessionSettings(&KeysSession());
  const qor::ModuleLoadResult loaded = qor::LoadModule("Zundrel");
  ASSERT_TRUE(loaded.ok) << loaded.message;
}

/// Facts of one kind recorded since `first`, as their texts.
inline std::vector<std::string> FactTexts(qor::FactKind kind, std::size_t first = 0) {
  std::vector<std::string> texts;
  for (const qor::Fact& fact : qor::FactsSince(first))
    if (fact.kind == kind) texts.push_back(fact.text);
  return texts;
}

/// One product, one open edit panel. Closing (or the end of the session) ends the command, drops
/// the product and checks that every object made for the panel is gone.
class PanelSession {
public:
  PanelSession(const std::string& modelText, const std::string& path,
               const std::filesystem::path& resourceDir = qor::DefaultResourceDir()) {
    qor::Settings().resourceDir = resourceDir;
    _objectsBefore = QORLiveObjectCount();
    std::string error;
    _product = qor::Product::LoadFromText(modelText, "panel test model", error);
    if (!_product) {
      ADD_FAILURE() << error;
      return;
    }
    qor::Product::SetCurrent(_product.get());
    _father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
    const std::vector<QORBaseUnknown_var> chain = SelectedChain(path);
    QORIEdit_var edit(chain.empty() ? nullptr : chain.back().get());
    if (!edit) {
      ADD_FAILURE() << path << " has no edit extension";
      return;
    }
    auto selected = QORHandle<QORPathElement>::Adopt(new QORPathElement(chain));
    QORCommand* command = edit->Activate(selected.get());
    if (!command) {
      ADD_FAILURE() << "no edit command for " << path;
      return;
    }
    QORDialogEngine::Start(command, _father.get());
    QORVidFraDialog* frame = qor::FrontDialog();
    _panel = frame ? dynamic_cast<QORVidCtl*>(frame->GetApplicativeWidget()) : nullptr;
    if (!_panel) ADD_FAILURE() << "no panel shown for " << path;
  }
  ~PanelSession() { Close(); }
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  /// The panel (borrowed; null once closed).
  QORVidCtl* Panel() const { return _panel; }

  /// The named control of the panel as a `Control`, or null.
  template <class Control> Control* Find(const std::string& name) const {
    if (!_panel) return nullptr;
    return dynamic_cast<Control*>(qor::FindWidget(*_panel, name));
  }
  QORVidCtlLineEditor& Editor(const std::string& name) const { return Required<QORVidCtlLineEditor>(name); }
  QORVidCtlButton& Button(const std::string& name) const { return Required<QORVidCtlButton>(name); }
  QORVidCtlBaseCombo& Combo(const std::string& name) const { return Required<QORVidCtlBaseCombo>(name); }

  void Type(const std::string& editor, const std::string& text) const {
    Expect(qor::UserType(Editor(editor), text.c_str()), editor);
  }
  void TypeAndFinish(const std::string& editor, const std::string& text) const {
    Type(editor, text);
    Expect(qor::UserFinish(Editor(editor)), editor);
  }
  void SetCheck(const std::string& box, bool ticked) const { Expect(qor::UserSetCheck(Button(box), ticked), box); }
  void Ok() const {
    QORVidFraDialog* frame = qor::FrontDialog();
    ASSERT_NE(frame, nullptr);
    Expect(qor::UserAccept(*frame), "OK");
  }

  /// The class name of the last notification the command sent its father ("" when none).
  std::string LastNotification() const { return _father ? _father->GetLastNotification() : std::string(); }

  /// The edited parameter, as the model holds it now.
  QORIPLMParameter_var Parameter(const std::string& path) const {
    return QORIPLMParameter_var(_product ? _product->Find(path) : nullptr);
  }

  /// Ends the command and frees the product; every object made since the session began is gone,
  /// but for the `keptByTest` ones the test still holds.
  void Close(std::size_t keptByTest = 0) {
    if (!_product) return;
    QORDialogEngine::EndAll();
    qor::FlushDelayedDestruction();
    _panel = nullptr;
    _father.reset();
    qor::Product::SetCurrent(nullptr);
    _product.reset();
    EXPECT_EQ(QORLiveObjectCount(), _objectsBefore + keptByTest)
        << "left alive: " << ::testing::PrintToString(QORLiveObjectClasses());
  }

private:
  /// The objects from the root down to `path`; "<root>#<name>" is the root's publication `name`,
  /// which is no path element of the model.
  std::vector<QORBaseUnknown_var> SelectedChain(const std::string& path) const {
    const std::size_t mark = path.find('#');
    if (mark == std::string::npos) return _product->Chain(path);
    QORBaseUnknown* root = _product->GetRoot();
    PLMIPublications_var holder(root);
    if (!holder) return {};
    for (int position = 1; position <= holder->GetPublicationCount(); ++position) {
      PLMIPublication_var publication;
      QORUnicodeString name;
      if (FAILED(holder->GetPublication(position, publication)) || FAILED(publication->GetPublicationName(name)))
        continue;
      if (name.Utf8() == path.substr(mark + 1)) return {QORBaseUnknown_var(root), QORBaseUnknown_var(publication)};
    }
    return {};
  }

  template <class Control> Control& Required(const std::string& name) const {
    Control* control = Find<Control>(name);
    if (!control) throw std::runtime_error("the panel has no control " + name);
    return *control;
  }
  static void Expect(const qor::UserEventResult& result, const std::string& what) {
    EXPECT_TRUE(result.done) << what << ": " << result.reason;
  }

  std::unique_ptr<qor::Product> _product;
  QORHandle<QORSessionCommand> _father;
  QORVidCtl* _panel = nullptr;
  std::size_t _objectsBefore = 0;
};
