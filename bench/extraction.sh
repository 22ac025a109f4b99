#!/usr/bin/env bash
# Extraction against cp: `-tw:extract` of a launcher (build/bench, without
# sanitizers) whose one entry is 16 MiB, 256 MiB and 1 GiB of random bytes,
# against `cp` of the same bytes, both from a warm page cache into the same
# file system. The two of a pair run in turn; the figures are medians of 5
# pairs (9 for 16 MiB), with the peak memory of the whole process; the last
# line is the row of the three ratios with their spread (lowest-highest of
# the pairs). The packer starts the entry at a page boundary, so the system
# copies it without passing it through the launcher's memory, as cp does.
# Goals: at most 1.05 times cp at every size, at most 8 MiB, a cost per MiB
# that stays the same from size to size.
#
# Under Wine (when build/win32 holds the launcher and Wine is installed) the
# same for 16 and 64 MiB against cmd's copy of the same file: there the
# launcher reads and writes through its buffer.
set -euo pipefail
cd "$(dirname "$0")/.."
# TW_BENCH_TREE names another build tree, to measure an older launcher.
tree=${TW_BENCH_TREE:-$(pwd)/build/bench}
launcher=$tree/twlaunch
packer=$tree/twpack
for program in "$launcher" "$packer"; do
    [ -x "$program" ] || { echo "extraction: $program is missing (make bench builds it)"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-extraction-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command in directory $1 and prints "microseconds peak-KiB".
timed() {
    local directory=$1; shift
    local start end
    start=$EPOCHREALTIME
    (cd "$directory" && /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1)
    end=$EPOCHREALTIME
    echo "$(( ${end/./} - ${start/./} )) $(cat "$work/peak")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The lowest and highest of a column of numbers, as "low-high".
spread() { sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f-%.2f", low, high }'; }
row=""

for mebibytes in 16 256 1024; do
    head -c $((mebibytes * 1024 * 1024)) /dev/urandom >"$work/payload.bin"
    "$packer" build -o "$work/launcher" -s "$launcher" \
        -f "$work/payload.bin" -t application -i 0 >/dev/null
    mkdir -p "$work/extracted" "$work/copied"
    pairs=$([ "$mebibytes" -eq 16 ] && echo 9 || echo 5)
    : >"$work/pairs"
    for round in $(seq 0 "$pairs"); do
        extract=$(timed "$work/extracted" "$work/launcher" -tw:extract)
        cmp -s "$work/payload.bin" "$work/extracted/payload.bin" || { echo "extraction differs"; exit 1; }
        rm -f "$work/extracted/"*
        copy=$(timed "$work/copied" cp "$work/payload.bin" payload.bin)
        rm -f "$work/copied/"*
        [ "$round" -gt 0 ] && echo "$extract $copy" >>"$work/pairs"  # round 0 warms up
    done
    extract=$(awk '{ print $1 }' "$work/pairs" | median)
    copy=$(awk '{ print $3 }' "$work/pairs" | median)
    ratio=$(awk '{ print $1 / $3 }' "$work/pairs" | median)
    peak=$(awk '{ print $2 }' "$work/pairs" | median)
    printf '%5s MiB: extraction %8.1f ms (%6.2f ms/MiB, peak %5.1f MiB), cp %8.1f ms, ratio %5.2f\n' \
        "$mebibytes" "$(awk "BEGIN { print $extract / 1000 }")" \
        "$(awk "BEGIN { print $extract / 1000 / $mebibytes }")" \
        "$(awk "BEGIN { print $peak / 1024 }")" "$(awk "BEGIN { print $copy / 1000 }")" "$ratio"
    row="$row $(printf '%s MiB %.2f (%s)' "$mebibytes" "$ratio" "$(awk '{ print $1 / $3 }' "$work/pairs" | spread)")"
    rm -f "$work/launcher" "$work/payload.bin"
done
echo "extraction / cp, medians of pairs (spread):$row (goal: at most 1.05)"

# Under Wine: the Windows launcher against cmd's copy, each a Wine process.
windows=$(pwd)/build/win32/twlaunch.exe
if [ -f "$windows" ] && command -v wine >/dev/null; then
    . scripts/wine-env.sh
    wine_up
    trap 'wine_down; rm -rf "$work"' EXIT
    cp "$windows" "$work/stub.exe"
    wrow=""
    for mebibytes in 16 64; do
        head -c $((mebibytes * 1024 * 1024)) /dev/urandom >"$work/payload.bin"
        "$packer" build -o "$work/launcher.exe" -s "$work/stub.exe" \
            -f "$work/payload.bin" -t application -i 0 >/dev/null
        mkdir -p "$work/extracted" "$work/copied"
        : >"$work/pairs"
        for round in $(seq 0 5); do
            extract=$(timed "$work/extracted" wine "$work/launcher.exe" -tw:extract)
            cmp -s "$work/payload.bin" "$work/extracted/payload.bin" || { echo "extraction under Wine differs"; exit 1; }
            rm -f "$work/extracted/"*
            copy=$(timed "$work/copied" wine cmd /c copy /b '..\payload.bin' payload.bin)
            cmp -s "$work/payload.bin" "$work/copied/payload.bin" || { echo "copy under Wine differs"; exit 1; }
            rm -f "$work/copied/"*
            [ "$round" -gt 0 ] && echo "$extract $copy" >>"$work/pairs"
        done
        ratio=$(awk '{ print $1 / $3 }' "$work/pairs" | median)
        printf '%5s MiB under Wine: extraction %8.1f ms, copy %8.1f ms, ratio %5.2f\n' "$mebibytes" \
            "$(awk '{ print $1 }' "$work/pairs" | median | awk '{ print $1 / 1000 }')" \
            "$(awk '{ print $3 }' "$work/pairs" | median | awk '{ print $1 / 1000 }')" "$ratio"
        wrow="$wrow $(printf '%s MiB %.2f (%s)' "$mebibytes" "$ratio" "$(awk '{ print $1 / $3 }' "$work/pairs" | spread)")"
        rm -f "$work/launcher.exe" "$work/payload.bin"
    done
    echo "extraction / copy under Wine, medians of pairs (spread):$wrow"
fi
