// The name chooser of the publish dialog: a label and a one-line editor for the publication name.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

/// Holds the publication name as its introspectable text property "ParameterEditor". Its controls
/// come from the style "QORPLMParmSynchroChooserCtl.QORSYPStyle": "ParamEditor" (at most 100
/// characters, '!', ':', '<' and '>' refused) and "ParamLabel". A control the style lacks stays a
/// null member and that part of the chooser is simply missing.
class QORPLMParmSynchroChooserCtl : public QORVidCtl {
  QOR_DECLARE_CLASS(QORPLMParmSynchroChooserCtl)

  /// `parent` and `name` are not used: the publish command shows the chooser as its frame's
  /// applicative widget. A non-null `parameter` with a title pre-fills the name with that title.
  QORPLMParmSynchroChooserCtl(QORVidWidget* parent, const QORString& name, const QORIPLMParameter_var& parameter);
  ~QORPLMParmSynchroChooserCtl() override;

  /// "QORPLMParmSynchroChooserCtl" for level 0 or less, else the widget base's answer for level - 1.
  const char* GetResourceFilename(int level) const override;

  /// The name as last typed in the editor or set by the program.
  const QORUnicodeString& GetParameterEditor() const { return _parameterEditorText; }
  /// Stores a new name and announces the property, so that the bound editor shows it. The same
  /// name again announces nothing; a broken introspection implementation is reported as a check
  /// failure and the name stays stored.
  void SetParameterEditor(const QORUnicodeString& text);

  /// The editor's text was edited: the name follows the editor's display text. An event whose
  /// origin is not a line editor changes nothing.
  void OnParamNameEditCB(QORBaseUnknown* sender, QORSYPEventArgs* args);

private:
  void RetrieveChooserControls();

  QORIPLMParameter_var _parameter;
  QORVidCtlLineEditor* _nameEditor = nullptr; // belongs to the style's widget tree
  QORVidGPLabel* _nameLabel = nullptr;        // belongs to the style's widget tree
  QORUnicodeString _parameterEditorText;
};
