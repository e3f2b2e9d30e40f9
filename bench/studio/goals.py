"""The studio's goals for products of many parameters: showing a product against the platform's
own load of it, the memory each holds, each command on an owner of 100 parameters in a product of
100,000 against one of 1,000, and within one 60 Hz frame at 1,000,000 parameters: a keystroke in
the filter box, a key press moving to the next row, and the table showing every parameter of the
product. Read by summarize.py."""

SHOW_SIZES = (10_000, 100_000, 1_000_000)
SHOW_GOAL_SIZES = (100_000, 1_000_000)
COMMANDS = (
    ("edit + OK", "BM_StudioEditOk"),
    ("publish", "BM_StudioPublish"),
    ("move", "BM_StudioMove"),
    ("sort", "BM_StudioSort"),
    ("undo", "BM_StudioUndo"),
    ("redo", "BM_StudioRedo"),
)
FILTER_SIZE = 1_000_000
# One keystroke in the filter box: within one frame at 60 Hz.
FRAME_MS = 1000.0 / 60.0
ROW_MOVE_SIZES = (100_000, 1_000_000)
SMALL_PRODUCT = 1_000
LARGE_PRODUCT = 100_000
# (label, benchmark family, line style, sizes) of the plot of time against N.
PLOT_SERIES = [
    ("platform loading N parameters", "BM_PlatformLoadProduct", "o:", SHOW_SIZES),
    ("studio showing N parameters", "BM_StudioShowProduct", "s:", SHOW_SIZES),
]


def _ratio(numerator, denominator):
    if numerator is None or denominator in (None, 0):
        return None
    return numerator / denominator


def _show_ratios(results, size):
    time = _ratio(results.milliseconds("BM_StudioShowProduct", size), results.milliseconds("BM_PlatformLoadProduct", size))
    memory = _ratio(results.counter("BM_StudioShowProduct", size, "bytes_held"),
                    results.counter("BM_PlatformLoadProduct", size, "bytes_held"))
    return time, memory


def measures(results):
    """(label, value, unit) rows; none of them is a goal."""
    rows = []
    for size in SHOW_SIZES:
        rows.append((f"platform loading a product of {size:,} parameters",
                     results.milliseconds("BM_PlatformLoadProduct", size), "ms"))
        rows.append((f"studio showing it (window up, tree and table usable)",
                     results.milliseconds("BM_StudioShowProduct", size), "ms"))
        for family, who in (("BM_PlatformLoadProduct", "platform"), ("BM_StudioShowProduct", "studio")):
            held = results.counter(family, size, "bytes_held")
            rows.append((f"  memory the {who} holds", None if held is None else held / 1e6, "MB"))
    time, memory = _show_ratios(results, SHOW_SIZES[0])
    rows.append((f"studio / platform at {SHOW_SIZES[0]:,}: time (no goal: Qt's fixed cost dominates)", time, "x"))
    rows.append((f"studio / platform at {SHOW_SIZES[0]:,}: memory (no goal)", memory, "x"))
    for label, family in COMMANDS:
        for size in (SMALL_PRODUCT, LARGE_PRODUCT):
            rows.append((f"studio {label}, owner of 100 in {size:,} parameters", results.milliseconds(family, size), "ms"))
    rows.append((f"filter: the first keystroke at {FILTER_SIZE:,} parameters (reads every row once)",
                 results.milliseconds("BM_StudioFilterIndex", FILTER_SIZE), "ms"))
    rows.append((f"filter: typing on (the second letter) at {FILTER_SIZE:,} parameters",
                 results.milliseconds("BM_StudioFilterTypingOn", FILTER_SIZE), "ms"))
    for size in ROW_MOVE_SIZES:
        rows.append((f"a key press moving to the next row at {size:,} parameters",
                     results.milliseconds("BM_StudioRowMove", size), "ms"))
    show_all = results.milliseconds("BM_StudioShowAllParameters", FILTER_SIZE)
    rows.append((f"View > All Parameters at {FILTER_SIZE:,} parameters (every one, object by object)", show_all, "ms"))
    rows.append(("  / a filter keystroke there (no goal)",
                 _ratio(show_all, results.milliseconds("BM_StudioFilterKeystroke", FILTER_SIZE)), "x"))
    return rows


def _frame_spread(results, family):
    """The lowest and highest of the rounds of `family` at FILTER_SIZE, in 60 Hz frames."""
    times = results.time_rounds(family, FILTER_SIZE)
    return None if not times else (min(times) / FRAME_MS, max(times) / FRAME_MS)


def goals(results):
    """(label, measured, limit, unit, spread) rows, as summarize.py prints its goals."""
    rows = []
    for size in SHOW_GOAL_SIZES:
        time, memory = _show_ratios(results, size)
        rows.append((f"studio showing {size:,} parameters / the platform loading them", time, 2.0, "x",
                     results.time_ratio_spread("BM_StudioShowProduct", "BM_PlatformLoadProduct", size)))
        rows.append((f"memory the studio holds / the platform session's, {size:,} parameters", memory, 1.5, "x"))
    for label, family in COMMANDS:
        rows.append((f"studio {label} on 100 parameters, product of {LARGE_PRODUCT:,} / of {SMALL_PRODUCT:,}",
                     _ratio(results.milliseconds(family, LARGE_PRODUCT), results.milliseconds(family, SMALL_PRODUCT)),
                     2.0, "x", results.time_ratio_spread(family, family, LARGE_PRODUCT, SMALL_PRODUCT)))
    keystroke = results.milliseconds("BM_StudioFilterKeystroke", FILTER_SIZE)
    rows.append((f"filter keystroke at {FILTER_SIZE:,} parameters / one 60 Hz frame ({FRAME_MS:.1f} ms)",
                 _ratio(keystroke, FRAME_MS), 1.0, "x", _frame_spread(results, "BM_StudioFilterKeystroke")))
    rows.append((f"a key press to the next row at {FILTER_SIZE:,} parameters / one 60 Hz frame",
                 _ratio(results.milliseconds("BM_StudioRowMove", FILTER_SIZE), FRAME_MS), 1.0, "x",
                 _frame_spread(results, "BM_StudioRowMove")))
    rows.append((f"all parameters shown at {FILTER_SIZE:,} / one 60 Hz frame, as a filter keystroke",
                 _ratio(results.milliseconds("BM_StudioShowAllParameters", FILTER_SIZE), FRAME_MS), 1.0, "x",
                 _frame_spread(results, "BM_StudioShowAllParameters")))
    return rows
