// One suite that both stores pass: the same products, commands and expected revisions, the same
// conflict rule, history and revert, and the same refusals.
#include "RepositoryTestSupport.h"

#include <poll.h>

#include <regex>

namespace {

using namespace zundrel::testing;
using qor::CommitOutcome;

// Runs each test once against a SQLite store and once against a PostgreSQL store, with a new
// repository per test that holds the Bracket model as revision 1. Tests open one or more sessions
// on the same URL, change their products through Command, and compare the outcome with what a
// freshly opened session reads back. No state passes between sessions except through the store, so
// a match shows what was really written. Expected revision numbers are literal and count from the
// import, so an extra commit in a test shifts the later ones. The tests at the end need no store:
// they check how product addresses are parsed and how passwords are masked.
template <class Kind> class RepositoryConformance : public RepositoryFixture {
protected:
  // The base SetUp comes first because it installs the session settings under which the model is
  // then loaded. The import makes the repository and its revision 1, with "importer" as author.
  void SetUp() override {
    RepositoryFixture::SetUp();
    url = Kind::NewRepository(folder);
    ASSERT_FALSE(url.empty());
    ImportModel(url, kBracket);
  }
  OpenedProduct Open(const std::string& author) { return OpenProduct(url, "Bracket", author); }
  // Opens a new session for each call, so the history comes from the store and not from what a
  // test's own session remembers. A parameter with no later change gives an empty list, because
  // the import is not counted as one of its revisions.
  std::vector<qor::ParameterRevision> History(const std::string& path) {
    std::string error;
    std::vector<qor::ParameterRevision> history = Open("reader").repository->History("Bracket", path, error);
    EXPECT_EQ(error, "");
    return history;
  }
  // Reads the newest stored revision number, which can be ahead of the revision an open session
  // has read.
  std::int64_t Head() {
    std::string error;
    return Open("reader").repository->Head("Bracket", error);
  }

  // Holds the SQLite database file, so it has to outlive the sessions of the test body. The
  // PostgreSQL kind ignores it.
  ScratchFolder folder;
  std::string url;
};

using StoreKinds = ::testing::Types<SqliteKind, PostgresKind>;
TYPED_TEST_SUITE(RepositoryConformance, StoreKinds, StoreNames);

// Flattens a revision's changes into one comparable line, joined by "; ", such as "value: 0.2 ->
// 0.25". The fields stay in the order the repository returns them, so the expected texts depend on
// that order too.
std::string Fields(const qor::ParameterRevision& revision) {
  std::string text;
  for (const qor::FieldChange& field : revision.fields)
    text += (text.empty() ? "" : "; ") + field.field + ": " + field.before + " -> " + field.after;
  return text;
}

TYPED_TEST(RepositoryConformance, AnImportThenAnExportGiveBackTheModelFileByteForByte) {
  std::string error;
  // The expected text is the fixture loaded and written out again, not kBracket itself, whose
  // spacing and layout are written by hand. What must match byte for byte is therefore the
  // product's own output before and after storage.
  const std::string original = qor::Product::LoadFromText(kBracket, "fixture", error)->ToText();
  EXPECT_EQ(StoredText(this->url, "Bracket"), original);
  EXPECT_EQ(this->Head(), 1);
  const std::optional<qor::RevisionInfo> import = this->Open("reader").repository->Revision("Bracket", 1, error);
  ASSERT_TRUE(import);
  EXPECT_EQ(import->author, "importer");
  EXPECT_EQ(import->command, "import");
  // Times are text in UTC with exactly three decimals of a second and a closing Z.
  EXPECT_TRUE(std::regex_match(import->time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << import->time;
}

/// The bytes that a bulk copy of the rows marks fields, lines and NULL with are kept as they are,
/// in ids (the rows' paths and owners) and in the entries' texts.
TYPED_TEST(RepositoryConformance, AnImportKeepsTheBytesABulkCopyEscapes) {
  const std::string model = R"({"format": "zundrel-model", "version": 1, "settings": {}, "root": {"id": "Odd\\N",
    "title": "\\N", "parameters": [
      {"id": "Back\\\\slash", "type": "StringParameter", "value": "\\\\N", "title": "a\\tb\\nc\\rd"},
      {"id": "Tab\there", "type": "StringParameter", "value": "\\N"},
      {"id": "\\N", "type": "StringParameter", "value": "", "title": "\\\\"}],
    "children": [{"id": "Line\\nEnd\\rCR", "title": "x", "parameters": [
      {"id": "Inner\\\\", "type": "RealParameter", "value": 1.5}]}]}})";
  std::string error;
  const std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(model, "odd.zmodel.json", error);
  ASSERT_TRUE(product) << error;
  ImportModel(this->url, model);
  EXPECT_EQ(StoredText(this->url, "Odd\\N"), product->ToText());
}

