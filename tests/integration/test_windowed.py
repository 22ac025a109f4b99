"""The windowed launcher, twlaunchw.exe, under Wine: a GUI program of
system DLLs that runs the same payloads as the console launcher, starts no
console window for itself or the Java program, and shows its messages as
message boxes and a slow search in a progress window that the user can
close, a splash while it starts, and a download button where the payload
names an address. Windows are read through tests/support/twwindows, as a
person would see them, and each case saves a screenshot of the virtual
display (build/screenshots)."""
import os
import struct
import subprocess

import pytest

from support.jvms import ACCEPTED, PROPERTIES, java_home, read_reports, report_env, standin_home
from support.packing import craft, instructions, twpack, write_text
from support.programs import WIN32, Target, clean_environment, temp_entries
from support.screens import solid_png
from support.windows import (build_windowed, has_console, press_through, screenshot, start,
                             twwindows, visible, wait_for, warm_up)

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll",
               "advapi32.dll", "msvcrt.dll"}
STUB_LIMIT = 650 * 1024
CONTROL_C_EXIT = 0xC000013A


@pytest.fixture
def wine(tmp_path):
    if not os.environ.get("WINEPREFIX"):
        pytest.fail("WINEPREFIX is not set: run the tests through 'make test'")
    if not (WIN32 / "twlaunchw.exe").exists():
        pytest.fail("build/win32/twlaunchw.exe is missing: run 'make build' first")
    work = tmp_path / "work"
    work.mkdir()
    target = Target("wine", work, clean_environment())
    warm_up(target)
    return target


def pe_facts(path):
    """(machine, optional header magic, subsystem, imported DLL names)."""
    data = path.read_bytes()
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    assert data[pe:pe + 4] == b"PE\0\0"
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    (subsystem,) = struct.unpack_from("<H", data, optional + 68)
    import_rva, _ = struct.unpack_from("<II", data, optional + 96 + 8)
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            vsize, vaddr, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if vaddr <= rva < vaddr + max(vsize, raw_size):
                return rva - vaddr + raw
        raise AssertionError(f"rva {rva:#x} lies in no section")

    names = []
    at = offset(import_rva)
    while True:
        entry = struct.unpack_from("<IIIII", data, at)
        if not any(entry):
            break
        name_at = offset(entry[3])
        names.append(data[name_at:data.index(b"\0", name_at)].decode().lower())
        at += 20
    return machine, magic, subsystem, names


def test_twlaunchw_is_a_small_gui_program_of_system_dlls():
    machine, magic, subsystem, dlls = pe_facts(WIN32 / "twlaunchw.exe")
    assert (machine, magic, subsystem) == (0x14C, 0x10B, 2)
    assert set(dlls) <= SYSTEM_DLLS, dlls
    assert (WIN32 / "twlaunchw.exe").stat().st_size <= STUB_LIMIT
    # The console launcher stays a console program.
    assert pe_facts(WIN32 / "twlaunch.exe")[2] == 3


# twpack build's stub choice and what twpack list says of the result.
STUB_CHOICES = {
    "--gui beside the console stub": (["-s", "twlaunch.exe", "--gui"], "Windows GUI subsystem"),
    "the windowed stub by name": (["-s", "twlaunchw.exe"], "Windows GUI subsystem"),
    "the console stub": (["-s", "twlaunch.exe"], "Windows console subsystem"),
}


@pytest.mark.parametrize("args, subsystem", STUB_CHOICES.values(), ids=STUB_CHOICES.keys())
def test_twpack_builds_and_lists_the_chosen_subsystem(wine, tmp_path, args, subsystem):
    args = [wine.path(WIN32 / a) if a.endswith(".exe") else a for a in args]
    output = tmp_path / "app.exe"
    script = write_text(tmp_path / "launch.txt", "DESC: Demo\n")
    built = twpack(wine, ["build", "--no-check", "-o", wine.path(output)] + args +
                   ["-f", wine.path(script), "-t", "2", "-i", "1"])
    assert built.returncode == 0, built.stderr
    listed = twpack(wine, ["list", wine.path(output)])
    assert listed.returncode == 0, listed.stderr
    assert f"program: {subsystem}\n" in listed.stdout


