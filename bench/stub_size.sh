#!/usr/bin/env bash
# Size of the Windows stubs that every launcher file carries: twlaunch.exe
# and twlaunchw.exe of build/win32 (make build makes them), stripped, one
# line each, against the goal of at most 500 KiB (512,000 bytes).
set -euo pipefail
cd "$(dirname "$0")/.."
goal=512000
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-stub-size.XXXXXX")
trap 'rm -rf "$work"' EXIT
for stub in twlaunch.exe twlaunchw.exe; do
    path=build/win32/$stub
    if [ ! -f "$path" ]; then
        echo "stub-size: $path is missing (make build makes it)"
        exit 1
    fi
    # The build ships them stripped already; stripping a copy again shows
    # the size a user gets even from a tree built otherwise.
    i686-w64-mingw32-strip -o "$work/$stub" "$path"
    size=$(stat -c %s "$work/$stub")
    awk -v stub="$stub" -v size="$size" -v goal="$goal" 'BEGIN {
        printf "%-14s %8d bytes (%6.1f KiB), goal %d bytes (500 KiB): %s, ratio %.3f\n",
            stub, size, size / 1024, goal, size <= goal ? "met" : "NOT met", size / goal
    }'
done
