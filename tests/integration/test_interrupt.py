"""A run interrupted from outside (a signal natively, Ctrl+C under Wine,
whose SIGINT to a Windows program is its console's Ctrl+C) ends the Java
program it waits for, removes its temporary files and exits with the
interrupt's status; a reader that closes the pipe of standard output does
not keep the launcher from cleaning up."""
import os
import pty
import signal
import subprocess
import time

import pytest

from support.jvms import read_reports, report_env
from support.programs import RUN_TIMEOUT, temp_entries
from support.stages import STAGES, application_stage, verifier_stage

# How long the Java program sleeps after its report; the run must end well
# before, and a program left running writes "slept" into its report then.
SLEEP_MS = 5000
CONTROL_C_EXIT = 0xC000013A




def start(target, program, args, env, stdout=subprocess.PIPE):
    """Starts the launcher in a process group of its own, as a terminal's
    foreground job would be."""
    full_env = dict(target.env)
    full_env.update(env)
    command = [str(program)] + [str(a) for a in args]
    if target.is_wine:
        command = ["wine"] + command
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE, env=full_env, cwd=str(target.work_dir),
                            start_new_session=True)


def wait_for(condition, timeout=RUN_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


# The signal goes to the launcher alone, or to its whole process group,
# the Java program included, as a Ctrl+C does.
RECIPIENTS = {"launcher": lambda run, number: run.send_signal(number),
              "group": lambda run, number: os.killpg(run.pid, number)}


INTERRUPTS = {"SIGINT": ("SIGINT", "launcher"), "SIGTERM": ("SIGTERM", "launcher"),
              "SIGHUP": ("SIGHUP", "launcher"), "SIGINT to the group": ("SIGINT", "group")}


@pytest.mark.parametrize("interrupt", INTERRUPTS.values(), ids=INTERRUPTS.keys())
@pytest.mark.parametrize("stage", STAGES.keys())
def test_an_interrupt_ends_the_program_and_cleans_up(target, tmp_path, stage, interrupt):
    name, recipient = interrupt
    number = signal.Signals[name]
    if target.is_wine and number != signal.SIGINT:
        pytest.skip("Wine makes a console event of SIGINT alone")
    status = CONTROL_C_EXIT if target.is_wine else 128 + number
    program = STAGES[stage](target, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = report_env(target, report)
    env["TW_STANDIN_SLEEP"] = str(SLEEP_MS)
    run = start(target, program, ["-tw:tempdir", target.path(base), "-tw:log", target.path(log)],
                env)
    try:
        assert wait_for(lambda: read_reports(report)), "the Java program did not start"
        started = time.monotonic()
        assert temp_entries(base), "nothing was extracted"
        RECIPIENTS[recipient](run, number)
        out, errors = run.communicate(timeout=RUN_TIMEOUT)
    finally:
        run.kill()
        run.wait()
    assert run.returncode == target.exit(status), (out, errors, log.read_text())
    assert time.monotonic() - started < SLEEP_MS / 1000 - 1, "the run waited for the program"
    assert temp_entries(base) == []
    assert "Canceled by the user." in errors.decode().replace("\r\n", "\n")
    assert "Canceled" not in out.decode()
    assert "The run was interrupted" in log.read_text()
    # A program that was left running would report its end by now.
    time.sleep(max(0.0, started + SLEEP_MS / 1000 + 1 - time.monotonic()))
    assert "slept" not in report.read_text(), "the Java program ran on"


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


def test_a_terminal_ctrl_c_reaches_the_program_too_and_the_run_cleans_up(target, tmp_path):
    """A Ctrl+C typed at a terminal goes to the launcher and to the Java
    program in its process group (the real JVM natively); the program ends
    by itself and the launcher cleans up after it."""
    if target.is_wine:
        pytest.skip("a terminal's process group is the native case")
    program = application_stage(target, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    report = tmp_path / "report.txt"
    env = dict(target.env)
    env.update(report_env(target, report))
    env["TW_STANDIN_SLEEP"] = str(SLEEP_MS)
    pid, terminal = pty.fork()
    if pid == 0:  # the launcher, with the terminal as its controlling one
        try:
            os.chdir(target.work_dir)
            os.execve(str(program), [str(program), "-tw:tempdir", str(base)], env)
        finally:
            os._exit(127)
    output = b""
    try:
        assert wait_for(lambda: read_reports(report)), "the Java program did not start"
        started = time.monotonic()
        os.write(terminal, b"\x03")
        deadline = time.monotonic() + RUN_TIMEOUT
        while time.monotonic() < deadline:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                break  # the terminal closes when the launcher has ended
            if not chunk:
                break
            output += chunk
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(terminal)
    assert os.WIFEXITED(status), output
    assert os.WEXITSTATUS(status) == 128 + signal.SIGINT, output
    assert time.monotonic() - started < SLEEP_MS / 1000 - 1, output
    assert temp_entries(base) == []
    time.sleep(max(0.0, started + SLEEP_MS / 1000 + 1 - time.monotonic()))
    assert "slept" not in report.read_text(), "the Java program ran on"
