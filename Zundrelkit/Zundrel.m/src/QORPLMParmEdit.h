// The edit extension of parameter objects: it turns a selected path into an edit command.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

/// Offers QORIEdit on the platform's parameter implementation types. Only Activate differs from
/// QORExtIEdit; the extension keeps no data of its own.
class QORPLMParmEdit : public QORExtIEdit {
  QOR_DECLARE_CLASS(QORPLMParmEdit)

  QORPLMParmEdit();

  /// A new QORPLMParmEditCmd (owned by the caller) on the parameter behind the path's leaf: the
  /// instantiated parameter for a navigation instance, else the leaf itself. Null for a null path,
  /// a path without leaf, or a leaf with no parameter behind it.
  QORCommand* Activate(QORPathElement* path) override;

  /// The creator handed to ToCreateBOA. With the diagnostic switch on, an extension bound to a
  /// parameter usage or aggregation writes one line to the abnormal-end log.
  static QORBaseUnknown* CreateEditExtension();

protected:
  ~QORPLMParmEdit() override;
};
