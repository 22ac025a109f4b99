# Wine test environment: source this file, then call wine_up before the
# tests and wine_down after them.
#
# A dedicated 32-bit prefix under the build tree (never ~/.wine), created
# once; the server is started detached so that runs whose output is a pipe
# do not wait for Wine's background processes.

TW_ROOT=${TW_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${TW_WINEPREFIX:-$TW_ROOT/build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# The virtual X server that Wine draws the windowed launcher's windows on,
# and that the tests take screenshots of: one of our own on a free display
# (Xvfb picks it), unless the shell has a display already.
TW_XVFB_PID=
tw_display_up() {
    [ -n "${DISPLAY:-}" ] && return 0
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "wine: Xvfb is missing (scripts/setup.sh installs it); windows are drawn nowhere" >&2
        return 0
    fi
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" </dev/null >/dev/null 2>&1 &
    TW_XVFB_PID=$!
    local tries=0
    while [ ! -s "$number_file" ] && [ $tries -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    if [ ! -s "$number_file" ]; then
        echo "wine: Xvfb did not start" >&2
        kill "$TW_XVFB_PID" 2>/dev/null || true
        TW_XVFB_PID=
        rm -f "$number_file"
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    rm -f "$number_file"
}

tw_display_down() {
    if [ -n "$TW_XVFB_PID" ]; then
        kill "$TW_XVFB_PID" 2>/dev/null || true
        wait "$TW_XVFB_PID" 2>/dev/null || true
        TW_XVFB_PID=
        unset DISPLAY
    fi
}

wine_up() {
    tw_display_up || return 1
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating the test prefix $WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        wineboot -i </dev/null >/dev/null 2>&1 || { echo "wine: wineboot failed" >&2; return 1; }
        wineserver -w
    fi
    # Drive Z: is the whole Linux file system. Listed as a network drive it
    # is no fixed drive, so that a disk scan under Wine stays off it; the
    # drive list is read when the server starts.
    if ! grep -q '^"z:"="network"' "$WINEPREFIX/system.reg" 2>/dev/null; then
        wine reg add 'HKLM\Software\Wine\Drives' /v z: /d network /f </dev/null >/dev/null 2>&1 \
            || { echo "wine: cannot mark drive Z: as a network drive" >&2; return 1; }
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # Without an X display windows need Wine's null display driver, or
    # creating one fails; the windowed launcher's tests read its windows
    # through the Wine server all the same.
    # With a display (a virtual X server for screenshots) the usual driver
    # draws them there.
    if [ -z "${DISPLAY:-}" ] && ! grep -q '^"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 \
            || { echo "wine: cannot choose the null display driver" >&2; return 1; }
        # The desktop process started without a driver: start afresh.
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    elif [ -n "${DISPLAY:-}" ] && grep -q '^"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f </dev/null >/dev/null 2>&1 || true
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # No window manager runs on the virtual display: Wine draws the title
    # bars and frames itself, as Windows would show them.
    if [ -n "${DISPLAY:-}" ] && ! grep -q '^"Decorated"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1 || true
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running is fine
    wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine: cannot start programs" >&2; return 1; }
}

wine_down() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    tw_display_down
}
