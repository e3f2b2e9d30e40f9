#!/usr/bin/env python3
"""Reads the benchmarks' JSON results and the rounds of the whole-process measures, prints each
measure and each goal with its figure, its limit, whether it holds and its spread over the rounds,
and plots time against N. Exit status 1 when a goal does not hold."""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "studio"))
import goals as studio_goals  # noqa: E402  (beside this script, in studio/)
import formula_goals  # noqa: E402  (beside this script)
import process_goals  # noqa: E402  (beside this script)
import revision_goals  # noqa: E402  (beside this script)
import web_goals  # noqa: E402  (beside this script)

SIZES = (1_000, 10_000, 100_000)
LARGEST = SIZES[-1]
SMALLEST = SIZES[0]
# Model files: products of N parameters, up to a million.
MODEL_SIZES = (10_000, 100_000, 1_000_000)
MODEL_LARGEST = MODEL_SIZES[-1]
# Repositories: an edit committed in a product of this size, and a product of that size opened.
REPOSITORY_OPEN_SIZE = 100_000
# A navigation chain and publications at two sizes: quadratic work shows as a ratio that grows.
LINK_SIZES = (5_000, 40_000)
SORT_SIZES = (1_000, 10_000, 100_000)

TO_MILLISECONDS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Results:
    """The median of each benchmark (or its only run when it was not repeated), by run name, and
    each of its repetitions (the rounds of a goal)."""

    def __init__(self, files):
        self.runs = {}
        self.repetitions = {}
        medians = {}
        for file in files:
            with open(file, encoding="utf-8") as stream:
                for run in json.load(stream)["benchmarks"]:
                    name = run["run_name"]
                    if run.get("run_type") == "aggregate":
                        if run.get("aggregate_name") == "median":
                            medians[name] = run
                    else:
                        self.runs.setdefault(name, run)
                        self.repetitions.setdefault(name, []).append(run)
        self.runs.update(medians)

    def name(self, family, size=None):
        """The run name of `family` (at `size`), whatever suffix the timing added to it."""
        wanted = family if size is None else f"{family}/{size}"
        for name in self.runs:
            if name == wanted or name.startswith(wanted + "/"):
                return name
        return None

    def find(self, family, size=None):
        name = self.name(family, size)
        return None if name is None else self.runs[name]

    def rounds(self, family, size, value):
        """`value(run)` of each repetition of the benchmark; none when it ran once."""
        name = self.name(family, size)
        runs = [] if name is None else self.repetitions.get(name, [])
        values = [value(run) for run in runs]
        return values if len(values) > 1 and None not in values else None

    def counter_spread(self, family, size, counter):
        """The lowest and highest of a counter over the repetitions, or the spread the benchmark
        measured itself over the rounds of one run (counter_low, counter_high)."""
        values = self.rounds(family, size, lambda run: run.get(counter))
        if values:
            return min(values), max(values)
        run = self.find(family, size)
        if run is not None and f"{counter}_low" in run:
            return run[f"{counter}_low"], run[f"{counter}_high"]
        return None

    def time_rounds(self, family, size):
        return self.rounds(family, size, lambda run: run["real_time"] * TO_MILLISECONDS[run["time_unit"]])

    def time_ratio_spread(self, numerator, denominator, size, denominator_size=None):
        """The lowest and highest ratio of the two benchmarks' times, repetition by repetition."""
        tops = self.time_rounds(numerator, size)
        bottoms = self.time_rounds(denominator, size if denominator_size is None else denominator_size)
        if not tops or not bottoms:
            return None
        ratios = [top / bottom for top, bottom in zip(tops, bottoms)]
        return min(ratios), max(ratios)

    def milliseconds(self, family, size=None):
        run = self.find(family, size)
        if run is None:
            return None
        return run["real_time"] * TO_MILLISECONDS[run["time_unit"]]

    def counter(self, family, size, name):
        run = self.find(family, size)
        return None if run is None else run.get(name)


def ratio(numerator, denominator):
    if numerator is None or denominator in (None, 0):
        return None
    return numerator / denominator


