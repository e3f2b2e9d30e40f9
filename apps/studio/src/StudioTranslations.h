// The window's own texts in the chosen language: the studio's translation and Qt's own.
#pragma once

#include <QTranslator>

#include <memory>
#include <string>

namespace studio {

class StudioTranslations {
public:
  ~StudioTranslations();
  /// Installs the translations for `locale` ("fr"), or none for "en" and the pseudo-locale "keys".
  /// False when the studio's own translation for that locale is missing.
  bool Apply(const std::string& locale);

private:
  void Remove();

  std::unique_ptr<QTranslator> _studio;
  std::unique_ptr<QTranslator> _qt;
};

} // namespace studio
