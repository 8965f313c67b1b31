#!/bin/sh
# Runs the keyring prompt test against the slow Secret Service (its prompts answer after 11 s,
# longer than any wait of the program) on a private session bus, in a temporary home.
set -eu
test_binary="$1"
service="$2"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- sh -c '
  /usr/bin/python3 "$1" 11 "$2/ready" &
  service_pid=$!
  for _ in $(seq 100); do [ -f "$2/ready" ] && break; sleep 0.1; done
  [ -f "$2/ready" ] || { echo "the slow Secret Service did not start" >&2; exit 1; }
  rc=0
  TAVO_SLOW_SECRET_SERVICE=1 "$0" || rc=$?
  kill "$service_pid" 2>/dev/null || true
  exit "$rc"' "$test_binary" "$service" "$home"
