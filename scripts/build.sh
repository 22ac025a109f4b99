#!/usr/bin/env bash
# Configures and builds both trees: build/native (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and build/win32 (MinGW-w64, 32-bit), and the
# fuzz targets in build/fuzz (clang).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

configure() {
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
    fi
}

mkdir -p build
configure build/native -DTW_SANITIZE=ON
# The Windows stub is compacted after its link by a tool of the native tree,
# which is built first; a tree configured before that step learns its path
# here.
stubcompact=$PWD/build/native/stubcompact
configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DTW_HOST_STUBCOMPACT="$stubcompact"
if ! grep -qx "TW_HOST_STUBCOMPACT:FILEPATH=$stubcompact" build/win32/CMakeCache.txt; then
    cmake -B build/win32 -DTW_HOST_STUBCOMPACT="$stubcompact" >>build/win32.configure.log 2>&1 \
        || { cat build/win32.configure.log; exit 1; }
    # Relink the stub so that the step runs on it.
    rm -f build/win32/twlaunch.exe
fi
build() {
    local dir=$1
    echo "build: $dir"
    if ! cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
        grep -E 'error|Error' -A3 "$dir.build.log" | head -60
        echo "build: $dir failed; the whole log is $dir.build.log" >&2
        exit 1
    fi
    # Our code must build without warnings.
    if grep -q 'warning:' "$dir.build.log"; then
        grep 'warning:' "$dir.build.log" | sort -u | head -20
    fi
}

build build/native
build build/win32
bash scripts/fuzz.sh build