TYPED_TEST(RepositoryConformance, AnImportOverAProductAlreadyThereIsRefusedAndChangesNothing) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(kBracket, "fixture", error);
  OpenedProduct opened = this->Open("reader");
  EXPECT_FALSE(opened.repository->Import(*product, AuthorFor(this->url, "someone"), error));
  EXPECT_NE(error.find("it already holds a product Bracket"), std::string::npos) << error;
  EXPECT_EQ(this->Head(), 1);
}

// One row of the command table. The name is both the command given to the commit and the one
// expected back from the stored revision. With an empty path the history check is skipped, and
// fields is then unused.
struct CommandCase {
  const char* name;
  std::function<void(qor::Product&)> work;
  const char* path; // the parameter whose history shows the revision ("" for none)
  const char* fields;
};

// The rows run in order in one session, so the six of them make revisions 2 to 7. A path may
// appear in only one row, because the test expects exactly one history entry for it.
const CommandCase kCommands[] = {
    {"QORPLMParmEditCmd",
     [](qor::Product& product) {
       // Two writes in one command make one revision with two field changes. The value is written
       // first, yet the expected text lists the title first, so the order of the writes does not
       // show.
       QORIPLMParameter_var(product.Find("Bracket/Length"))->SetRealValue(0.125);
       QORIPLMParameter_var(product.Find("Bracket/Length"))->SetTitle("Overall length");
     },
     "Bracket/Length", R"(title: "Length" -> "Overall length"; value: 0.12 -> 0.125)"},
    {"QORPLMParmEditCmd",
     [](qor::Product& product) {
       // The arguments are minimum, its mode, maximum, its mode. PitchX has no limits in the
       // fixture, which is why both sides start from "none".
       QORIPLMParameter_var(product.Find("Bracket/Pattern/PitchX"))->SetLimits(0.01, 1, 0.2, 1);
     },
     "Bracket/Pattern/PitchX", R"(min: none -> {"value":0.01,"mode":1}; max: none -> {"value":0.2,"mode":1})"},
    {"QORPLMParmEditCmd",
     [](qor::Product& product) { QORIPLMParameter_var(product.Find("Bracket/Arm.1/Width"))->RemoveValue(); },
     "Bracket/Arm.1/Width", "value: 0.025 -> none"},
    {"QORPLMParmEditCmd",
     [](qor::Product& product) { QORIPLMParameter_var(product.Find("Bracket/Part"))->SetStringValue("PN-043"); },
     "Bracket/Part", R"(value: "PN-042" -> "PN-043")"},
    {"reorder",
     [](qor::Product& product) {
       // The list names all seven parameters of Bracket and swaps the first two. An order belongs
       // to the owner and not to one parameter, so there is no history path to check.
       Reorder(product, "Bracket", {"Width", "Length", "Holes", "Material", "Part", "Pattern", "ArmWidth"});
     },
     "", ""},
    {"QORPLMParmPublishSynchroCmd",
     [](qor::Product& product) { ASSERT_EQ(Publish(product, "PlateWidth", "Bracket/Width"), S_OK); }, "", ""},
};

