#!/usr/bin/env bash
# A bundled runtime: a jlink image of the machine's JDK (java.base only,
# stripped) packed with `twpack build --runtime` into the Linux launcher of
# build/bench (no sanitizers) and into the Windows stub of build/win32 (the
# same image with bin/java named bin/java.exe, as no Windows runtime can be
# had here). Prints the image, its archive and each launcher file, the
# launcher's bytes beyond the archive (goal: at most 1 MiB), and how long
# packing takes (median of 5) against `zip -q -r` of the same folder at the
# same (default) level.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=$(pwd)/build/bench/twlaunch
packer=$(pwd)/build/bench/twpack
windows_stub=$(pwd)/build/win32/twlaunch.exe
for program in "$launcher" "$packer" "$windows_stub"; do
    [ -x "$program" ] || { echo "runtime size: $program is missing (make bench builds it)"; exit 1; }
done
command -v jlink >/dev/null || { echo "runtime size: no jlink on PATH"; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-runtime-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

jlink --add-modules java.base --strip-debug --no-man-pages --no-header-files --output "$work/image"
cp -a "$work/image" "$work/windows-image"
mv "$work/windows-image/bin/java" "$work/windows-image/bin/java.exe"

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

"$packer" build -o "$work/launcher.exe" -s "$windows_stub" --runtime "$work/windows-image" >/dev/null 2>&1

image=$(du -sb "$work/image" | cut -f1)
files=$(find "$work/image" -type f | wc -l)
printf '%-40s %12s\n' "jlink image (java.base, $files files)" "$image bytes"
printf '%-40s %12s\n' "zip -q -r of the same folder" "$(stat -c %s "$work/image.zip") bytes"
for pair in "Linux:$launcher:$work/launcher" "Windows:$windows_stub:$work/launcher.exe"; do
    IFS=: read -r platform stub output <<<"$pair"
    total=$(stat -c %s "$output")
    # The entry's length, from the index (twpack list's table).
    archive=$("$packer" list "$output" | awk '$2 == "RuntimeArchive" { print $5 }')
    beyond=$(( total - archive ))
    printf '%-40s %12s\n' "$platform: runtime archive (the entry)" "$archive bytes"
    printf '%-40s %12s\n' "$platform: launcher stub" "$(stat -c %s "$stub") bytes"
    printf '%-40s %12s\n' "$platform: launcher file" "$total bytes"
    printf '%-40s %12s   goal <= 1048576: %s\n' "$platform: launcher file - archive" \
        "$beyond bytes" "$([ "$beyond" -le 1048576 ] && echo met || echo MISSED)"
done
printf '%-40s %9.3f s\n' "twpack build --runtime (median)" \
    "$(median <"$work/pack" | awk '{ print $1 / 1e6 }')"
printf '%-40s %9.3f s\n' "zip -q -r (median)" "$(median <"$work/zip" | awk '{ print $1 / 1e6 }')"