def print_measures(results):
    print("Measures (medians)")
    rows = []
    for size in SIZES:
        rows.append((f"floor: {size:,} numbers to texts", results.milliseconds("BM_Floor", size), "ms", None))
    for size in SIZES:
        rows.append((f"open panel, {size:,} authorized values", results.milliseconds("BM_OpenPanelAuthorizedValues", size),
                     "ms", results.counter("BM_OpenPanelAuthorizedValues", size, "bytes_per_entry")))
    for size in SIZES:
        rows.append((f"open panel, {size:,} multiple values", results.milliseconds("BM_OpenPanelMultipleValues", size),
                     "ms", results.counter("BM_OpenPanelMultipleValues", size, "bytes_per_entry")))
    for size in SIZES:
        total = results.milliseconds("BM_AddAuthorizedValues", size)
        per_add = None if total is None else total * 1e3 / size
        rows.append((f"add authorized value, N = {size:,} (per add)", per_add, "us", None))
    for size in SIZES:
        rows.append((f"OK, {size:,} authorized values", results.milliseconds("BM_OkAuthorizedValues", size), "ms", None))
    for size in SIZES:
        rows.append((f"OK, {size:,} authorized values within limits",
                     results.milliseconds("BM_OkAuthorizedValuesWithinLimits", size), "ms", None))
    for size in SIZES:
        rows.append((f"order {size:,} display names", results.milliseconds("BM_OrderByDisplayName", size), "ms", None))
    replay = results.counter("BM_ReplayJournal", None, "events_per_second")
    rows.append(("journal of 10,000 user events", None if replay is None else replay / 1e3, "k events/s", None))
    rows.append(("plain QComboBox showing 100,000 lines", results.milliseconds("BM_PlainComboShow", LARGEST), "ms", None))
    rows.append(("studio opening the panel of 100,000 values", results.milliseconds("BM_StudioOpenPanel", LARGEST),
                 "ms", None))
    for label, value, unit in (studio_goals.measures(results) + formula_goals.measures(results) +
                               revision_goals.measures(results)):
        rows.append((label, value, unit, None))
    for label, value, unit, bytes_per_entry in rows:
        shown = "not measured" if value is None else f"{value:10.3f} {unit}"
        extra = "" if bytes_per_entry is None else f"   {bytes_per_entry:6.1f} bytes per entry held"
        print(f"  {label:<52} {shown}{extra}")
    print()
    print_model_measures(results)


def megabytes(value):
    return None if value is None else value / 1e6


def print_model_measures(results):
    print("Model files (medians)")
    rows = []
    for size in MODEL_SIZES:
        rows.append((f"load, {size:,} parameters", results.counter("BM_LoadAgainstDomParse", size, "load_ms"), "ms"))
        rows.append((f"nlohmann-json DOM parse of the same file", results.counter("BM_LoadAgainstDomParse", size,
                                                                                   "dom_ms"), "ms"))
    for size in MODEL_SIZES:
        rows.append((f"peak memory loading {size:,} parameters",
                     megabytes(results.counter("BM_LoadModelMemory", size, "peak_bytes")), "MB"))
        rows.append((f"peak memory of the DOM parse",
                     megabytes(results.counter("BM_ParseModelDomMemory", size, "peak_bytes")), "MB"))
        rows.append((f"session bytes per parameter beyond its texts",
                     results.counter("BM_LoadModelMemory", size, "bytes_per_parameter"), "bytes"))
    for size in LINK_SIZES:
        rows.append((f"load {size:,} plain parameters", results.counter("BM_LoadNavigationChain", size, "plain_ms"),
                     "ms"))
        rows.append((f"load a chain of {size:,} navigation instances",
                     results.counter("BM_LoadNavigationChain", size, "links_ms"), "ms"))
        rows.append((f"load {size:,} parameters with a publication each",
                     results.counter("BM_LoadPublications", size, "links_ms"), "ms"))
    for size in MODEL_SIZES:
        rows.append((f"save, {size:,} parameters", results.counter("BM_SaveAgainstSerialise", size, "save_ms"), "ms"))
        rows.append((f"nlohmann-json dump, write and fsync", results.counter("BM_SaveAgainstSerialise", size,
                                                                              "serialise_ms"), "ms"))
    for size in MODEL_SIZES:
        rows.append((f"find by path among {size:,} parameters", results.counter("BM_FindByPath", size,
                                                                                 "ns_per_lookup"), "ns"))
    for size in SORT_SIZES:
        rows.append((f"sort {size:,} children by title", results.milliseconds("BM_SortChildrenByTitle", size), "ms"))
    for label, value, unit in rows:
        shown = "not measured" if value is None else f"{value:12.3f} {unit}"
        print(f"  {label:<52} {shown}")
    print()
    print_repository_measures(results)