TYPED_TEST(RepositoryConformance, EachCommandIsOneRevisionWithItsAuthorCommandAndFields) {
  OpenedProduct alice = this->Open("alice");
  std::int64_t expected = 1;
  for (const CommandCase& command : kCommands) {
    SCOPED_TRACE(std::string(command.name) + " " + command.path);
    const CommitOutcome outcome = alice.Command(command.name, command.work);
    ASSERT_TRUE(outcome.Committed()) << outcome.message;
    // The increment happens here, once per command, and the checks below rely on the new value.
    EXPECT_EQ(outcome.revision, ++expected);
    // With no other session writing in between, the hold moves on to the revision it has just
    // committed.
    EXPECT_EQ(alice.hold->Revision(), expected);
    std::string error;
    const std::optional<qor::RevisionInfo> info = alice.repository->Revision("Bracket", expected, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->author, "alice");
    EXPECT_EQ(info->command, command.name);
    // Tests the first character, so "" skips the block.
    if (*command.path) {
      const std::vector<qor::ParameterRevision> history = this->History(command.path);
      ASSERT_EQ(history.size(), 1u);
      EXPECT_EQ(history[0].revision.number, expected);
      EXPECT_EQ(Fields(history[0]), command.fields);
    }
    // The repository holds what the session holds, whole.
    EXPECT_EQ(StoredText(this->url, "Bracket"), alice.product->ToText());
  }
  // A command that changed nothing makes no revision.
  EXPECT_EQ(alice.Command("QORPLMParmEditCmd", [](qor::Product&) {}).revision, 0);
  // The empty command reported revision 0, and the head is still 7 after the six real commands.
  EXPECT_EQ(this->Head(), expected);
}

