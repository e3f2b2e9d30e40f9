// Loads and saves that tell how far they went and stop when asked, leaving nothing behind.
#include "ParameterTestSupport.h"

#include "Platform/WorkProgress.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qor::Product;
using qor::WorkProgress;

/// A model of `count` parameters: a few mebibytes for the larger counts.
std::string ModelOf(int count) {
  std::string parameters;
  for (int i = 0; i < count; ++i) {
    if (i > 0) parameters += ",";
    parameters += R"({"id": "P)" + std::to_string(i) +
                  R"(", "type": "LengthParameter", "title": "A parameter with a title long enough", "value": 0.5})";
  }
  return qor::testing::ModelWith(parameters);
}

// Gives each test a folder for its model files, made after the session starts and removed before
// it ends.
class LoadProgress : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // The process id keeps test programs running side by side out of each other's folder. Within
    // one process the tests can share the name, since TearDown removes the folder each time.
    _folder = fs::temp_directory_path() / ("zundrel-progress-" + std::to_string(::getpid()));
    fs::create_directories(_folder);
  }
  void TearDown() override {
    fs::remove_all(_folder);
    SessionFixture::TearDown();
  }
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = _folder / name;
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
  }

  fs::path _folder;
};

TEST_F(LoadProgress, AFollowedLoadEndsAtTheWholeAndReadsAsAPlainOne) {
  const fs::path file = Write("large.zmodel.json", ModelOf(20'000));
  WorkProgress progress;
  std::string error;
  std::unique_ptr<Product> followed = Product::Load(file, error, &progress);
  ASSERT_TRUE(followed) << error;
  // Compared exactly: a finished load must report 1.0 itself, not a sum of steps that comes close
  // to it.
  EXPECT_EQ(progress.Fraction(), 1.0);
  std::unique_ptr<Product> plain = Product::Load(file, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(followed->ToText(), plain->ToText());
}

TEST_F(LoadProgress, ACancelledLoadGivesNothingAndSaysSo) {
  // Counted before any load, so the check at the end shows that the cancelled loads released every
  // object they had made.
  const std::size_t liveBefore = QORLiveObjectCount();
  for (int count : {3, 20'000}) { // within one step of each kind, and over several
    const fs::path file = Write("model.zmodel.json", ModelOf(count));
    WorkProgress progress;
    // Cancelled before the load starts, so the outcome doesn't depend on timing.
    progress.Cancel();
    std::string error;
    EXPECT_EQ(Product::Load(file, error, &progress), nullptr) << count;
    EXPECT_EQ(error, file.string() + ": loading cancelled");
    error.clear();
    EXPECT_EQ(Product::LoadFromText(ModelOf(count), "text", error, &progress), nullptr) << count;
    EXPECT_EQ(error, "text: loading cancelled");
  }
  EXPECT_EQ(QORLiveObjectCount(), liveBefore);
}

TEST_F(LoadProgress, ACancelledSaveLeavesTheFileAsItWas) {
  Product& product = UseModel(ModelOf(3));
  const fs::path file = Write("saved.zmodel.json", "what was there");
  WorkProgress progress;
  progress.Cancel();
  std::string error;
  EXPECT_FALSE(product.Save(file, error, &progress));
  EXPECT_EQ(error, file.string() + ": saving cancelled");
  EXPECT_EQ(Read(file), "what was there");
  // The one entry expected is saved.zmodel.json itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(_folder), fs::directory_iterator()), 1) << "no temporary left";

  // The same product is saved again with a fresh WorkProgress: the cancelled attempt must leave
  // the model fit for a full save.
  WorkProgress followed;
  ASSERT_TRUE(product.Save(file, error, &followed)) << error;
  EXPECT_EQ(followed.Fraction(), 1.0);
  EXPECT_EQ(Read(file), product.ToText());
}

} // namespace
