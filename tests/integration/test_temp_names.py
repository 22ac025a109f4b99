"""The temporary area is the run's own: every directory and file the
launcher uses there is one it made itself. Names that another user put in a
shared -tw:tempdir (as folders, files or links) are never written into nor
removed, a process that takes a name just before the launcher makes it does
not get the launcher's files, and natively what the launcher extracts is
the user's alone, whatever the umask."""
import os
import pathlib
import shutil
import stat
import subprocess
import tempfile
import time

import pytest

from support.jvms import read_reports, report_env
from support.programs import NATIVE, RUN_TIMEOUT, temp_entries
from support.stages import STAGES, verifier_stage

NAME_FAILURE = "GetTempFileName failed  ==>  "
THEIRS = b"theirs"
NUMBERS = range(1, 0x10000)  # LRE1.TMP ... LREFFFF.TMP


def name_of(number):
    return f"LRE{number:X}.TMP"


KINDS = ("folder", "file", "link to a folder", "link to a file")


@pytest.fixture
def shared(tmp_path):
    """A shared temporary folder and another user's folder beside it, on a
    memory file system where there is one: the tests fill the shared folder
    with every temporary name, which a disk under load makes slow."""
    memory = pathlib.Path("/dev/shm")
    top = pathlib.Path(tempfile.mkdtemp(dir=memory)) if memory.is_dir() else tmp_path
    base = top / "shared"
    base.mkdir()
    victim = top / "victim"
    victim.mkdir()
    (victim / "kept.txt").write_bytes(THEIRS)
    try:
        yield base, victim
    finally:
        if top != tmp_path:
            shutil.rmtree(top)


def kind_of(number):
    return KINDS[number % len(KINDS)]


def plant(base, victim, free):
    """Every temporary name but the free ones, the kinds taking turns, so
    that a walk over the names from anywhere meets every kind."""
    planted = []
    for number in NUMBERS:
        if number in free:
            continue
        path = base / name_of(number)
        kind = kind_of(number)
        if kind == "folder":
            path.mkdir()
        elif kind == "file":
            path.write_bytes(THEIRS)
        elif kind == "link to a folder":
            path.symlink_to(victim, target_is_directory=True)
        else:
            path.symlink_to(victim / "kept.txt")
        planted.append(number)
    return planted


def assert_untouched(base, victim, planted):
    assert temp_entries(base) == sorted(name_of(n) for n in planted), \
        "the run left names of its own or removed planted ones"
    for number in planted:
        path = base / name_of(number)
        kind = kind_of(number)
        if kind == "folder":
            assert path.is_dir() and not path.is_symlink(), path.name
            assert os.listdir(path) == [], f"written into {path.name}"
        elif kind == "file":
            assert path.is_file() and not path.is_symlink(), path.name
            assert path.read_bytes() == THEIRS, f"written into {path.name}"
        else:
            assert path.is_symlink(), f"{path.name} is no longer the link"
    assert sorted(os.listdir(victim)) == ["kept.txt"], "written through a link"
    assert (victim / "kept.txt").read_bytes() == THEIRS, "written through a link"


FREE = {"every name taken": (), "a few names free": (0x1111, 0x5555, 0x9999, 0xDDDD)}


@pytest.mark.parametrize("free", FREE.values(), ids=FREE.keys())
def test_planted_names_are_never_used_nor_removed(launcher, tmp_path, shared, free):
    target = launcher.target
    base, victim = shared
    program = verifier_stage(target, tmp_path)
    planted = plant(base, victim, free)
    log = tmp_path / "run.log"

    result = launcher(["-tw:tempdir", target.path(base), "-tw:log", target.path(log)],
                      program=program, timeout=4 * RUN_TIMEOUT)

    text = result.stdout + result.stderr + log.read_text()
    if free:
        assert result.returncode == 0, text
        assert NAME_FAILURE not in text
    else:
        assert result.returncode == target.exit(-1), text
        assert NAME_FAILURE in result.stderr, text
        assert NAME_FAILURE not in result.stdout
    assert_untouched(base, victim, planted)


# ---- Natively: the race for a name, and the modes --------------------------

RACE_SHIM = NATIVE / "mkdir_race.so"
# More than a launcher that retried a few names and then took the last one
# would try.
RACED = 10


def native_only(target):
    if target.is_wine:
        pytest.skip("the native launcher's system calls and modes")


@pytest.mark.parametrize("stage", STAGES.keys())
def test_a_name_taken_just_before_the_launcher_makes_it_is_left_to_its_maker(
        target, tmp_path, launcher, stage):
    native_only(target)
    assert RACE_SHIM.exists(), f"{RACE_SHIM} is missing: build the native tree"
    program = STAGES[stage](target, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = report_env(target, report)
    env.update({"LD_PRELOAD": str(RACE_SHIM), "TW_RACE_DIR": str(base),
                "TW_RACE_COUNT": str(RACED),
                # the sanitizers' runtime need not come first for the shim
                "ASAN_OPTIONS": "verify_asan_link_order=0"})

    result = launcher(["-tw:tempdir", str(base), "-tw:log", str(log)], program=program, env=env)

    assert result.returncode == 0, result.stdout + log.read_text()
    assert read_reports(report), "the Java program did not run"
    raced = temp_entries(base)
    assert len(raced) == RACED, "the run removed a directory it did not make, or left its own"
    for name in raced:
        assert sorted(os.listdir(base / name)) == ["theirs.txt"], f"the run wrote into {name}"
        assert (base / name / "theirs.txt").read_bytes() == THEIRS
    for name in raced:
        assert name not in report.read_text(), f"the Java program was given {name}"


def assert_private(path):
    """Folders 0700, files 0600 or, for a program, 0700: nothing for group
    and others."""
    mode = stat.S_IMODE(os.lstat(path).st_mode)
    if path.is_dir():
        assert mode == 0o700, f"{path}: {oct(mode)}"
    else:
        assert mode in (0o600, 0o700), f"{path}: {oct(mode)}"
    if path.is_dir():
        for entry in path.iterdir():
            assert_private(entry)


@pytest.mark.parametrize("stage", STAGES.keys())
def test_with_umask_0_what_the_launcher_extracts_is_the_users_alone(target, tmp_path, stage):
    native_only(target)
    program = STAGES[stage](target, tmp_path)
    base = tmp_path / "base"
    base.mkdir()
    base.chmod(0o777)
    report = tmp_path / "report.txt"
    env = dict(target.env)
    env.update(report_env(target, report))
    env["TW_STANDIN_SLEEP"] = "3000"  # time to look while the Java program runs
    run = subprocess.Popen([str(program), "-tw:tempdir", str(base)], env=env,
                           cwd=str(target.work_dir), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, preexec_fn=lambda: os.umask(0))
    try:
        deadline = time.monotonic() + RUN_TIMEOUT
        while not read_reports(report):
            assert run.poll() is None, run.communicate()
            assert time.monotonic() < deadline, "the Java program did not start"
            time.sleep(0.05)
        extracted = [base / name for name in temp_entries(base)]
        assert any(path.is_dir() and any(path.iterdir()) for path in extracted), \
            "nothing was extracted"
        for path in extracted:
            assert_private(path)
        out, err = run.communicate(timeout=RUN_TIMEOUT)
        assert run.returncode == 0, out + err
    finally:
        run.kill()
        run.wait()
