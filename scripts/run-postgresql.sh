#!/usr/bin/env bash
# The workbench on the demo database on a PostgreSQL server (./run --postgresql): a throw-away
# cluster of its own (scripts/pg-cluster.sh), stopped when the workbench closes, unless
# ERP_PG_URL names a server to use (postgresql://USER:PASSWORD@HOST:PORT/DB, a login that may
# create databases and roles). Builds the demo there when absent, makes the demo user a login of
# the server with a password of this run, and starts erp-host on it through the deployment
# settings, so that no password appears on a command line.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

DEMO_USER="$(printf '%s' "${ERP_DEMO_USER:-COMPRADOR}" | tr '[:upper:]' '[:lower:]')"
case "$DEMO_USER" in
  *[!a-z0-9_]*|"") echo "run: ERP_DEMO_USER must be a plain user name" >&2; exit 2 ;;
esac
DEMO_DB=erp_demo
random_secret() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true; }

if [ -n "${ERP_PG_URL:-}" ]; then
  URL="$ERP_PG_URL"
else
  export ERP_PG_CLUSTER_STATE="${ERP_PG_CLUSTER_STATE:-$ROOT/build/pg-cluster.run.$$}"
  trap '"$ROOT/scripts/pg-cluster.sh" stop' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  URL="$(scripts/pg-cluster.sh start)"
fi

# postgresql://USER:PASSWORD@HOST:PORT/DB
rest="${URL#postgresql://}"
ADMIN="${rest%%:*}"
rest="${rest#*:}"
ADMIN_PASSWORD="${rest%%@*}"
rest="${rest#*@}"
HOSTPORT="${rest%%/*}"
HOST="${HOSTPORT%%:*}"
PORT="${HOSTPORT##*:}"
[ "$PORT" != "$HOSTPORT" ] || PORT=5432
DEMO_URL="postgresql://$ADMIN:$ADMIN_PASSWORD@$HOSTPORT/$DEMO_DB"

# The role's password: the deployment's, or one of this run when none is set.
export ERP_DURVO_USER_ROLE_PASSWORD="${ERP_DURVO_USER_ROLE_PASSWORD:-$(random_secret)}"
CREATED=""
if ! out="$(build/bin/erp-devdb create "$DEMO_URL" --demo 2>&1)"; then
  if printf '%s' "$out" | grep -q "already holds a development database"; then
    echo "Using the demo database $DEMO_DB already on $HOSTPORT"
  else
    printf '%s\n' "$out" >&2
    exit 1
  fi
else
  printf '%s\n' "$out"
  CREATED=1
fi

PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U "$ADMIN" -d "$DEMO_DB")
LOGIN_PASSWORD="$(random_secret)"
PGPASSWORD="$ADMIN_PASSWORD" "${PSQL[@]}" >/dev/null <<SQL
DO \$\$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$DEMO_USER') THEN
    CREATE ROLE $DEMO_USER LOGIN;
  END IF;
END \$\$;
ALTER ROLE $DEMO_USER LOGIN PASSWORD '$LOGIN_PASSWORD';
GRANT durvo_user TO $DEMO_USER;
SQL

export ERP_DRIVER=POSTGRESQL ERP_SERVER_NAME="$HOSTPORT" ERP_DATABASE="$DEMO_DB" \
       ERP_USER_NAME="$DEMO_USER" ERP_PASSWORD="$LOGIN_PASSWORD"
# A demo just built: its closed batches get the report closing stores (through the same settings).
if [ -n "$CREATED" ]; then
  build/bin/erp-demo-reports
fi
echo "Starting the workbench on $DEMO_DB at $HOSTPORT as $DEMO_USER"
# Not exec: the trap stops the throw-away cluster when the workbench closes.
build/bin/erp-host "$@"
