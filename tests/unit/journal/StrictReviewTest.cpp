// The strict rules: which facts a command caused must be named by an expectation after it.
#include "Journal/StrictReview.h"

#include <gtest/gtest.h>

namespace {

using zundrel::ExpectKind;
using zundrel::StrictProblem;
using zundrel::StrictReview;

// Feeds hand-made facts to the strict review: Caused hands over a command with its facts, Named
// takes an expectation that follows it, and Unnamed answers what is still open. The review holds
// the facts of one command at a time, so a new Caused drops the ones before, and asking Unnamed
// empties it. Unnameable needs no such sequence and judges a list of facts directly. The small
// helpers set just the fields a test cares about.
qor::Fact Fact(qor::FactKind kind, const std::string& text) {
  return qor::Fact{kind, text, {}, 0, {}, {}, {}, 0};
}

zundrel::JournalCommand CommandAt(int line) {
  zundrel::JournalCommand command;
  command.line = line;
  return command;
}

zundrel::Expectation Expecting(ExpectKind kind) {
  zundrel::Expectation expectation;
  expectation.kind = kind;
  return expectation;
}

// Checks on the way that each problem carries the line of the command that caused it, so the
// callers compare only the wording.
std::vector<std::string> Texts(const std::vector<StrictProblem>& problems, int line) {
  std::vector<std::string> texts;
  for (const StrictProblem& problem : problems) {
    EXPECT_EQ(problem.line, line) << problem.what;
    texts.push_back(problem.what);
  }
  return texts;
}

// Two check failures around one warning: the review has to report both failures in this order and
// pass over the warning.
const std::vector<qor::Fact> kCaused{Fact(qor::FactKind::CheckFailure, "style not applied: x (a.zstyle, line 3)"),
                                     Fact(qor::FactKind::Warning, "Type a name."),
                                     Fact(qor::FactKind::CheckFailure, "null pointer p (b.cpp, line 9)")};

TEST(StrictReview, ARefusedFormulaLineIsUnnamedUntilExpectErrorsFollows) {
  zundrel::JournalCommand formula = CommandAt(5);
  formula.verb = zundrel::Verb::Formula;
  qor::Fact refusal = Fact(qor::FactKind::Error, "Formula/Cycle");
  refusal.title = "Bracket/A: formula \"B\": a cycle: Bracket/A uses Bracket/B, which uses Bracket/A";
  StrictReview review;
  review.Caused(formula, {refusal});
  // An expectation of another kind follows the command, but it does not name the refusal.
  review.Named(Expecting(ExpectKind::Writes));
  EXPECT_EQ(Texts(review.Unnamed(), 5),
            std::vector<std::string>{"formula refused that no 'expect errors' names: Formula/Cycle: " + refusal.title});
  // Handed over again, as the Unnamed above has already told the first refusal.
  review.Caused(formula, {refusal});
  review.Named(Expecting(ExpectKind::Errors));
  EXPECT_TRUE(review.Unnamed().empty());
  // A formula error another command raised (a recompute's mark) is that command's to show.
  review.Caused(CommandAt(6), {Fact(qor::FactKind::Error, "Formula/Domain")});
  EXPECT_TRUE(review.Unnamed().empty());
}

TEST(StrictReview, EveryCheckFailureACommandCausedIsUnnamedUntilExpectChecksFollows) {
  StrictReview review;
  review.Caused(CommandAt(4), kCaused);
  // Other expectations name other facts.
  review.Named(Expecting(ExpectKind::Warnings));
  review.Named(Expecting(ExpectKind::Errors));
  EXPECT_EQ(
      Texts(review.Unnamed(), 4),
      (std::vector<std::string>{"check failure that no 'expect checks' names: style not applied: x (a.zstyle, line 3)",
                                "check failure that no 'expect checks' names: null pointer p (b.cpp, line 9)"}));
  EXPECT_TRUE(review.Unnamed().empty()) << "told once";

  review.Caused(CommandAt(7), kCaused);
  review.Named(Expecting(ExpectKind::Checks));
  EXPECT_TRUE(review.Unnamed().empty());

  // What a command before the last caused is the last one's no more.
  review.Caused(CommandAt(8), kCaused);
  review.Caused(CommandAt(9), {Fact(qor::FactKind::Warning, "fine")});
  EXPECT_TRUE(review.Unnamed().empty());
}

TEST(StrictReview, CheckFailuresOfASessionsClosingAreUnnameable) {
  // Judged at once with the line passed in: of the three facts the two check failures count, the
  // warning does not.
  EXPECT_EQ(Texts(StrictReview::Unnameable(kCaused, 2), 2).size(), 2u);
  EXPECT_TRUE(StrictReview::Unnameable({Fact(qor::FactKind::Log, "abend")}, 2).empty());
}

} // namespace
