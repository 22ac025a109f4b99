#!/usr/bin/env bash
# The fuzz targets of fuzz/, built by clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer in build/fuzz.
#
#   fuzz.sh build            builds them
#   fuzz.sh replay           runs each target once over every input of its
#                            seed corpus fuzz/corpus/NAME (make test)
#   fuzz.sh run [SECONDS]    fuzzes all targets at once for SECONDS each
#                            (default 60), FUZZ_JOBS processes a target
#                            (default 1), only the targets named in
#                            FUZZ_TARGETS if set; new inputs are kept in
#                            build/fuzz/corpus/NAME, failing ones in
#                            build/fuzz/artifacts
set -uo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
seconds=${2:-60}
tree=build/fuzz

build() {
    mkdir -p build
    if [ ! -f "$tree/CMakeCache.txt" ]; then
        cmake -S . -B "$tree" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTW_FUZZ=ON \
            >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log"; exit 1; }
    fi
    echo "build: $tree"
    if ! cmake --build "$tree" -j "$(nproc)" --target fuzzers >"$tree.build.log" 2>&1; then
        grep -E 'error|Error' -A3 "$tree.build.log" | head -60
        echo "build: $tree failed; the whole log is $tree.build.log" >&2
        exit 1
    fi
    if grep -q 'warning:' "$tree.build.log"; then
        grep 'warning:' "$tree.build.log" | sort -u | head -20
    fi
}

# Every target of fuzz/, or for a run only those named in FUZZ_TARGETS.
targets() {
    if [ "$mode" = run ] && [ -n "${FUZZ_TARGETS:-}" ]; then
        tr ' ' '\n' <<<"$FUZZ_TARGETS" | grep -v '^$'
    else
        ls fuzz/*.cpp | sed 's|fuzz/||; s|\.cpp$||'
    fi
}

# Leaks are errors; an input that runs for 10 s is a hang.
options=(-timeout=10 -rss_limit_mb=2048 -detect_leaks=1)

replay() {
    local passed=0 failed=0 name log
    mkdir -p "$tree/logs"
    for name in $(targets); do
        log="$tree/logs/replay-$name.log"
        if "$tree/fuzz_$name" "${options[@]}" -runs=0 "fuzz/corpus/$name" >"$log" 2>&1; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "fuzz replay: $name FAILED"
            tail -30 "$log"
        fi
    done
    echo "fuzz corpus replay: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

run() {
    local name job runs total failed=0 jobs=${FUZZ_JOBS:-1}
    local pids=()
    mkdir -p "$tree/logs" "$tree/artifacts"
    for name in $(targets); do
        mkdir -p "$tree/corpus/$name"
        for job in $(seq "$jobs"); do
            "$tree/fuzz_$name" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
                -artifact_prefix="$tree/artifacts/$name-" "$tree/corpus/$name" "fuzz/corpus/$name" \
                >"$tree/logs/run-$name-$job.log" 2>&1 &
            pids+=("$!:$name:$job")
        done
    done
    echo "fuzz: $(targets | wc -l) targets for $seconds s each, $jobs process(es) a target"
    declare -A status executed
    for entry in "${pids[@]}"; do
        IFS=: read -r pid name job <<<"$entry"
        wait "$pid" || { status[$name]=FAILED; failed=$((failed + 1)); }
        runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$tree/logs/run-$name-$job.log" |
               grep -oE '[0-9]+$')
        executed[$name]=$(( ${executed[$name]:-0} + ${runs:-0} ))
    done
    for name in $(targets); do
        printf '%-24s %-6s %12s executions\n' "$name" "${status[$name]:-ok}" "${executed[$name]}"
        if [ "${status[$name]:-ok}" != ok ]; then
            grep -hE 'ERROR|SUMMARY|artifact' "$tree/logs/run-$name-"*.log | head -5
        fi
    done
    [ "$failed" -eq 0 ]
}

case "$mode" in
    build) build ;;
    replay) build && replay ;;
    run) build && run ;;
    *) echo "usage: fuzz.sh build | replay | run [SECONDS]" >&2; exit 2 ;;
esac