def test_gui_refuses_a_console_program_as_the_windowed_stub(wine, tmp_path):
    stubs = tmp_path / "stubs"
    stubs.mkdir()
    (stubs / "twlaunch.exe").write_bytes((WIN32 / "twlaunch.exe").read_bytes())
    (stubs / "twlaunchw.exe").write_bytes((WIN32 / "twlaunch.exe").read_bytes())
    output = tmp_path / "app.exe"
    result = twpack(wine, ["build", "-o", wine.path(output), "-s",
                           wine.path(stubs / "twlaunch.exe"), "--gui"])
    assert result.returncode == 1
    assert "twlaunchw.exe: not a windowed launcher (Windows console subsystem)" in result.stderr
    assert not output.exists()


SCRIPT = ("DESC: Probe\n"
          "DISPLAY_CONSOLE: {console}\n"
          "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
          "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() TwProbe\"\n")


def launch_program(target, tmp_path, console, stub_args=None):
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    files = [{"path": write_text(tmp_path / "instructions.txt",
                                 instructions(f"LAUNCH \"{target.path(matched)}\" 0")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt", SCRIPT.format(console=console)),
              "type": 2, "id": 1}]
    return build_windowed(target, target.work_dir / "Probe.exe", files)


# The child's output is captured into the run log unless the launch script
# asks for a console, which a windowed launcher has none of to give.
@pytest.mark.parametrize("console", [0, 1], ids=["captured", "console asked for"])
def test_the_payload_runs_without_any_console_and_hands_back_the_exit_value(
        wine, tmp_path, console):
    program = launch_program(wine, tmp_path, console)
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = report_env(wine, report, exit_code=3)
    env.update({"TW_STANDIN_SLEEP": "1500", "TW_STANDIN_STDOUT": "standin says hello"})
    run = start(wine, program, ["-tw:log", wine.path(log), "first", "second arg"], env,
                terminal=True)
    try:
        assert wait_for(lambda: read_reports(report)), "the Java program did not start"
        # Started from a terminal, Wine hands even a GUI program the
        # terminal as its console; the child must not get it all the same.
        assert not has_console(wine, "java.exe")
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 3
    [report_run] = read_reports(report)
    assert report_run["arg"] == ["first", "second arg"]
    assert ("standin says hello" in log.read_text()) == (console == 0)


def test_a_console_launcher_lets_the_program_share_its_console(wine, tmp_path):
    """The check above can see a console: started from a terminal, the
    console launcher's child with DISPLAY_CONSOLE 1 shares the launcher's."""
    jvm = java_home(wine, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    args = ["build", "--no-check", "-o", wine.path(wine.work_dir / "Probe.exe"), "-s",
            wine.path(WIN32 / "twlaunch.exe"),
            "-f", wine.path(write_text(tmp_path / "i.txt",
                                       instructions(f"LAUNCH \"{wine.path(matched)}\" 0"))),
            "-t", "0", "-i", "0",
            "-f", wine.path(write_text(tmp_path / "l.txt", SCRIPT.format(console=1))),
            "-t", "2", "-i", "1"]
    assert twpack(wine, args).returncode == 0
    report = tmp_path / "report.txt"
    env = report_env(wine, report)
    env["TW_STANDIN_SLEEP"] = "1500"
    run = start(wine, wine.work_dir / "Probe.exe", [], env, terminal=True)
    try:
        assert wait_for(lambda: read_reports(report)), "the Java program did not start"
        assert has_console(wine, "java.exe")
        run.wait(timeout=30)
    finally:
        run.kill()


MESSAGES = {
    "missing log name": (["-tw:log"], {},
                         "A log file name must be specified after the -log option on the "
                         "command line."),
    "missing log name, de": (["-tw:log"], {"LC_ALL": "de_DE.UTF-8"},
                             "In der Befehlszeile muss nach der Option -log ein Name für die "
                             "Protokolldatei angegeben werden."),
    "missing input file": (["-tw:in"], {},
                           "An input file name must follow the '-in' command line option."),
}


@pytest.mark.parametrize("args, env, text", MESSAGES.values(), ids=MESSAGES.keys())
def test_messages_are_message_boxes_in_the_users_language(wine, request, args, env, text):
    program = wine.work_dir / "Demo.exe"
    program.write_bytes((WIN32 / "twlaunchw.exe").read_bytes())
    run = start(wine, program, args, env)
    try:
        assert twwindows(wine, "wait", "Demo.exe", 20, "OK")[0] == 0
        screenshot(request.node.name)
        boxes = press_through(wine, run, "Demo.exe")
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 255
    [[box]] = boxes
    assert box.text == "Demo"
    assert any(t.startswith(text) for t in box.texts("Static")), box.texts("Static")
    assert box.texts("Button") == ["OK"]


def test_a_silent_run_shows_no_message_box(wine, tmp_path):
    program = wine.work_dir / "Demo.exe"
    program.write_bytes((WIN32 / "twlaunchw.exe").read_bytes())
    run = start(wine, program, ["-tw:silent", "-tw:log"])
    try:
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 255


def slow_search(target, tmp_path):
    """A windowed launcher whose FIND_JVM verifies the stand-in beside it,
    with the Probe launch script for its title."""
    setup = tmp_path / "setup"
    setup.mkdir()
    jvm = standin_home(target, setup / "jre")
    (setup / "jre" / "standin.properties").write_text(ACCEPTED)
    files = [{"path": write_text(tmp_path / "instructions.txt", instructions("FIND_JVM 1 0")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt", "DESC: Slow Demo\n"),
              "type": 2, "id": 1},
             {"path": WIN32 / "Verify.jar", "type": 5, "id": 2},
             {"path": write_text(tmp_path / "d.jvm",
                                 jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n")),
              "type": 1, "id": 3}]
    return build_windowed(target, setup / "Search.exe", files)


SEARCH_TEXTS = {
    "en": ({}, "Searching for Java(tm) Virtual Machine...", "Verifying "),
    "de": ({"LC_ALL": "de_DE.UTF-8"}, "Java(tm) Virtual Machine wird gesucht...", " wird überprüft"),
}


@pytest.mark.parametrize("env, phase, detail", SEARCH_TEXTS.values(), ids=SEARCH_TEXTS.keys())
def test_a_slow_search_shows_the_progress_window(wine, tmp_path, request, env, phase, detail):
    program = slow_search(wine, tmp_path)
    report = tmp_path / "report.txt"
    env = dict(env, **report_env(wine, report))
    env["TW_STANDIN_SLEEP"] = "4000"
    run = start(wine, program, ["-tw:tempdir", wine.path(tmp_path)], env)
    try:
        code, windows = twwindows(wine, "wait", "Search.exe", 20, phase)
        assert code == 0, windows
        [window] = visible(windows)
        assert window.text == "Slow Demo"
        statics = window.texts("Static")
        assert phase in statics
        assert any(detail in t for t in statics), statics
        assert len(window.texts("Button")) == 1
        screenshot(request.node.name)
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 0


def test_closing_the_progress_window_ends_the_run_and_cleans_up(wine, tmp_path, request):
    program = slow_search(wine, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = report_env(wine, report)
    env["TW_STANDIN_SLEEP"] = "8000"
    run = start(wine, program, ["-tw:tempdir", wine.path(base), "-tw:log", wine.path(log)], env)
    try:
        assert wait_for(lambda: read_reports(report)), "the verifier did not start"
        assert temp_entries(base), "nothing was extracted"
        code, windows = twwindows(wine, "close", "Search.exe", 20, "Slow Demo")
        assert code == 0, windows
        assert twwindows(wine, "wait", "Search.exe", 20, "Canceled by the user.")[0] == 0
        screenshot(request.node.name)
        boxes = press_through(wine, run, "Search.exe")
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == CONTROL_C_EXIT & 0xFF
    assert [b.texts("Static")[-1] for [b] in boxes] == ["Canceled by the user."]
    assert temp_entries(base) == []
    assert "The run was interrupted" in log.read_text()
    assert "slept" not in report.read_text(), "the verifier ran on"


def single_instance_program(target, tmp_path, name):
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    script = SCRIPT.format(console=0) + f"SINGLE_INSTANCE: {name}\n"
    files = [{"path": write_text(tmp_path / "instructions.txt",
                                 instructions(f"LAUNCH \"{target.path(matched)}\" 0")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt", script), "type": 2, "id": 1}]
    return build_windowed(target, target.work_dir / "Single.exe", files)


def foreground(target):
    completed = subprocess.run(["wine", str(WIN32 / "twwindows.exe"), "foreground"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=target.env, timeout=60)
    return completed.stdout.decode("utf-8", "replace").strip()


def test_a_second_instance_shows_the_first_and_runs_nothing(wine, tmp_path, request):
    program = single_instance_program(wine, tmp_path, "tarrowind-demo")
    report = tmp_path / "report.txt"
    env = report_env(wine, report)
    env.update({"TW_STANDIN_SLEEP": "6000", "TW_STANDIN_WINDOW": "Stand-in App"})
    first = start(wine, program, [], env)
    other = None
    try:
        code, windows = twwindows(wine, "wait", "java.exe", 20, "Stand-in App")
        assert code == 0, windows
        # Another program's window takes the front.
        other_env = dict(env, TW_STANDIN_WINDOW="Other App", TW_STANDIN_REPORT="")
        other = start(wine, WIN32 / "java.exe", [], other_env)
        assert twwindows(wine, "wait", "java.exe", 20, "Other App")[0] == 0
        assert wait_for(lambda: foreground(wine).endswith("Other App"), 10), foreground(wine)

        second = wine.run(program, [], env=env)
        assert second.returncode == 0
        assert len(read_reports(report)) == 1, "the second instance launched"
        assert foreground(wine) == "foreground java.exe Stand-in App"
        screenshot(request.node.name)
        first.wait(timeout=30)
    finally:
        first.kill()
        if other:
            other.kill()
    # Once the first has ended, the next start runs.
    env["TW_STANDIN_SLEEP"] = "0"
    assert wine.run(program, [], env=env).returncode == 0
    assert len(read_reports(report)) == 2


def test_a_name_the_system_cannot_hold_only_loses_the_limit(wine, tmp_path):
    """A launcher file that the packer would refuse, written byte by byte."""
    jvm = java_home(wine, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    steps = instructions(f"LAUNCH \"{wine.path(matched)}\" 0").encode()
    script = (SCRIPT.format(console=0) + "SINGLE_INSTANCE: back\\slash\n").encode()
    program = craft(WIN32 / "twlaunchw.exe", wine.work_dir / "Single.exe",
                    [(0, 0, b"instructions.txt", steps), (2, 1, b"launch.txt", script)])
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = wine.run(program, ["-tw:log", wine.path(log)], env=report_env(wine, report))
    assert result.returncode == 0
    assert len(read_reports(report)) == 1
    assert "SINGLE_INSTANCE cannot name an instance: back\\slash" in log.read_text()


def test_the_destination_prompt_is_a_folder_dialog(wine, tmp_path, request):
    """INSTALL_JVM 2 asks for the destination with the folder dialog; a
    cancelled dialog installs nothing, as an empty answer does."""
    lines = ["INSTALL_JVM 2", "JMP0 @N1@ NONE", ":NONE"]
    files = [{"path": write_text(tmp_path / "instructions.txt", instructions(*lines)),
              "type": 0, "id": 0},
             {"path": WIN32 / "twinstaller.exe", "type": 4, "id": 2}]
    program = build_windowed(wine, wine.work_dir / "Setup.exe", files)
    base = tmp_path / "base"
    base.mkdir()
    run = start(wine, program, ["-tw:tempdir", wine.path(base)])
    try:
        assert twwindows(wine, "wait", "Setup.exe", 20, "Cancel")[0] == 0
        screenshot(request.node.name)
        code, windows = twwindows(wine, "press", "Setup.exe", 20, "Cancel")
        assert code == 0, windows
        assert any("Choose the JVM Destination Directory" in t
                   for w in visible(windows) for t in w.texts("Static"))
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 0
    assert list(base.iterdir()) == []


def test_the_packer_refuses_a_name_the_system_cannot_hold(wine, tmp_path):
    script = write_text(tmp_path / "launch.txt", "DESC: Demo\nSINGLE_INSTANCE: back\\slash\n")
    output = tmp_path / "app.exe"
    result = twpack(wine, ["build", "-o", wine.path(output), "-s",
                           wine.path(WIN32 / "twlaunch.exe"), "--gui",
                           "-f", wine.path(script), "-t", "2", "-i", "1"])
    assert result.returncode == 1
    assert ("launch.txt: SINGLE_INSTANCE \"back\\slash\" cannot name an instance"
            in result.stderr), result.stderr
    assert not output.exists()


# ---- the splash ---------------------------------------------------------

SPLASH_COLOUR = (200, 30, 160)


def splash_png(width=240, height=140, colour=SPLASH_COLOUR):
    return solid_png(width, height, colour)


def centre(screen):
    row = screen.rows[screen.height // 2]
    at = (screen.width // 2) * 3
    return tuple(row[at:at + 3])


def splash_program(target, tmp_path, timeout=None, colour=SPLASH_COLOUR):
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    script = SCRIPT.format(console=0)
    if timeout is not None:
        script += f"SPLASH_TIMEOUT: {timeout}\n"
    image = tmp_path / "logo.png"
    image.write_bytes(splash_png(colour=colour))
    files = [{"path": write_text(tmp_path / "instructions.txt",
                                 instructions(f"LAUNCH \"{target.path(matched)}\" 0")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt", script), "type": 2, "id": 1}]
    return build_windowed(target, target.work_dir / "Splash.exe", files,
                          ["--splash", target.path(image)])


def splashes(target):
    windows = twwindows(target, "wait", "Splash.exe", 0)[1]
    return [w for w in visible(windows) if w.class_name == "TarrowindSplash"]


# The splash shows at once and goes when the program's first window
# appears; a program that shows none loses it after SPLASH_TIMEOUT. Each
# case has a colour of its own, which the screenshot shows in the middle.
SPLASH_ENDS = {
    "the program's window": (None, {"TW_STANDIN_WINDOW": "Stand-in App",
                                    "TW_STANDIN_WINDOW_DELAY": "4000"}, SPLASH_COLOUR),
    "the timeout": (3, {}, (30, 160, 90)),
}


@pytest.mark.parametrize("timeout, program_env, colour", SPLASH_ENDS.values(),
                         ids=SPLASH_ENDS.keys())
def test_the_splash_shows_until_the_program_window_or_the_timeout(
        wine, tmp_path, request, timeout, program_env, colour):
    program = splash_program(wine, tmp_path, timeout, colour)
    report = tmp_path / "report.txt"
    env = dict(report_env(wine, report), TW_STANDIN_SLEEP="9000", **program_env)
    run = start(wine, program, [], env)
    try:
        assert wait_for(lambda: splashes(wine), 20), "no splash"
        assert centre(screenshot(request.node.name + "-splash")) == colour
        if "TW_STANDIN_WINDOW" in program_env:
            # Well before the program's window, the splash still shows.
            assert splashes(wine), "the splash went early"
            assert twwindows(wine, "wait", "java.exe", 20, "Stand-in App")[0] == 0
        assert wait_for(lambda: not splashes(wine), 3 + (timeout or 0)), "the splash stays"
        assert run.poll() is None, "the program ended before the splash went"
        shown = screenshot(request.node.name + "-gone", empty=timeout is not None)
        assert centre(shown) != colour
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 0
    assert len(read_reports(report)) == 1


def test_a_damaged_splash_is_skipped_with_a_log_line(wine, tmp_path):
    jvm = java_home(wine, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    steps = instructions(f"LAUNCH \"{wine.path(matched)}\" 0").encode()
    script = SCRIPT.format(console=0).encode()
    program = craft(WIN32 / "twlaunchw.exe", wine.work_dir / "Splash.exe",
                    [(0, 0, b"instructions.txt", steps), (2, 1, b"launch.txt", script),
                     (8, 2, b"logo.bmp", splash_png())])
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = wine.run(program, ["-tw:log", wine.path(log)], env=report_env(wine, report, 4))
    assert result.returncode == 4
    assert len(read_reports(report)) == 1
    assert "The splash image logo.bmp is not shown: the entry is not a bitmap." in log.read_text()


# The packer stores the splash as a bitmap entry of its own type.
def test_twpack_stores_and_lists_the_splash(wine, tmp_path):
    image = tmp_path / "logo.png"
    image.write_bytes(splash_png(30, 20))
    script = write_text(tmp_path / "launch.txt", "DESC: Demo\n")
    output = tmp_path / "app.exe"
    built = twpack(wine, ["build", "--no-check", "-o", wine.path(output), "-s",
                          wine.path(WIN32 / "twlaunchw.exe"), "--splash", wine.path(image),
                          "-f", wine.path(script), "-t", "2", "-i", "1"])
    assert built.returncode == 0, built.stderr
    listed = twpack(wine, ["list", wine.path(output)])
    assert listed.returncode == 0, listed.stderr
    [line] = [line for line in listed.stdout.splitlines() if "logo.bmp" in line]
    assert "SplashImage" in line.split()
    # 30 x 20 pixels of 3 bytes, rows padded to 92 bytes, behind 54 bytes
    # of headers.
    assert str(54 + 92 * 20) in line.split()


SPLASH_REFUSALS = {
    "not an image": (b"GIF89a" + bytes(40), "not a splash image: not a BMP or PNG image"),
    "a damaged PNG": (splash_png()[:-30], "not a splash image: the file ends"),
    "more than 16 MiB": (splash_png() + bytes(16 * 1024 * 1024),
                         "more than the 16 MiB twpack takes for a splash image"),
}


@pytest.mark.parametrize("content, reason", SPLASH_REFUSALS.values(), ids=SPLASH_REFUSALS.keys())
def test_twpack_refuses_a_bad_splash_by_name_and_writes_nothing(wine, tmp_path, content, reason):
    image = tmp_path / "bad.png"
    image.write_bytes(content)
    output = tmp_path / "app.exe"
    result = twpack(wine, ["build", "--no-check", "-o", wine.path(output), "-s",
                           wine.path(WIN32 / "twlaunchw.exe"), "--splash", wine.path(image)])
    assert result.returncode == 1
    assert "bad.png: " in result.stderr and reason in result.stderr, result.stderr
    assert not output.exists()
    assert [p.name for p in tmp_path.iterdir()] == ["bad.png", "work"]


# ---- the no-JVM message -------------------------------------------------

NO_JVM = {
    "own text and address": ("NO_JVM_MESSAGE: Demo needs Java 17.\nDOWNLOAD_URL: {url}\n",
                             "Demo needs Java 17. Get Java from {url}", True),
    "address only": ("DOWNLOAD_URL: {url}\n",
                     "A suitable JVM could not be found. Please run the program again using "
                     "the option -tw:javahome <JAVA HOME DIR>. Get Java from {url}", True),
    "own text only": ("NO_JVM_MESSAGE: Demo needs Java 17.\n", "Demo needs Java 17.", False),
}


@pytest.mark.parametrize("script, text, download", NO_JVM.values(), ids=NO_JVM.keys())
def test_the_no_jvm_message_offers_the_download_address(wine, tmp_path, request, script, text,
                                                        download):
    """The address is a batch file here, which the shell opens as it opens
    a web address in the browser: the file it writes shows it was opened."""
    opened = tmp_path / "opened.txt"
    batch = tmp_path / "download.bat"
    batch.write_text(f"@echo opened> \"{wine.path(opened)}\"\r\n")
    url = wine.path(batch)
    files = [{"path": write_text(tmp_path / "instructions.txt", instructions("FIND_JVM 0 1")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt",
                                 "DESC: Demo\n" + script.format(url=url)), "type": 2, "id": 1}]
    program = build_windowed(wine, wine.work_dir / "NoJava.exe", files)
    run = start(wine, program, ["-tw:tempdir", wine.path(tmp_path)])
    try:
        code, windows = twwindows(wine, "wait", "NoJava.exe", 20, "OK")
        assert code == 0, windows
        [box] = visible(windows)
        assert box.text == "Demo"
        assert text.format(url=url) in box.texts("Static"), box.texts("Static")
        buttons = box.texts("Button")
        assert buttons == (["&Download Java", "OK"] if download else ["OK"])
        screenshot(request.node.name)
        press = "Download Java" if download else "OK"
        assert twwindows(wine, "press", "NoJava.exe", 10, press)[0] == 0
        run.wait(timeout=30)
    finally:
        run.kill()
    if download:
        assert wait_for(opened.exists, 20), "the address was not opened"
    else:
        assert not opened.exists()


# ---- a fast start -------------------------------------------------------

def test_a_fast_search_shows_no_progress_window(wine, tmp_path):
    program = slow_search(wine, tmp_path)
    report = tmp_path / "report.txt"
    run = start(wine, program, ["-tw:tempdir", wine.path(tmp_path)], report_env(wine, report))
    seen = []
    try:
        while run.poll() is None:
            seen += visible(twwindows(wine, "wait", "Search.exe", 0)[1])
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 0
    assert read_reports(report), "the verifier did not run"
    assert [w.text for w in seen] == []


def test_the_progress_window_waits_while_the_splash_shows(wine, tmp_path):
    """A slow search behind a splash of two seconds: the progress window
    stays hidden while the splash shows, and appears once it has gone."""
    setup = tmp_path / "setup"
    setup.mkdir()
    jvm = standin_home(wine, setup / "jre")
    (setup / "jre" / "standin.properties").write_text(ACCEPTED)
    image = tmp_path / "logo.png"
    image.write_bytes(splash_png())
    files = [{"path": write_text(tmp_path / "instructions.txt", instructions("FIND_JVM 1 0")),
              "type": 0, "id": 0},
             {"path": write_text(tmp_path / "launch.txt", "DESC: Slow Demo\nSPLASH_TIMEOUT: 2\n"),
              "type": 2, "id": 1},
             {"path": WIN32 / "Verify.jar", "type": 5, "id": 2},
             {"path": write_text(tmp_path / "d.jvm",
                                 jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n")),
              "type": 1, "id": 3}]
    program = build_windowed(wine, setup / "Splash.exe", files, ["--splash", wine.path(image)])
    report = tmp_path / "report.txt"
    env = dict(report_env(wine, report), TW_STANDIN_SLEEP="6000")
    run = start(wine, program, ["-tw:tempdir", wine.path(tmp_path)], env)
    classes = []
    try:
        assert wait_for(lambda: splashes(wine), 20), "no splash"
        # One listing at a time: while it shows the splash, it shows no
        # progress window.
        while True:
            shown = sorted(w.class_name for w in visible(
                twwindows(wine, "wait", "Splash.exe", 0)[1]))
            if "TarrowindSplash" not in shown:
                break
            classes.append(shown)
        code, windows = twwindows(wine, "wait", "Splash.exe", 10,
                                  "Searching for Java(tm) Virtual Machine...")
        assert code == 0, windows
        assert [w.class_name for w in visible(windows)] == ["TarrowindProgress"]
        run.wait(timeout=30)
    finally:
        run.kill()
    assert run.returncode == 0
    assert classes and all("TarrowindProgress" not in c for c in classes), classes


def test_twpack_app_packs_the_splash_and_emits_it_for_build(wine, tmp_path):
    image = tmp_path / "logo.png"
    image.write_bytes(splash_png(20, 10))
    common = ["--jar", wine.path(WIN32 / "hello.jar"), "--main-class", "Hello",
              "-s", wine.path(WIN32 / "twlaunchw.exe"), "--splash", wine.path(image)]
    made = twpack(wine, ["app", "-o", wine.path(tmp_path / "app.exe")] + common)
    assert made.returncode == 0, made.stderr
    assert any(line.split()[:1] == ["splash"] and line.endswith("logo.bmp")
               for line in made.stdout.splitlines()), made.stdout
    emitted = twpack(wine, ["app", "--emit", wine.path(tmp_path / "out")] + common)
    assert emitted.returncode == 0, emitted.stderr
    built = twpack(wine, ["build", "-o", wine.path(tmp_path / "again.exe"),
                          "-m", wine.path(tmp_path / "out" / "app.manifest")])
    assert built.returncode == 0, built.stderr
    listed = twpack(wine, ["list", wine.path(tmp_path / "again.exe")]).stdout
    # 20 x 10 pixels: 54 bytes of headers and ten rows of 60 bytes.
    assert any("SplashImage" in line and "654" in line.split() for line in listed.splitlines())
