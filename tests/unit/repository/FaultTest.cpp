// A process killed at every step of a commit, on both stores: the repository keeps only whole
// revisions, and the next session opens the product.
#include "RepositoryTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace zundrel::testing;

// Kills a child process at one statement of a commit after another and checks from the parent what
// the store then holds. Each pass records the text before, works out the text a whole commit would
// give, lets the child try it, and accepts only one of the two. The loop ends with the first child
// that commits before reaching its step.
template <class Kind> class RepositoryFaults : public RepositoryFixture {
protected:
  ScratchFolder folder;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
TYPED_TEST_SUITE(RepositoryFaults, StoreKinds, StoreNames);

/// One command that touches every kind of row: parameters, an order and the publications.
void Change(qor::Product& product, int round) {
  // Steps stay below 200, so Length stays at or below 0.299, under the fixture's maximum of 0.3.
  QORIPLMParameter_var(product.Find("Bracket/Length"))->SetRealValue(0.1 + round / 1000.0);
  // The round in the title makes each result differ from the text before it, even at round 20,
  // where Length is 0.12 again as imported.
  QORIPLMParameter_var(product.Find("Bracket/Pattern/PitchX"))->SetTitle("Pitch " + std::to_string(round));
  QORIPLMParameter_var(product.Find("Bracket/Arm.1/Width"))->SetRealValue(0.02 + round / 1000.0);
  // Swapping the current order, whatever it is, makes the reorder a real change in every round.
  const std::vector<std::string> ids = product.ChildParameterIds("Bracket/Pattern");
  Reorder(product, "Bracket/Pattern", {ids[1], ids[0]});
  // The same number of publications every round, so that each commit runs as many statements.
  PLMIPublications_var holder(product.GetRoot());
  for (int position = 1; position <= holder->GetPublicationCount(); ++position) {
    PLMIPublication_var publication;
    QORUnicodeString name;
    if (FAILED(holder->GetPublication(position, publication)) || FAILED(publication->GetPublicationName(name)) ||
        name.Utf8() != "Moving")
      continue;
    holder->RemovePublication(publication);
    break;
  }
  Publish(product, "Moving", round % 2 ? "Bracket/Width" : "Bracket/Holes");
}

TYPED_TEST(RepositoryFaults, AProcessKilledAtEveryStepOfACommitLeavesOnlyWholeRevisions) {
  const std::string url = TypeParam::NewRepository(this->folder);
  ASSERT_FALSE(url.empty());
  ImportModel(url, kBracket);
  int killedBefore = 0;
  int killedAfter = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    ASSERT_LT(step, 200) << "the commit never ends";
    const std::string before = StoredText(url, "Bracket");
    std::string error;
    std::int64_t head = OpenProduct(url, "Bracket", "reader").repository->Head("Bracket", error);
    // What the whole revision leaves, made here the same way without committing it.
    std::string after;
    {
      OpenedProduct expected = OpenProduct(url, "Bracket", "reader");
      qor::Product::SetCurrent(expected.product.get());
      Change(*expected.product, step);
      after = expected.product->ToText();
      // The product is destroyed at the end of this block, so it must not stay the current one.
      qor::Product::SetCurrent(nullptr);
    }

    // The child opens its own session after the fork, since a database connection must not be
    // shared across one. It leaves through _exit, which skips the destructors that would stop the
    // parent's cluster.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OpenedProduct session = OpenProduct(url, "Bracket", "victim");
      if (!session.product) ::_exit(4);
      // Set after loading, so the kill falls in the commit and not in opening the product.
      session.repository->SetStatementHook([step](int at) {
        // SIGKILL cannot be caught, so no rollback or cleanup code runs in the child.
        if (at == step) ::raise(SIGKILL);
      });
      const qor::CommitOutcome outcome =
          session.Command("QORPLMParmEditCmd", [step](qor::Product& product) { Change(product, step); });
      ::_exit(outcome.Committed() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;

    const std::string stored = StoredText(url, "Bracket");
    ASSERT_FALSE(stored.empty()) << "the next session opens the product";
    const std::int64_t now = OpenProduct(url, "Bracket", "reader").repository->Head("Bracket", error);
    if (stored == before) {
      EXPECT_EQ(now, head);
      ++killedBefore;
    } else {
      ASSERT_EQ(stored, after) << "only whole revisions";
      EXPECT_EQ(now, head + 1);
      const std::optional<qor::RevisionInfo> revision =
          OpenProduct(url, "Bracket", "reader").repository->Revision("Bracket", now, error);
      ASSERT_TRUE(revision);
      EXPECT_EQ(revision->author, "victim");
      // The last child commits and exits normally, so it is not counted.
      if (killed) ++killedAfter;
    }
    if (!killed) break;
  }
  EXPECT_GT(killedBefore, 10) << "a commit of this command runs many statements";
  EXPECT_EQ(killedAfter, 1) << "killed once it has committed, the revision stays";
}

} // namespace
