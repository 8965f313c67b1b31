#!/bin/sh
# smoke_test.sh <TavoInstaller.app> <work folder> [<fake pkexec>]: the AT-SPI smoke test inside its own X server
# and bus.
# Output goes through a file: services the bus starts may outlive it and would hold a pipe open.
set -u
here=$(dirname "$0")
mkdir -p "$2"
log="$2.log"
"$here/../../../scripts/with-xvfb" -screen 1280x800x24 dbus-run-session -- /usr/bin/python3 "$here/smoke_test.py" "$@" \
  >"$log" 2>&1 </dev/null
rc=$?
grep -v "fd limit" "$log"
exit $rc
