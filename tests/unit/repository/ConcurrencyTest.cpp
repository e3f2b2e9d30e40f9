// Eight processes edit one product of a hundred parameters at once, through the module's edit
// panel (journals replayed by zundrel), many of them on the same parameters: every commit is whole
// or refused with the message that names the parameter, who and when; no accepted revision is lost;
// the product ends as the accepted revisions applied in order.
#include "RepositoryTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#ifndef ZUNDREL_EDITS_PER_PROCESS
#define ZUNDREL_EDITS_PER_PROCESS 1000
#endif

namespace {

using namespace zundrel::testing;

constexpr int kProcesses = 8;
constexpr int kParameters = 100;
// The sanitized build runs fewer edits (see CMakeLists.txt); the checks are the same.
constexpr int kEdits = ZUNDREL_EDITS_PER_PROCESS;

std::string ParameterId(int index) {
  return (index < 10 ? "P0" : "P") + std::to_string(index);
}

std::string SharedModel() {
  // Appended piece by piece: GCC 12 at -O3 reads a chain of + on temporaries as overlapping copies.
  std::string model =
      R"({"format": "zundrel-model", "version": 1, "root": {"id": "Shared", "title": "Shared", "parameters": [)";
  for (int index = 0; index < kParameters; ++index) {
    if (index) model += ',';
    model += R"({"id": ")";
    model += ParameterId(index);
    model += R"(", "type": "RealParameter", "value": 0})";
  }
  model += "]}}";
  return model;
}

/// A worker's edits: most on a few parameters that every worker edits, the others anywhere. Each
/// value is its own (worker, edit), so that the final product tells whose edit won.
std::string WorkerJournal(const std::string& model, int worker) {
  std::mt19937 random(static_cast<unsigned>(worker) * 7919u + 1u);
  std::uniform_int_distribution<int> hot(0, 9);
  std::uniform_int_distribution<int> any(0, kParameters - 1);
  std::uniform_int_distribution<int> coin(0, 9);
  std::string journal = "model " + model + "\n";
  for (int edit = 0; edit < kEdits; ++edit) {
    const int parameter = coin(random) < 6 ? hot(random) : any(random);
    journal += "select Shared/" + ParameterId(parameter) + "\nedit\ntype PlmParamValueEditor \"" +
               std::to_string(worker * 100000 + edit + 1) + "\"\nok\nreload\n";
  }
  return journal;
}

struct Accepted {
  std::int64_t revision;
  int worker;
  std::string path;
  std::string value;
};

struct WorkerResult {
  int status = -1;
  int edits = 0;
  int committed = 0;
  int refused = 0;
  std::vector<std::string> problems;
};

