#!/usr/bin/env bash
# The example's default run natively, first and repeated. A first launch
# (an empty cache folder) finds the JVM through the path hint of linux.jvm,
# verifies it with Verify.jar and launches the application: it is compared
# with the two Java commands it runs, started directly one after the
# other. A repeat launch (the cache holding the first one's verification)
# only launches the application: it is compared with that one Java command.
# The launcher is the one of build/bench (no sanitizers). The runs of a
# pair alternate; the figures are medians of 21 pairs. Goals: at most 1.05
# times each.
set -euo pipefail
cd "$(dirname "$0")/.."
java_home=/usr/lib/jvm/default-java
for needed in build/bench/twlaunch build/bench/twpack build/bench/Verify.jar build/bench/hello.jar \
              "$java_home/bin/java"; do
    [ -e "$needed" ] || { echo "repeat launch: $needed is missing (make bench builds it)"; exit 0; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-repeat-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
build/bench/twpack build -o "$work/hello" -s build/bench/twlaunch -m examples/hello/hello.manifest \
    -f build/bench/Verify.jar -t verifier -i 4 -f build/bench/hello.jar -t application -i 5 >/dev/null
cp build/bench/Verify.jar build/bench/hello.jar "$work/"

first() { rm -rf "$work/cache"; (cd "$work" && TW_CACHE_DIR="$work/cache" ./hello); }
repeat() { (cd "$work" && TW_CACHE_DIR="$work/warm" ./hello); }

verifier() { (cd "$work" && "$java_home/bin/java" -cp ":$work/Verify.jar:" Verify os.name java.version); }
application() {
    (cd "$work" &&
     "$java_home/bin/java" -cp ":$work/hello.jar:" -Dtemp.dir="${TMPDIR:-/tmp}" \
         -Dtw.jvm.home="$java_home" -Dtw.jvm.temp=0 -Dtw.media.home="$work/hello.jar" \
         -Dtw.launcher.file="$work/hello" -Dtw.jvm.file="$work/jvm" -Dtw.external.home="$work" \
         -Xms20m -Xmx60m Hello)
}
both() { verifier && application; }

micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() {
    local name=$1 pairs=$2 against=$3
    local a b ratio
    a=$(awk '{ print $1 }' "$pairs" | median)
    b=$(awk '{ print $2 }' "$pairs" | median)
    ratio=$(awk '{ print $1 / $2 }' "$pairs" | median)
    printf '%-15s %7.1f ms, %-21s %7.1f ms, ratio %5.3f (goal: at most 1.05)\n' "$name" \
        "$(awk "BEGIN { print $a / 1000 }")" "$against" "$(awk "BEGIN { print $b / 1000 }")" "$ratio"
}

first >/dev/null 2>&1 || { echo "repeat launch: the first launch failed"; exit 1; }
both >/dev/null 2>&1 || { echo "repeat launch: the direct commands failed"; exit 1; }
# The warm cache: one launch, whose log must show that the next one uses it.
(cd "$work" && TW_CACHE_DIR="$work/warm" ./hello >/dev/null 2>&1)
(cd "$work" && TW_CACHE_DIR="$work/warm" ./hello -tw:log "$work/repeat.log" >/dev/null 2>&1)
grep -q "Using the remembered verification of" "$work/repeat.log" ||
    { echo "repeat launch: the repeat launch verified again"; exit 1; }
: >"$work/first"
: >"$work/repeat"
for _ in $(seq 21); do
    echo "$(micros first) $(micros both)" >>"$work/first"
    echo "$(micros repeat) $(micros application)" >>"$work/repeat"
done
report "first launch" "$work/first" "the two Java commands"
report "repeat launch" "$work/repeat" "the one Java command"
