// Model files that are no plain text of a model, given to the platform's loader: special files
// (once links are followed), files past the size limit, names that hold a NUL byte, and loads that
// run out of memory. Each is refused with a message that names the file; nothing is loaded and no
// platform object is left.
#include "FailingAllocator.h"

#include "Platform/ProductModel.h"
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace {

const std::string kModel = R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [
    {"id": "Length", "type": "LengthParameter", "value": 0.1}]}})";

class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-input-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(_path); }
  std::filesystem::path Write(const std::string& name, const std::string& contents) const {
    std::ofstream(_path / name, std::ios::binary) << contents;
    return _path / name;
  }
  std::filesystem::path Fifo(const std::string& name) const {
    const std::filesystem::path fifo = _path / name;
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    return fifo;
  }
  std::filesystem::path Link(const std::string& name, const std::filesystem::path& target) const {
    std::filesystem::create_symlink(target, _path / name);
    return _path / name;
  }
  const std::filesystem::path& Path() const { return _path; }

private:
  std::filesystem::path _path;
};

struct SpecialFileCase {
  const char* name;
  std::function<std::filesystem::path(const ScratchFolder&)> make;
  std::string kind;
};

class SpecialFileTest : public testing::TestWithParam<SpecialFileCase> {};

// Reading a FIFO blocks without a writer and /dev/zero never ends: both are refused before anything
// is read, and a link to one of them too.
TEST_P(SpecialFileTest, IsRefusedBeforeAnythingIsRead) {
  const ScratchFolder folder;
  const std::filesystem::path file = GetParam().make(folder);
  std::string error;
  EXPECT_EQ(qor::Product::Load(file, error), nullptr);
  EXPECT_EQ(error, file.string() + ": cannot read (" + GetParam().kind + ", not a regular file)");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialFileTest,
    testing::Values(
        SpecialFileCase{"Fifo", [](const ScratchFolder& folder) { return folder.Fifo("pipe.zmodel.json"); }, "a FIFO"},
        SpecialFileCase{
            "LinkToAFifo",
            [](const ScratchFolder& folder) { return folder.Link("link.zmodel.json", folder.Fifo("pipe")); }, "a FIFO"},
        SpecialFileCase{"DevZero", [](const ScratchFolder&) { return std::filesystem::path("/dev/zero"); },
                        "a character device"},
        SpecialFileCase{"LinkToDevZero",
                        [](const ScratchFolder& folder) { return folder.Link("zero.zmodel.json", "/dev/zero"); },
                        "a character device"}),
    [](const testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

TEST(ModelInput, ALinkToAModelFileLoadsTheFileBehindIt) {
  const ScratchFolder folder;
  const std::filesystem::path link = folder.Link("link.zmodel.json", folder.Write("real.zmodel.json", kModel));
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::Load(link, error);
  ASSERT_TRUE(product) << error;
  EXPECT_NE(product->Find("Bracket/Length"), nullptr);
}

TEST(ModelInput, AFileLargerThanTheLimitIsRefusedAndTheLimitCanBeRaised) {
  const ScratchFolder folder;
  const std::string padded = kModel + std::string(200 - kModel.size(), ' ');
  const std::filesystem::path file = folder.Write("large.zmodel.json", padded);
  const qor::PlatformSettings saved = qor::Settings();
  EXPECT_GE(qor::kDefaultMaxModelBytes, std::uint64_t{2} << 30) << "the default takes products of millions";
  std::string error;
  qor::Settings().maxModelBytes = 199;
  EXPECT_EQ(qor::Product::Load(file, error), nullptr);
  EXPECT_EQ(error, file.string() + ": too large to load (200 bytes; a model file may hold at most 199 bytes)");
  for (std::uint64_t raised : {std::uint64_t{200}, std::uint64_t{0}}) {
    qor::Settings().maxModelBytes = raised;
    EXPECT_TRUE(qor::Product::Load(file, error)) << raised << ": " << error;
  }
  qor::Settings() = saved;
}

TEST(ModelInput, ANameHoldingANulByteIsRefusedAndNoOtherFileIsRead) {
  // The system reads a name only up to a NUL byte: "model.zmodel.json\0.old" would open another file.
  const ScratchFolder folder;
  folder.Write("model.zmodel.json", kModel);
  const std::filesystem::path name = (folder.Path() / "model.zmodel.json").string() + std::string(1, '\0') + ".old";
  std::string error;
  EXPECT_EQ(qor::Product::Load(name, error), nullptr);
  EXPECT_EQ(error,
            (folder.Path() / "model.zmodel.json").string() + "\\0.old: cannot read (the file name holds a NUL byte)");
}

/// A model whose load makes every kind of node and link: parameters, aggregations, a chain of
/// navigation instances and publications.
std::string LinkedModel() {
  std::string parameters;
  for (int i = 0; i < 2000; ++i) {
    parameters += R"({"id": "P)" + std::to_string(i) + R"(", "title": "Parameter number )" + std::to_string(i) +
                  R"(", "type": "LengthParameter", "value": 0.5, "min": {"value": 0, "mode": 1}},)";
  }
  for (int i = 0; i < 300; ++i) {
    // The next one's id appended: a literal put before a temporary string makes GCC 12 at -O3 warn
    // of an overlapping copy.
    std::string next = "P0";
    if (i + 1 < 300) {
      next = "N";
      next += std::to_string(i + 1);
    }
    parameters += R"({"id": "N)" + std::to_string(i) + R"(", "navigationOf": "Bracket/)" + next + R"("},)";
  }
  parameters += R"({"id": "G", "class": "PCCMemParameterAggregation", "type": "StringParameter",
                    "parameters": [{"id": "Inner", "type": "RealParameter", "authorized": [1, 2, 3]}]})";
  std::string publications;
  for (int i = 0; i < 300; ++i) {
    publications += std::string(i ? "," : "") + R"({"name": "Pub)" + std::to_string(i) + R"(", "target": "Bracket/P)" +
                    std::to_string(i) + R"("})";
  }
  return R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket", "parameters": [)" + parameters +
         R"(], "children": [{"id": "Arm"}], "publications": [)" + publications + "]}}";
}

