// A QValidator that asks a line editor's validator of the UI model.
// The Qt editor then lets through exactly what the model's editor would let a person type.
#pragma once

#include "Framework/QORVid.h"

#include <QValidator>

namespace studio {

class VidValidatorAdapter : public QValidator {
  Q_OBJECT

public:
  /// Keeps a reference on `validator` until Detach or destruction.
  VidValidatorAdapter(QORVidValidator* validator, QObject* parent);
  ~VidValidatorAdapter() override;

  /// Invalid when the UI model's typing rule (qor::ValidatorAccepts) refuses the edited text, so
  /// that the keystroke or the paste is refused as the runner refuses it; else Acceptable: the
  /// model fixes entries up itself when editing ends, and an Intermediate answer would keep Qt from
  /// reporting the end of editing.
  State validate(QString& input, int& position) const override;

  /// Drops the reference (the model's editor is going away); the adapter then accepts everything.
  void Detach() { _validator = nullptr; }
  QORVidValidator* GetValidator() const { return _validator.get(); }

private:
  QORHandle<QORVidValidator> _validator;
};

} // namespace studio
