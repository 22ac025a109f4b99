"""A run interrupted from outside (a signal natively, Ctrl+C under Wine,
whose SIGINT to a Windows program is its console's Ctrl+C) ends the Java
program it waits for, removes its temporary files and exits with the
interrupt's status; a reader that closes the pipe of standard output does
not keep the launcher from cleaning up."""
import os
import signal
import subprocess
import time

import pytest

from conftest import RUN_TIMEOUT
from jvm_support import PROBE_JAR, java_home, read_reports, report_env, standin_home
from packing import instructions, pack, write_text
from test_cleanup import temp_entries

# How long the Java program sleeps after its report; the run must end well
# before, and a program left running writes "slept" into its report then.
SLEEP_MS = 5000
ACCEPTED = "java.vm.name=Test VM\n"
PROPERTIES = "JVM_PROPERTIES: java.vm.name=Test VM\n"
PROBE_SCRIPT = ("DESC: Probe\n"
                "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
                "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() TwProbe\"\n")
CONTROL_C_EXIT = 0xC000013A


def verifier_stage(target, tmp_path):
    """A launcher whose FIND_JVM verifies the stand-in beside it (a path
    hint): the interrupt comes while the verifier runs."""
    setup = tmp_path / "setup"
    setup.mkdir()
    jvm = standin_home(target, setup / "jre")
    (setup / "jre" / "standin.properties").write_text(ACCEPTED)
    files = [(write_text(tmp_path / "instructions.txt", instructions("FIND_JVM 1 0")), 0, 0),
             (target.program("twlaunch").parent / "Verify.jar", 5, 2),
             (write_text(tmp_path / "d.jvm", jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n")),
              1, 3)]
    return pack(target, setup / target.program("twlaunch").name, files)


def application_stage(target, tmp_path):
    """A launcher that launches the application archive, extracted into the
    temporary area, with the real JVM natively: the interrupt comes while
    the application runs."""
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    files = [(write_text(tmp_path / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(tmp_path / "launch.txt", PROBE_SCRIPT), 2, 1),
             (PROBE_JAR, 6, 2, "app.jar")]
    (tmp_path / "setup").mkdir()
    return pack(target, tmp_path / "setup" / target.program("twlaunch").name, files)


STAGES = {"verifier": verifier_stage, "application": application_stage}


def start(target, program, args, env, stdout=subprocess.PIPE):
    full_env = dict(target.env)
    full_env.update(env)
    command = [str(program)] + [str(a) for a in args]
    if target.is_wine:
        command = ["wine"] + command
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE, env=full_env, cwd=str(target.work_dir))


def wait_for(condition, timeout=RUN_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def interrupts(target):
    if target.is_wine:
        return [(signal.SIGINT, CONTROL_C_EXIT)]
    return [(number, 128 + number) for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]


@pytest.mark.parametrize("stage", STAGES.keys())
def test_an_interrupt_ends_the_program_and_cleans_up(target, tmp_path, stage):
    program = STAGES[stage](target, tmp_path)
    for number, status in interrupts(target):
        base = tmp_path / f"base-{number}"
        base.mkdir()
        report = tmp_path / f"report-{number}.txt"
        log = tmp_path / f"run-{number}.log"
        env = report_env(target, report)
        env["TW_STANDIN_SLEEP"] = str(SLEEP_MS)
        run = start(target, program, ["-tw:tempdir", target.path(base), "-tw:log",
                                      target.path(log)], env)
        try:
            assert wait_for(lambda: read_reports(report)), "the Java program did not start"
            started = time.monotonic()
            assert temp_entries(base), "nothing was extracted"
            run.send_signal(number)
            out, _ = run.communicate(timeout=RUN_TIMEOUT)
        finally:
            run.kill()
            run.wait()
        ended = time.monotonic()
        name = signal.Signals(number).name
        assert run.returncode == target.exit(status), (name, out, log.read_text())
        assert ended - started < SLEEP_MS / 1000 - 1, f"{name}: the run waited for the program"
        assert temp_entries(base) == [], name
        assert "Canceled by the user." in out.decode().replace("\r\n", "\n"), name
        assert "The run was interrupted" in log.read_text(), name
        # A program that was left running would report its end by now.
        time.sleep(max(0.0, started + SLEEP_MS / 1000 + 1 - time.monotonic()))
        assert "slept" not in report.read_text(), f"{name}: the Java program ran on"


def test_a_reader_that_closes_the_pipe_does_not_stop_the_clean_up(target, tmp_path):
    program = verifier_stage(target, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    debug = tmp_path / "debug.log"
    reading, writing = os.pipe()
    os.close(reading)  # the reader is gone before the first line
    try:
        run = start(target, program, ["-tw:tempdir", target.path(base)],
                    {"DBGWIN32PPK": target.path(debug)}, stdout=writing)
    finally:
        os.close(writing)
    run.communicate(timeout=RUN_TIMEOUT)
    # Natively the broken pipe is SIGPIPE's; a Windows program only sees
    # its writes fail and ends as usual.
    assert run.returncode == (128 + signal.SIGPIPE if not target.is_wine else 0)
    assert "Launcher: Deleting dir: " in debug.read_text(), "the verifier was not extracted"
    assert temp_entries(base) == []
