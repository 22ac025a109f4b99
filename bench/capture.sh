#!/usr/bin/env bash
# Captured output against a console, natively: a launcher (build/bench,
# without sanitizers) whose Java program writes 64 MiB of numbered lines
# through a buffered stream, run with -tw:log (the output captured, then written
# to the run log), against the same launch with DISPLAY_CONSOLE 1 (the
# program writes straight to the launcher's output). Both outputs go to a
# file of the same file system. The two of a pair run in turn; the ratio is
# the median of 7 pairs' own ratios, with their spread. Then the peak memory
# of the launcher process alone during a captured run (its high-water mark,
# read from /proc every 2 ms; the JVM is a process of its own) against the
# size of the output. Goals: at most 1.3, a peak of at most 1.2 times the
# output plus 8 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# TW_BENCH_TREE names another build tree, to measure an older launcher.
tree=${TW_BENCH_TREE:-$root/build/bench}
launcher=$tree/twlaunch
packer=$tree/twpack
for program in "$launcher" "$packer"; do
    [ -x "$program" ] || { echo "capture: $program is missing (make bench builds it)"; exit 1; }
done
java=$(readlink -f "$(command -v java 2>/dev/null)" 2>/dev/null || true)
if [ -z "$java" ] || ! command -v javac >/dev/null; then
    echo "capture: no JDK on PATH, nothing measured"
    exit 0
fi
java_home=$(dirname "$(dirname "$java")")
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-capture-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bytes=$((64 * 1024 * 1024))

# The program: lines through a buffered PrintStream on the standard output,
# to exactly the number of bytes asked for. (System.out itself flushes each
# line, which makes the program's own writes cost more than any capture.)
mkdir -p "$work/classes"
cat >"$work/Lines.java" <<'EOF'
import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;

public class Lines {
    public static void main(String[] args) {
        System.setOut(new PrintStream(
            new BufferedOutputStream(new FileOutputStream(FileDescriptor.out), 65536), false));
        long left = Long.parseLong(args[0]);
        for (long number = 0; left > 0; ++number) {
            String line = "line " + number + " of what the program writes";
            if (line.length() + 1 > left) {
                System.out.print(line.substring(0, (int) left));
                break;
            }
            System.out.println(line);
            left -= line.length() + 1;
        }
        System.out.flush();
    }
}
EOF
javac -d "$work/classes" "$work/Lines.java"
(cd "$work/classes" && jar cf "$work/lines.jar" Lines.class)

cat >"$work/matched.jvm" <<EOF
DESC: the JDK of this machine
JVM_HOME: $java_home
JVM_EXE: bin/java
JVM_TEMP: 0
CLASSPATH: "-cp "
CLASSPATH_SEPARATOR: :
EOF
printf 'INSTRUCTIONS:\n  LAUNCH "%s" 0\n/:\n' "$work/matched.jvm" >"$work/instructions.txt"
for console in 0 1; do
    cat >"$work/launch$console.txt" <<EOF
DESC: Lines
DISPLAY_CONSOLE: $console
ARCHIVE: """%APPLICATION_ARCHIVE%()"""
COMMAND: """@JVM_HOME@/@JVM_EXE@"" %CP%() Lines $bytes"
EOF
    "$packer" build -o "$work/lines$console" -s "$launcher" \
        -f "$work/instructions.txt" -t instructions -i 0 \
        -f "$work/launch$console.txt" -t launch -i 1 \
        -f "$work/lines.jar" -t application -i 2 >/dev/null
done

captured() { rm -f "$work/run.log"; "$work/lines0" -tw:log "$work/run.log" >"$work/captured.out" 2>&1; }
console() { "$work/lines1" >"$work/console.out" 2>&1; }
micros() {
    local start=$EPOCHREALTIME
    (cd "$work" && "$@")
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

# A first run of each checks that the whole output arrived.
captured
logged=$(stat -c %s "$work/run.log")
[ "$logged" -gt "$bytes" ] || { echo "capture: the run log holds $logged bytes, less than the output"; exit 1; }
console
shown=$(stat -c %s "$work/console.out")
[ "$shown" -ge "$bytes" ] || { echo "capture: the console got $shown bytes, less than the output"; exit 1; }

: >"$work/pairs"
for _ in $(seq 7); do
    echo "$(micros captured) $(micros console)" >>"$work/pairs"
done

# The launcher's own high-water mark, sampled until it ends.
peak=$(cd "$work" && rm -f run.log && /usr/bin/python3 - "$work/lines0" -tw:log "$work/run.log" <<'EOF'
import subprocess, sys, time
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = 0
while child.poll() is None:
    try:
        with open(f"/proc/{child.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak = max(peak, int(line.split()[1]))
    except OSError:
        pass
    time.sleep(0.002)
print(peak)
EOF
)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(awk '{ print $1 }' "$work/pairs" | median)
b=$(awk '{ print $2 }' "$work/pairs" | median)
ratio=$(awk '{ print $1 / $2 }' "$work/pairs" | median)
low=$(awk '{ print $1 / $2 }' "$work/pairs" | sort -n | head -1)
high=$(awk '{ print $1 / $2 }' "$work/pairs" | sort -n | tail -1)
printf 'capture of 64 MiB of lines: captured with -tw:log %7.1f ms, DISPLAY_CONSOLE 1 %7.1f ms, ratio %5.2f (%4.2f-%4.2f, goal: at most 1.3); launcher peak %5.1f MiB, %4.2f x the output (goal: at most 1.2 x + 8 MiB = %5.1f MiB)\n' \
    "$(awk "BEGIN { print $a / 1000 }")" "$(awk "BEGIN { print $b / 1000 }")" "$ratio" "$low" "$high" \
    "$(awk "BEGIN { print $peak / 1024 }")" "$(awk "BEGIN { print $peak * 1024 / $bytes }")" \
    "$(awk "BEGIN { print 1.2 * $bytes / 1048576 + 8 }")"
