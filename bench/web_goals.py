"""The web page's goals: its first rows of a product of 1,000,000 parameters against zundrel check
loading it (whole processes, the rounds of processes.py, on one SQLite repository), and a filter
keystroke and one edit's round trip against the studio's (zundrel_web_bench beside
zundrel_studio_bench, on the same products). Read by summarize.py.

The page's figures end when the server's answer is read: the browser's own drawing of it is not in
them, the studio's painting is in its figures."""

FIRST_ROWS_SIZES = (100_000, 1_000_000)
FILTER_SIZE = 1_000_000
EDIT_SIZE = 100_000


def _ratio(numerator, denominator):
    if numerator is None or denominator in (None, 0):
        return None
    return numerator / denominator


def measures(rounds, results):
    """(label, value, unit) rows; none of them is a goal."""
    rows = []
    for size in FIRST_ROWS_SIZES:
        rows.append((f"web: zundrel serve started, first 200 rows of {size:,} answered",
                     rounds.median(f"web.first_rows.sqlite.{size}.seconds"), "s"))
    rows.append((f"web: a filter keystroke at {FILTER_SIZE:,} (first 200 rows it finds)",
                 results.milliseconds("BM_WebFilterKeystroke", FILTER_SIZE), "ms"))
    rows.append(("  the studio's", results.milliseconds("BM_StudioFilterKeystroke", FILTER_SIZE), "ms"))
    rows.append((f"web: an edit's round trip, committed, {EDIT_SIZE:,} in SQLite",
                 results.milliseconds("BM_WebEditOkCommitted", EDIT_SIZE), "ms"))
    rows.append(("  the studio's", results.milliseconds("BM_StudioEditOkCommitted", EDIT_SIZE), "ms"))
    return rows


def goals(rounds, results):
    """(label, measured, limit, unit, spread) rows, as summarize.py prints its goals."""
    rows = []
    for size in FIRST_ROWS_SIZES:
        figure, spread = rounds.ratio(f"web.first_rows.sqlite.{size}.seconds", f"open.sqlite.{size}.seconds")
        rows.append((f"web first rows of {size:,} (server start included) / zundrel check of them", figure, 1.5, "x",
                     spread))
    rows.append((f"web filter keystroke at {FILTER_SIZE:,} / the studio's",
                 _ratio(results.milliseconds("BM_WebFilterKeystroke", FILTER_SIZE),
                        results.milliseconds("BM_StudioFilterKeystroke", FILTER_SIZE)), 2.0, "x",
                 results.time_ratio_spread("BM_WebFilterKeystroke", "BM_StudioFilterKeystroke", FILTER_SIZE)))
    rows.append((f"web edit round trip (panel, type, OK, committed) at {EDIT_SIZE:,} / the studio's",
                 _ratio(results.milliseconds("BM_WebEditOkCommitted", EDIT_SIZE),
                        results.milliseconds("BM_StudioEditOkCommitted", EDIT_SIZE)), 2.0, "x",
                 results.time_ratio_spread("BM_WebEditOkCommitted", "BM_StudioEditOkCommitted", EDIT_SIZE)))
    return rows
