#!/bin/sh
# Runs under scripts/with-xvfb and dbus-run-session: the accessibility bus, the smoke host, and the AT-SPI reader.
# $1: the host program, $2: the reader script.
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1" &
host=$!
/usr/bin/python3 "$2" "$(basename "$1")" 180 "$host"
status=$?
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null
kill "$bus" 2>/dev/null
exit $status
