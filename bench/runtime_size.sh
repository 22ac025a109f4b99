#!/usr/bin/env bash
# A bundled runtime: a jlink image of the machine's JDK (java.base only,
# stripped) packed with `twpack build --runtime` into the launcher of
# build/bench (no sanitizers). Prints the image, its archive and the
# launcher file, the launcher's bytes beyond the archive (goal: at most
# 1 MiB), and how long packing takes (median of 5) against `zip -q -r` of
# the same folder at the same (default) level.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=$(pwd)/build/bench/twlaunch
packer=$(pwd)/build/bench/twpack
for program in "$launcher" "$packer"; do
    [ -x "$program" ] || { echo "runtime size: $program is missing (make bench builds it)"; exit 1; }
done
command -v jlink >/dev/null || { echo "runtime size: no jlink on PATH"; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-runtime-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

jlink --add-modules java.base --strip-debug --no-man-pages --no-header-files --output "$work/image"

micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/pack"
: >"$work/zip"
for round in 1 2 3 4 5; do
    rm -f "$work/launcher" "$work/image.zip"
    micros "$packer" build -o "$work/launcher" -s "$launcher" --runtime "$work/image" >>"$work/pack"
    micros sh -c "cd '$work/image' && zip -q -r -X '$work/image.zip' ." >>"$work/zip"
done

image=$(du -sb "$work/image" | cut -f1)
files=$(find "$work/image" -type f | wc -l)
stub=$(stat -c %s "$launcher")
total=$(stat -c %s "$work/launcher")
# The entry's length, from the index (twpack list's runtime row).
archive=$("$packer" list "$work/launcher" | awk '$2 == "RuntimeArchive" { print $5 }')
beyond=$(( total - archive ))
printf '%-34s %12s\n' "jlink image (java.base, $files files)" "$image bytes"
printf '%-34s %12s\n' "runtime archive (the entry)" "$archive bytes"
printf '%-34s %12s\n' "zip -q -r of the same folder" "$(stat -c %s "$work/image.zip") bytes"
printf '%-34s %12s\n' "launcher stub" "$stub bytes"
printf '%-34s %12s\n' "launcher file" "$total bytes"
printf '%-34s %12s   goal <= 1048576: %s\n' "launcher file - archive" "$beyond bytes" \
    "$([ "$beyond" -le 1048576 ] && echo met || echo MISSED)"
printf '%-34s %9.3f s\n' "twpack build --runtime (median)" \
    "$(median <"$work/pack" | awk '{ print $1 / 1e6 }')"
printf '%-34s %9.3f s\n' "zip -q -r (median)" "$(median <"$work/zip" | awk '{ print $1 / 1e6 }')"
