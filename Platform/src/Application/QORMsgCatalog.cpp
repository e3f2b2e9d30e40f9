// Message catalogs by locale, loaded on first use and kept until the locale, the resource folder or
// the loaded modules' folders change; warnings shown through the attached view.
#include "Framework/QORCatalog.h"

#include "Application/FactRecording.h"
#include "Application/MessageCatalogFile.h"
#include "Application/ResourceNames.h"
#include "Framework/QORDiagnostics.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <map>
#include <optional>
#include <vector>

namespace {

/// The locale in which every text is "<Catalog>/<key>" for the keys of the en catalog.
constexpr const char* kKeysLocale = "keys";
constexpr const char* kReferenceLocale = "en";

/// The catalogs read for one locale, resource folder and set of loaded modules' folders.
struct CatalogCache {
  std::string locale;
  std::filesystem::path resourceDir;
  std::vector<std::filesystem::path> moduleFolders;
  std::map<std::string, qor::framework::CatalogFile> catalogs;
};

CatalogCache& Cache() {
  static CatalogCache cache;
  return cache;
}

void ReportProblems(const std::string& path, const qor::framework::CatalogFile& file) {
  for (const auto& problem : file.problems) {
    CheckFailure__(("message catalog: " + problem.message).c_str(), path.c_str(), problem.line);
  }
}

/// The catalog `name` of the locale whose files are read (the en files for `keys`).
const qor::framework::CatalogFile& CatalogNamed(const std::string& name) {
  CatalogCache& cache = Cache();
  const std::string& locale = qor::CurrentSessionSettings().locale;
  const std::filesystem::path& resourceDir = qor::Settings().resourceDir;
  std::vector<std::filesystem::path> moduleFolders = qor::LoadedModuleFolders();
  if (cache.locale != locale || cache.resourceDir != resourceDir || cache.moduleFolders != moduleFolders)
    cache = CatalogCache{locale, resourceDir, std::move(moduleFolders), {}};
  const auto found = cache.catalogs.find(name);
  if (found != cache.catalogs.end()) return found->second;
  const std::string fileLocale = locale == kKeysLocale ? kReferenceLocale : locale;
  const std::string path = qor::framework::CatalogFilePath(fileLocale, name).string();
  qor::framework::CatalogFile file = qor::framework::ReadCatalogFile(path);
  ReportProblems(path, file);
  return cache.catalogs.emplace(name, std::move(file)).first->second;
}

/// The text of `key` in `catalog` for the session's locale, or nothing when it is missing.
std::optional<std::string> LookUp(const char* catalog, const char* key) {
  if (!catalog || !key) return std::nullopt;
  if (!qor::framework::IsPlainResourceName(catalog)) {
    CheckFailure__((std::string("a message catalog is named, never given by path: \"") + catalog + "\"").c_str(),
                   "QORMsgCatalog", __LINE__);
    return std::nullopt;
  }
  const qor::framework::CatalogFile& file = CatalogNamed(catalog);
  const auto entry = file.entries.find(key);
  if (entry == file.entries.end()) return std::nullopt;
  if (qor::CurrentSessionSettings().locale == kKeysLocale) return std::string(catalog) + "/" + key;
  return entry->second;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

} // namespace

std::string qor::framework::WhyCatalogHasNoText(const std::string& catalog, const std::string& key) {
  if (!qor::framework::IsPlainResourceName(catalog)) return "a message catalog is named, never given by path";
  const qor::framework::CatalogFile& file = CatalogNamed(catalog);
  const std::string locale = qor::CurrentSessionSettings().locale == kKeysLocale
                                 ? std::string(kReferenceLocale)
                                 : qor::CurrentSessionSettings().locale;
  if (!file.found) return "no catalog " + catalog + " is found for the locale " + locale;
  if (file.entries.count(key) == 0) return "the catalog " + catalog + " of the locale " + locale + " defines no key " + key;
  return "";
}

QORUnicodeString QORMsgCatalog::BuildMessage(const char* catalog, const char* key, const QORUnicodeString* parameters,
                                             int parameterCount, const QORUnicodeString& defaultMessage, const char*) {
  std::optional<std::string> text = LookUp(catalog, key);
  if (!text) return defaultMessage;
  // From the last parameter down, so that "/p1" does not take the start of "/p10".
  for (int index = parameters ? parameterCount : 0; index >= 1; --index) {
    ReplaceAll(*text, "/p" + std::to_string(index), parameters[index - 1].Utf8());
  }
  return QORUnicodeString(std::move(*text));
}

QORUnicodeString QORGetNlsString(const char* catalog, const char* key, const char* defaultText) {
  std::optional<std::string> text = LookUp(catalog, key);
  if (text) return QORUnicodeString(std::move(*text));
  return QORUnicodeString(defaultText ? defaultText : "");
}

void QORShowWarning(const QORUnicodeString& message, const char* title, const char* style) {
  qor::framework::Record(qor::FactKind::Warning, message.Utf8(), title ? title : "");
  if (qor::UiView* view = qor::AttachedView()) view->ShowWarning(message, title ? title : "", style ? style : "");
}