def print_repository_measures(results):
    print("Repositories on SQLite (medians)")
    rows = [
        ("commit of an edit's OK", results.counter("BM_CommitEditAgainstTransaction", None, "commit_us"), "us"),
        ("one plain SQLite transaction of the same rows",
         results.counter("BM_CommitEditAgainstTransaction", None, "transaction_us"), "us"),
        ("write records the revision keeps", results.counter("BM_CommitEditAgainstTransaction", None,
                                                             "write_records"), ""),
        (f"open a product of {REPOSITORY_OPEN_SIZE:,} parameters",
         results.counter("BM_OpenFromRepositoryAgainstFile", REPOSITORY_OPEN_SIZE, "open_ms"), "ms"),
        ("load the same model file", results.counter("BM_OpenFromRepositoryAgainstFile", REPOSITORY_OPEN_SIZE,
                                                     "load_ms"), "ms"),
    ]
    for label, value, unit in rows:
        shown = "not measured" if value is None else f"{value:12.3f} {unit}"
        print(f"  {label:<52} {shown}")
    print()


def repository_goals(results):
    """The goals of products kept in an SQLite repository."""
    return [
        ("committing an edit's OK / one plain SQLite transaction of the same rows",
         results.counter("BM_CommitEditAgainstTransaction", None, "ratio"), 2.0, "x",
         results.counter_spread("BM_CommitEditAgainstTransaction", None, "ratio")),
        (f"opening {REPOSITORY_OPEN_SIZE:,} parameters from SQLite / loading the same model file",
         results.counter("BM_OpenFromRepositoryAgainstFile", REPOSITORY_OPEN_SIZE, "ratio"), 1.5, "x",
         results.counter_spread("BM_OpenFromRepositoryAgainstFile", REPOSITORY_OPEN_SIZE, "ratio")),
    ]


def goals(results):
    floor = results.milliseconds("BM_Floor", LARGEST)
    add_large = results.milliseconds("BM_AddAuthorizedValues", LARGEST)
    add_small = results.milliseconds("BM_AddAuthorizedValues", SMALLEST)
    per_add_large = None if add_large is None else add_large / LARGEST
    per_add_small = None if add_small is None else add_small / SMALLEST
    return [
        ("opening the panel of 100,000 authorized values / the floor for 100,000",
         ratio(results.milliseconds("BM_OpenPanelAuthorizedValues", LARGEST), floor), 1.0, "x",
         results.time_ratio_spread("BM_OpenPanelAuthorizedValues", "BM_Floor", LARGEST)),
        ("time per add at N = 100,000 / at N = 1,000", ratio(per_add_large, per_add_small), 2.0, "x"),
        ("OK with 100,000 authorized values / the floor for 100,000",
         ratio(results.milliseconds("BM_OkAuthorizedValues", LARGEST), floor), 4.0, "x",
         results.time_ratio_spread("BM_OkAuthorizedValues", "BM_Floor", LARGEST)),
        ("bytes an open panel holds per authorized value (N = 100,000)",
         results.counter("BM_OpenPanelAuthorizedValues", LARGEST, "bytes_per_entry"), 64.0, " bytes"),
        ("studio opening and showing the panel / a plain QComboBox showing the lines",
         ratio(results.milliseconds("BM_StudioOpenPanel", LARGEST), results.milliseconds("BM_PlainComboShow", LARGEST)),
         0.5, "x"),
    ] + studio_goals.goals(results)


def per_n_log_n(milliseconds, size):
    return None if milliseconds is None else milliseconds / (size * math.log2(size))


