#!/usr/bin/env bash
# The whole default run of the example launcher natively (find the JVM
# through the path hint /usr/lib/jvm/default-java of linux.jvm, verify it
# with Verify.jar, launch the application) against the two Java commands it
# runs, started directly one after the other with the same arguments. The
# launcher is the one of build/bench (no sanitizers). The two of a pair run
# in turn; the figures are medians of 21 pairs. Goal: at most 1.05 times.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
java_home=/usr/lib/jvm/default-java
for needed in build/bench/twlaunch build/bench/twpack build/bench/Verify.jar build/bench/hello.jar \
              "$java_home/bin/java"; do
    [ -e "$needed" ] || { echo "launch overhead: $needed is missing (make bench builds it)"; exit 0; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-launch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
build/bench/twpack build -o "$work/hello" -s build/bench/twlaunch -m examples/hello/hello.manifest \
    -f build/bench/Verify.jar -t verifier -i 4 -f build/bench/hello.jar -t application -i 5 >/dev/null
cp build/bench/Verify.jar build/bench/hello.jar "$work/"

# Without the cache of remembered verifications, so that every run verifies.
launcher() { (cd "$work" && TW_NO_CACHE=1 ./hello); }

# What the launcher runs (its log names both commands): the verifier, then
# the application with the launch script's properties and heap options.
direct() {
    (cd "$work" &&
     "$java_home/bin/java" -cp ":$work/Verify.jar:" Verify os.name java.version &&
     "$java_home/bin/java" -cp ":$work/hello.jar:" -Dtemp.dir="${TMPDIR:-/tmp}" \
         -Dtw.jvm.home="$java_home" -Dtw.jvm.temp=0 -Dtw.media.home="$work/hello.jar" \
         -Dtw.launcher.file="$work/hello" -Dtw.jvm.file="$work/jvm" -Dtw.external.home="$work" \
         -Xms20m -Xmx60m Hello)
}

micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

count_lre() { find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'LRE*' 2>/dev/null | wc -l; }
before=$(count_lre)
launcher >/dev/null 2>&1 || { echo "launch overhead: the launcher run failed"; exit 1; }
direct >/dev/null 2>&1 || { echo "launch overhead: the direct commands failed"; exit 1; }
: >"$work/pairs"
for _ in $(seq 21); do
    echo "$(micros launcher) $(micros direct)" >>"$work/pairs"
done
a=$(awk '{ print $1 }' "$work/pairs" | median)
b=$(awk '{ print $2 }' "$work/pairs" | median)
ratio=$(awk '{ print $1 / $2 }' "$work/pairs" | median)
printf 'default run %7.1f ms, the two Java commands %7.1f ms, ratio %5.3f (goal: at most 1.05)\n' \
    "$(awk "BEGIN { print $a / 1000 }")" "$(awk "BEGIN { print $b / 1000 }")" "$ratio"
after=$(count_lre)
[ "$after" -le "$before" ] || echo "launch overhead: $((after - before)) LRE entries left in the temporary directory"
