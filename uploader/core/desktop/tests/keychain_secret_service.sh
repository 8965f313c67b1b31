#!/bin/sh
# Runs the token store test against a real gnome-keyring on a private session bus, with a
# keyring unlocked by a test password in a temporary home.
set -eu
test_binary="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- sh -c '
  printf "tavo-test-password" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  TAVO_SECRET_SERVICE=1 exec "$0"' "$test_binary"
