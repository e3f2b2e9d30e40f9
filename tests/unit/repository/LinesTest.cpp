// Branches, versions and merges, the same on both stores: versions and revisions read-only, a branch
// from each kind of point edited as the main line is, the merge of each kind of field (one side,
// the same change on both, a conflict, decided for ours and for theirs), and release states.
#include "RepositoryTestSupport.h"

#include "Platform/ProductState.h"

#include <map>
#include <tuple>

namespace {

using namespace zundrel::testing;
using qor::CommitOutcome;

// Fixture run once for each store kind. Kind supplies only NewRepository; the helpers below work
// from url alone, so a test body has no store-specific code. Every test starts from a fresh
// repository whose revision 1 is the imported Bracket, and the revision numbers in the tests count
// on from there.
template <class Kind> class RepositoryLines : public RepositoryFixture {
protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    url = Kind::NewRepository(folder);
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test runs against a
    // repository that was not made.
    ASSERT_FALSE(url.empty());
    ImportModel(url, kBracket);
  }

  /// A session of `author` on what `point` names.
  OpenedProduct Open(const std::string& point, const std::string& author) { return OpenPoint(url, point, author); }
  /// One edit committed by `author` on `point`.
  void Edit(const std::string& point, const std::string& author, const std::function<void(OpenedProduct&)>& edit) {
    // A new session for each call, so the edit is made on the newest state of the point and cannot
    // be refused as stale because of an earlier Edit.
    OpenedProduct session = Open(point, author);
    ASSERT_NE(session.product, nullptr);
    // The edit goes through the captured session rather than the product handed to the lambda,
    // because the test edits need OpenedProduct's helpers such as Parameter. A failed ASSERT
    // leaves only this function; the calling test goes on.
    const CommitOutcome outcome = session.Command("QORPLMParmEditCmd", [&](qor::Product&) { edit(session); });
    ASSERT_TRUE(outcome.Committed()) << outcome.message;
  }
  /// The model text of what `point` names.
  std::string Text(const std::string& point) {
    // Opens a session of its own and so reads what is stored, not what another open session holds
    // in memory. A point that does not open gives an empty string.
    OpenedProduct session = Open(point, "reader");
    return session.product ? session.product->ToText() : std::string();
  }
  /// The repository as `author` (on PostgreSQL, connected as that login).
  qor::Repository& Store(const std::string& author = "carol") {
    // Sessions are kept per author: operator[] puts in an empty one at first use, which the next
    // line opens on the main line. Only its repository is used afterwards, so it does not matter
    // that its product falls behind. The reference stays good as other authors are added, since
    // std::map does not move its elements.
    OpenedProduct& session = _stores[author];
    if (!session.repository) session = Open("Bracket", author);
    return *session.repository;
  }
  std::string Author(const std::string& name) const { return AuthorFor(url, name); }
  qor::ProductAddress At(const std::string& point) { return AddressOf(url, point); }

