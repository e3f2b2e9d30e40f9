// The reorder extension that lets the platform's generic reorder command reorder parameters.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

/// The QORICmdReorder extension of the type "Reorder_PlmParameter": a selected parameter or
/// aggregation is reordered among its owner's child parameters. Aggregations always take part;
/// plain parameters only when the session's parameter reorder switch was on when the extension
/// was made. An automatic reorder by "Title" orders by display name.
class QORECmdReorderPlmParameter : public QORCmdReorderTRVOccAdapter {
  QOR_DECLARE_CLASS(QORECmdReorderPlmParameter)

  QORECmdReorderPlmParameter();

  /// S_OK with the owner and type 2 when the owner holds more than one child parameter; S_FALSE,
  /// after raising the reorder error, when it holds fewer (outputs untouched). E_INVALIDARG for a
  /// null object, E_FAIL for an object of another class or without the parameter utilities.
  HRESULT ValidateSelectedObject(const QORBaseUnknown_var& selected, QORBaseUnknown_var& reorderable,
                                 CmdReorderableType& type) override;
  /// Appends the children that take part to both outputs, in order; E_INVALIDARG when `children`
  /// is empty.
  HRESULT FilterReorderableChildren(const QORListValQORBaseUnknown_var& children, QORListValQORBaseUnknown_var& kept,
                                    QORListValQORBaseUnknown_var& keptCopy) override;
  /// With the switch off, the adapter's answer. With it on: E_FAIL for an empty list or an
  /// attribute without a display attribute; by display name for the one mapped to "Title".
  HRESULT AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                           QORListPtrQORIPLMComponent& list, QORRawCollint& order) override;
  /// Raises the reorder error and answers its result.
  HRESULT GetSelectionError() override;

protected:
  ~QORECmdReorderPlmParameter() override;

private:
  /// The display attribute mapped to `attribute`, empty when none is.
  QORUnicodeString DisplayAttributeOf(const QORUnicodeString& attribute) const;
  bool TakesPart(const char* className) const;

  QORPLMParameterUtilities* _utilities = nullptr; // one reference held
  QORListValQORUnicodeString _displayAttributes;  // parallel to _attributeNames
  QORListValQORUnicodeString _attributeNames;
  bool _parameterReorderActive = false;
};

/// Makes a new reorder extension (the caller, ToCreateBOA, takes over its reference).
QORBaseUnknown* CreateReorderExtension();
