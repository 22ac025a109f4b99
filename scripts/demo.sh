#!/usr/bin/env bash
# Runs the launcher natively and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
wine_up
trap wine_down EXIT

echo "== native: build/native/twlaunch -tw:version"
build/native/twlaunch -tw:version
echo "== wine: build/win32/twlaunch.exe -tw:version"
wine build/win32/twlaunch.exe -tw:version
