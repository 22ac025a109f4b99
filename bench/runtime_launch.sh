#!/usr/bin/env bash
# A launcher file with a bundled runtime (a jlink image of the machine's
# JDK, java.base alone, stripped), natively. First: the launcher's
# unpacking of the runtime into an empty cache folder (build/bench's
# runtime_unpack, the launcher's own code) against `unzip -q` of the same
# archive into the same file system; goal at most 1.3. Later: a run that
# finds the runtime and its verification in the cache against the unpacked
# runtime's java started directly on the application; goal at most 1.05.
# The runs of a pair alternate; the figures are medians of PAIRS pairs
# (11 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
for needed in build/bench/twlaunch build/bench/twpack build/bench/runtime_unpack \
              build/bench/Verify.jar build/bench/hello.jar; do
    [ -e "$needed" ] || { echo "runtime launch: $needed is missing (make bench builds it)"; exit 0; }
done
command -v unzip >/dev/null || { echo "runtime launch: unzip is missing (scripts/setup.sh)"; exit 0; }
jdk=$(readlink -f "$(command -v java)")
jdk=${jdk%/bin/java}
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-runtime-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$jdk/bin/jlink" --add-modules java.base --strip-debug --no-man-pages --no-header-files \
    --output "$work/image"
runtime_args=(--runtime "$work/image")
build/bench/twpack build -o "$work/hello" -s build/bench/twlaunch \
    -f examples/hello/instructions.txt -t instructions -i 0 -f examples/hello/launch.txt -t launch -i 1 \
    -f examples/hello/linux.jvm -t jvm -i 2 -f build/bench/Verify.jar -t verifier -i 4 \
    -f build/bench/hello.jar -t application -i 5 "${runtime_args[@]}" >/dev/null 2>&1
mkdir -p "$work/extract"
# The archive as the launcher file holds it.
(cd "$work/extract" && "$work/hello" -tw:extract >/dev/null 2>&1) || true
archive=$(ls "$work"/extract/runtime-*.zip 2>/dev/null | head -1 || true)
[ -n "$archive" ] || { echo "runtime launch: no runtime archive to time unzip on"; exit 1; }
cp build/bench/hello.jar "$work/"

micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() {
    local name=$1 pairs=$2 against=$3 goal=$4 a b ratio
    a=$(awk '{ print $1 }' "$pairs" | median)
    b=$(awk '{ print $2 }' "$pairs" | median)
    ratio=$(awk '{ print $1 / $2 }' "$pairs" | median)
    printf '%-16s %7.1f ms, %-24s %7.1f ms, ratio %5.3f (goal: at most %s)\n' "$name" \
        "$(awk "BEGIN { print $a / 1000 }")" "$against" "$(awk "BEGIN { print $b / 1000 }")" \
        "$ratio" "$goal"
}

unpack() { rm -rf "$work/cache"; build/bench/runtime_unpack "$work/hello" "$work/cache"; }
unzipped() { rm -rf "$work/unzip"; unzip -q "$archive" -d "$work/unzip"; }
# Both sides replace their subshell with the program, so that neither pays
# for a process of its own more (env, a fork) than the other.
later() { (cd "$work" && unset JAVA_HOME && TW_CACHE_DIR="$work/warm" exec ./hello); }

unpack >/dev/null || { echo "runtime launch: the unpacking failed"; exit 1; }
home=$(ls -d "$work"/cache/runtimes/*/ | head -1)
home=${home%/}
direct() {
    (cd "$work" &&
     exec "$home/bin/java" -cp ":$work/hello.jar:" -Dtemp.dir="${TMPDIR:-/tmp}" \
         -Dtw.jvm.home="$home" -Dtw.jvm.temp=0 -Dtw.media.home="$work/hello.jar" \
         -Dtw.launcher.file="$work/hello" -Dtw.jvm.file="$work/jvm" -Dtw.external.home="$work" \
         -Xms20m -Xmx60m Hello)
}
# The warm cache: one run unpacks and verifies, the next must find both.
later >/dev/null 2>&1
(cd "$work" && env -u JAVA_HOME TW_CACHE_DIR="$work/warm" ./hello -tw:log "$work/later.log" >/dev/null 2>&1)
grep -q "Found the bundled runtime in the cache" "$work/later.log" ||
    { echo "runtime launch: the later run did not find the runtime"; exit 1; }
: >"$work/first"
: >"$work/later"
for _ in $(seq "${PAIRS:-11}"); do
    echo "$(micros unpack) $(micros unzipped)" >>"$work/first"
    echo "$(micros later) $(micros direct)" >>"$work/later"
done
echo "archive: $(stat -c %s "$archive") bytes; launcher file: $(stat -c %s "$work/hello") bytes"
report "first unpacking" "$work/first" "unzip -q of the archive" 1.3
report "later run" "$work/later" "the runtime's java" 1.05
