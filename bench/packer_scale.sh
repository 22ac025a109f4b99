#!/usr/bin/env bash
# The packer at scale: `twpack build` (release tree build/bench) of payloads
# of 1,000, 3,000, 10,000 and 30,000 small class path archives named by a
# manifest, then `twpack list`, `twpack check` and the launcher's own
# `-tw:extract` of the largest file. A round builds every size once, in
# turn; the figures are medians of 5 rounds (after one that warms up), with
# the spread (lowest to highest). The ratios are medians of the ratios within
# a round. Goal: the build of 30,000 entries within 10 times that of 3,000
# (a build whose time grows with the square of the count gives 100).
set -euo pipefail
cd "$(dirname "$0")/.."
packer=$(pwd)/build/bench/twpack
launcher=$(pwd)/build/bench/twlaunch
for program in "$packer" "$launcher"; do
    [ -x "$program" ] || { echo "packer scale: $program is missing (make bench builds it)"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-packer-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
sizes="1000 3000 10000 30000"
rounds=5

# A directory per size: the archives (64 bytes each) and the manifest that
# names them, written by awk rather than one process per file.
for count in $sizes; do
    mkdir -p "$work/$count"
    awk -v n="$count" -v dir="$work/$count" -v stub="$launcher" 'BEGIN {
        manifest = dir "/payload.manifest"
        print "STUB: " stub > manifest
        for (i = 1; i <= n; i++) {
            name = sprintf("lib%05d.jar", i)
            printf "PK%062d", i > (dir "/" name)
            close(dir "/" name)
            printf "FILE_%d: %s\nTYPE_%d: 3\nID_%d: %d\n", i, name, i, i, i > manifest
        }
        close(manifest)
    }'
done

micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "packer scale: $* failed" >&2; exit 1; }
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.1f-%.1f", low / 1000, high / 1000 }'; }

: >"$work/rounds"
for round in $(seq 0 "$rounds"); do
    line=""
    for count in $sizes; do
        line="$line $(micros "$packer" build -o "$work/$count/app" -m "$work/$count/payload.manifest")"
    done
    [ "$round" -gt 0 ] && echo "$line" >>"$work/rounds"  # round 0 warms up
done
column=1
for count in $sizes; do
    values=$(awk -v c="$column" '{ print $c }' "$work/rounds")
    printf 'build %6d entries: %9.1f ms (spread %s ms)\n' "$count" \
        "$(echo "$values" | median | awk '{ print $1 / 1000 }')" "$(echo "$values" | spread)"
    column=$((column + 1))
done
ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$work/rounds" | median; }
printf 'build ratio 30,000 / 3,000: %.2f (goal: at most 10); 10,000 / 1,000: %.2f\n' \
    "$(ratio 4 2)" "$(ratio 3 1)"

# Reading the largest file back: the packer's list and check, and the
# launcher's extraction of every entry.
largest="$work/30000/app"
mkdir -p "$work/extracted"
for what in list check extract; do
    : >"$work/times"
    for _ in $(seq "$rounds"); do
        case $what in
            list|check) micros "$packer" "$what" "$largest" >>"$work/times" ;;
            extract)
                rm -rf "$work/extracted" && mkdir "$work/extracted"
                (cd "$work/extracted" && micros "$largest" -tw:extract) >>"$work/times" ;;
        esac
    done
    printf '%-7s 30000 entries: %9.1f ms (spread %s ms)\n' "$what" \
        "$(median <"$work/times" | awk '{ print $1 / 1000 }')" "$(spread <"$work/times")"
done
[ "$(find "$work/extracted" -name 'lib*.jar' | wc -l)" -eq 30000 ] \
    || echo "packer scale: the extraction did not write every entry"
