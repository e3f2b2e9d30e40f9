#!/usr/bin/env python3
"""The whole-process measures of bench/report: `zundrel` run as a user runs it, against the peers
that do the same work on this machine (simdjson's and nlohmann-json's DOM parses, psql restoring a
pg_dump, the sqlite3 shell restoring a .dump, pgbench -N, the sqlite3 shell's own transactions).
Each round runs every pair back to back, so that a machine slowed by other work slows both alike;
the figures of each round go to a JSON file that summarize.py reads. Times are wall-clock, peak
memory is the child's own maximum resident set (getrusage)."""

import argparse
import filecmp
import http.client
import json
import os
import re
import subprocess
import sys
import tempfile
import time

# The product the commits are made in, and how many edits each writer makes in a round: enough
# for the process's start and the product's opening, measured apart and taken off, to weigh little.
COMMIT_PRODUCT_SIZE = 10_000
EDITS_ONE_WRITER = 1_000
EDITS_EACH_OF_MANY = 250
WRITERS = 16
EDITS_SQLITE = 2_000
SHELL_TRANSACTIONS = 20_000
PGBENCH_SCALE = 10
PGBENCH_SECONDS = 5
# A Real parameter of the flat product (every sixth one from P2): its limits let 3 and 4 in.
EDITED = "P2"


def edited_parameter(writer):
    return f"P{2 + 6 * writer}"


class Failure(Exception):
    pass


class Measures:
    def __init__(self):
        self.values = {}

    def add(self, name, value):
        self.values.setdefault(name, []).append(value)


class Machine:
    """Runs the programs: zundrel and the peers of build/bench/bin, the PostgreSQL tools of the
    throwaway cluster, and sqlite3."""

    def __init__(self, arguments):
        self.bin = arguments.bin
        self.pg_bin = arguments.pg_bin
        self.pg_port = str(arguments.pg_port)
        self.pg_user = arguments.pg_user
        self.work = arguments.work

    def path(self, name):
        return os.path.join(self.work, name)

    def tool(self, name):
        return os.path.join(self.bin, name)

    def pg(self, name, *arguments):
        return [os.path.join(self.pg_bin, name), "-h", "127.0.0.1", "-p", self.pg_port, "-U", self.pg_user,
                *arguments]

    def url(self, database):
        return f"postgresql://{self.pg_user}@127.0.0.1:{self.pg_port}/{database}"

    def spawn(self, argv, stdin=None, stdout=None):
        """Starts `argv`; its errors go to a file of their own, read when it fails."""
        errors = tempfile.TemporaryFile(dir=self.work)
        stdin_file = open(stdin or os.devnull, "rb")
        stdout_file = open(stdout or os.devnull, "wb")
        process = subprocess.Popen(argv, stdin=stdin_file, stdout=stdout_file, stderr=errors)
        stdin_file.close()
        stdout_file.close()
        return process, errors, argv

    @staticmethod
    def reap(started):
        """Waits for a started process; its peak resident set in bytes. A failure stops the report."""
        process, errors, argv = started
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        text = errors.read().decode("utf-8", "replace")
        errors.close()
        if process.returncode != 0:
            raise Failure(f"{' '.join(argv)} ended with status {process.returncode}:\n{text[-2000:]}")
        return usage.ru_maxrss * 1024

    def run(self, argv, stdin=None, stdout=None):
        """Runs `argv` to its end: (seconds, peak resident bytes)."""
        start = time.perf_counter()
        peak = self.reap(self.spawn(argv, stdin, stdout))
        return time.perf_counter() - start, peak

    def run_together(self, commands):
        """Starts every command at once and waits for all: the seconds from the first start to the
        last end."""
        start = time.perf_counter()
        started = [self.spawn(argv) for argv in commands]
        for one in started:
            self.reap(one)
        return time.perf_counter() - start

    def zundrel(self, *arguments):
        return [self.tool("zundrel"), *arguments]

    def createdb(self, name):
        self.run(self.pg("createdb", name))

    def dropdb(self, name):
        self.run(self.pg("dropdb", "--if-exists", name))


def remove(*files):
    for file in files:
        for suffix in ("", "-wal", "-shm", "-journal"):
            if os.path.exists(file + suffix):
                os.remove(file + suffix)


def model_file(machine, count, root=None):
    name = f"model-{count}{'-' + root if root else ''}.zmodel.json"
    path = machine.path(name)
    if not os.path.exists(path):
        machine.run([machine.tool("zundrel_bench_model"), str(count), path] + ([root] if root else []))
    return path


def note(text):
    print(f"  {text}", flush=True)


