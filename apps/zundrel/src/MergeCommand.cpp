// The merge command: the resolutions read, the repository's merge run, and its outcome said.
#include "MergeCommand.h"

#include "RepositoryAccess.h"

#include "Platform/ShownText.h"

#include <nlohmann/json.hpp>

namespace zundrel {

namespace {

/// Each --take read as the merge's resolutions; null with `error` naming the first wrong one.
std::optional<std::vector<qor::MergeResolution>> Resolutions(const std::vector<std::vector<std::string>>& takes,
                                                             std::string& error) {
  std::vector<qor::MergeResolution> resolutions;
  for (const std::vector<std::string>& take : takes) {
    // Adds no resolution, and keeps take[0] below from reading an empty vector.
    if (take.empty()) continue;
    // The first word is the side; the path is optional and passed as an empty string when left
    // out.
    std::optional<qor::MergeResolution> resolution =
        qor::ParseResolution(take[0], take.size() > 1 ? take[1] : std::string(), error);
    if (!resolution) {
      // One bad --take gives up the whole list, so a merge does not run with only some of the
      // user's decisions.
      error = "zundrel merge --take: " + error;
      return std::nullopt;
    }
    resolutions.push_back(std::move(*resolution));
  }
  return resolutions;
}

std::string TargetName(const std::string& into) {
  return into.empty() ? std::string("the main line") : "branch " + qor::EscapeControls(into);
}

void PrintJson(const qor::LineMergeOutcome& outcome, std::ostream& out) {
  // The platform's JSON is extended rather than rebuilt. The ordered type keeps its keys in their
  // order and puts the new ones behind them.
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(qor::MergeJson(outcome.merge));
  document["ancestor"] = outcome.ancestor;
  document["source"] = outcome.source;
  document["revision"] = outcome.commit.revision;
  if (!outcome.commit.Committed()) document["message"] = outcome.commit.message;
  // With the default handler dump throws on a string that is no valid UTF-8; this one writes
  // U+FFFD instead.
  out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace

int RunMerge(const Options& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::optional<std::vector<qor::MergeResolution>> resolutions = Resolutions(options.takes, error);
  // The repository is opened only once the resolutions are read. Either failure leaves `opened`
  // empty and its reason in `error`, so one exit handles both.
  std::optional<OpenedProduct> opened =
      resolutions ? OpenProductAddress(options.url, qor::Repository::OpenMode::Existing, error) : std::nullopt;
  if (!opened) {
    errors << error << '\n';
    return kCannotRun;
  }
  const qor::LineMergeOutcome outcome =
      opened->repository->Merge(opened->address, options.into, *resolutions, options.author);
  const bool conflicts = !outcome.merge.conflicts.empty();
  if (options.json) {
    PrintJson(outcome, out);
  } else if (outcome.commit.Committed()) {
    const std::string source = qor::ShownAddress(opened->address);
    // Committed with revision 0 is a success that wrote no revision, because the target already
    // has the changes.
    if (outcome.commit.revision == 0) {
      out << TargetName(options.into) << " has every change of " << source << " since revision " << outcome.ancestor
          << ": nothing to merge\n";
    } else {
      out << "merged " << source << " (revision " << outcome.source << ") into " << TargetName(options.into)
          << " as revision " << outcome.commit.revision << " (ancestor revision " << outcome.ancestor << ")\n";
    }
    if (!outcome.merge.resolved.empty()) out << "decided by --take:\n" << qor::ConflictsText(outcome.merge.resolved);
  } else if (conflicts) {
    out << qor::ConflictsText(outcome.merge.conflicts);
  }
  // Goes to `errors` with --json too, so `out` holds nothing but the JSON document.
  if (!outcome.commit.Committed())
    errors << outcome.commit.message
           << (conflicts ? " (decide them with --take ours|theirs [PATH[:FIELD]], the narrowest first)" : "") << '\n';
  if (outcome.commit.Committed()) return 0;
  // Only an uncommitted merge gets here: 1 tells a script that decisions are needed, kCannotRun
  // that the merge failed for another reason.
  return conflicts ? 1 : kCannotRun;
}

} // namespace zundrel
