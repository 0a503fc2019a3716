#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests:
#   scripts/pg-cluster.sh start   initialises and starts it, prints its URL
#   scripts/pg-cluster.sh url     prints the URL of the running one
#   scripts/pg-cluster.sh stop    stops it and deletes its directory
# The cluster lives in a new temporary directory, listens on 127.0.0.1 only (and on a socket in
# that directory), runs as a non-root user (the system user "postgres", or "erp-pg" created for
# the purpose, when the script runs as root), has a random password for its user "erp" and a
# database "erp_test" with orafce enabled. The state file (ERP_PG_CLUSTER_STATE, by default
# build/pg-cluster of this tree) remembers the directory, so two trees can each run their own.
set -euo pipefail
cd "$(dirname "$0")/.."

STATE="${ERP_PG_CLUSTER_STATE:-$PWD/build/pg-cluster}"
DB_USER=erp
DB_NAME=erp_test
PORT_ATTEMPTS=8

fail() { echo "pg-cluster: $*" >&2; exit 1; }

bindir() {
  local dir
  for dir in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then echo "$dir"; return; fi
  done
  fail "PostgreSQL's server programs (initdb, pg_ctl) are not installed: run scripts/install-deps.sh"
}

# The user the server runs as: the caller, unless that is root.
owner() {
  if [ "$(id -u)" != 0 ]; then id -un; return; fi
  if id postgres >/dev/null 2>&1; then echo postgres; return; fi
  if ! id erp-pg >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin erp-pg
  fi
  echo erp-pg
}

as_owner() {
  local user="$1"; shift
  if [ "$(id -un)" = "$user" ]; then "$@"; else runuser -u "$user" -- "$@"; fi
}

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  if [ -f "$STATE" ] && [ -d "$(cat "$STATE")" ]; then
    fail "a cluster is already running in $(cat "$STATE") (scripts/pg-cluster.sh stop first)"
  fi
  local bin user dir password port started=""
  bin="$(bindir)"
  user="$(owner)"
  dir="$(mktemp -d "${TMPDIR:-/tmp}/erp-pg.XXXXXX")"
  chmod 700 "$dir"
  chown "$user" "$dir"
  password="$(tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true)"
  (umask 077; printf '%s\n' "$password" >"$dir/password")
  chown "$user" "$dir/password"

  # Collation C (byte order, as Oracle's binary sort); character classes of UTF-8, so UPPER and
  # LOWER handle accented letters.
  if ! as_owner "$user" "$bin/initdb" -D "$dir/data" -U "$DB_USER" --pwfile="$dir/password" \
       --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --lc-collate=C \
       --lc-ctype=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    fail "initdb failed"
  fi

  for _ in $(seq "$PORT_ATTEMPTS"); do
    port=$((20000 + RANDOM % 40000))
    port_is_free "$port" || continue
    # Nothing here needs to survive a crash: durability off for speed.
    cat >"$dir/data/postgresql.auto.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
    chown "$user" "$dir/data/postgresql.auto.conf"
    if as_owner "$user" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    tail -n 20 "$dir/server.log" >&2 2>/dev/null || true
    rm -rf "$dir"
    fail "the server did not start"
  fi

  local psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$DB_USER")
  if ! PGPASSWORD="$password" "${psql[@]}" -d postgres -c "CREATE DATABASE $DB_NAME" >"$dir/setup.log" 2>&1 \
     || ! PGPASSWORD="$password" "${psql[@]}" -d "$DB_NAME" -c "CREATE EXTENSION orafce" >>"$dir/setup.log" 2>&1; then
    cat "$dir/setup.log" >&2
    as_owner "$user" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    fail "the test database could not be set up (is postgresql-15-orafce installed?)"
  fi

  (umask 077; printf 'postgresql://%s:%s@127.0.0.1:%s/%s\n' "$DB_USER" "$password" "$port" "$DB_NAME" >"$dir/url")
  mkdir -p "$(dirname "$STATE")"
  printf '%s\n' "$dir" >"$STATE"
  cat "$dir/url"
}

stop() {
  [ -f "$STATE" ] || return 0
  local dir bin
  dir="$(cat "$STATE")"
  rm -f "$STATE"
  [ -d "$dir" ] || return 0
  bin="$(bindir)"
  if [ -d "$dir/data" ]; then
    as_owner "$(stat -c %U "$dir/data")" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

url() {
  [ -f "$STATE" ] && [ -f "$(cat "$STATE")/url" ] || fail "no cluster is running (scripts/pg-cluster.sh start)"
  cat "$(cat "$STATE")/url"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  url) url ;;
  *) echo "Usage: scripts/pg-cluster.sh start|stop|url" >&2; exit 2 ;;
esac
