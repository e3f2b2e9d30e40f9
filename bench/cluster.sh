# Sourced by bench/report: a throwaway PostgreSQL cluster for the measures, never a system one.
# initdb in a temporary folder, a free port on the loopback interface and no Unix socket, run as
# the user nobody when the report runs as root (the server refuses root); stopped and removed when
# the report ends, however it ends.
# It is configured as a server is out of the box (fsync on, default buffers): the commits of
# Zundrel and pgbench's transactions meet the same costs.

bench_cluster_bin=""
bench_cluster_folder=""
bench_cluster_as=()
bench_cluster_running=0
# Set once the cluster runs: the port, and the URL of a database NAME is "${bench_cluster_url}NAME".
bench_cluster_port=""
bench_cluster_superuser=zundrel

# The folder of initdb and pg_ctl: pg_config's, else the newest of Debian's.
bench_cluster_find_binaries() {
  local configured
  configured=$(pg_config --bindir 2>/dev/null || true)
  if [ -n "$configured" ] && [ -x "$configured/initdb" ]; then
    echo "$configured"
    return
  fi
  find /usr/lib/postgresql -mindepth 3 -maxdepth 3 -path '*/bin/initdb' 2>/dev/null | sort -V | tail -n 1 |
    xargs -r dirname
}

bench_cluster_start() {
  bench_cluster_bin=$(bench_cluster_find_binaries)
  if [ -z "$bench_cluster_bin" ]; then
    echo "bench/report: PostgreSQL is not installed (no initdb); install Debian's postgresql" >&2
    return 1
  fi
  bench_cluster_folder=$(mktemp -d "${TMPDIR:-/tmp}/zundrel-bench-pg.XXXXXX")
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody: "$bench_cluster_folder"
    bench_cluster_as=(runuser -u nobody --)
  fi
  # A port the system gives to no one else now; the server takes it a moment later.
  bench_cluster_port=$(/usr/bin/python3 -c \
    'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  local data="$bench_cluster_folder/data"
  if ! "${bench_cluster_as[@]}" "$bench_cluster_bin/initdb" -D "$data" -U "$bench_cluster_superuser" --auth=trust \
    -E UTF8 --locale=C >"$bench_cluster_folder/initdb.log" 2>&1; then
    echo "bench/report: initdb failed:" >&2
    tail -n 20 "$bench_cluster_folder/initdb.log" >&2
    return 1
  fi
  local options="-c listen_addresses=127.0.0.1 -p $bench_cluster_port -c unix_socket_directories="
  options+=" -c max_connections=100"
  if ! "${bench_cluster_as[@]}" "$bench_cluster_bin/pg_ctl" -D "$data" -l "$bench_cluster_folder/server.log" -w -t 60 \
    -o "$options" start >/dev/null 2>&1; then
    echo "bench/report: the PostgreSQL cluster did not start:" >&2
    tail -n 20 "$bench_cluster_folder/server.log" >&2
    return 1
  fi
  bench_cluster_running=1
  bench_cluster_url="postgresql://$bench_cluster_superuser@127.0.0.1:$bench_cluster_port/"
}

bench_cluster_stop() {
  if [ "$bench_cluster_running" -eq 1 ]; then
    "${bench_cluster_as[@]}" "$bench_cluster_bin/pg_ctl" -D "$bench_cluster_folder/data" -m fast -w stop \
      >/dev/null 2>&1 || true
    bench_cluster_running=0
  fi
  if [ -n "$bench_cluster_folder" ]; then
    rm -rf "$bench_cluster_folder"
    bench_cluster_folder=""
  fi
}
