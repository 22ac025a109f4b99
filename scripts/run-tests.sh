#!/usr/bin/env bash
# Runs every test: the layer check of the includes, unit tests natively
# (sanitizers on) and for Windows under Wine through ctest, each fuzz target
# once over its seed corpus, then the integration tests on both targets,
# and ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
logs=build/test-logs
mkdir -p "$logs"

. scripts/wine-env.sh
wine_up || exit 1
trap wine_down EXIT

total_passed=0
total_failed=0
summary=()

echo "== layer order of the includes"
if bash scripts/check-layers.sh; then
    summary+=("layer check: passed")
else
    summary+=("layer check: FAILED")
    total_failed=$((total_failed + 1))
fi
# The check itself must catch an include that runs back up a layer.
probe=$(mktemp -d)
mkdir -p "$probe/scripts" "$probe/src/base" "$probe/src/core"
cp scripts/check-layers.sh "$probe/scripts/"
printf '#include "core/log.h"\n' >"$probe/src/base/probe.h"
if (cd "$probe" && LAYER_ROOTS=src bash scripts/check-layers.sh >/dev/null); then
    echo "layer check: an include from base/ of core/ was not reported"
    summary+=("layer check of a wrong include: FAILED")
    total_failed=$((total_failed + 1))
fi
rm -rf "$probe"

# ctest prints "N% tests passed, F tests failed out of T".
run_ctest() {
    local name=$1 dir=$2
    echo "== unit tests ($name)"
    ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 120 >"$logs/$name.log" 2>&1
    local status=$?
    grep -E 'tests passed|Failed|\*\*\*|FAILED' "$logs/$name.log" | tail -30
    local line failed all
    line=$(grep -E 'tests failed out of [0-9]+' "$logs/$name.log" | tail -1)
    if [ -z "$line" ]; then
        failed=1; all=1
        echo "ctest ($name) did not finish; see $logs/$name.log"
    else
        failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
        all=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
        [ $status -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
    fi
    summary+=("unit tests ($name): $((all - failed)) passed, $failed failed")
    total_passed=$((total_passed + all - failed))
    total_failed=$((total_failed + failed))
}

run_ctest native build/native
run_ctest win32 build/win32

echo "== soak: default runs and their failure paths leave nothing in the temporary area"
bash scripts/soak.sh 1000 >"$logs/soak.log" 2>&1
grep -E '^soak' "$logs/soak.log" | grep -v '^soak: '
tail -40 "$logs/soak.log" | grep -q FAILED && tail -40 "$logs/soak.log"
line=$(grep -E '^soak: [0-9]+ passed' "$logs/soak.log" | tail -1)
passed=$(sed -E 's/.* ([0-9]+) passed.*/\1/' <<<"$line")
failed=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
[ -z "$line" ] && { passed=0; failed=1; }
summary+=("soak: $passed passed, $failed failed")
total_passed=$((total_passed + passed))
total_failed=$((total_failed + failed))

echo "== fuzz targets over their seed corpora"
if bash scripts/fuzz.sh replay >"$logs/fuzz-replay.log" 2>&1; then
    tail -1 "$logs/fuzz-replay.log"
else
    cat "$logs/fuzz-replay.log" | tail -40
fi
line=$(grep -E '^fuzz corpus replay: [0-9]+ passed' "$logs/fuzz-replay.log" | tail -1)
passed=$(sed -E 's/.* ([0-9]+) passed.*/\1/' <<<"$line")
failed=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
[ -z "$line" ] && { passed=0; failed=1; }
summary+=("fuzz corpus replay: $passed passed, $failed failed")
total_passed=$((total_passed + passed))
total_failed=$((total_failed + failed))

echo "== integration tests (native and wine)"
/usr/bin/python3 -m pytest -q -p no:cacheprovider tests/integration ${PYTEST_ARGS:-} \
    2>&1 | tee "$logs/integration.log" | grep -vE '^\.+ *\[ *[0-9]+%\]$'
line=$(grep -E '[0-9]+ (passed|failed|error).* in [0-9.]+s' "$logs/integration.log" | tail -1)
count() { grep -oE "[0-9]+ $1" <<<"$line" | grep -oE '[0-9]+' || echo 0; }
passed=$(count passed); failed=$(( $(count failed) + $(count error) ))
[ -z "$line" ] && failed=$((failed + 1))
summary+=("integration tests: $passed passed, $failed failed")
total_passed=$((total_passed + passed))
total_failed=$((total_failed + failed))

echo
printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
