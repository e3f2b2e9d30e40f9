"""The goals of versions, branches and merges in a repository: the diff of two versions of a
product of 1,000,000 parameters against opening both, the merge of two branches of a product of
100,000 parameters, 1,000 fields changed on each, against their diff, and one commit on a branch of
a product with 100 branches and 10,000 revisions against one on a fresh product. The compare and the
merge of states made in memory are measured beside them. Read by summarize.py."""

DIFF_PRODUCT = 1_000_000
MERGE_PRODUCT = 100_000
BRANCHES = 100
REVISIONS = 10_000


def measures(results):
    """(label, value, unit) rows; none of them is a goal."""
    return [
        (f"diff of two versions, product of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffOfVersionsAgainstOpeningBoth", DIFF_PRODUCT, "diff_ms"), "ms"),
        (f"opening both versions, product of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffOfVersionsAgainstOpeningBoth", DIFF_PRODUCT, "open_both_ms"), "ms"),
        (f"merge of two branches, product of {MERGE_PRODUCT:,}",
         results.counter("BM_MergeOfBranchesAgainstDiff", MERGE_PRODUCT, "merge_ms"), "ms"),
        (f"diff of the two branches, product of {MERGE_PRODUCT:,}",
         results.counter("BM_MergeOfBranchesAgainstDiff", MERGE_PRODUCT, "diff_ms"), "ms"),
        (f"commit on a branch ({BRANCHES} branches, {REVISIONS:,} revisions)",
         results.counter("BM_CommitOnABranchAgainstAFreshProduct", None, "branch_us"), "us"),
        ("commit on a fresh product", results.counter("BM_CommitOnABranchAgainstAFreshProduct", None, "fresh_us"), "us"),
        (f"diff of two states in memory, product of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffAgainstOpeningBoth", DIFF_PRODUCT, "diff_ms"), "ms"),
        (f"merge of two states in memory, product of {MERGE_PRODUCT:,}",
         results.counter("BM_MergeAgainstDiff", MERGE_PRODUCT, "merge_ms"), "ms"),
    ]


def goals(results):
    """(label, measured, limit, unit) rows."""
    return [
        (f"diff of two versions of a product of {DIFF_PRODUCT:,} / opening both",
         results.counter("BM_DiffOfVersionsAgainstOpeningBoth", DIFF_PRODUCT, "ratio"), 2.0, "x"),
        (f"merge of two branches of a product of {MERGE_PRODUCT:,} (1,000 fields each) / their diff",
         results.counter("BM_MergeOfBranchesAgainstDiff", MERGE_PRODUCT, "ratio"), 2.0, "x"),
        (f"commit on a branch ({BRANCHES} branches, {REVISIONS:,} revisions) / on a fresh product",
         results.counter("BM_CommitOnABranchAgainstAFreshProduct", None, "ratio"), 1.5, "x"),
    ]
