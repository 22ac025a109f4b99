"""Verifications remembered in the per-user cache folder: a repeat launch
runs the verifier no more, every change to what its answer depends on makes
the next launch verify again, and a cache that is damaged, shared or
unusable never fails a run. The stand-in counts its verifier runs in its
report (one run of the class Verify each)."""
import os
import pathlib
import shutil
import stat
import subprocess

import pytest

from support.jvms import ACCEPTED, PROPERTIES, JvmHome, read_reports, report_env, standin_home
from support.packing import instructions, pack, pack_example, write_text

# The stand-in exits with the same value as verifier and as application,
# and only a verifier that ends well is remembered: the application ends
# with 0.
APPLICATION_EXIT = 0
HEADER = "tarrowind verified JVMs 1"
REMEMBERED = "Using the remembered verification of "
# FIND_JVM, then the launch of the JVM found, whose exit value ends the run.
LINES = ["FIND_JVM 0 0", "JMP0 @N1@ END", "LAUNCH \"@S2@\" 0", ":END"]
SCRIPT = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"


def launcher_file(target, directory, descriptor_extra="", verifier=None):
    """A launcher that finds the stand-in beside it (a path hint) and
    launches it; the verifier archive is the build's unless given."""
    directory = pathlib.Path(directory)
    setup = directory / "setup"
    setup.mkdir(exist_ok=True)
    if not (setup / "jre").exists():
        standin_home(target, setup / "jre")
        (setup / "jre" / "standin.properties").write_text(ACCEPTED)
    jvm = JvmHome(target, setup / "jre", "bin\\java.exe" if target.is_wine else "bin/java",
                  real=False)
    files = [(write_text(directory / "instructions.txt", instructions(*LINES)), 0, 0),
             (verifier or target.program("twlaunch").parent / "Verify.jar", 5, 2),
             (write_text(directory / "launch.txt", SCRIPT), 2, 1),
             (write_text(directory / "d.jvm",
                         jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n" + descriptor_extra)), 1, 3)]
    return pack(target, setup / target.program("twlaunch").name, files)


def executable(target, tmp_path):
    return tmp_path / "setup" / "jre" / "bin" / ("java.exe" if target.is_wine else "java")


class Runs:
    """Launches of one launcher file that share the test's cache folder;
    each returns the classes the stand-in ran and the run log."""

    def __init__(self, launcher, tmp_path, program):
        self.launcher = launcher
        self.target = launcher.target
        self.tmp_path = tmp_path
        self.program = program
        self.count = 0

    def __call__(self, env=None):
        self.count += 1
        report = self.tmp_path / f"report{self.count}.txt"
        log = self.tmp_path / f"run{self.count}.log"
        full_env = report_env(self.target, report)
        full_env.update(env or {})
        result = self.launcher(["-tw:log", self.target.path(log)], program=self.program,
                               env=full_env)
        assert result.returncode == APPLICATION_EXIT, result.stdout
        classes = [run["class"][0] for run in read_reports(report)]
        return classes, log.read_text() if log.exists() else ""


def cache_dir(target):
    return pathlib.Path(target.env["TW_CACHE_PLACE"])


def cache_file(target):
    return cache_dir(target) / "verified-jvms"


def parses(path):
    lines = path.read_text().split("\n")
    return (lines[0] == HEADER and lines[-1] == "" and
            lines[-2] == f"end\t{len(lines) - 3}")


@pytest.fixture
def runs(launcher, tmp_path):
    return Runs(launcher, tmp_path, launcher_file(launcher.target, tmp_path))


def test_a_repeat_launch_runs_the_verifier_no_more(runs):
    assert runs()[0] == ["Verify", "Main"]
    classes, log = runs()
    assert classes == ["Main"]
    assert REMEMBERED in log, log
    assert runs()[0] == ["Main"]
    assert parses(cache_file(runs.target))


def test_a_repeat_launch_writes_no_verifier_archive(runs, tmp_path):
    """The verifier archive is written into a temporary folder of the
    run's own, whose deletion at the end the debug log shows: a run whose
    answer is remembered makes none."""
    deleted = []
    for number in range(2):
        debug = tmp_path / f"debug{number}.log"
        classes, _ = runs({"DBGWIN32PPK": runs.target.path(debug)})
        deleted.append([line for line in debug.read_text().splitlines()
                        if "Launcher: Deleting dir: " in line])
    assert classes == ["Main"]
    assert len(deleted[0]) == 1, deleted[0]
    assert deleted[1] == [], deleted[1]


def touch(target, tmp_path):
    exe = executable(target, tmp_path)
    later = exe.stat().st_mtime + 100
    os.utime(exe, (later, later))


def replace_with_same_size(target, tmp_path):
    exe = executable(target, tmp_path)
    copy = exe.with_name("copy")
    shutil.copy2(exe, copy)  # the same bytes, size and modification time
    os.replace(copy, exe)


@pytest.mark.parametrize("change", [touch, replace_with_same_size], ids=["touched",
                                                                          "replaced"])
def test_a_changed_executable_is_verified_again(runs, tmp_path, change):
    assert runs()[0] == ["Verify", "Main"]
    change(runs.target, tmp_path)
    classes, log = runs()
    assert classes == ["Verify", "Main"]
    assert "Dropping the remembered verification of " in log, log
    assert runs()[0] == ["Main"]


def test_another_verifier_archive_is_verified_again(launcher, tmp_path):
    target = launcher.target
    runs = Runs(launcher, tmp_path, launcher_file(target, tmp_path))
    assert runs()[0] == ["Verify", "Main"]
    changed = tmp_path / "Verify.jar"
    changed.write_bytes((target.program("twlaunch").parent / "Verify.jar").read_bytes() + b"\0")
    runs.program = launcher_file(target, tmp_path, verifier=changed)
    assert runs()[0] == ["Verify", "Main"]
    assert runs()[0] == ["Main"]


@pytest.mark.parametrize("extra,env", [("VERIFY_CACHE: 0\n", {}), ("", {"TW_NO_CACHE": "1"})],
                         ids=["descriptor", "environment"])
def test_opting_out_verifies_every_time(launcher, tmp_path, extra, env):
    runs = Runs(launcher, tmp_path, launcher_file(launcher.target, tmp_path, extra))
    for _ in range(3):
        assert runs(env)[0] == ["Verify", "Main"]


def damage(kind, path):
    if kind == "random":
        path.write_bytes(os.urandom(300))
    elif kind == "folder":
        path.unlink()
        path.mkdir()
    elif kind == "others write":
        path.chmod(0o666)
    elif kind == "other owner":
        os.chown(path, 54321, 54321)


@pytest.mark.parametrize("kind", ["random", "folder", "others write", "other owner"])
def test_a_cache_file_that_cannot_be_trusted_is_passed_over(runs, kind):
    if runs.target.is_wine and kind in ("others write", "other owner"):
        pytest.skip("Wine shows no owners or permission bits of its files")
    if kind == "other owner" and os.geteuid() != 0:
        pytest.skip("only root can give a file to another user")
    runs()
    damage(kind, cache_file(runs.target))
    classes, log = runs()
    assert classes == ["Verify", "Main"], log
    assert "verified-jvms" in log, log


def test_a_cache_file_cut_at_any_length_is_passed_over(runs):
    runs()
    whole = cache_file(runs.target).read_bytes()
    # Every length natively; under Wine, where a run costs far more, every
    # seventh and the last few.
    lengths = range(len(whole)) if not runs.target.is_wine else sorted(
        set(range(0, len(whole), 7)) | set(range(len(whole) - 3, len(whole))))
    for length in lengths:
        cache_file(runs.target).write_bytes(whole[:length])
        classes, log = runs()
        assert classes == ["Verify", "Main"], (length, log)
        assert parses(cache_file(runs.target)), length


@pytest.mark.skipif(os.name != "posix" or os.geteuid() == 0,
                    reason="root reads a file whatever its mode")
def test_an_unreadable_cache_file_is_passed_over(runs):
    runs()
    cache_file(runs.target).chmod(0)
    assert runs()[0] == ["Verify", "Main"]


def test_the_cache_folder_is_private_and_one_others_may_write_is_not_used(runs):
    if runs.target.is_wine:
        pytest.skip("Wine shows no owners or permission bits of its files")
    runs()
    folder = cache_dir(runs.target)
    assert stat.S_IMODE(folder.stat().st_mode) == 0o700
    folder.chmod(0o777)
    classes, log = runs()
    assert classes == ["Verify", "Main"]
    assert runs()[0] == ["Verify", "Main"]
    assert f"Not using the cache at {folder}: " in log, log


def test_fifty_launchers_starting_together_share_one_cache(launcher, tmp_path):
    target = launcher.target
    program = launcher_file(target, tmp_path)
    env = dict(target.env)
    env.update(report_env(target, tmp_path / "report.txt"))
    prefix = ["wine"] if target.is_wine else []
    processes = [subprocess.Popen(prefix + [str(program)], env=env, cwd=str(target.work_dir),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for _ in range(50)]
    codes = [process.wait(timeout=300) for process in processes]
    assert codes == [APPLICATION_EXIT] * 50
    if not target.is_wine:  # where appends of many processes do not mix
        classes = [run["class"][0] for run in read_reports(tmp_path / "report.txt")]
        assert classes.count("Main") == 50
    assert parses(cache_file(target))
    assert Runs(launcher, tmp_path, program)()[0] == ["Main"]


def test_the_example_starts_one_jvm_when_launched_again(launcher, tmp_path, windows_jdk):
    """Natively with the machine's JDK and the real verifier."""
    target = launcher.target
    program = pack_example(target, tmp_path / ("hello" + (".exe" if target.is_wine else "")))
    logs = []
    for number in range(2):
        log = tmp_path / f"run{number}.log"
        result = launcher(["-tw:log", target.path(log)], program=program,
                          env=report_env(target, tmp_path / "report.txt"))
        assert result.returncode == 0, result.stdout
        logs.append(log.read_text())
    assert REMEMBERED not in logs[0]
    assert " \"Verify\" " in logs[0]
    assert REMEMBERED in logs[1], logs[1]
    assert " \"Verify\" " not in logs[1], logs[1]
