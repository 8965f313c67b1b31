#!/bin/sh
# Runs the real TavoUploader under Xvfb on a private session bus with AT-SPI, starts the stand-in
# server with one account, and logs in through the accessibility tree as an assistive tool would; then a
# second one is started and turned away.
#   smoke_login.sh TAVO_UPLOADER TAVO_DEVSERVER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--inside" ]; then
  shift
  app=$1 api=$2 user=$3 password=$4
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  sleep 1
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$app" &
  uploader=$!
  status=0
  /usr/bin/python3 "$here/smoke_login.py" "$api" "$user" "$password" || status=$?
  # A second one while the first runs: it says so and ends with 1.
  if [ "$status" = 0 ]; then
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$app" &
    second=$!
    /usr/bin/python3 "$here/smoke_login.py" --second || status=$?
    [ "$status" = 0 ] || kill "$second" 2>/dev/null || true
    second_status=0
    wait "$second" || second_status=$?
    if [ "$status" = 0 ] && [ "$second_status" != 1 ]; then
      echo "the second instance ended with $second_status" >&2
      status=1
    fi
  fi
  kill -TERM "$uploader" 2>/dev/null || true
  wait "$uploader" 2>/dev/null || true
  kill "$launcher" 2>/dev/null || true
  exit "$status"
fi

app=$1 devserver=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavo-smoke-XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
session=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
cat > "$tmp/devserver.json" <<JSON
{"accounts": [{"name": "smoke", "session": "$session", "permissions": ["video.upload"], "password": "$password"}],
 "verify": false}
JSON
"$devserver" -config "$tmp/devserver.json" > "$tmp/devserver.out" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q '^storage ' "$tmp/devserver.out" 2>/dev/null && break; sleep 0.1; done
api=$(awk '$1 == "api" {print $2}' "$tmp/devserver.out")
[ -n "$api" ] || { cat "$tmp/devserver.out"; exit 1; }

"$here/../../../scripts/with-xvfb" -screen 1280x800x24 dbus-run-session -- sh "$0" --inside "$app" "$api" smoke "$password"
# Exactly one login reached the stand-in.
logins=$(curl -s "$api/dev/log" | /usr/bin/python3 -c '
import json, sys
log = json.load(sys.stdin)
entries = log.get("requests", log) if isinstance(log, dict) else log
print(sum(1 for r in entries if isinstance(r, dict) and r.get("path") == "/api/login"))')
[ "$logins" = 1 ] || { echo "the stand-in saw $logins logins" >&2; exit 1; }
