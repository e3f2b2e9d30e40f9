// The Qt dialog that shows a frame of the UI model.
// It never closes itself: it only reports Escape and the title bar's close button, so that the
// model decides when the frame goes.
#pragma once

#include <QDialog>

namespace studio {

class ModelDialog : public QDialog {
  Q_OBJECT

public:
  explicit ModelDialog(QWidget* parent);

signals:
  void escapePressed();
  void closeRequested();

public slots:
  void accept() override {}
  void reject() override { emit escapePressed(); }

protected:
  void closeEvent(QCloseEvent* event) override;
};

} // namespace studio
