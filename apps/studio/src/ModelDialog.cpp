// The Qt dialog that shows a frame of the UI model.
#include "ModelDialog.h"

#include <QCloseEvent>

namespace studio {

ModelDialog::ModelDialog(QWidget* parent) : QDialog(parent) {}

void ModelDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

} // namespace studio