def measure_load(machine, measures, size, rounds):
    """zundrel check of the model file against the two DOM parses of it, each touching every field of
    every parameter."""
    model = model_file(machine, size)
    programs = {
        "check": machine.zundrel("check", model),
        "simdjson": [machine.tool("zundrel_simdjson_parse"), model],
        "nlohmann": [machine.tool("zundrel_nlohmann_parse"), model],
    }
    for argv in programs.values():
        machine.run(argv)  # the file in the page cache, for every round alike
    for _ in range(rounds):
        for name, argv in programs.items():
            seconds, peak = machine.run(argv)
            measures.add(f"load.{name}.{size}.seconds", seconds)
            measures.add(f"load.{name}.{size}.peak", peak)


def measure_sqlite_import(machine, measures, size, rounds):
    """zundrel import into a new SQLite file against the sqlite3 shell restoring the .dump of what
    that import made. The first import's file stays, for the opening measures."""
    model = model_file(machine, size)
    kept = machine.path(f"open-{size}.db")
    imported = machine.path(f"import-{size}.db")
    restored = machine.path(f"restore-{size}.db")
    dump = machine.path(f"sqlite-{size}.sql")
    for round_ in range(rounds):
        remove(imported, restored)
        seconds, _ = machine.run(machine.zundrel("import", model, "sqlite:" + imported))
        measures.add(f"sqlite_import.zundrel.{size}.seconds", seconds)
        if round_ == 0:
            machine.run(["sqlite3", imported, ".dump"], stdout=dump)
            remove(kept)
            os.rename(imported, kept)
        seconds, _ = machine.run(["sqlite3", restored], stdin=dump)
        measures.add(f"sqlite_import.shell.{size}.seconds", seconds)
    remove(imported, restored, dump)


def measure_postgresql_import(machine, measures, size, rounds):
    """zundrel import into a new database against psql -1 restoring, into another new database, the
    pg_dump of what that import made. The first import's database stays, for the opening measures."""
    model = model_file(machine, size)
    dump = machine.path(f"pg-{size}.sql")
    for round_ in range(rounds):
        imported = f"import_{size}_{round_}"
        restored = f"restore_{size}_{round_}"
        machine.createdb(imported)
        seconds, _ = machine.run(machine.zundrel("import", model, machine.url(imported)))
        measures.add(f"pg_import.zundrel.{size}.seconds", seconds)
        if round_ == 0:
            machine.run(machine.pg("pg_dump", "--no-owner", "-f", dump, imported))
        else:
            machine.dropdb(imported)
        machine.createdb(restored)
        seconds, _ = machine.run(machine.pg("psql", "-q", "-X", "-1", "-v", "ON_ERROR_STOP=1", "-d", restored, "-f",
                                            dump))
        measures.add(f"pg_import.psql.{size}.seconds", seconds)
        machine.dropdb(restored)
    os.remove(dump)


def measure_open(machine, measures, size, rounds):
    """Opening the product from each store (zundrel check URL#ROOT) against loading its model file,
    and exporting it; the exported file must be the model file, byte for byte."""
    model = model_file(machine, size)
    stores = {"sqlite": f"sqlite:{machine.path(f'open-{size}.db')}#Bracket",
              "pg": f"{machine.url(f'import_{size}_0')}#Bracket"}
    exported = machine.path(f"export-{size}.zmodel.json")
    for store, url in stores.items():
        remove(exported)
        machine.run(machine.zundrel("export", url, exported))
        if not filecmp.cmp(exported, model, shallow=False):
            raise Failure(f"the export of {url} is not the model file it was imported from")
    for _ in range(rounds):
        seconds, peak = machine.run(machine.zundrel("check", model))
        measures.add(f"open.file.{size}.seconds", seconds)
        measures.add(f"open.file.{size}.peak", peak)
        for store, url in stores.items():
            seconds, peak = machine.run(machine.zundrel("check", url))
            measures.add(f"open.{store}.{size}.seconds", seconds)
            measures.add(f"open.{store}.{size}.peak", peak)
            if store == "sqlite":
                # Right after zundrel check of the same repository: both find it in the page cache.
                measures.add(f"web.first_rows.{store}.{size}.seconds", first_rows_shown(machine, url))
            remove(exported)
            seconds, peak = machine.run(machine.zundrel("export", url, exported))
            measures.add(f"export.{store}.{size}.seconds", seconds)
            measures.add(f"export.{store}.{size}.peak", peak)
    remove(exported, machine.path(f"open-{size}.db"))
    machine.dropdb(f"import_{size}_0")


