#!/usr/bin/env bash
# Packs the example payload into a launcher for both targets and runs it:
# natively and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
wine_up
trap wine_down EXIT

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo/native" "$demo/win32"

pack() {
    local stub=$1 output=$2
    build/native/twpack build -o "$output" -s "$stub" \
        -f examples/hello/instructions.txt -t instructions -i 0 \
        -f examples/hello/launch.txt -t launch -i 1
}

pack build/native/twlaunch "$demo/native/hello"
pack build/win32/twlaunch.exe "$demo/win32/hello.exe"

echo "== the payload of the Windows launcher"
build/native/twpack list "$demo/win32/hello.exe"

echo
echo "== native: hello -tw:version"
"$demo/native/hello" -tw:version
echo "== native: hello (runs the embedded instructions)"
"$demo/native/hello" && echo "exit value $?"
echo "== wine: hello.exe (the same launcher as a 32-bit Windows program)"
wine "$demo/win32/hello.exe" && echo "exit value $?"
echo "== wine: hello.exe -tw:extract (unpacks the payload)"
(cd "$demo/win32" && wine hello.exe -tw:extract && ls && echo "-- input.tag:" && cat input.tag)