def model_goals(results):
    """The goals of products at scale: loading, memory, links, saving and sorting."""
    rows = []
    for size in MODEL_SIZES:
        rows.append((f"loading {size:,} parameters / nlohmann-json's DOM parse of the file",
                     results.counter("BM_LoadAgainstDomParse", size, "ratio"), 1.0, "x",
                     results.counter_spread("BM_LoadAgainstDomParse", size, "ratio")))
    for size in MODEL_SIZES:
        rows.append((f"peak memory loading {size:,} parameters / that of the DOM parse",
                     ratio(results.counter("BM_LoadModelMemory", size, "peak_bytes"),
                           results.counter("BM_ParseModelDomMemory", size, "peak_bytes")), 0.5, "x"))
    rows.append((f"bytes a session holds per parameter beyond its texts (N = {MODEL_LARGEST:,})",
                 results.counter("BM_LoadModelMemory", MODEL_LARGEST, "bytes_per_parameter"), 400.0, " bytes"))
    largest_link = LINK_SIZES[-1]
    rows.append((f"a {largest_link:,}-entry navigation chain / as many plain parameters",
                 results.counter("BM_LoadNavigationChain", largest_link, "ratio"), 2.0, "x",
                 results.counter_spread("BM_LoadNavigationChain", largest_link, "ratio")))
    rows.append((f"{largest_link:,} parameters and their publications / the parameters alone",
                 results.counter("BM_LoadPublications", largest_link, "ratio"), 2.0, "x",
                 results.counter_spread("BM_LoadPublications", largest_link, "ratio")))
    for size in MODEL_SIZES:
        rows.append((f"saving {size:,} parameters / nlohmann-json's dump plus one fsync",
                     results.counter("BM_SaveAgainstSerialise", size, "ratio"), 1.5, "x",
                     results.counter_spread("BM_SaveAgainstSerialise", size, "ratio")))
    small, large = SORT_SIZES[-2], SORT_SIZES[-1]
    rows.append((f"sorting {large:,} children: time per n log n / that of {small:,}",
                 ratio(per_n_log_n(results.milliseconds("BM_SortChildrenByTitle", large), large),
                       per_n_log_n(results.milliseconds("BM_SortChildrenByTitle", small), small)), 2.0, "x"))
    return rows


def print_process_measures(rounds, results):
    count = rounds.data.get("rounds", 0)
    print(f"Whole processes (medians of {count} round{'' if count == 1 else 's'}), and the in-process figures beside them")
    for label, value, unit in process_goals.measures(rounds, results) + web_goals.measures(rounds, results):
        shown = "not measured" if value is None else f"{value:12.3f} {unit}"
        print(f"  {label:<64} {shown}")
    print()


def figure(value):
    """A goal's number: whole numbers with thousands for counts and rates, else two decimals."""
    if abs(value) >= 100:
        return f"{value:,.0f}"
    return f"{value:g}" if value == int(value) else f"{value:.2f}"


def print_goal_lines(title, rows):
    """Prints each goal: (label, measured, limit, unit[, spread[, at_least]]). True when all hold."""
    print(title)
    all_hold = True
    for label, measured, limit, unit, *rest in rows:
        spread = rest[0] if rest else None
        at_least = rest[1] if len(rest) > 1 else False
        if measured is None:
            verdict = "not measured"
            all_hold = False
            shown = "-"
        else:
            holds = measured >= limit if at_least else measured <= limit
            all_hold = all_hold and holds
            verdict = "holds" if holds else "short"
            shown = f"{figure(measured)}{unit}"
        bound = f"(at {'least' if at_least else 'most'} {figure(limit)}{unit})"
        spread_shown = "" if spread is None else f"spread {figure(spread[0])}–{figure(spread[1])}{unit}"
        print(f"  {label:<80} {shown:>12}  {bound:<20} {verdict:<5}  {spread_shown}")
    print()
    return all_hold


def print_goals(results, rounds):
    held = print_goal_lines("Goals", goals(results) + model_goals(results) + repository_goals(results) +
                            formula_goals.goals(results) + revision_goals.goals(results))
    against_peers = print_goal_lines("Goals against the fastest peers (whole processes unless said; medians of rounds)",
                                     process_goals.goals(rounds, results) + web_goals.goals(rounds, results))
    return held and against_peers