def first_rows_shown(machine, url):
    """A browser's first rows of the product `url` (sqlite:FILE#ROOT) from a zundrel serve started
    for them: the seconds from the start of the server to the first window of rows answered, the
    calls the product page makes before it shows rows (the start-up address, which sets the
    session's cookie, the product, the rows) made one after the other, as the page makes them."""
    repository, root = url.split("#")
    start = time.perf_counter()
    process = subprocess.Popen(machine.zundrel("serve", repository, "--listen", "127.0.0.1:0"),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        address = None
        for line in process.stdout:
            found = re.match(r"http://127\.0\.0\.1:(\d+)(/\S*token=\S+)", line.strip())
            if found:
                address = found
                break
        if address is None:
            raise Failure(f"zundrel serve {repository} printed no start-up address")
        connection = http.client.HTTPConnection("127.0.0.1", int(address.group(1)))

        def get(target, cookie=None):
            connection.request("GET", target, headers={"Cookie": cookie} if cookie else {})
            response = connection.getresponse()
            body = response.read()
            return response, body

        response, _ = get(address.group(2))
        cookie = (response.getheader("Set-Cookie") or "").split(";")[0]
        for target in (f"/api/product?root={root}", f"/api/rows?root={root}&from=0&count=200"):
            response, body = get(target, cookie)
            if response.status != 200:
                raise Failure(f"zundrel serve answered {target} with {response.status}: {body[:200]!r}")
        seconds = time.perf_counter() - start
        if len(json.loads(body)["rows"]) != 200:
            raise Failure("zundrel serve answered fewer than 200 first rows")
        connection.close()
    finally:
        process.terminate()
        process.wait()
    return seconds


def journal(machine, name, model, path, edits):
    """A journal that opens `model` and makes `edits` edits of the parameter at `path` through the
    edit panel, each a new value and so a commit."""
    lines = [f"model {model}"]
    for edit in range(edits):
        lines += [f"select {path}", "edit", f'type PlmParamValueEditor "{3 + edit % 2}"', "ok"]
    file = machine.path(name)
    with open(file, "w", encoding="utf-8") as stream:
        stream.write("\n".join(lines) + "\n")
    return file


def replay(machine, journal_file):
    # No --author: on PostgreSQL the author is the login, and a name given is refused.
    return machine.zundrel("--quiet", "replay", "--write-anywhere", journal_file)


def commits_per_second(machine, edits, commands, baselines):
    """Edits a second of `commands` run together, once the time of `baselines` (the same processes
    opening their products and making no edit) is taken off."""
    baseline = machine.run_together(baselines)
    seconds = machine.run_together(commands)
    if seconds <= baseline:
        raise Failure("the edits took no longer than opening the products")
    return edits / (seconds - baseline)


def pgbench_tps(machine, clients, database):
    output = machine.path("pgbench.out")
    machine.run(machine.pg("pgbench", "-n", "-N", "-c", str(clients), "-j", str(clients), "-T", str(PGBENCH_SECONDS),
                           database), stdout=output)
    with open(output, encoding="utf-8") as stream:
        text = stream.read()
    found = re.search(r"^tps = ([0-9.]+)", text, re.MULTILINE)
    if not found:
        raise Failure(f"pgbench printed no tps:\n{text[-1000:]}")
    return float(found.group(1))


def measure_commits(machine, measures, rounds):
    """Edits committed on PostgreSQL by 1 writer, by 16 writers each on its own product and by 16
    writers on one product, each on its own parameter, against pgbench -N on the same cluster; edits
    committed on SQLite against the sqlite3 shell's single-row update transactions."""
    model = model_file(machine, COMMIT_PRODUCT_SIZE)
    machine.createdb("commits")
    machine.run(machine.zundrel("import", model, machine.url("commits")))
    one = f"{machine.url('commits')}#Bracket"
    roots = [f"W{writer:02d}" for writer in range(1, WRITERS + 1)]
    machine.createdb("commits_own")
    for root in roots:
        own_model = model_file(machine, COMMIT_PRODUCT_SIZE, root)
        machine.run(machine.zundrel("import", own_model, machine.url("commits_own")))
    machine.createdb("pgbench")
    machine.run(machine.pg("pgbench", "-i", "-q", "-s", str(PGBENCH_SCALE), "pgbench"))

    single = [replay(machine, journal(machine, "one.zjl", one, f"Bracket/{EDITED}", EDITS_ONE_WRITER))]
    single_base = [replay(machine, journal(machine, "one-base.zjl", one, f"Bracket/{EDITED}", 0))]
    own = [replay(machine, journal(machine, f"own-{root}.zjl", f"{machine.url('commits_own')}#{root}",
                                   f"{root}/{EDITED}", EDITS_EACH_OF_MANY)) for root in roots]
    own_base = [replay(machine, journal(machine, f"own-base-{root}.zjl", f"{machine.url('commits_own')}#{root}",
                                        f"{root}/{EDITED}", 0)) for root in roots]
    shared = [replay(machine, journal(machine, f"shared-{writer}.zjl", one, f"Bracket/{edited_parameter(writer)}",
                                      EDITS_EACH_OF_MANY)) for writer in range(WRITERS)]
    shared_base = [replay(machine, journal(machine, f"shared-base-{writer}.zjl", one, "Bracket/P2", 0))
                   for writer in range(WRITERS)]

    database = machine.path("commits.db")
    shell_database = machine.path("shell.db")
    remove(database, shell_database)
    machine.run(machine.zundrel("import", model, "sqlite:" + database))
    # The shell's transactions on a file made the same way, in WAL mode as the repository's.
    machine.run(machine.zundrel("import", model, "sqlite:" + shell_database))
    sqlite_url = f"sqlite:{database}#Bracket"
    sqlite_edits = [replay(machine, journal(machine, "sqlite.zjl", sqlite_url, f"Bracket/{EDITED}", EDITS_SQLITE))]
    sqlite_base = [replay(machine, journal(machine, "sqlite-base.zjl", sqlite_url, f"Bracket/{EDITED}", 0))]
    # As the repository's connection is set: synchronous=NORMAL, a write lock taken at BEGIN.
    updates = machine.path("updates.sql")
    empty = machine.path("no-updates.sql")
    with open(updates, "w", encoding="utf-8") as stream:
        stream.write("PRAGMA synchronous=NORMAL;\n")
        for transaction in range(SHELL_TRANSACTIONS):
            stream.write("BEGIN IMMEDIATE; UPDATE nodes SET version = version + 1 WHERE root = 'Bracket' AND path = "
                         f"'Bracket/{edited_parameter(transaction % 100)}'; COMMIT;\n")
    with open(empty, "w", encoding="utf-8") as stream:
        stream.write("PRAGMA synchronous=NORMAL;\n")

    for round_ in range(rounds):
        measures.add("commits.pg.one_writer", commits_per_second(machine, EDITS_ONE_WRITER, single, single_base))
        measures.add("commits.pgbench.one_client", pgbench_tps(machine, 1, "pgbench"))
        measures.add("commits.pg.own_products",
                     commits_per_second(machine, WRITERS * EDITS_EACH_OF_MANY, own, own_base))
        measures.add("commits.pgbench.clients", pgbench_tps(machine, WRITERS, "pgbench"))
        measures.add("commits.pg.one_product",
                     commits_per_second(machine, WRITERS * EDITS_EACH_OF_MANY, shared, shared_base))
        measures.add("commits.sqlite.one_writer", commits_per_second(machine, EDITS_SQLITE, sqlite_edits, sqlite_base))
        base, _ = machine.run(["sqlite3", shell_database], stdin=empty)
        seconds, _ = machine.run(["sqlite3", shell_database], stdin=updates)
        measures.add("commits.sqlite.shell", SHELL_TRANSACTIONS / (seconds - base))
    for database_name in ("commits", "commits_own", "pgbench"):
        machine.dropdb(database_name)
    remove(database, shell_database)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="folder of zundrel and the bench's peers")
    parser.add_argument("--pg-bin", required=True, help="folder of the cluster's PostgreSQL programs")
    parser.add_argument("--pg-port", required=True, type=int)
    parser.add_argument("--pg-user", required=True)
    parser.add_argument("--work", required=True, help="a folder for the files, removed by the caller")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="100000,1000000", help="products measured, in parameters")
    parser.add_argument("--out", required=True, help="JSON file of every round's figures")
    arguments = parser.parse_args()
    machine = Machine(arguments)
    measures = Measures()
    sizes = [int(size) for size in arguments.sizes.split(",") if size]
    rounds = arguments.rounds
    started = time.perf_counter()
    try:
        for size in sizes:
            for label, measure in (("load", measure_load), ("SQLite import", measure_sqlite_import),
                                   ("PostgreSQL import", measure_postgresql_import),
                                   ("opening and export", measure_open)):
                measure(machine, measures, size, rounds)
                note(f"{label}, {size:,} parameters: done at {time.perf_counter() - started:.0f} s")
        measure_commits(machine, measures, rounds)
        note(f"commits: done at {time.perf_counter() - started:.0f} s")
    except Failure as failure:
        print(f"bench/processes.py: {failure}", file=sys.stderr)
        return 1
    with open(arguments.out, "w", encoding="utf-8") as stream:
        json.dump({"rounds": rounds, "sizes": sizes, "measures": measures.values,
                   "commit_product_size": COMMIT_PRODUCT_SIZE, "writers": WRITERS,
                   "pgbench_scale": PGBENCH_SCALE}, stream, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
