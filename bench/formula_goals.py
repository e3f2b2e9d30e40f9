"""The goals of formulas: a million evaluations of compiled formulas against muparser's bytecode on
the same formulas, and setting one formula among the formulas of a product of 1,000,000 parameters
against one of 1,000. Read by summarize.py."""

SMALL_PRODUCT = 1_000
LARGE_PRODUCT = 1_000_000


def measures(results):
    """(label, value, unit) rows; none of them is a goal."""
    return [
        ("formulas: 10^6 evaluations, compiled", results.counter("BM_EvaluateAgainstMuparser", None, "ours_ms"), "ms"),
        ("formulas: the same with muparser's bytecode",
         results.counter("BM_EvaluateAgainstMuparser", None, "muparser_ms"), "ms"),
        ("formulas: relative difference of the sums",
         results.counter("BM_EvaluateAgainstMuparser", None, "relative_difference"), ""),
        ("formulas: compiling 10,000", results.milliseconds("BM_CompileFormulas"), "ms"),
        (f"set one formula, product of {SMALL_PRODUCT:,}",
         results.counter("BM_SetFormula", SMALL_PRODUCT, "us_per_formula"), "us"),
        (f"set one formula, product of {LARGE_PRODUCT:,}",
         results.counter("BM_SetFormula", LARGE_PRODUCT, "us_per_formula"), "us"),
    ]


def _ratio(numerator, denominator):
    if numerator is None or denominator in (None, 0):
        return None
    return numerator / denominator


def goals(results):
    """(label, measured, limit, unit) rows."""
    return [
        ("evaluating 10^6 compiled formulas / muparser's bytecode on the same formulas",
         results.counter("BM_EvaluateAgainstMuparser", None, "ratio"), 1.0, "x"),
        (f"setting one formula in a product of {LARGE_PRODUCT:,} / of {SMALL_PRODUCT:,}",
         _ratio(results.counter("BM_SetFormula", LARGE_PRODUCT, "us_per_formula"),
                results.counter("BM_SetFormula", SMALL_PRODUCT, "us_per_formula")), 2.0, "x"),
    ]