def plot(results, output):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    series = [
        ("floor: N numbers to texts", "BM_Floor", "o-"),
        ("open panel, N authorized values", "BM_OpenPanelAuthorizedValues", "s-"),
        ("open panel, N multiple values", "BM_OpenPanelMultipleValues", "d-"),
        ("OK, N authorized values", "BM_OkAuthorizedValues", "v-"),
        ("OK, N authorized values within limits", "BM_OkAuthorizedValuesWithinLimits", "v--"),
        ("N adds of an authorized value", "BM_AddAuthorizedValues", "^-"),
    ]
    figure, (total_axes, entry_axes) = pyplot.subplots(1, 2, figsize=(12, 5))
    series = [(label, family, style, SIZES) for label, family, style in series] + studio_goals.PLOT_SERIES
    for label, family, style, wanted in series:
        sizes = [size for size in wanted if results.milliseconds(family, size) is not None]
        if not sizes:
            continue
        totals = [results.milliseconds(family, size) for size in sizes]
        total_axes.plot(sizes, totals, style, label=label)
        entry_axes.plot(sizes, [total * 1e6 / size for total, size in zip(totals, sizes)], style, label=label)
    total_axes.set_title("Time against N")
    total_axes.set_ylabel("milliseconds")
    entry_axes.set_title("Time per entry against N")
    entry_axes.set_ylabel("nanoseconds per entry")
    for axes in (total_axes, entry_axes):
        axes.set_xscale("log")
        axes.set_yscale("log")
        axes.set_xlabel("N")
        axes.grid(True, which="both", alpha=0.3)
    total_axes.legend(fontsize="small")
    figure.tight_layout()
    figure.savefig(output, dpi=100)
    print(f"Plot: {output}")


def plot_models(results, output):
    """Time and peak memory against N for model files, to a million parameters."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    times = [
        ("load", "BM_LoadAgainstDomParse", "load_ms", "o-"),
        ("nlohmann-json DOM parse", "BM_LoadAgainstDomParse", "dom_ms", "o--"),
        ("save", "BM_SaveAgainstSerialise", "save_ms", "s-"),
        ("nlohmann-json dump + write + fsync", "BM_SaveAgainstSerialise", "serialise_ms", "s--"),
    ]
    memories = [
        ("load: peak heap", "BM_LoadModelMemory", "o-"),
        ("nlohmann-json DOM parse: peak heap", "BM_ParseModelDomMemory", "o--"),
    ]
    figure, (time_axes, memory_axes) = pyplot.subplots(1, 2, figsize=(12, 5))
    for label, family, counter, style in times:
        points = [(size, results.counter(family, size, counter)) for size in MODEL_SIZES]
        points = [(size, value) for size, value in points if value is not None]
        if points:
            time_axes.plot([p[0] for p in points], [p[1] for p in points], style, label=label)
    for label, family, style in memories:
        points = [(size, megabytes(results.counter(family, size, "peak_bytes"))) for size in MODEL_SIZES]
        points = [(size, value) for size, value in points if value is not None]
        if points:
            memory_axes.plot([p[0] for p in points], [p[1] for p in points], style, label=label)
    time_axes.set_title("Model file of N parameters: time")
    time_axes.set_ylabel("milliseconds")
    memory_axes.set_title("Model file of N parameters: peak memory")
    memory_axes.set_ylabel("MB")
    for axes in (time_axes, memory_axes):
        axes.set_xscale("log")
        axes.set_yscale("log")
        axes.set_xlabel("N (parameters)")
        axes.grid(True, which="both", alpha=0.3)
        axes.legend(fontsize="small")
    figure.tight_layout()
    figure.savefig(output, dpi=100)
    print(f"Plot: {output}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("results", nargs="+", help="JSON files written with --benchmark_out")
    parser.add_argument("--plot", help="PNG file to write")
    parser.add_argument("--model-plot", help="PNG file to write the model file plot to")
    parser.add_argument("--processes", help="JSON file of the whole-process rounds (bench/processes.py)")
    arguments = parser.parse_args()
    results = Results(arguments.results)
    rounds = process_goals.Rounds(arguments.processes)
    print_measures(results)
    print_process_measures(rounds, results)
    all_hold = print_goals(results, rounds)
    if arguments.plot:
        plot(results, arguments.plot)
    if arguments.model_plot:
        plot_models(results, arguments.model_plot)
    # Only goal lines say "holds" or "short".
    print("Every goal is met." if all_hold else "A goal is not met.")
    return 0 if all_hold else 1


if __name__ == "__main__":
    sys.exit(main())
