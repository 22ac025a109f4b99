#!/usr/bin/env bash
# Shows what a launcher file is for. Natively: packs the example application
# of examples/hello into one launcher file, runs it without any option (it
# finds the machine's JDK, proves it with Verify.jar and starts the
# application), then asks it as a tool for every JVM and to verify one.
# Under Wine: the same payload with the Windows stub, against the Java
# stand-in of tests/support placed as a JVM home on a drive of its own;
# then the windowed launcher on the virtual display (its progress window,
# its splash and the stand-in's window, a "no JVM" message box), with
# screenshots saved in build/demo/screens.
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

# ---- the windowed launcher ------------------------------------------------
# The same example for the windowed stub, its application's output going
# to the run log. The descriptor verifies at every start (VERIFY_CACHE 0),
# so that the stand-in's verifier answer, slowed down, shows the progress
# window; a copy that asks for Java 99 finds no JVM.
screens=$demo/screens
gui=$demo/win32/gui
mkdir -p "$screens" "$gui"
cp examples/hello/instructions.txt examples/hello/linux.jvm examples/hello/hello.manifest "$gui/"
sed 's/^DISPLAY_CONSOLE: 1/DISPLAY_CONSOLE: 0/' examples/hello/launch.txt >"$gui/launch.txt"
{ cat examples/hello/windows.jvm; echo "VERIFY_CACHE: 0"; } >"$gui/windows.jvm"
python3 tests/integration/support/screens.py --splash "$gui/splash.png" 320 180 40 110 200
pack_gui() {
    build/native/twpack build -o "$1" -s build/win32/twlaunch.exe --gui -m "$gui/hello.manifest" \
        -f build/win32/Verify.jar -t verifier -i 4 -f build/win32/hello.jar -t application -i 5 \
        "${@:2}" >/dev/null
}
twwin() { wine build/win32/twwindows.exe "$@" </dev/null >/dev/null 2>&1; }
shot() {
    sleep 0.5
    if python3 tests/integration/support/screens.py "$screens/$1.png"; then
        echo "   screenshot: $screens/$1.png"
    else
        echo "   (no screenshot of $1)"
    fi
}
gui_exits=()
gui_run() {
    local status=0
    "$@" || status=$?
    gui_exits+=("$status")
}
if [ -z "${DISPLAY:-}" ]; then
    echo
    echo "== windowed launcher: skipped, there is no display (scripts/setup.sh installs xvfb)"
else
    # The session's desktop first, by a program without windows of its own.
    twwin foreground
    pack_gui "$gui/Hello.exe"
    echo
    echo "== wine, windowed: Hello.exe (twpack build --gui), the verifier's answer slowed to 3 s"
    (cd "$gui" && TW_STANDIN_SLEEP=3000 wine Hello.exe </dev/null >/dev/null 2>&1) &
    if twwin wait Hello.exe 20 "Searching for Java"; then shot 1-progress; fi
    gui_run wait $!

    pack_gui "$gui/HelloSplash.exe" --splash "$gui/splash.png"
    echo
    echo "== wine, windowed: HelloSplash.exe (--splash splash.png); the stand-in opens its window"
    echo "   after 2 s, and the splash goes"
    (cd "$gui" && TW_STANDIN_SLEEP=4500 TW_STANDIN_WINDOW="Hello Tarrowind (Java stand-in)" \
        TW_STANDIN_WINDOW_DELAY=2000 wine HelloSplash.exe </dev/null >/dev/null 2>&1) &
    sleep 1.5 && shot 2-splash
    if twwin wait java.exe 30 "Hello Tarrowind (Java stand-in)"; then shot 3-application; fi
    gui_run wait $!

    sed 's/java.version=>=1.8/java.version=>=99/' "$gui/windows.jvm" >"$gui/windows99.jvm"
    sed 's/^FILE_4: windows.jvm/FILE_4: windows99.jvm/' "$gui/hello.manifest" >"$gui/nojava.manifest"
    printf 'DOWNLOAD_URL: https://example.com/java\n' >>"$gui/launch.txt"
    build/native/twpack build -o "$gui/NoJava.exe" -s build/win32/twlaunch.exe --gui \
        -m "$gui/nojava.manifest" -f build/win32/Verify.jar -t verifier -i 4 \
        -f build/win32/hello.jar -t application -i 5 >/dev/null
    echo
    echo "== wine, windowed: NoJava.exe, whose descriptor asks for Java 99 (DOWNLOAD_URL given)"
    (cd "$gui" && wine NoJava.exe </dev/null >/dev/null 2>&1) &
    if twwin wait NoJava.exe 30 "OK"; then
        shot 4-no-jvm
        twwin press NoJava.exe 10 OK
    fi
    gui_run wait $!
    echo "   exit values: Hello.exe ${gui_exits[0]:-?}, HelloSplash.exe ${gui_exits[1]:-?}," \
         "NoJava.exe ${gui_exits[2]:-?} (3: no JVM)"
fi

echo
echo "== summary"
greeting=$(grep -o -m1 'Hello from.*' "$demo/native/run.txt" || echo "(no greeting)")
echo "native: found $(sed -n 's/^  tw.jvm.home = //p' "$demo/native/run.txt"), verified it," \
     "ran hello.jar: \"$greeting\" -> exit value $native_exit"
echo "runtime: ran hello.jar on the bundled java.base image, unpacked by the first run into" \
     "$(ls -d "$runtime"/cache/runtimes/*/ | head -1) and found there by the second"
echo "wine:   found the stand-in in ${drive_letter}\\Program Files\\Java\\jdk-21," \
     "ran it in place of hello.jar -> exit value $wine_exit"
if compgen -G "$screens/*.png" >/dev/null; then
    echo "windowed: screenshots of the virtual display in $screens/"
fi
