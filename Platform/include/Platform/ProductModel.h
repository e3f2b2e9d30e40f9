// The product open in a session: its objects, parameters, navigation instances and publications,
// loaded from and saved to model files. The knowledge services answer for the current product.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Platform/AtomicSave.h"

#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor {

struct StringFormat {
  std::string defaultValue;
  std::string pattern; // ECMAScript, whole text; empty: any text
};

struct ModelSettings {
  bool displayBO = false;
  bool parameterReorder = false;
  std::map<std::string, int> decimals;         // magnitude name -> read/write decimals (3 when absent)
  std::map<std::string, StringFormat> formats; // format name -> format
};

class ProductData;
class WorkProgress;

/// A product. Its platform objects (objects, parameters, ports) live as long as the product.
class QOR_PLATFORM_API Product {
public:
  /// Loads a model file. A bad file gives null and a message naming the file and the line or JSON
  /// path and what is wrong; nothing is loaded. The load may run on any thread (one product per
  /// load); `progress`, when given, follows it, and a cancelled load gives null and says so.
  static std::unique_ptr<Product> Load(const std::filesystem::path& file, std::string& error,
                                       WorkProgress* progress = nullptr);
  /// The same from a text; `origin` names it in messages.
  static std::unique_ptr<Product> LoadFromText(const std::string& text, const std::string& origin, std::string& error,
                                               WorkProgress* progress = nullptr);
  ~Product();

  /// Saves atomically (temporary file in the same folder, flushed and synced, renamed over the
  /// old one) to the file behind `file`, its symbolic links followed, keeping its owner, group and
  /// permissions: SaveFileAtomically with `options`. A target that is no regular file, that the
  /// user may not write, that has other hard links, that is a repository file this process has
  /// open, or an SQLite database unless `options` allow it, is refused before anything is written. On failure the old
  /// file stays whole and `error` says why. The save may run on another thread while this one only reads the product;
  /// `progress`, when given, follows it, and a save cancelled before its file is written writes
  /// nothing and says so.
  bool Save(const std::filesystem::path& file, std::string& error, WorkProgress* progress = nullptr,
            const SaveOptions& options = {}) const;
  /// The model file text (format zundrel-model, version 1).
  std::string ToText() const;
  /// The same text written to `out` a piece at a time, for a product too large to hold its text
  /// beside it; false when `out` failed.
  bool WriteText(std::ostream& out) const;

  const ModelSettings& GetSettings() const;
  /// The root object (borrowed).
  QORBaseUnknown* GetRoot() const;
  /// The object, parameter or navigation instance at `path`, borrowed; null when it names nothing.
  QORBaseUnknown* Find(const std::string& path) const;
  /// The objects from the root down to the one at `path` (what a path element holds); empty when
  /// the path names nothing.
  std::vector<QORBaseUnknown_var> Chain(const std::string& path) const;
  /// The path of a loaded object or parameter; "" when it is not in this product.
  std::string PathOf(QORBaseUnknown* object) const;
  /// The paths of the objects under the root (the root first), depth first.
  std::vector<std::string> ObjectPaths() const;
  /// The ids of an object's child parameters (and navigation instances), in order.
  std::vector<std::string> ChildParameterIds(const std::string& objectPath) const;
  /// Puts the child parameters of `owner` in the order `children` (the same set, reordered).
  HRESULT SetChildParameterOrder(QORBaseUnknown* owner, const std::vector<QORBaseUnknown*>& children);
  /// A parameter's state as JSON: the fields of its model file entry, "path", "published" (the
  /// names of the publications pointing at it) and, for a navigation instance, "reference" (the
  /// path of its parameter). "" when the path names no parameter or navigation instance.
  std::string ShowParameter(const std::string& path) const;

  /// The product the knowledge services and the session answer for (borrowed), or null.
  static Product* Current();
  static void SetCurrent(Product* product);

  /// The product's contents, for the platform's own services (their type is internal).
  ProductData& Data() const;

private:
  explicit Product(std::unique_ptr<ProductData> data);
  /// A product holding `data`; null for null, and null with `error` set when memory runs out.
  static std::unique_ptr<Product> FromData(std::unique_ptr<ProductData> data, const std::string& origin,
                                           std::string& error);
  std::unique_ptr<ProductData> _data;
};

} // namespace qor
