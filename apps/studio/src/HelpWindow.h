// Zundrel Help: the short guide shipped inside the program, in the session's language where it
// has one (English otherwise).
#pragma once

#include <QDialog>

#include <string>

class QTextBrowser;

namespace studio {

class HelpWindow : public QDialog {
  Q_OBJECT

public:
  explicit HelpWindow(QWidget* parent = nullptr);

  /// Shows the guide of `locale` ("en", "fr"), or the English one when that language has none.
  void ShowGuide(const std::string& locale);
  QTextBrowser& Browser() const { return *_browser; }

  /// The resource of the guide for `locale`, the English one when it has none.
  static QString GuideResource(const std::string& locale);

private:
  QTextBrowser* _browser = nullptr;
};

} // namespace studio