// Both sessions read revision 1, then alice takes Length from 0.12 to 0.2 as revision 2. Bob's
// write to the same parameter starts from a value that is no longer stored, so it must be refused
// rather than overwrite hers.
TYPED_TEST(RepositoryConformance, ACommitOverAnotherSessionsChangeIsRefusedNamingTheParameterWhoAndWhen) {
  OpenedProduct alice = this->Open("alice");
  OpenedProduct bob = this->Open("bob");
  ASSERT_TRUE(
      alice.Command("QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.2); })
          .Committed());
  // Both texts are taken before bob's attempt, since a refusal has to leave the store and his
  // session exactly as they were.
  const std::string stored = StoredText(this->url, "Bracket");
  const std::string bobBefore = bob.product->ToText();

  const CommitOutcome refused =
      bob.Command("QORPLMParmEditCmd", [&](qor::Product&) { bob.Parameter("Bracket/Length")->SetRealValue(0.25); });
  EXPECT_EQ(refused.result, CommitOutcome::Result::Refused);
  // The pattern is anchored at both ends to fix the whole message, and leaves open only the
  // repository's address and the time.
  EXPECT_TRUE(std::regex_search(refused.message,
                                std::regex("^cannot commit QORPLMParmEditCmd to .*#Bracket: Bracket/Length was changed "
                                           "by alice at \\d{4}-.*Z \\(revision 2\\) since this session read it; "
                                           "reload the product and try again$")))
      << refused.message;
  EXPECT_EQ(StoredText(this->url, "Bracket"), stored) << "nothing written";
  EXPECT_EQ(bob.product->ToText(), bobBefore) << "the session is put back";

  // Reloaded, the session has alice's value and may try again.
  std::string error;
  // Refresh updates bob's product in place and reports what changed. Without it his hold would
  // still be at revision 1 and the same edit would be refused again.
  const qor::ProductChange reloaded = bob.hold->Refresh(*bob.product, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(reloaded.ChangedParameters(), std::vector<QORBaseUnknown*>{bob.product->Find("Bracket/Length")});
  EXPECT_EQ(bob.product->ToText(), stored);
  const CommitOutcome again =
      bob.Command("QORPLMParmEditCmd", [&](qor::Product&) { bob.Parameter("Bracket/Length")->SetRealValue(0.25); });
  EXPECT_TRUE(again.Committed()) << again.message;
  // The refused attempt used up no number: 3 follows alice's 2.
  EXPECT_EQ(again.revision, 3);
  const std::vector<qor::ParameterRevision> history = this->History("Bracket/Length");
  // Only alice's and bob's edits are listed, oldest first; the import that gave Length its first
  // value is not among them.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1].revision.author, "bob");
  EXPECT_EQ(Fields(history[1]), "value: 0.2 -> 0.25");
}

// Conflicts are judged by what was changed and not by the revision a session has read. Bob, still
// at revision 1, can commit Width as revision 3 over alice's change to Length.
TYPED_TEST(RepositoryConformance, ChangesToOtherPartsCommitSideBySideAndARefreshBringsThemIn) {
  OpenedProduct alice = this->Open("alice");
  OpenedProduct bob = this->Open("bob");
  ASSERT_TRUE(
      alice.Command("QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.2); })
          .Committed());
  const CommitOutcome width =
      bob.Command("QORPLMParmEditCmd", [&](qor::Product&) { bob.Parameter("Bracket/Width")->SetRealValue(0.05); });
  ASSERT_TRUE(width.Committed()) << width.message;
  EXPECT_EQ(width.revision, 3);
  // Bob has not read alice's revision yet: his revision stays what he read.
  EXPECT_EQ(bob.hold->Revision(), 1);
  std::string error;
  bob.hold->Refresh(*bob.product, error);
  // The refresh takes in alice's revision 2, and the hold then stands at the head, 3.
  EXPECT_EQ(bob.hold->Revision(), 3);
  EXPECT_EQ(bob.product->ToText(), StoredText(this->url, "Bracket"));
  // Alice was at her own revision 2 and lacks bob's Width until this refresh, after which both
  // sessions hold the same text.
  alice.hold->Refresh(*alice.product, error);
  EXPECT_EQ(alice.product->ToText(), bob.product->ToText());
}

TYPED_TEST(RepositoryConformance, ARefreshReadsEachEntryInTheProductsFormatsAndKeepsItsFormula) {
  OpenedProduct alice = this->Open("alice");
  OpenedProduct bob = this->Open("bob");
  const CommitOutcome edit = alice.Command("QORPLMParmEditCmd", [&](qor::Product&) {
    alice.Parameter("Bracket/Holes")->SetTitle(std::string("Hole count"));
    alice.Parameter("Bracket/Part")->SetStringValue(std::string("PN-043"));
  });
  ASSERT_TRUE(edit.Committed()) << edit.message;
  std::string error;
  const qor::ProductChange refreshed = bob.hold->Refresh(*bob.product, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(refreshed.ChangedParameters().size(), 2u);
  EXPECT_EQ(bob.product->ToText(), StoredText(this->url, "Bracket"));
  const std::string holes = bob.product->ShowParameter("Bracket/Holes");
  EXPECT_NE(holes.find(R"("formula": "4")"), std::string::npos) << holes;
  EXPECT_NE(holes.find("Hole count"), std::string::npos) << holes;
  EXPECT_NE(bob.product->ShowParameter("Bracket/Part").find("PN-043"), std::string::npos);
}

TYPED_TEST(RepositoryConformance, TwoSessionsChangingTwoInputsOfOneFormulaBothCommitAndItsResultFollowsBoth) {
  OpenedProduct alice = this->Open("alice");
  OpenedProduct bob = this->Open("bob");
  // Width = Length / 3 + Arm width, read by two sessions; each changes one of the two inputs.
  ASSERT_TRUE(alice
                  .FormulaCommand("formula",
                                  [](qor::Product& product) {
                                    ASSERT_TRUE(qor::SetFormula(product, "Bracket/Width",
                                                                "Length / 3 + `Bracket/Arm.1/Width`"));
                                  })
                  .Committed());
  std::string error;
  bob.hold->Refresh(*bob.product, error);
  const CommitOutcome first = alice.FormulaCommand(
      "QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.15); });
  ASSERT_TRUE(first.Committed()) << first.message;
  const CommitOutcome second = bob.FormulaCommand(
      "QORPLMParmEditCmd", [&](qor::Product&) { bob.Parameter("Bracket/Arm.1/Width")->SetRealValue(0.03); });
  ASSERT_TRUE(second.Committed()) << second.message;
  EXPECT_EQ(second.revision, first.revision + 1);

  const OpenedProduct stored = this->Open("reader");
  QORIValue_var width;
  stored.Parameter("Bracket/Width")->GetValue(width);
  EXPECT_DOUBLE_EQ(width->ValueAsReal(), 0.15 / 3 + 0.03);
  EXPECT_EQ(qor::ReportFormula(*stored.product, "Bracket/Width").state, "ok");
  EXPECT_EQ(bob.product->ToText(), stored.product->ToText());

  const std::vector<qor::ParameterRevision> history = this->History("Bracket/Width");
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(Fields(history[0]), "value: 0.04 -> 0.065; formula: none -> \"Length / 3 + `Bracket/Arm.1/Width`\"");
  EXPECT_EQ(history[0].cause, "recomputed");
  EXPECT_EQ(history[1].cause, "recomputed (from Length)");
  EXPECT_EQ(history[2].cause, "recomputed (from Bracket/Arm.1/Width)");
  EXPECT_EQ(history[2].revision.author, "bob");
  EXPECT_EQ(this->History("Bracket/Length").front().cause, "");
}

// Each owner's parameter order is checked for conflicts on its own, and the publications of the
// product are checked together as one list.
TYPED_TEST(RepositoryConformance, OrdersAndPublicationsCarryVersionsOfTheirOwn) {
  OpenedProduct alice = this->Open("alice");
  OpenedProduct bob = this->Open("bob");
  const std::vector<std::string> aliceOrder{"Width", "Length", "Holes", "Material", "Part", "Pattern", "ArmWidth"};
  ASSERT_TRUE(
      alice.Command("reorder", [&](qor::Product& product) { Reorder(product, "Bracket", aliceOrder); }).Committed());
  // Another owner's order, and a parameter's value, are no conflict.
  EXPECT_TRUE(bob.Command("reorder",
                          [&](qor::Product& product) {
                            // Pattern's order is separate from Bracket's, so this commits even
                            // though bob has not read alice's new order.
                            Reorder(product, "Bracket/Pattern", {"PitchY", "PitchX"});
                          })
                  .Committed());
  const CommitOutcome order = bob.Command("reorder", [&](qor::Product& product) {
    Reorder(product, "Bracket", {"Length", "Width", "Material", "Holes", "Part", "Pattern", "ArmWidth"});
  });
  EXPECT_EQ(order.result, CommitOutcome::Result::Refused);
  EXPECT_NE(order.message.find("the order of Bracket's parameters was changed by alice at "), std::string::npos)
      << order.message;

  ASSERT_TRUE(
      alice
          .Command("QORPLMParmPublishSynchroCmd",
                   [&](qor::Product& product) { ASSERT_EQ(Publish(product, "PlateWidth", "Bracket/Width"), S_OK); })
          .Committed());
  // Bob publishes another name with another target than alice did, and is still refused: two
  // additions to the publications conflict even when they do not overlap.
  const CommitOutcome publication = bob.Command("QORPLMParmPublishSynchroCmd", [&](qor::Product& product) {
    ASSERT_EQ(Publish(product, "HoleCount", "Bracket/Holes"), S_OK);
  });
  EXPECT_EQ(publication.result, CommitOutcome::Result::Refused);
  EXPECT_NE(publication.message.find("the publications of Bracket were changed by alice at "), std::string::npos)
      << publication.message;
  std::string error;
  const qor::ProductChange refreshed = bob.hold->Refresh(*bob.product, error);
  EXPECT_TRUE(refreshed.PublicationsChanged());
  // Only Bracket's order is reported. Bob's product already has the Pattern order, because he
  // committed it himself.
  EXPECT_EQ(refreshed.Reorders().size(), 1u);
  EXPECT_EQ(bob.product->ChildParameterIds("Bracket"), aliceOrder);
  EXPECT_EQ(bob.product->ToText(), StoredText(this->url, "Bracket"));
}

TYPED_TEST(RepositoryConformance, ARevertAppliesTheInverseAsANewRevisionAndNeverOverALaterChange) {
  OpenedProduct alice = this->Open("alice");
  const std::string imported = alice.product->ToText();
  ASSERT_TRUE(
      alice.Command("QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.2); })
          .Committed());
  ASSERT_TRUE(
      alice
          .Command(
              "reorder",
              [&](qor::Product& product) {
                Reorder(product, "Bracket", {"Holes", "Width", "Length", "Material", "Part", "Pattern", "ArmWidth"});
              })
          .Committed());
  ASSERT_TRUE(
      alice
          .Command("QORPLMParmPublishSynchroCmd",
                   [&](qor::Product& product) { ASSERT_EQ(Publish(product, "PlateWidth", "Bracket/Width"), S_OK); })
          .Committed());
  ASSERT_TRUE(
      alice.Command("QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.3); })
          .Committed());

  OpenedProduct carol = this->Open("carol");
  qor::Repository& repository = *carol.repository;
  const CommitOutcome overLater = repository.Revert("Bracket", 2, carol.author);
  EXPECT_EQ(overLater.result, CommitOutcome::Result::Refused);
  EXPECT_NE(overLater.message.find("Bracket/Length was changed again by alice at "), std::string::npos)
      << overLater.message;
  EXPECT_EQ(this->Head(), 5);

  for (std::int64_t revision : {5, 4, 3, 2}) {
    const CommitOutcome reverted = repository.Revert("Bracket", revision, carol.author);
    EXPECT_TRUE(reverted.Committed()) << reverted.message;
  }
  EXPECT_EQ(StoredText(this->url, "Bracket"), imported);
  EXPECT_EQ(this->Head(), 9);
  const std::vector<qor::ParameterRevision> history = this->History("Bracket/Length");
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history.back().revision.command, "revert 2");
  EXPECT_EQ(history.back().revision.author, "carol");
  EXPECT_EQ(Fields(history.back()), "value: 0.2 -> 0.12");

  // The session that read before the reverts is told, on its next commit, who reverted.
  const CommitOutcome stale =
      alice.Command("QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter("Bracket/Length")->SetRealValue(0.4); });
  EXPECT_NE(stale.message.find("Bracket/Length was changed by carol at "), std::string::npos) << stale.message;

  for (std::int64_t revision : {1, 42}) {
    const CommitOutcome refused = repository.Revert("Bracket", revision, carol.author);
    EXPECT_EQ(refused.result, CommitOutcome::Result::Failed) << revision;
    EXPECT_NE(refused.message.find(revision == 1 ? "it is the import" : "there is no such revision"), std::string::npos)
        << refused.message;
  }
  EXPECT_EQ(this->Head(), 9);
}

TYPED_TEST(RepositoryConformance, AStoreFailureInTheMiddleOfACommitWritesNothingAndSaysWhy) {
  OpenedProduct alice = this->Open("alice");
  const std::string stored = StoredText(this->url, "Bracket");
  // The table of write records disappears under the session: the commit fails at its last rows.
  if (TypeParam::kKind == qor::StoreKind::Sqlite) {
    // Drops the 7 characters of "sqlite:" to leave the file path. The next line needs the sqlite3
    // command line tool on the path.
    const std::string file = this->url.substr(7);
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' 'DROP TABLE writes'").c_str()), 0);
  } else {
    const std::string database = this->url.substr(14, this->url.find('?') - 14);
    ASSERT_EQ(Cluster().Psql(database, "DROP TABLE writes"), 0);
  }
  const std::string before = alice.product->ToText();
  // Two parameters change, so the commit has other rows to write before it meets the missing
  // table, and those must be rolled back with it.
  const CommitOutcome failed = alice.Command("QORPLMParmEditCmd", [&](qor::Product&) {
    alice.Parameter("Bracket/Length")->SetRealValue(0.2);
    alice.Parameter("Bracket/Width")->SetRealValue(0.06);
  });
  EXPECT_EQ(failed.result, CommitOutcome::Result::Failed);
  EXPECT_TRUE(failed.message.starts_with("cannot commit QORPLMParmEditCmd to ")) << failed.message;
  // The store's own reason has to reach the message, and it names the missing table.
  EXPECT_NE(failed.message.find("writes"), std::string::npos) << failed.message;
  EXPECT_EQ(alice.product->ToText(), before);
  EXPECT_EQ(StoredText(this->url, "Bracket"), stored);
  EXPECT_EQ(this->Head(), 1);
}

TYPED_TEST(RepositoryConformance, WhatIsNotThereIsNamed) {
  std::string error;
  OpenedProduct reader = this->Open("reader");
  std::unique_ptr<qor::RepositoryProduct> hold;
  EXPECT_EQ(reader.repository->Load("Crank", hold, error), nullptr);
  EXPECT_NE(error.find("#Crank: no product Crank there"), std::string::npos) << error;
  // The same string is reused, so it is emptied to keep the first refusal's words out of the next
  // check.
  error.clear();
  EXPECT_TRUE(reader.repository->History("Bracket", "Bracket/Nothing", error).empty());
  EXPECT_NE(error.find("no parameter at 'Bracket/Nothing' in "), std::string::npos) << error;
}

TYPED_TEST(RepositoryConformance, AnAuthorHoldingAControlCharacterOrSentToAServerSignsNothing) {
  // On SQLite the author is a label, refused only when it would forge lines of the history; on
  // PostgreSQL it is the login, and any name a client sends is refused.
  const bool server = IsPostgres(this->url);
  OpenedProduct reader = this->Open("reader");
  for (const std::string author : {"mallory\nrevision 3  alice", "mallory\x1b[2K", "alice"}) {
    if (!server && author == "alice") continue;
    reader.author = author;
    const CommitOutcome outcome = reader.Command(
        "QORPLMParmEditCmd", [&](qor::Product&) { reader.Parameter("Bracket/Length")->SetRealValue(0.2); });
    EXPECT_EQ(outcome.result, CommitOutcome::Result::Failed);
    EXPECT_NE(outcome.message.find(server ? "on PostgreSQL the author is the login that connects, never a name sent"
                                          : "an author's name cannot hold a control character"),
              std::string::npos)
        << outcome.message;
    EXPECT_EQ(outcome.message.find('\x1b'), std::string::npos) << "shown escaped";
    EXPECT_EQ(reader.repository->Revert("Bracket", 1, author).result, CommitOutcome::Result::Failed);
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(kBracket, "fixture", error);
    EXPECT_FALSE(reader.repository->Import(*product, author, error));
  }
  EXPECT_EQ(this->Head(), 1);
}

/// A root id as long as a model file allows: longer than a PostgreSQL notification's payload.
const std::string kLongRoot(9000, 'R');

TYPED_TEST(RepositoryConformance, AProductWithALongRootCommitsAndItsCommitsAreHeard) {
  std::string text = kBracket;
  const std::string bracket = R"("id": "Bracket")";
  text.replace(text.find(bracket), bracket.size(), R"("id": ")" + kLongRoot + R"(")");
  for (std::size_t at = text.find("Bracket/"); at != std::string::npos; at = text.find("Bracket/", at))
    text.replace(at, 7, kLongRoot), at += kLongRoot.size();
  ImportModel(this->url, text);
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(this->url, ".", error);
  ASSERT_TRUE(address) << error;
  std::shared_ptr<qor::Repository> listener =
      qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
  ASSERT_NE(listener, nullptr) << error;
  const bool listens = listener->Listen(error);
  EXPECT_EQ(listens, TypeParam::kKind == qor::StoreKind::Postgresql) << error;

  OpenedProduct alice = OpenProduct(this->url, kLongRoot, "alice");
  ASSERT_NE(alice.product, nullptr);
  const CommitOutcome outcome = alice.Command(
      "QORPLMParmEditCmd", [&](qor::Product&) { alice.Parameter(kLongRoot + "/Length")->SetRealValue(0.2); });
  ASSERT_TRUE(outcome.Committed()) << outcome.message.substr(0, 300);
  EXPECT_EQ(outcome.revision, 2);
  if (!listens) return;
  // Heard with the root itself, as a short root is.
  const CommitOutcome other = this->Open("bob").Command("QORPLMParmEditCmd", [&](qor::Product& product) {
    QORIPLMParameter_var(product.Find("Bracket/Width"))->SetRealValue(0.05);
  });
  ASSERT_TRUE(other.Committed()) << other.message;
  std::vector<std::pair<std::string, std::int64_t>> heard;
  for (int wait = 0; wait < 100 && heard.size() < 2; ++wait) {
    pollfd socket{listener->NotificationSocket(), POLLIN, 0};
    ::poll(&socket, 1, 50);
    for (auto& notification : listener->TakeNotifications())
      heard.push_back(std::move(notification));
  }
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].first == kLongRoot) << heard[0].first.substr(0, 40);
  EXPECT_EQ(heard[0].second, 2);
  EXPECT_EQ(heard[1], (std::pair<std::string, std::int64_t>{"Bracket", 2}));
}

// ---- Addresses ----

struct UrlCase {
  // The name also becomes the test's name, so it must be unique and made of letters and digits
  // only. The text is a std::string because one case contains a NUL byte, where a plain C string
  // would end.
  const char* name;
  std::string text;
  const char* url;  // "" when refused
  const char* root; // or the refusal's words
  friend void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.name; }
};

class ProductUrls : public ::testing::TestWithParam<UrlCase> {};

// Relative SQLite paths are resolved against "/journals". A refusal must quote the address without
// its password, so no error may contain "secret".
TEST_P(ProductUrls, AreReadOrRefusedWithTheirPasswordMasked) {
  std::string error;
  const std::optional<qor::ProductAddress> address = qor::ParseProductUrl(GetParam().text, "/journals", error);
  if (!*GetParam().url) {
    EXPECT_FALSE(address);
    EXPECT_NE(error.find(GetParam().root), std::string::npos) << error;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(address) << error;
  EXPECT_EQ(address->repository.url, GetParam().url);
  EXPECT_EQ(address->root, GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Repository, ProductUrls,
    ::testing::Values(
        UrlCase{"RelativeSqlite", "sqlite:team.db#Bracket", "sqlite:/journals/team.db", "Bracket"},
        UrlCase{"AbsoluteSqlite", "sqlite:/data/team.db#Bracket", "sqlite:/data/team.db", "Bracket"},
        UrlCase{"SqliteUrlForm", "sqlite://../team.db#Arm 1", "sqlite:/team.db", "Arm 1"},
        UrlCase{"Postgresql", "postgresql://db.example/plm#Bracket", "postgresql://db.example/plm", "Bracket"},
        UrlCase{"PostgresScheme", "postgres:///plm?host=/run/pg#B", "postgres:///plm?host=/run/pg", "B"},
        UrlCase{"NoRoot", "sqlite:team.db", "", "no product root after the URL"},
        UrlCase{"EmptyRoot", "postgresql://u:secret@h/db#", "", "postgresql://u:***@h/db#: no product root"},
        UrlCase{"NoFile", "sqlite:#Bracket", "", "no database file after sqlite:"},
        UrlCase{"OtherScheme", "mysql://u:secret@h/db#B", "", "mysql://u:***@h/db: not a repository URL"},
        UrlCase{"NulByte", std::string("sqlite:team.db\0x#B", 18), "", "cannot hold a NUL byte"}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

TEST(Passwords, AreMaskedWhereverAConnectionStringHoldsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://alice:s3cr%40t@db:5432/plm", "postgresql://alice:***@db:5432/plm"},
      {"postgresql://alice@db/plm", "postgresql://alice@db/plm"},
      {"postgresql:///plm?user=a&password=s3cret&sslmode=require",
       "postgresql:///plm?user=a&password=***&sslmode=require"},
      {"host=db password='a b' user=x", "host=db password=*** user=x"},
      {"sqlite:/data/team.db", "sqlite:/data/team.db"},
      {"sqlite:///home/a@b/team.db", "sqlite:///home/a@b/team.db"},
      // As libpq reads them: encoded keys, other secrets, and passwords it would read otherwise.
      {"postgresql:///plm?pass%77ord=s3cret", "postgresql:///plm?pass%77ord=***"},
      {"postgresql:///plm?sslpassword=s3cret&user=a", "postgresql:///plm?sslpassword=***&user=a"},
      {"postgresql://alice:s3/cret@db/plm", "postgresql://***@db/plm"},
      {"postgresql://alice:s3@cret@db/plm", "postgresql://***@db/plm"},
      {"postgresql://alice:s3?cret@db/plm", "postgresql://alice:***@db/plm"},
      {"postgresql://alice:s3cret@db/plm#Bracket", "postgresql://alice:***@db/plm#Bracket"},
      {"cannot open the repository postgresql://alice:pw@db/plm: no route",
       "cannot open the repository postgresql://alice:***@db/plm: no route"},
      {"model 'postgres://a:b@c/d#R' and 'postgres://e:f@g/h#S'",
       "model 'postgres://a:***@c/d#R' and 'postgres://e:***@g/h#S'"},
  };
  for (const auto& [text, masked] : cases)
    EXPECT_EQ(qor::MaskPassword(text), masked) << text;
}

} // namespace