struct MemoryCase {
  const char* name;
  double share; // of what a whole load allocates, at which the allocation fails (1: the last one)
};

class OutOfMemoryTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(OutOfMemoryTest, IsReportedForTheFileAndLeavesNothing) {
  const std::string text = LinkedModel();
  std::string error;
  // The first load of a process also makes what every load shares.
  ASSERT_TRUE(qor::Product::LoadFromText(text, "linked.zmodel.json", error)) << error;
  reliability::FailAllocationAfter(std::numeric_limits<std::size_t>::max());
  ASSERT_TRUE(qor::Product::LoadFromText(text, "linked.zmodel.json", error)) << error;
  const std::size_t whole = reliability::BytesAllocated();
  reliability::AllocationFailed();

  const std::size_t liveBefore = QORLiveObjectCount();
  reliability::FailAllocationAfter(
      std::min(whole - 1, static_cast<std::size_t>(static_cast<double>(whole) * GetParam().share)));
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "linked.zmodel.json", error);
  ASSERT_TRUE(reliability::AllocationFailed());
  EXPECT_EQ(product, nullptr);
  EXPECT_EQ(error, "not enough memory to load linked.zmodel.json");
  EXPECT_EQ(QORLiveObjectCount(), liveBefore) << "what the load made is released";
}

INSTANTIATE_TEST_SUITE_P(Loads, OutOfMemoryTest,
                         testing::Values(MemoryCase{"WhileReadingTheFirstEntries", 0.05}, MemoryCase{"HalfWay", 0.5},
                                         MemoryCase{"WhileLinkingPaths", 0.98}, MemoryCase{"AtTheLastAllocation", 1.0}),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

} // namespace
