#!/usr/bin/env python3
"""Reads the benchmarks' JSON results, prints each measure and each goal with its ratio, and
plots time against N. Exit status 1 when a goal does not hold."""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "studio"))
import goals as studio_goals  # noqa: E402  (beside this script, in studio/)

SIZES = (1_000, 10_000, 100_000)
LARGEST = SIZES[-1]
SMALLEST = SIZES[0]

TO_MILLISECONDS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Results:
    """The median of each benchmark (or its only run when it was not repeated), by run name."""

    def __init__(self, files):
        self.runs = {}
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
        self.runs.update(medians)

    def find(self, family, size=None):
        """The run of `family` (at `size`), whatever suffix the timing added to its name."""
        wanted = family if size is None else f"{family}/{size}"
        for name, run in self.runs.items():
            if name == wanted or name.startswith(wanted + "/"):
                return run
        return None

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
    rows.append(("load a model of 10,000 parameters", results.milliseconds("BM_LoadModel"), "ms", None))
    rows.append(("save a model of 10,000 parameters", results.milliseconds("BM_SaveModel"), "ms", None))
    rows.append(("plain QComboBox showing 100,000 lines", results.milliseconds("BM_PlainComboShow", LARGEST), "ms", None))
    rows.append(("studio opening the panel of 100,000 values", results.milliseconds("BM_StudioOpenPanel", LARGEST),
                 "ms", None))
    for label, value, unit in studio_goals.measures(results):
        rows.append((label, value, unit, None))
    for label, value, unit, bytes_per_entry in rows:
        shown = "not measured" if value is None else f"{value:10.3f} {unit}"
        extra = "" if bytes_per_entry is None else f"   {bytes_per_entry:6.1f} bytes per entry held"
        print(f"  {label:<52} {shown}{extra}")
    print()


def goals(results):
    floor = results.milliseconds("BM_Floor", LARGEST)
    add_large = results.milliseconds("BM_AddAuthorizedValues", LARGEST)
    add_small = results.milliseconds("BM_AddAuthorizedValues", SMALLEST)
    per_add_large = None if add_large is None else add_large / LARGEST
    per_add_small = None if add_small is None else add_small / SMALLEST
    return [
        ("opening the panel of 100,000 authorized values / the floor for 100,000",
         ratio(results.milliseconds("BM_OpenPanelAuthorizedValues", LARGEST), floor), 2.0, "x"),
        ("time per add at N = 100,000 / at N = 1,000", ratio(per_add_large, per_add_small), 2.0, "x"),
        ("OK with 100,000 authorized values / the floor for 100,000",
         ratio(results.milliseconds("BM_OkAuthorizedValues", LARGEST), floor), 4.0, "x"),
        ("bytes an open panel holds per authorized value (N = 100,000)",
         results.counter("BM_OpenPanelAuthorizedValues", LARGEST, "bytes_per_entry"), 160.0, " bytes"),
        ("studio opening and showing the panel / a plain QComboBox showing the lines",
         ratio(results.milliseconds("BM_StudioOpenPanel", LARGEST), results.milliseconds("BM_PlainComboShow", LARGEST)),
         0.5, "x"),
    ] + studio_goals.goals(results)


def print_goals(results):
    print("Goals")
    all_hold = True
    for label, measured, limit, unit in goals(results):
        if measured is None:
            verdict = "not measured"
            all_hold = False
            shown = "-"
        else:
            holds = measured <= limit
            all_hold = all_hold and holds
            verdict = "holds" if holds else "short"
            shown = f"{measured:.2f}{unit}"
        print(f"  {label:<78} {shown:>12}  (at most {limit:g}{unit})  {verdict}")
    print()
    return all_hold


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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("results", nargs="+", help="JSON files written with --benchmark_out")
    parser.add_argument("--plot", help="PNG file to write")
    arguments = parser.parse_args()
    results = Results(arguments.results)
    print_measures(results)
    all_hold = print_goals(results)
    if arguments.plot:
        plot(results, arguments.plot)
    # Only goal lines say "holds" or "short".
    print("Every goal is met." if all_hold else "A goal is not met.")
    return 0 if all_hold else 1


if __name__ == "__main__":
    sys.exit(main())
