"""The windowed launcher under Wine: building launcher files with
twlaunchw.exe (twpack build --gui), starting them in the background, and
reading their windows the way a person would see them, through
tests/support/twwindows (top-level windows, their controls and texts)."""
import hashlib
import os
import subprocess
import time

from support import screens
from support.packing import file_args, twpack
from support.programs import BUILD, RUN_TIMEOUT, WIN32

TWWINDOWS = WIN32 / "twwindows.exe"
# The screenshots of the windowed tests, one PNG per shot.
SCREENSHOTS = BUILD / "screenshots"
# The digest of every screenshot of this session, by name.
SHOTS = {}
# The controlling ends of the terminals of started programs, kept open for
# the rest of the session so that the programs never see a hang-up.
CONTROLLERS = []


class Window:
    """One top-level window: class, visibility, text and its controls as
    (class, visible, text) triples."""

    def __init__(self, class_name, visible, text):
        self.class_name = class_name
        self.visible = visible
        self.text = text
        self.controls = []

    def texts(self, class_name):
        return [text for cls, _, text in self.controls if cls.lower() == class_name.lower()]


def parse(lines):
    windows = []
    for line in lines:
        if line.startswith("window "):
            _, class_name, visible, *text = line.split(" ", 3)
            windows.append(Window(class_name, visible == "visible=1", " ".join(text)))
        elif line.startswith("  control ") and windows:
            _, class_name, visible, *text = line[2:].split(" ", 3)
            windows[-1].controls.append((class_name, visible == "visible=1", " ".join(text)))
    return windows


def twwindows(target, *args, timeout=RUN_TIMEOUT):
    """Runs twwindows; returns its exit value and the windows it listed."""
    completed = subprocess.run(["wine", str(TWWINDOWS)] + [str(a) for a in args],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=target.env, timeout=timeout)
    lines = completed.stdout.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
    return completed.returncode, parse(lines)


def visible(windows):
    return [w for w in windows if w.visible]


def has_console(target, exe):
    """Whether a running process of this program name has a console."""
    completed = subprocess.run(["wine", str(TWWINDOWS), "consoles", exe],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=target.env, timeout=RUN_TIMEOUT)
    answers = completed.stdout.decode().split()
    assert answers, f"no process named {exe} runs"
    return "yes" in answers


def warm_up(target):
    """Starts the desktop of the Wine session with a program of no window
    of its own: the first two programs that use windows, started at the
    same moment, can otherwise wait on each other for seconds."""
    subprocess.run(["wine", str(TWWINDOWS), "foreground"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=target.env,
                   timeout=RUN_TIMEOUT)


def build_windowed(target, output, files, extra=()):
    """twpack build --gui, with the console launcher named as the stub; like
    packing.build, without the packer's check (the payloads are minimal)."""
    args = ["build", "-o", target.path(output), "-s", target.path(WIN32 / "twlaunch.exe"), "--gui",
            "--no-check"]
    result = twpack(target, args + list(extra) + file_args(target, files))
    assert result.returncode == 0, result.stderr
    return output


def start(target, program, args=(), env=None, terminal=False):
    """Starts a program in the background. With terminal, its standard
    streams are a pseudo-terminal, as when a user starts it from a shell:
    Wine then gives a console program a console."""
    full_env = dict(target.env)
    full_env.update(env or {})
    streams = {"stdin": subprocess.DEVNULL, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE}
    if terminal:
        controller, terminal_end = os.openpty()
        streams = {"stdin": terminal_end, "stdout": terminal_end, "stderr": terminal_end}
    try:
        return subprocess.Popen(["wine", str(program)] + [str(a) for a in args], **streams,
                                env=full_env, cwd=str(target.work_dir))
    finally:
        if terminal:
            os.close(terminal_end)
            # Nothing reads the terminal: the programs write little to it.
            CONTROLLERS.append(controller)


def press_through(target, run, exe, button="OK", limit=5):
    """Presses the button of each window the run shows until it ends;
    returns the windows seen, one list per press."""
    seen = []
    for _ in range(limit):
        if run.poll() is not None:
            break
        code, windows = twwindows(target, "press", exe, 8, button)
        if code != 0:
            break
        seen.append(visible(windows))
        try:
            run.wait(timeout=2)
            break
        except subprocess.TimeoutExpired:
            pass
    return seen


def wait_for(condition, timeout=RUN_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def screenshot(name, settle=0.5, empty=False):
    """Saves the screen as SCREENSHOTS/name.png once what was just shown
    has been drawn; the screen must not be blank (unless empty, for a
    screen that is to show nothing), and must differ from every screenshot
    saved before it in this session. Returns the Screen."""
    time.sleep(settle)
    path = SCREENSHOTS / (name + ".png")
    screen = screens.save(path)
    assert empty or len(screen.colours()) >= 3, f"{path} is blank"
    digest = hashlib.sha256(b"".join(screen.rows)).hexdigest()
    same = sorted(other for other, seen in SHOTS.items() if seen == digest and other != name)
    assert not same, f"{path} shows the same screen as {same}"
    SHOTS[name] = digest
    return screen