/// Reads a transcript: under each `ok`, one line says whether its commit was accepted or refused.
WorkerResult ReadTranscript(const std::string& text, int worker, const std::regex& refusal,
                            std::vector<Accepted>& accepted) {
  WorkerResult result;
  std::istringstream lines(text);
  std::string line;
  std::string path;
  std::string value;
  bool awaiting = false;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (line.starts_with("select ")) path = line.substr(7);
    if (line.starts_with("type PlmParamValueEditor ")) value = line.substr(26, line.size() - 27);
    if (line == "ok") {
      if (awaiting) result.problems.push_back("an edit before line '" + line + "' was neither committed nor refused");
      awaiting = true;
      ++result.edits;
    }
    if (line.starts_with("  committed: revision ")) {
      awaiting = false;
      ++result.committed;
      accepted.push_back({std::stoll(line.substr(22)), worker, path, value});
    }
    if (line.starts_with("  commit refused: ")) {
      awaiting = false;
      ++result.refused;
      const std::string message = line.substr(18);
      if (!std::regex_match(message, match, refusal) || match[1] != path)
        result.problems.push_back("refused with another message: " + message);
    }
  }
  if (awaiting) result.problems.push_back("the last edit was neither committed nor refused");
  return result;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class Kind> class RepositoryConcurrency : public RepositoryFixture {
protected:
  ScratchFolder folder;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
TYPED_TEST_SUITE(RepositoryConcurrency, StoreKinds, StoreNames);

TYPED_TEST(RepositoryConcurrency, EveryCommitIsWholeOrRefusedAndNoAcceptedRevisionIsLost) {
  const std::string url = TypeParam::NewRepository(this->folder);
  ASSERT_FALSE(url.empty());
  ImportModel(url, SharedModel());
  std::vector<pid_t> workers;
  for (int worker = 1; worker <= kProcesses; ++worker) {
    const std::filesystem::path journal = this->folder.Path() / ("worker" + std::to_string(worker) + ".zjl");
    const std::string author = "w" + std::to_string(worker);
    // On PostgreSQL each worker signs as its login; on SQLite with its label.
    std::ofstream(journal) << WorkerJournal(UrlOf(url, author) + "#Shared", worker);
    const std::string transcript = (this->folder.Path() / ("worker" + std::to_string(worker) + ".out")).string();
    const std::string label = AuthorFor(url, author);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int out = ::open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      // A journal commits to a server only when the runner may write anywhere.
      if (label.empty())
        ::execl(ZUNDREL_PROGRAM, ZUNDREL_PROGRAM, "replay", "--write-anywhere", journal.c_str(),
                static_cast<char*>(nullptr));
      else
        ::execl(ZUNDREL_PROGRAM, ZUNDREL_PROGRAM, "--author", label.c_str(), "replay", "--write-anywhere",
                journal.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    workers.push_back(child);
  }
  std::vector<int> statuses;
  for (pid_t worker : workers) {
    int status = 0;
    ::waitpid(worker, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }

  OpenedProduct reader = OpenProduct(url, "Shared", "reader");
  ASSERT_NE(reader.product, nullptr);
  // Each worker names the product by its own URL (on PostgreSQL, as its own login).
  const std::regex refusal("cannot commit QORPLMParmEditCmd to \\S+#Shared"
                           ": (Shared/P\\d\\d) was changed by w[1-8] at \\S+Z \\(revision \\d+\\) since this "
                           "session read it; reload the product and try again");
  std::vector<Accepted> accepted;
  int refused = 0;
  for (int worker = 1; worker <= kProcesses; ++worker) {
    SCOPED_TRACE("worker " + std::to_string(worker));
    const std::string transcript = ReadFile(this->folder.Path() / ("worker" + std::to_string(worker) + ".out"));
    const WorkerResult result = ReadTranscript(transcript, worker, refusal, accepted);
    EXPECT_EQ(statuses[static_cast<std::size_t>(worker - 1)], 0)
        << transcript.substr(transcript.size() > 2000 ? transcript.size() - 2000 : 0);
    EXPECT_EQ(result.edits, kEdits);
    EXPECT_EQ(result.committed + result.refused, kEdits);
    for (const std::string& problem : result.problems)
      ADD_FAILURE() << problem;
    refused += result.refused;
  }
  std::printf("%zu edits committed, %d refused\n", accepted.size(), refused);
  EXPECT_GT(refused, 0) << "the workers edit the same parameters: some commits must meet another's";

  // Every accepted revision is there, once, with its author and value; there is no other.
  std::sort(accepted.begin(), accepted.end(),
            [](const Accepted& a, const Accepted& b) { return a.revision < b.revision; });
  std::string error;
  ASSERT_EQ(reader.repository->Head("Shared", error), static_cast<std::int64_t>(accepted.size()) + 1);
  std::map<std::string, std::vector<qor::ParameterRevision>> histories;
  std::map<std::string, std::string> expected;
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    const Accepted& revision = accepted[i];
    ASSERT_EQ(revision.revision, static_cast<std::int64_t>(i) + 2) << "revision numbers are whole and unique";
    if (!histories.count(revision.path))
      histories[revision.path] = reader.repository->History("Shared", revision.path, error);
    const std::vector<qor::ParameterRevision>& history = histories[revision.path];
    auto found = std::find_if(history.begin(), history.end(), [&](const qor::ParameterRevision& entry) {
      return entry.revision.number == revision.revision;
    });
    ASSERT_NE(found, history.end()) << "revision " << revision.revision << " of " << revision.path;
    EXPECT_EQ(found->revision.author, "w" + std::to_string(revision.worker));
    EXPECT_EQ(found->revision.command, "QORPLMParmEditCmd");
    ASSERT_FALSE(found->fields.empty());
    EXPECT_EQ(found->fields.back().field, "value");
    EXPECT_EQ(std::stod(found->fields.back().after), std::stod(revision.value));
    expected[revision.path] = revision.value;
  }
  std::size_t inHistories = 0;
  for (const auto& [path, history] : histories)
    inHistories += history.size();
  EXPECT_EQ(inHistories, accepted.size()) << "no revision that nobody accepted";

  // The product is the import with the accepted revisions applied in order.
  for (int index = 0; index < kParameters; ++index) {
    const std::string path = "Shared/" + ParameterId(index);
    qor::Product::SetCurrent(reader.product.get());
    const nlohmann::json state = nlohmann::json::parse(reader.product->ShowParameter(path));
    EXPECT_EQ(state["value"].get<double>(), expected.count(path) ? std::stod(expected[path]) : 0.0) << path;
  }
}

} // namespace