  // Declared before _stores on purpose to be kept: members are destroyed in reverse order, so the
  // kept sessions go before the folder does.
  ScratchFolder folder;
  std::string url;

private:
  std::map<std::string, OpenedProduct> _stores;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
// Each TYPED_TEST below runs once per type in StoreKinds. The fixture is then a dependent base
// class, which is why the tests must write this-> before its members.
TYPED_TEST_SUITE(RepositoryLines, StoreKinds, StoreNames);

// Returns void because ASSERT_EQ needs that. A failure is reported but leaves only this helper, so
// the command around it still goes on to its commit.
void SetLength(OpenedProduct& session, double value) {
  ASSERT_EQ(session.Parameter("Bracket/Length")->SetRealValue(value), S_OK);
}

// Revision 1 is the import and gets the name v1; alice's edit then makes revision 2. The old state
// is thus reached in two ways, by name and by number, and both have to give the text read at the
// start.
TYPED_TEST(RepositoryLines, VersionsAndRevisionsOpenReadOnlyAndSayHowToBranchThem) {
  const std::string imported = this->Text("Bracket");
  // Making a version adds no revision. The outcome carries the number of the revision it names,
  // here the head, 1.
  const CommitOutcome version =
      this->Store().MakeVersion(this->At("Bracket"), "v1", "for review", this->Author("carol"));
  ASSERT_TRUE(version.Committed()) << version.message;
  EXPECT_EQ(version.revision, 1);
  // Moves the head to 2 with another Length, so that a point wrongly following the main line would
  // show a different text below.
  this->Edit("Bracket", "alice", [](OpenedProduct& session) { SetLength(session, 0.2); });

  for (const std::string point : {"Bracket@v1", "Bracket@1"}) {
    SCOPED_TRACE(point);
    OpenedProduct old = this->Open(point, "alice");
    ASSERT_NE(old.product, nullptr);
    EXPECT_EQ(old.product->ToText(), imported) << "what it named, whatever came after";
    EXPECT_TRUE(old.hold->ReadOnly());
    // The edit does run on the session's product and is turned down at the commit, so the product
    // has to be restored; the text check further down covers that.
    const CommitOutcome refused = old.Command("QORPLMParmEditCmd", [&](qor::Product&) { SetLength(old, 0.3); });
    EXPECT_EQ(refused.result, CommitOutcome::Result::ReadOnly);
    EXPECT_NE(refused.message.find("which never changes; to edit it, branch it: zundrel branch "), std::string::npos)
        << refused.message;
    EXPECT_NE(refused.message.find("#" + point + " NEW"), std::string::npos) << refused.message;
    EXPECT_EQ(old.product->ToText(), imported) << "the session is put back";
    // Revert is called on the repository directly, without Command, so the read-only rule has to
    // hold there too. Revision 2 exists, which leaves the point itself as the ground for the
    // refusal.
    const CommitOutcome revert = old.repository->Revert(this->At(point), 2, old.author);
    EXPECT_EQ(revert.result, CommitOutcome::Result::ReadOnly) << revert.message;
    std::string error;
    // The main line has moved to 2, yet a session on a fixed point has nothing to bring in.
    EXPECT_TRUE(old.hold->Refresh(*old.product, error).IsEmpty());
  }
  std::string error;
  // 2 is the import plus alice's edit: neither the version nor the refused edits and reverts moved
  // the head.
  EXPECT_EQ(this->Store().Head("Bracket", error), 2) << "nothing was written";
  EXPECT_EQ(this->Store().MakeVersion(this->At("Bracket"), "v1", "", this->Author("carol")).result,
            CommitOutcome::Result::Refused)
      << "a name is given once";
}

// One row of the loop below. The name becomes part of a branch name, "from-" plus name, so it must
// be unique among the rows.
struct BranchPoint {
  const char* name;
  /// What the branch starts from, and the revision that is.
  const char* from;
  // Checked twice: as the revision MakeBranch reports, and as the parent of the first revision
  // written on the branch.
  std::int64_t revision;
};

TYPED_TEST(RepositoryLines, ABranchStartsFromEachKindOfPointAndIsEditedAsTheMainLineIs) {
  // History: 1 import, 2 Length 0.2 on the main line, then the version v2 and the branch old from 1.
  this->Edit("Bracket", "alice", [](OpenedProduct& session) { SetLength(session, 0.2); });
  // Names the head of that moment, 2, which is why the "version" row expects 2.
  ASSERT_TRUE(this->Store().MakeVersion(this->At("Bracket"), "v2", "", this->Author("carol")).Committed());
  // The branch old never gets an edit of its own, so its head stays the revision it started from.
  // Branching from it therefore starts at 1.
  ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket@1"), "old", this->Author("carol")).Committed());
  for (const BranchPoint& point : {BranchPoint{"head", "Bracket", 2}, BranchPoint{"branch", "Bracket@old", 1},
                                   BranchPoint{"version", "Bracket@v2", 2}, BranchPoint{"revision", "Bracket@1", 1}}) {
    SCOPED_TRACE(point.name);
    const std::string name = std::string("from-") + point.name;
    // Made through bob's own connection, which the createdBy check after the loop relies on.
    const CommitOutcome made = this->Store("bob").MakeBranch(this->At(point.from), name, this->Author("bob"));
    ASSERT_TRUE(made.Committed()) << made.message;
    EXPECT_EQ(made.revision, point.revision);
    const std::string branch = "Bracket@" + name;
    EXPECT_EQ(this->Text(branch), this->Text(point.from));

    // Edited as the main line is: a revision of its own, the conflict rule, history and revert.
    OpenedProduct bob = this->Open(branch, "bob");
    // Both sessions must be open before either commits. Bob's edit then makes dave's copy out of
    // date, and dave's change to the same parameter is refused with the name of who got there
    // first.
    OpenedProduct dave = this->Open(branch, "dave");
    EXPECT_FALSE(bob.hold->ReadOnly());
    const CommitOutcome edit = bob.Command("QORPLMParmEditCmd", [&](qor::Product&) { SetLength(bob, 0.25); });
    ASSERT_TRUE(edit.Committed()) << edit.message;
    const CommitOutcome stale = dave.Command("QORPLMParmEditCmd", [&](qor::Product&) { SetLength(dave, 0.26); });
    EXPECT_EQ(stale.result, CommitOutcome::Result::Refused);
    EXPECT_NE(stale.message.find("Bracket/Length was changed by bob at "), std::string::npos) << stale.message;
    std::string error;
    // Dave's refused 0.26 must be gone and bob's 0.25 in its place for the text to equal the
    // stored branch.
    dave.hold->Refresh(*dave.product, error);
    EXPECT_EQ(dave.product->ToText(), this->Text(branch));
    const std::vector<qor::ParameterRevision> history =
        bob.repository->History(this->At(branch), "Bracket/Length", error);
    ASSERT_FALSE(history.empty()) << error;
    // The newest entry is the last. Its parent is the revision branched from, although that one
    // may belong to another line.
    EXPECT_EQ(history.back().revision.number, edit.revision);
    EXPECT_EQ(history.back().revision.line, name);
    EXPECT_EQ(history.back().revision.parent, point.revision);
    // The edit was the only change on the branch, so undoing it has to give back the text of the
    // starting point.
    const CommitOutcome reverted = bob.repository->Revert(this->At(branch), edit.revision, bob.author);
    EXPECT_TRUE(reverted.Committed()) << reverted.message;
    EXPECT_EQ(this->Text(branch), this->Text(point.from));
    // Revision numbers are shared by all lines of a product, so this number exists, but on the
    // branch. Asked for on the main line, it gives Failed and not Refused.
    EXPECT_EQ(bob.repository->Revert(this->At("Bracket"), edit.revision, bob.author).result,
              CommitOutcome::Result::Failed)
        << "another line's revision";
  }
  std::string error;
  // The head is kept per line: the edits and reverts on the four branches took higher numbers, and
  // the main line still stands at 2.
  EXPECT_EQ(this->Store().Head("Bracket", error), 2) << "the main line is as it was";
  const std::vector<qor::LineInfo> lines = this->Store().Lines("Bracket", error);
  // Six are the main line, old and the four made in the loop. The version v2 is not a line. The
  // main line comes first, with an empty name.
  ASSERT_EQ(lines.size(), 6u) << error;
  EXPECT_EQ(lines[0].name, "");
  EXPECT_EQ(lines[1].name, "from-branch");
  EXPECT_EQ(lines[1].fromRevision, 1);
  EXPECT_EQ(lines[1].createdBy, "bob");
  // v2 and old are already in use, by a version and a branch, which share one set of names. 12
  // would read as a revision number after the @, and a@b contains the separator itself.
  for (const char* taken : {"v2", "old", "12", "a@b"})
    EXPECT_FALSE(this->Store().MakeBranch(this->At("Bracket"), taken, this->Author("bob")).Committed()) << taken;
}

// Compares two routes to the same state: ReadState, which gives it without a session, and a
// session's loaded product turned into a state by StateOf. The revisions are 1 import, 2 Length, 3
// the publication on trial and 4 the reorder on the main line, so values, publications and order
// are all covered.
TYPED_TEST(RepositoryLines, TheStateOfEveryPointReadFromRowsIsTheProductLoaded) {
  this->Edit("Bracket", "alice", [](OpenedProduct& session) { SetLength(session, 0.2); });
  ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket@1"), "trial", this->Author("bob")).Committed());
  // Trial starts from 1, so its revision 3 has the publication but not the Length of 0.2 from
  // revision 2.
  this->Edit("Bracket@trial", "bob",
             [](OpenedProduct& session) { ASSERT_EQ(Publish(*session.product, "PlateWidth", "Bracket/Width"), S_OK); });
  OpenedProduct alice = this->Open("Bracket", "alice");
  ASSERT_TRUE(
      alice
          .Command(
              "reorder",
              [](qor::Product& product) {
                Reorder(product, "Bracket", {"Width", "Length", "Holes", "Material", "Part", "Pattern", "ArmWidth"});
              })
          .Committed());
  // Made from a revision that is no longer the head: the main line is at 4 by now.
  ASSERT_TRUE(this->Store().MakeVersion(this->At("Bracket@2"), "v2", "", this->Author("carol")).Committed());
  // Bracket@3 reaches trial's revision by number alone, without naming the branch.
  for (const std::string point : {"Bracket", "Bracket@trial", "Bracket@v2", "Bracket@1", "Bracket@3", "Bracket@4"}) {
    SCOPED_TRACE(point);
    std::string error;
    const std::optional<qor::ProductState> state = this->Store().ReadState(this->At(point), error);
    ASSERT_TRUE(state) << error;
    OpenedProduct loaded = this->Open(point, "reader");
    ASSERT_NE(loaded.product, nullptr);
    EXPECT_EQ(qor::ModelTextOf(*state), qor::ModelTextOf(qor::StateOf(*loaded.product)));
  }
  std::string error;
  // The last revision is 4, so 9 does not exist. A word after the @ is looked up as a branch or
  // version name instead, hence the other message below.
  EXPECT_FALSE(this->Store().ReadState(this->At("Bracket@9"), error));
  EXPECT_NE(error.find("Bracket has no revision 9"), std::string::npos) << error;
  EXPECT_FALSE(this->Store().ReadState(this->At("Bracket@nothing"), error));
  EXPECT_NE(error.find("Bracket has no branch or version nothing"), std::string::npos) << error;
}

/// One kind of field changed on the target (ours) and on a branch (theirs), merged.
struct MergeCase {
  const char* name;
  // May be empty: the target then has no change of its own.
  std::function<void(OpenedProduct&)> ours;
  // Must be set, since the test runs it for every case.
  std::function<void(OpenedProduct&)> theirs;
  /// "PATH: FIELD" of the conflict, or "" when there is none.
  const char* conflict;
  /// Reads what the merged product holds of the field, to compare with each side's.
  std::function<std::string(qor::Product&)> field;
};

// Gives the whole description of the parameter, so one helper serves the value, title and limits
// cases.
std::string Shown(qor::Product& product, const std::string& path) {
  return product.ShowParameter(path);
}

// A case with a conflict must produce exactly one, and its text must match in full. In Limits, for
// example, the sides differ only in the first argument, 0.01 against 0.02, and the conflict names
// min alone.
const MergeCase kMergeCases[] = {
    {"OneSided", nullptr, [](OpenedProduct& session) { SetLength(session, 0.13); }, "",
     [](qor::Product& product) { return Shown(product, "Bracket/Length"); }},
    {"SameChangeOnBothSides", [](OpenedProduct& session) { SetLength(session, 0.13); },
     [](OpenedProduct& session) { SetLength(session, 0.13); }, "",
     [](qor::Product& product) { return Shown(product, "Bracket/Length"); }},
    {"Value", [](OpenedProduct& session) { SetLength(session, 0.125); },
     [](OpenedProduct& session) { SetLength(session, 0.13); }, "Bracket/Length: value",
     [](qor::Product& product) { return Shown(product, "Bracket/Length"); }},
    {"Title", [](OpenedProduct& session) { session.Parameter("Bracket/Width")->SetTitle("Plate width"); },
     [](OpenedProduct& session) { session.Parameter("Bracket/Width")->SetTitle("Overall width"); },
     "Bracket/Width: title", [](qor::Product& product) { return Shown(product, "Bracket/Width"); }},
    {"Limits", [](OpenedProduct& session) { session.Parameter("Bracket/Pattern/PitchX")->SetLimits(0.01, 1, 0.2, 1); },
     [](OpenedProduct& session) { session.Parameter("Bracket/Pattern/PitchX")->SetLimits(0.02, 1, 0.2, 1); },
     "Bracket/Pattern/PitchX: min", [](qor::Product& product) { return Shown(product, "Bracket/Pattern/PitchX"); }},
    {"Order",
     [](OpenedProduct& session) {
       // Both sides list the same seven ids and differ only in the first three places: Width,
       // Length, Holes here and Holes, Length, Width on the other side.
       Reorder(*session.product, "Bracket", {"Width", "Length", "Holes", "Material", "Part", "Pattern", "ArmWidth"});
     },
     [](OpenedProduct& session) {
       Reorder(*session.product, "Bracket", {"Holes", "Length", "Width", "Material", "Part", "Pattern", "ArmWidth"});
     },
     "Bracket: order",
     [](qor::Product& product) {
       // Joins the ids in their order, so two orders of the same children give different strings.
       std::string ids;
       for (const std::string& id : product.ChildParameterIds("Bracket"))
         ids += id + " ";
       return ids;
     }},
    {"Publications",
     [](OpenedProduct& session) { ASSERT_EQ(Publish(*session.product, "PlateWidth", "Bracket/Width"), S_OK); },
     [](OpenedProduct& session) { ASSERT_EQ(Publish(*session.product, "HoleCount", "Bracket/Holes"), S_OK); },
     "Bracket: publications", [](qor::Product& product) { return qor::ModelTextOf(qor::StateOf(product)); }},
};

TYPED_TEST(RepositoryLines, EachKindOfFieldMergesOrConflictsAndIsDecidedForEitherSide) {
  // All cases share one repository, so the number keeps the branch names apart: the first case
  // uses ours-1, theirs-1 and ours-1-b.
  int number = 0;
  for (const MergeCase& merge : kMergeCases) {
    SCOPED_TRACE(merge.name);
    // Each case on branches of its own from the import: ours is merged into, theirs merged.
    const std::string ours = "ours-" + std::to_string(++number);
    const std::string theirs = "theirs-" + std::to_string(number);
    ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket@1"), ours, this->Author("carol")).Committed());
    ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket@1"), theirs, this->Author("carol")).Committed());
    // An empty std::function tests false, which leaves the branch at the import.
    if (merge.ours) this->Edit("Bracket@" + ours, "alice", merge.ours);
    this->Edit("Bracket@" + theirs, "bob", merge.theirs);
    // A copy of ours to decide the conflict the other way.
    ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket@" + ours), ours + "-b", this->Author("carol")).Committed());
    // Both sides are read before any merge, because merging changes the target and these strings
    // are what the results are compared with.
    OpenedProduct ourSide = this->Open("Bracket@" + ours, "reader");
    OpenedProduct theirSide = this->Open("Bracket@" + theirs, "reader");
    const std::string ourField = merge.field(*ourSide.product);
    const std::string theirField = merge.field(*theirSide.product);
    const std::string before = ourSide.product->ToText();

    const qor::LineMergeOutcome plain =
        this->Store().Merge(this->At("Bracket@" + theirs), ours, {}, this->Author("carol"));
    // Tests the first character, which is the terminating zero when the string is empty.
    if (!*merge.conflict) {
      // Holds for SameChangeOnBothSides too: ours already has the value, yet the merge is recorded
      // as a revision that names the source.
      ASSERT_TRUE(plain.commit.Committed()) << plain.commit.message;
      // The temporary session lives until the end of the full expression, so its product is still
      // there while field reads it. Without a conflict the expected result is theirs: ours is
      // either unchanged or the same.
      EXPECT_EQ(merge.field(*this->Open("Bracket@" + ours, "reader").product), theirField);
      std::string error;
      const std::optional<qor::RevisionInfo> revision = this->Store().Revision("Bracket", plain.commit.revision, error);
      ASSERT_TRUE(revision) << error;
      EXPECT_EQ(revision->line, ours);
      EXPECT_EQ(revision->merged, plain.source);
      EXPECT_EQ(revision->command, "merge " + theirs);
      EXPECT_EQ(plain.ancestor, 1);
      continue;
    }
    EXPECT_EQ(plain.commit.result, CommitOutcome::Result::Refused);
    ASSERT_EQ(plain.merge.conflicts.size(), 1u) << qor::ConflictsText(plain.merge.conflicts);
    const qor::MergeConflict& conflict = plain.merge.conflicts.front();
    EXPECT_EQ(conflict.path + ": " + conflict.field, merge.conflict);
    // Both are tested before the lines below dereference them.
    ASSERT_TRUE(conflict.oursBy && conflict.theirsBy) << qor::ConflictsText(plain.merge.conflicts);
    EXPECT_EQ(conflict.oursBy->author, "alice");
    EXPECT_EQ(conflict.theirsBy->author, "bob");
    EXPECT_EQ(conflict.theirsBy->revision, plain.source);
    EXPECT_EQ(this->Open("Bracket@" + ours, "reader").product->ToText(), before) << "nothing written";

    // Each decision needs a target of its own, since theirs counts as merged once the first has
    // been committed. The copy was branched after alice's edit and so meets the same conflict.
    for (const auto& [side, into, expected] : {std::tuple{qor::MergeSide::Ours, ours, ourField},
                                               std::tuple{qor::MergeSide::Theirs, ours + "-b", theirField}}) {
      const qor::LineMergeOutcome decided = this->Store().Merge(
          this->At("Bracket@" + theirs), into, {qor::MergeResolution{side, std::nullopt, ""}}, this->Author("carol"));
      ASSERT_TRUE(decided.commit.Committed()) << decided.commit.message;
      ASSERT_EQ(decided.merge.resolved.size(), 1u);
      EXPECT_EQ(merge.field(*this->Open("Bracket@" + into, "reader").product), expected);
    }
  }
}

// The revisions are 1 import, 2 bob's Length on trial, 3 alice's Width on the main line and 4 the
// merge. The sides changed different parameters, so nothing conflicts.
TYPED_TEST(RepositoryLines, AMergeIntoTheMainLineIsOneRevisionWhoseHistoryNamesWhereTheChangeCameFrom) {
  ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket"), "trial", this->Author("bob")).Committed());
  this->Edit("Bracket@trial", "bob", [](OpenedProduct& session) { SetLength(session, 0.13); });
  this->Edit("Bracket", "alice",
             [](OpenedProduct& session) { ASSERT_EQ(session.Parameter("Bracket/Width")->SetRealValue(0.05), S_OK); });
  // Opened at revision 3, before the merge, to be refreshed over it later.
  OpenedProduct alice = this->Open("Bracket", "alice");
  // The empty target name is the main line, as in the list that Lines gives.
  const qor::LineMergeOutcome merged = this->Store().Merge(this->At("Bracket@trial"), "", {}, this->Author("carol"));
  ASSERT_TRUE(merged.commit.Committed()) << merged.commit.message;
  EXPECT_EQ(merged.commit.revision, 4);
  EXPECT_EQ(merged.ancestor, 1);
  EXPECT_EQ(merged.source, 2);
  std::string error;
  const std::vector<qor::ParameterRevision> history = this->Store().History("Bracket", "Bracket/Length", error);
  // The import adds no entry, and bob's revision 2 is not listed separately: it appears as the
  // origin of the merge's entry.
  ASSERT_EQ(history.size(), 1u) << error;
  EXPECT_EQ(history[0].revision.number, 4);
  EXPECT_EQ(history[0].revision.author, "carol");
  ASSERT_TRUE(history[0].from);
  EXPECT_EQ(history[0].from->number, 2);
  EXPECT_EQ(history[0].from->author, "bob");
  EXPECT_EQ(history[0].from->line, "trial");
  // Both sides' changes are on the main line, and a session that read before it brings them in.
  const qor::ProductChange refreshed = alice.hold->Refresh(*alice.product, error);
  // Only Length is new to this session; it already had the Width of 0.05 when it opened.
  EXPECT_EQ(refreshed.ChangedParameters().size(), 1u);
  EXPECT_EQ(alice.product->ToText(), this->Text("Bracket"));
  EXPECT_NE(alice.product->ShowParameter("Bracket/Width").find("0.05"), std::string::npos);
  // Merged again: nothing new. The branch goes on, and its next merge starts from the last.
  EXPECT_EQ(this->Store().Merge(this->At("Bracket@trial"), "", {}, this->Author("carol")).commit.revision, 0);
  this->Edit("Bracket@trial", "bob", [](OpenedProduct& session) { SetLength(session, 0.14); });
  const qor::LineMergeOutcome again = this->Store().Merge(this->At("Bracket@trial"), "", {}, this->Author("carol"));
  ASSERT_TRUE(again.commit.Committed()) << again.commit.message;
  // The ancestor is now 2, the trial revision merged last, and no longer 1. Measured from 2, only
  // trial changed Length, 0.13 to 0.14. Measured from 1, both lines would have changed it, to 0.13
  // and 0.14, and the merge would conflict.
  EXPECT_EQ(again.ancestor, 2);
  // A line cannot be merged into itself; that is Failed, not a refusal over conflicts.
  EXPECT_EQ(this->Store().Merge(this->At("Bracket@trial"), "trial", {}, this->Author("carol")).commit.result,
            CommitOutcome::Result::Failed);
}

TYPED_TEST(RepositoryLines, AMergeRecomputesTheFormulasWhoseInputsCameFromEitherSide) {
  // Width = Length / 3 + the arm's width: the branch changes Length, the main line the arm's width;
  // each side computed Width from its own inputs only.
  ASSERT_TRUE(this->Open("Bracket", "alice")
                  .FormulaCommand("formula",
                                  [](qor::Product& product) {
                                    // Set before the branch is made, so both lines hold the
                                    // formula and differ only in its inputs.
                                    ASSERT_TRUE(qor::SetFormula(product, "Bracket/Width",
                                                                "Length / 3 + `Bracket/Arm.1/Width`"));
                                  })
                  .Committed());
  // From here each line stores a Width of its own. Neither is right for the merged inputs, so
  // taking either side's, or reporting a conflict between them, would fail the test.
  ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket"), "trial", this->Author("bob")).Committed());
  OpenedProduct bob = this->Open("Bracket@trial", "bob");
  ASSERT_TRUE(bob.FormulaCommand("QORPLMParmEditCmd", [&](qor::Product&) { SetLength(bob, 0.15); }).Committed());
  OpenedProduct alice = this->Open("Bracket", "alice");
  ASSERT_TRUE(alice
                  .FormulaCommand("QORPLMParmEditCmd",
                                  [&](qor::Product&) { alice.Parameter("Bracket/Arm.1/Width")->SetRealValue(0.03); })
                  .Committed());

  const qor::LineMergeOutcome merged = this->Store().Merge(this->At("Bracket@trial"), "", {}, this->Author("carol"));
  ASSERT_TRUE(merged.commit.Committed()) << merged.commit.message;
  OpenedProduct stored = this->Open("Bracket", "reader");
  ASSERT_NE(stored.product, nullptr);
  QORIValue_var width;
  stored.Parameter("Bracket/Width")->GetValue(width);
  // 0.15 / 3 + 0.03 is 0.08: bob's Length and alice's arm width together. The comparison allows
  // for rounding in the last digits.
  EXPECT_DOUBLE_EQ(width->ValueAsReal(), 0.15 / 3 + 0.03);
  EXPECT_EQ(qor::ReportFormula(*stored.product, "Bracket/Width").state, "ok");
  // What the merge took whole from each side stays as that side stored it.
  EXPECT_NE(stored.product->ShowParameter("Bracket/Length").find("0.15"), std::string::npos);
}

// The moves allowed here are to Released, from Released to Obsolete, and straight to Obsolete for
// v2, which was never released. Repeating a state or going back is refused. Alice makes the
// versions and carol moves them, so the records show who did which.
TYPED_TEST(RepositoryLines, AVersionIsReleasedThenObsoleteEachMoveRecordedAndNeverBack) {
  ASSERT_TRUE(this->Store("alice").MakeVersion(this->At("Bracket"), "v1", "first", this->Author("alice")).Committed());
  ASSERT_TRUE(this->Store("alice").MakeVersion(this->At("Bracket"), "v2", "", this->Author("alice")).Committed());
  ASSERT_TRUE(this->Store().MakeBranch(this->At("Bracket"), "trial", this->Author("alice")).Committed());
  using qor::VersionState;
  EXPECT_TRUE(
      this->Store().MoveVersion(this->At("Bracket@v1"), VersionState::Released, this->Author("carol")).Committed());
  EXPECT_EQ(this->Store().MoveVersion(this->At("Bracket@v1"), VersionState::Released, this->Author("carol")).result,
            CommitOutcome::Result::Refused);
  EXPECT_EQ(this->Store().MoveVersion(this->At("Bracket@v1"), VersionState::InWork, this->Author("carol")).result,
            CommitOutcome::Result::Refused);
  EXPECT_TRUE(
      this->Store().MoveVersion(this->At("Bracket@v1"), VersionState::Obsolete, this->Author("carol")).Committed());
  EXPECT_TRUE(
      this->Store().MoveVersion(this->At("Bracket@v2"), VersionState::Obsolete, this->Author("carol")).Committed());
  EXPECT_EQ(this->Store().MoveVersion(this->At("Bracket@v2"), VersionState::Released, this->Author("carol")).result,
            CommitOutcome::Result::Refused);
  // A branch has no release state. The message has to say what the name stands for, so the mistake
  // is clear.
  const CommitOutcome branch =
      this->Store().MoveVersion(this->At("Bracket@trial"), VersionState::Released, this->Author("carol"));
  EXPECT_NE(branch.message.find("it is branch trial, not a version"), std::string::npos) << branch.message;
  std::string error;
  const std::vector<qor::VersionInfo> versions = this->Store().Versions("Bracket", error);
  // The branch trial is not counted among the versions.
  ASSERT_EQ(versions.size(), 2u) << error;
  EXPECT_EQ(versions[0].name, "v1");
  EXPECT_EQ(versions[0].message, "first");
  EXPECT_EQ(versions[0].createdBy, "alice");
  // The three are the starting state, Released and Obsolete. The two refused moves in between left
  // no entry, and State gives the last one.
  ASSERT_EQ(versions[0].states.size(), 3u);
  EXPECT_EQ(versions[0].State(), VersionState::Obsolete);
  EXPECT_EQ(versions[0].states[1].state, VersionState::Released);
  EXPECT_EQ(versions[0].states[1].by, "carol");
  EXPECT_FALSE(versions[0].states[1].at.empty());
  EXPECT_EQ(versions[1].State(), VersionState::Obsolete);
  // An obsolete version still opens, read-only.
  OpenedProduct old = this->Open("Bracket@v1", "reader");
  ASSERT_NE(old.product, nullptr);
  EXPECT_TRUE(old.hold->ReadOnly());
}

} // namespace
