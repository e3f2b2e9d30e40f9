"""The measures and goals of zundrel run as a user runs it, whole processes against the fastest
peers on this machine (the rounds of processes.py), beside the in-process figures of the same work
(the saves, the PostgreSQL commit and opening). Read by summarize.py.

A goal's figure is the median of its rounds' figures; its spread, their lowest and highest. A ratio
is taken in each round, between the two programs that round ran back to back."""

import json
import statistics

SIZES = (100_000, 1_000_000)
LARGEST = SIZES[-1]
MIB = 1024 * 1024
STORES = (("sqlite", "SQLite"), ("pg", "PostgreSQL"))


class Rounds:
    """The figures of each round of processes.py, by measure."""

    def __init__(self, file):
        if file is None:
            self.data = {"measures": {}}
        else:
            with open(file, encoding="utf-8") as stream:
                self.data = json.load(stream)
        self.measures = self.data["measures"]

    def values(self, name):
        return self.measures.get(name)

    def median(self, name):
        values = self.values(name)
        return None if not values else statistics.median(values)

    def combined(self, combine, *names):
        """The median and the spread of `combine` applied to each round's figures of `names`."""
        series = [self.values(name) for name in names]
        if any(not values for values in series):
            return None, None
        figures = [combine(*round_) for round_ in zip(*series)]
        return statistics.median(figures), (min(figures), max(figures))

    def ratio(self, numerator, denominator):
        return self.combined(lambda a, b: a / b, numerator, denominator)


def mebibytes(value):
    return None if value is None else value / MIB


def measures(rounds, results):
    """(label, value, unit) rows of the whole processes, and the in-process figures beside them."""
    rows = []
    for size in SIZES:
        for program, label in (("check", "zundrel check"), ("simdjson", "simdjson DOM parse, every field read"),
                               ("nlohmann", "nlohmann-json DOM parse, every field read")):
            rows.append((f"{label}, {size:,} parameters", rounds.median(f"load.{program}.{size}.seconds"), "s"))
            rows.append(("  peak memory", mebibytes(rounds.median(f"load.{program}.{size}.peak")), "MiB"))
    for size in SIZES:
        rows.append((f"zundrel import into PostgreSQL, {size:,}", rounds.median(f"pg_import.zundrel.{size}.seconds"),
                     "s"))
        rows.append(("psql -1 restoring its pg_dump", rounds.median(f"pg_import.psql.{size}.seconds"), "s"))
        rows.append((f"zundrel import into SQLite, {size:,}", rounds.median(f"sqlite_import.zundrel.{size}.seconds"),
                     "s"))
        rows.append(("the sqlite3 shell restoring its .dump", rounds.median(f"sqlite_import.shell.{size}.seconds"),
                     "s"))
    for size in SIZES:
        rows.append((f"zundrel check of the model file, {size:,}", rounds.median(f"open.file.{size}.seconds"), "s"))
        rows.append(("  peak memory", mebibytes(rounds.median(f"open.file.{size}.peak")), "MiB"))
        for store, name in STORES:
            rows.append((f"zundrel check {name} URL#ROOT, {size:,}", rounds.median(f"open.{store}.{size}.seconds"),
                         "s"))
            rows.append(("  peak memory", mebibytes(rounds.median(f"open.{store}.{size}.peak")), "MiB"))
            rows.append((f"zundrel export from {name}, {size:,}", rounds.median(f"export.{store}.{size}.seconds"), "s"))
            rows.append(("  peak memory", mebibytes(rounds.median(f"export.{store}.{size}.peak")), "MiB"))
    for size in SIZES:
        rows.append((f"save of {size:,} parameters (in process)", results.counter("BM_SaveAgainstWrite", size,
                                                                                  "save_ms"), "ms"))
        rows.append(("writing the same bytes with one fsync", results.counter("BM_SaveAgainstWrite", size, "write_ms"),
                     "ms"))
        rows.append(("  heap the session holds", mebibytes(results.counter("BM_SaveMemory", size, "session_bytes")),
                     "MiB"))
        rows.append(("  most heap the save takes beyond it",
                     mebibytes(results.counter("BM_SaveMemory", size, "save_peak_bytes")), "MiB"))
    writers = rounds.data.get("writers", 16)
    rows += [
        ("PostgreSQL: commits/s, 1 writer (zundrel replay)", rounds.median("commits.pg.one_writer"), "/s"),
        ("pgbench -N, 1 client", rounds.median("commits.pgbench.one_client"), "tps"),
        (f"PostgreSQL: commits/s, {writers} writers each on its own product", rounds.median("commits.pg.own_products"),
         "/s"),
        (f"pgbench -N, {writers} clients", rounds.median("commits.pgbench.clients"), "tps"),
        (f"PostgreSQL: commits/s, {writers} writers on one product", rounds.median("commits.pg.one_product"), "/s"),
        ("SQLite: commits/s, 1 writer (zundrel replay)", rounds.median("commits.sqlite.one_writer"), "/s"),
        ("the sqlite3 shell's single-row update transactions", rounds.median("commits.sqlite.shell"), "/s"),
        ("PostgreSQL: one commit of an edit's OK (in process)",
         results.counter("BM_CommitEditOnPostgresql", None, "commit_us"), "us"),
        ("PostgreSQL: opening 100,000 parameters (in process)",
         results.counter("BM_OpenFromPostgresqlAgainstFile", 100_000, "open_ms"), "ms"),
        ("  loading the same model file", results.counter("BM_OpenFromPostgresqlAgainstFile", 100_000, "load_ms"),
         "ms"),
    ]
    return rows


