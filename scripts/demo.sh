#!/usr/bin/env bash
# Shows what a launcher file is for. Natively: packs the example application
# of examples/hello into one launcher file, runs it without any option (it
# finds the machine's JDK, proves it with Verify.jar and starts the
# application), then asks it as a tool for every JVM and to verify one.
# Under Wine: the same payload with the Windows stub, against the Java
# stand-in of tests/support placed as a JVM home on a drive of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
demo=$root/build/demo
rm -rf "$demo"
mkdir -p "$demo/native" "$demo/win32"

pack() {
    local tree=$1 output=$2
    build/native/twpack build -o "$output" -s "build/$tree/$3" \
        -m examples/hello/hello.manifest \
        -f "build/$tree/Verify.jar" -t verifier -i 4 \
        -f "build/$tree/hello.jar" -t application -i 5 >/dev/null
}

# Runs the launcher; prints its exit value without stopping the demo, and
# keeps it in $demo/last-exit for the summary.
run() {
    local status=0
    "$@" || status=$?
    echo "-> exit value $status"
    echo "$status" >"$demo/last-exit"
}

echo "== packing the example: twpack build -o hello -s twlaunch -m examples/hello/hello.manifest" \
     "-f Verify.jar ... -f hello.jar ..."
pack native "$demo/native/hello" twlaunch
build/native/twpack list "$demo/native/hello"

echo
echo "== native: ./hello --exit=3 (no launcher option; the argument goes to the application)"
(cd "$demo/native" && run ./hello --exit=3) | tee "$demo/native/run.txt"
native_exit=$(cat "$demo/last-exit")

cat >"$demo/native/all.tag" <<EOF
ACTION: SEARCH_ALL
LOGFILE: all.log
EOF
echo
echo "== native: ./hello -tw:in all.tag (ACTION: SEARCH_ALL, the drive scan kept to /usr/lib/jvm)"
echo "   answer: the count, then for each JVM its home and its matched-JVM file"
(cd "$demo/native" && TW_DRIVE_ROOTS=/usr/lib/jvm run ./hello -tw:silent -tw:in all.tag)

home=$(readlink -f "$(command -v java)")
home=${home%/bin/java}
for candidate in "$home" "$demo"; do
    cat >"$demo/native/verify.tag" <<EOF
ACTION: VERIFY_JVM
VERIFY_JVM_FILE: $root/examples/hello/linux.jvm
VERIFY_JVM_HOME: $candidate
EOF
    echo
    echo "== native: ./hello -tw:in verify.tag (ACTION: VERIFY_JVM of $candidate with linux.jvm)"
    (cd "$demo/native" && run ./hello -tw:silent -tw:in verify.tag)
done

# ---- A bundled runtime ----------------------------------------------------
# A jlink image of the machine's JDK (java.base alone, stripped) packed with
# the example; the runs have no JAVA_HOME, no java on PATH and only the
# example's Linux descriptor, so the bundled runtime is what they run on.
runtime=$demo/runtime
mkdir -p "$runtime/empty-path"
jdk=$(readlink -f "$(command -v java)")
jdk=${jdk%/bin/java}
echo
echo "== native with a bundled runtime: jlink --add-modules java.base --strip-debug" \
     "--no-man-pages --no-header-files --output image"
"$jdk/bin/jlink" --add-modules java.base --strip-debug --no-man-pages --no-header-files \
    --output "$runtime/image"
echo "   image: $(du -sh "$runtime/image" | cut -f1)"
runtime_args=(--runtime "$runtime/image")
build/native/twpack build -o "$runtime/hello" -s build/native/twlaunch \
    -f examples/hello/instructions.txt -t instructions -i 0 \
    -f examples/hello/launch.txt -t launch -i 1 \
    -f examples/hello/linux.jvm -t jvm -i 2 \
    -f build/native/Verify.jar -t verifier -i 4 \
    -f build/native/hello.jar -t application -i 5 "${runtime_args[@]}" >/dev/null
