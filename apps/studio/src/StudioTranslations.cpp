// The window's own texts in the chosen language.
#include "StudioTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace studio {

StudioTranslations::~StudioTranslations() {
  Remove();
}

void StudioTranslations::Remove() {
  if (_studio) QCoreApplication::removeTranslator(_studio.get());
  if (_qt) QCoreApplication::removeTranslator(_qt.get());
  _studio.reset();
  _qt.reset();
}

bool StudioTranslations::Apply(const std::string& locale) {
  Remove();
  if (locale == "en" || locale == "keys") return true;
  QString language = QString::fromStdString(locale);
  auto studio = std::make_unique<QTranslator>();
  if (!studio->load(QStringLiteral(":/i18n/zundrel-studio_%1.qm").arg(language))) return false;
  QCoreApplication::installTranslator(studio.get());
  _studio = std::move(studio);
  // Qt's own texts (standard buttons of message boxes and file dialogs), when they are installed.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_%1").arg(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt.get());
    _qt = std::move(qt);
  }
  return true;
}

} // namespace studio
