// Products of the studio's benchmarks.
#include "StudioProducts.h"

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace bench::studio {

namespace {

// The text is the shortest one that reads back as the same double, whatever the locale. to_chars
// writes no terminating null, so the string is cut at the returned end.
std::string Number(double value) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

/// The six kinds take turns; numbers get limits and tolerances.
std::string Parameter(const std::string& id, int index, const std::string& title) {
  // The id and title go into the JSON unescaped, so they must hold no quotes or backslashes. The
  // object stays open here, and each case below closes it.
  const std::string head = R"({"id":")" + id + R"(","title":")" + title + '"';
  const double shown = 1.25 * (index + 1);
  const std::string limits = R"(,"min":{"value":0,"mode":1},"max":{"value":1e9,"mode":2})";
  const std::string tolerances = R"(,"tolerances":{"min":-0.1,"max":0.1,"percent":false})";
  switch (index % 6) {
  case 0:
    // The value is a thousandth of the millimetre figure: index 0 gives 1.25, written as about
    // 0.00125.
    return head + R"(,"type":"LengthParameter","displayUnit":"mm","value":)" + Number(shown * 0.001) + limits +
           tolerances + "}";
  case 1:
    return head + R"(,"type":"AngleParameter","displayUnit":"deg","value":0.5)" + limits + "}";
  case 2:
    return head + R"(,"type":"RealParameter","value":)" + Number(shown) + tolerances + "}";
  case 3:
    return head + R"(,"type":"IntegerParameter","value":)" + std::to_string(index) + limits + "}";
  case 4:
    return head + R"(,"type":"StringParameter","value":"Value )" + std::to_string(index) + R"("})";
  default:
    return head + R"(,"type":"BooleanParameter","value":true})";
  }
}

class Folder {
public:
  Folder() {
    // mkdtemp replaces the six X's in place, so it needs a modifiable string. When it fails, _path
    // stays empty, which callers take as having no folder.
    std::string folder = (std::filesystem::temp_directory_path() / "zundrel-studio-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) _path = folder;
  }
  ~Folder() {
    if (!_path.empty()) std::filesystem::remove_all(_path);
  }
  // A copy would remove the same folder a second time, and while the other still uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& Path() const { return _path; }

private:
  std::filesystem::path _path;
};

/// `prefix` followed by `number`, appended: a literal put before a temporary string makes GCC 12 at
/// -O3 warn of an overlapping copy.
std::string Numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

Folder& TheFolder() {
  // Made on the first call and destroyed at normal process exit, which removes the files and
  // databases inside.
  static Folder folder;
  return folder;
}

} // namespace

std::string ProductText(int count) {
  std::string text = R"({"format":"zundrel-model","version":1,"settings":{"parameterReorder":true},)"
                     R"("root":{"id":"Bracket","title":"Bracket","parameters":[)";
  // A count of 250 puts 150 parameters in the root and 100 in the owner; a count of 60 leaves the
  // root empty and gives the owner 60. Q50, the edited parameter, exists only from a count of 51.
  const int atRoot = count > kOwnerSize ? count - kOwnerSize : 0;
  text.reserve(static_cast<std::size_t>(count) * 190);
  for (int index = 0; index < atRoot; ++index) {
    if (index > 0) text += ',';
    text += Parameter(Numbered("P", index), index, Numbered("Parameter ", index));
  }
  text += R"(],"children":[{"id":"Owner","title":"Owner","parameters":[)";
  for (int index = 0; index < count - atRoot; ++index) {
    if (index > 0) text += ',';
    // Q0 is titled last, Q99 first.
    text += Parameter(Numbered("Q", index), index, Numbered("Owned ", kOwnerSize - index));
  }
  // Closes, in order, the owner, the root's list of children, the root and the document.
  return text + R"(],"children":[]}],"publications":[]}})";
}

const std::filesystem::path& ProductFile(int count) {
  Folder& folder = TheFolder();
  static std::map<int, std::filesystem::path> files;
  auto known = files.find(count);
  if (known != files.end()) return known->second;
  std::filesystem::path file;
  if (!folder.Path().empty()) {
    file = folder.Path() / ("product-" + std::to_string(count) + ".zmodel.json");
    std::ofstream stream(file, std::ios::binary);
    stream << ProductText(count);
    if (!stream) file.clear();
  }
  // A failure is stored too, as an empty path, so later calls don't try again. References into a
  // std::map stay valid as entries are added.
  return files.emplace(count, file).first->second;
}

const std::string& ProductRepository(int count) {
  static std::map<int, std::string> urls;
  auto known = urls.find(count);
  if (known != urls.end()) return known->second;
  std::string url;
  const std::filesystem::path& file = ProductFile(count);
  if (!file.empty()) {
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::Load(file, error);
    const std::string candidate =
        "sqlite:" + (TheFolder().Path() / ("product-" + std::to_string(count) + ".db")).string();
    std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(candidate, ".", error);
    // Open is reached only with both a loaded product and a parsed address; otherwise the
    // repository is null and the URL stays empty.
    std::shared_ptr<qor::Repository> repository =
        product && address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error) : nullptr;
    if (repository && repository->Import(*product, "bench", error)) url = candidate;
  }
  return urls.emplace(count, url).first->second;
}

} // namespace bench::studio
