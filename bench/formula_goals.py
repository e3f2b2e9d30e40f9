"""The goals of formulas: a million evaluations of compiled formulas against muparser's bytecode on
the same formulas; a change at the head of a chain of 100,000 formulas recomputed and recorded
against writing the same values through the same platform writes; a product of 1,000,000
parameters with a fifth of them computed loaded against the same product without formulas; and
setting one formula in such a product of 1,000,000 against one of 1,000. Read by summarize.py."""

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
        (f"set one formula on the graph alone, product of {SMALL_PRODUCT:,}",
         results.counter("BM_SetFormula", SMALL_PRODUCT, "us_per_formula"), "us"),
        (f"set one formula on the graph alone, product of {LARGE_PRODUCT:,}",
         results.counter("BM_SetFormula", LARGE_PRODUCT, "us_per_formula"), "us"),
        (f"set one formula in the product of {SMALL_PRODUCT:,}",
         results.counter("BM_SetFormulaInProduct", SMALL_PRODUCT, "us_per_formula"), "us"),
        (f"set one formula in the product of {LARGE_PRODUCT:,}",
         results.counter("BM_SetFormulaInProduct", LARGE_PRODUCT, "us_per_formula"), "us"),
        ("load 10^6 lengths, no formula", results.milliseconds("BM_LoadWithFormulas", 0), "ms"),
        ("load 10^6 lengths, a fifth computed", results.milliseconds("BM_LoadWithFormulas", 1), "ms"),
        ("a change and 10^5 values written", results.milliseconds("BM_RecomputeChain", 0), "ms"),
        ("a change and 10^5 formulas recomputed", results.milliseconds("BM_RecomputeChain", 1), "ms"),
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
        ("a change at the head of a chain of 10^5 formulas, recomputed and recorded / the same values written",
         _ratio(results.milliseconds("BM_RecomputeChain", 1), results.milliseconds("BM_RecomputeChain", 0)), 2.0, "x"),
        ("loading 10^6 parameters, 20% with formulas / the same without formulas",
         _ratio(results.milliseconds("BM_LoadWithFormulas", 1), results.milliseconds("BM_LoadWithFormulas", 0)), 1.3,
         "x"),
        (f"setting one formula in a product of {LARGE_PRODUCT:,} / of {SMALL_PRODUCT:,}",
         _ratio(results.counter("BM_SetFormulaInProduct", LARGE_PRODUCT, "us_per_formula"),
                results.counter("BM_SetFormulaInProduct", SMALL_PRODUCT, "us_per_formula")), 2.0, "x"),
    ]
