"""EXECUTE_LAUNCHER: a launcher file carried as an embedded entry starts in a
console of its own, told the outer launcher's path with -tw:orig and given
every argument the outer launcher received."""
import pathlib
import time

from support.jvms import read_reports, report_env, standin_home
from support.packing import instructions, pack, write_text

START_TIMEOUT = 20

# The inner launcher launches the stand-in with the system properties of
# the .sp file beside the original launcher: the outer one, when -tw:orig
# has reached it.
INNER_SCRIPT = ("DESC: Inner\n"
                "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %RUNTIME_SYSTEMPROP%() Main\"\n")


def wait_for(condition, timeout=START_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.1)
    return condition()


def outer_launcher(target, directory, lines, inner):
    directory = pathlib.Path(directory)
    ins = write_text(directory / "outer.txt", instructions(*lines))
    name = target.program("twlaunch").name
    return pack(target, directory / "outer" / name,
                [(ins, 0, 0), (write_text(directory / "readme.txt", "text"), 6, 1),
                 (inner, 7, 2, "inner" + pathlib.Path(name).suffix)])


def inner_launcher(target, directory):
    directory = pathlib.Path(directory)
    jvm = standin_home(target, directory / "jre")
    files = [(write_text(directory / "inner.txt", instructions("ILAUNCH 9 0")), 0, 0),
             (write_text(directory / "inner-launch.txt", INNER_SCRIPT), 2, 1),
             (write_text(directory / "inner.jvm", jvm.descriptor()), 1, 9)]
    return pack(target, directory / ("inner-" + target.program("twlaunch").name), files)


def test_embedded_launcher_gets_orig_and_every_argument(launcher, tmp_path):
    target = launcher.target
    (tmp_path / "outer").mkdir()
    inner = inner_launcher(target, tmp_path)
    outer = outer_launcher(target, tmp_path, ["EXECUTE_LAUNCHER 2"], inner)
    write_text(outer.with_suffix(".sp"), "tw.seen.by=outer\n")
    report = tmp_path / "report.txt"
    base = tmp_path / "base"
    base.mkdir()
    arguments = ["plain", "two words", "ends in a backslash\\", 'say "hi"', ""]

    result = launcher(["-tw:tempdir", target.path(base)] + arguments, program=outer,
                      env=report_env(target, report))

    assert result.returncode == 0, result.stdout
    assert wait_for(lambda: read_reports(report)), "the embedded launcher did not run"
    [run] = read_reports(report)
    assert run["arg"] == arguments
    assert "-Dtw.seen.by=outer" in run["option"]
    # The inner launcher ran from a directory that outlived the outer run;
    # started with -tw:orig it deletes itself and that directory at its end.
    assert wait_for(lambda: list(base.iterdir()) == []), list(base.iterdir())


def test_position_without_embedded_launcher_is_logged(launcher, tmp_path):
    target = launcher.target
    (tmp_path / "outer").mkdir()
    inner = inner_launcher(target, tmp_path)
    lines = ["EXECUTE_LAUNCHER 3", "EXECUTE_LAUNCHER 1", "LAUNCH \"missing.jvm\" 0"]
    outer = outer_launcher(target, tmp_path, lines, inner)
    log = tmp_path / "run.log"
    base = tmp_path / "base"
    base.mkdir()
    result = launcher(["-tw:tempdir", target.path(base), "-tw:log", target.path(log)],
                      program=outer)
    text = log.read_text()
    assert text.count("ERROR: Unable to execute the embedded launcher.") == 2
    # The instructions went on to the last line: there is no launch script.
    assert result.returncode == target.exit(-1)
    assert list(base.iterdir()) == []


def test_embedded_entry_that_is_no_program_fails_the_run(launcher, tmp_path):
    target = launcher.target
    (tmp_path / "outer").mkdir()
    fake = write_text(tmp_path / "fake.exe", "not a program")
    outer = outer_launcher(target, tmp_path, ["EXECUTE_LAUNCHER 2"], fake)
    base = tmp_path / "base"
    base.mkdir()
    result = launcher(["-tw:tempdir", target.path(base)], program=outer)
    assert result.returncode == target.exit(-1)
    assert result.stderr.strip() != ""
    assert list(base.iterdir()) == []
