"""The goals of comparing and merging products: the diff of two states of a product of 1,000,000
parameters against opening both, and the merge of two sides of a product of 100,000 parameters,
1,000 fields changed on each, against the diff of the two sides. Read by summarize.py once
versions are read from repositories; until then the states of the benchmarks are made in memory."""

DIFF_PRODUCT = 1_000_000
MERGE_PRODUCT = 100_000


def measures(results):
    """(label, value, unit) rows; none of them is a goal."""
    return [
        (f"diff of two states, product of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffAgainstOpeningBoth", DIFF_PRODUCT, "diff_ms"), "ms"),
        (f"opening both products of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffAgainstOpeningBoth", DIFF_PRODUCT, "open_both_ms"), "ms"),
        (f"states of both loaded products of {DIFF_PRODUCT:,}",
         results.counter("BM_DiffAgainstOpeningBoth", DIFF_PRODUCT, "states_ms"), "ms"),
        (f"merge of two sides, product of {MERGE_PRODUCT:,}",
         results.counter("BM_MergeAgainstDiff", MERGE_PRODUCT, "merge_ms"), "ms"),
        (f"diff of the two sides, product of {MERGE_PRODUCT:,}",
         results.counter("BM_MergeAgainstDiff", MERGE_PRODUCT, "diff_ms"), "ms"),
    ]


def goals(results):
    """(label, measured, limit, unit) rows."""
    return [
        (f"diff of two states of a product of {DIFF_PRODUCT:,} / opening both",
         results.counter("BM_DiffAgainstOpeningBoth", DIFF_PRODUCT, "ratio"), 2.0, "x"),
        (f"merge of two sides of a product of {MERGE_PRODUCT:,} (1,000 fields each) / their diff",
         results.counter("BM_MergeAgainstDiff", MERGE_PRODUCT, "ratio"), 2.0, "x"),
    ]