def export_over_open_and_save(rounds, results, store, size):
    """Each round's export against that round's opening of the product plus the in-process save."""
    save_ms = results.counter("BM_SaveAgainstWrite", size, "save_ms")
    if save_ms is None:
        return None, None
    return rounds.combined(lambda export, opened: export / (opened + save_ms / 1e3),
                           f"export.{store}.{size}.seconds", f"open.{store}.{size}.seconds")


def goals(rounds, results):
    """(label, measured, limit, unit, spread, at_least) rows, as summarize.py prints its goals."""
    rows = []

    def add(label, figure_and_spread, limit, unit="x", at_least=False):
        figure, spread = figure_and_spread
        rows.append((label, figure, limit, unit, spread, at_least))

    for size in SIZES:
        add(f"zundrel check of {size:,} parameters / simdjson's DOM parse",
            rounds.ratio(f"load.check.{size}.seconds", f"load.simdjson.{size}.seconds"), 1.5)
    for size in SIZES:
        add(f"peak memory of zundrel check, {size:,} / nlohmann-json's DOM parse",
            rounds.ratio(f"load.check.{size}.peak", f"load.nlohmann.{size}.peak"), 0.5)
    for size in SIZES:
        add(f"zundrel import of {size:,} into PostgreSQL / psql -1 restoring pg_dump",
            rounds.ratio(f"pg_import.zundrel.{size}.seconds", f"pg_import.psql.{size}.seconds"), 2.0)
    for size in SIZES:
        add(f"zundrel import of {size:,} into SQLite / sqlite3 restoring .dump",
            rounds.ratio(f"sqlite_import.zundrel.{size}.seconds", f"sqlite_import.shell.{size}.seconds"), 1.1)
    for size in SIZES:
        for store, name in STORES:
            add(f"opening {size:,} from {name} / loading the model file: time",
                rounds.ratio(f"open.{store}.{size}.seconds", f"open.file.{size}.seconds"), 1.2)
            add(f"opening {size:,} from {name} / loading the model file: peak memory",
                rounds.ratio(f"open.{store}.{size}.peak", f"open.file.{size}.peak"), 1.2)
    for size in SIZES:
        for store, name in STORES:
            add(f"export of {size:,} from {name} / that opening plus a save",
                export_over_open_and_save(rounds, results, store, size), 1.2)
    add(f"heap a save of {LARGEST:,} takes beyond the session's (in process)",
        (mebibytes(results.counter("BM_SaveMemory", LARGEST, "save_peak_bytes")), None), 64, " MiB")
    for size in SIZES:
        add(f"saving {size:,} / writing the same bytes with one fsync (in process)",
            (results.counter("BM_SaveAgainstWrite", size, "ratio"),
             results.counter_spread("BM_SaveAgainstWrite", size, "ratio")), 1.5)
    writers = rounds.data.get("writers", 16)
    add("PostgreSQL commits, 1 writer / pgbench -N, 1 client",
        rounds.ratio("commits.pg.one_writer", "commits.pgbench.one_client"), 0.5, at_least=True)
    add(f"PostgreSQL commits, {writers} writers on own products / pgbench -N, {writers} clients",
        rounds.ratio("commits.pg.own_products", "commits.pgbench.clients"), 0.5, at_least=True)
    add(f"PostgreSQL commits a second, {writers} writers on one product, own parameters",
        rounds.combined(lambda rate: rate, "commits.pg.one_product"), 1500, "/s", at_least=True)
    add("SQLite commits / the sqlite3 shell's single-row update transactions",
        rounds.ratio("commits.sqlite.one_writer", "commits.sqlite.shell"), 0.3, at_least=True)
    return rows