build/native/twpack list "$runtime/hello" | grep -i runtime || true
echo "   launcher file: $(stat -c %s "$runtime/hello") bytes"
for pass in first second; do
    echo
    echo "== native, $pass run of ./hello with the bundled runtime (JAVA_HOME unset, no java on PATH)"
    (cd "$runtime" && env -u JAVA_HOME PATH="$runtime/empty-path" TW_CACHE_DIR="$runtime/cache" \
        ./hello -tw:log "$runtime/$pass.log" --exit=0 | grep -oE '(Hello from|Running on) .*' || true)
    grep -E 'Unpacking the bundled runtime|Found the bundled runtime' "$runtime/$pass.log" |
        sed 's/^/   log: /'
done
echo "   runtime folders in the cache: $(ls "$runtime/cache/runtimes" | grep -v '\.lock$' | wc -l)"

# ---- Wine -------------------------------------------------------------------
# The stand-in's JVM home, on a drive of its own: the path hint
# \Program Files\Java\jdk-21 of windows.jvm is tried on every fixed drive.
drive=$demo/wine-drive
jvm_home="$drive/Program Files/Java/jdk-21"
mkdir -p "$jvm_home/bin"
cp build/win32/java.exe "$jvm_home/bin/java.exe"
printf 'os.name=Windows 10\njava.version=21.0.2\n' \
    >"$jvm_home/standin.properties"

. scripts/wine-env.sh
wine_up
drive_link=
cleanup() {
    [ -n "$drive_link" ] && rm -f "$drive_link"
    wine_down
}
trap cleanup EXIT
for letter in j k l m n o p q r s t u v w x y; do
    if [ ! -e "$WINEPREFIX/dosdevices/$letter:" ]; then
        drive_link=$WINEPREFIX/dosdevices/$letter:
        break
    fi
done
ln -s "$drive" "$drive_link"
drive_letter=$(basename "$drive_link" | tr a-z A-Z)
# Wine reads its drives when its server starts.
wine_down
wine_up

pack win32 "$demo/win32/hello.exe" twlaunch.exe
echo
echo "== wine: hello.exe --exit=3 (the same payload with the 32-bit Windows stub)"
echo "   No Windows JVM here: ${drive_letter}\\Program Files\\Java\\jdk-21 holds the Java stand-in"
echo "   of tests/support, which answers the verifier and reports how it was started."
report=$demo/win32/standin-report.txt
(cd "$demo/win32" &&
    TW_STANDIN_REPORT="Z:${report//\//\\}" TW_STANDIN_EXIT=3 \
    TW_STANDIN_STDOUT=$'(Java stand-in) started instead of the application\n' \
    run wine hello.exe --exit=3)
wine_exit=$(cat "$demo/last-exit")
echo "   the stand-in was started (after answering the verifier) with:"
awk '/^run$/ { last = "" } { last = last $0 "\n" } END { printf "%s", last }' "$report" |
    sed -n -e 's/^class=/     class /p' -e 's/^arg=/     argument /p' \
        -e 's/^option=\(-Dtw\.\)/     \1/p' | sed 's/\\\\/\\/g'

echo
echo "== summary"
greeting=$(grep -o -m1 'Hello from.*' "$demo/native/run.txt" || echo "(no greeting)")
echo "native: found $(sed -n 's/^  tw.jvm.home = //p' "$demo/native/run.txt"), verified it," \
     "ran hello.jar: \"$greeting\" -> exit value $native_exit"
echo "runtime: ran hello.jar on the bundled java.base image, unpacked by the first run into" \
     "$(ls -d "$runtime"/cache/runtimes/*/ | head -1) and found there by the second"
echo "wine:   found the stand-in in ${drive_letter}\\Program Files\\Java\\jdk-21," \
     "ran it in place of hello.jar -> exit value $wine_exit"
