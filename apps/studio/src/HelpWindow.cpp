// Zundrel Help: the short guide shipped inside the program.
#include "HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace studio {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  // The guide is not read here: ShowGuide reads it again at each call, so a change of language
  // shows at the next one.
  setObjectName("HelpWindow");
  _browser = new QTextBrowser(this);
  _browser->setObjectName("HelpBrowser");
  _browser->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_browser);
  resize(640, 560);
}

QString HelpWindow::GuideResource(const std::string& locale) {
  // For "fr" this is ":/help/guide.fr.md", used only when that resource exists.
  const QString own = QStringLiteral(":/help/guide.%1.md").arg(QString::fromStdString(locale));
  return QFile::exists(own) ? own : QStringLiteral(":/help/guide.en.md");
}

void HelpWindow::ShowGuide(const std::string& locale) {
  const QString resource = GuideResource(locale);
  QFile guide(resource);
  if (guide.open(QIODevice::ReadOnly)) _browser->setMarkdown(QString::fromUtf8(guide.readAll()));
  setWindowTitle(tr("Zundrel Help"));
  // A window already open behind others is brought to the front as well.
  show();
  raise();
  activateWindow();
}

} // namespace studio
