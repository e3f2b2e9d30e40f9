// The icons of the studio's actions.
#include "ThemeIcon.h"

#include <QStringList>

namespace studio {

QIcon ThemeIcon(const char* name) {
  static const bool themeSet = [] {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral(":/icons"))) QIcon::setThemeSearchPaths(paths << QStringLiteral(":/icons"));
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("zundrel"));
    QIcon::setFallbackThemeName(QStringLiteral("zundrel"));
    // A desktop theme that neither has the icon nor inherits from the fallback theme (hicolor
    // alone) leads to the icons by their plain names.
    QStringList plain = QIcon::fallbackSearchPaths();
    if (!plain.contains(QStringLiteral(":/icons/zundrel/actions/22")))
      QIcon::setFallbackSearchPaths(plain << QStringLiteral(":/icons/zundrel/actions/22"));
    return true;
  }();
  (void)themeSet;
  return QIcon::fromTheme(QString::fromLatin1(name));
}

} // namespace studio
