"""The input-file actions SEARCH, SEARCH_ALL and VERIFY_JVM: their answers on
standard output (CR LF under Windows), the matched-JVM files they leave for
the caller, and their failures. The JVM is the Java stand-in."""
import os
import pathlib
import shutil
import uuid
from contextlib import contextmanager

import pytest

from support.actions import answer, run_action, search_launcher
from support.jvms import descriptor_text, make_home, read_tags
from support.packing import write_text
from support.wine import wine_reg

# An executable name of the tests' own, so that a drive scan finds no other JVM.
SCAN_EXE = "twsearch-java"


def local_path(target, path):
    """The Linux path of a path the launcher wrote."""
    if not target.is_wine:
        return pathlib.Path(path)
    if path[:2].upper() == "Z:":
        return pathlib.Path(path[2:].replace("\\", "/"))
    drive_c = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
    assert path[:2].upper() == "C:", path
    return drive_c / path[3:].replace("\\", "/")


@pytest.mark.parametrize("args", [["-tw:silent"], []], ids=["silent", "with-status"])
def test_search_answers_home_and_a_file_that_outlives_the_run(launcher, tmp_path, args):
    target = launcher.target
    home = make_home(target, tmp_path / "setup" / "jre")
    program = search_launcher(target, tmp_path, descriptor_text(target, "PATH_HINT: jre\n"))
    result, base, _ = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n", args)
    assert result.returncode == 0, result.stdout
    lines = answer(target, result)
    if args:
        assert len(lines) == 3
    # Status lines may come before the answer; the console may end with an
    # empty line of its own.
    at = lines.index("1")
    assert lines[at + 1] == home
    matched = local_path(target, lines[at + 2])
    assert read_tags(matched)["JVM_HOME"] == home
    assert read_tags(matched)["JVM_TEMP"] == "1"
    assert list(base.iterdir()) == [matched], "only the matched-JVM file stays"


def test_search_without_a_match_answers_zero(launcher, tmp_path):
    target = launcher.target
    # Not through JAVA_HOME and PATH either, where the machine's own JVM is.
    program = search_launcher(target, tmp_path, descriptor_text(
        target, "PATH_HINT: nowhere\nSEARCH_PLATFORM_PATHS: 0\n"))
    result, base, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n")
    assert result.returncode == 0
    assert answer(target, result) == ["0"]
    assert list(base.iterdir()) == []


def test_failing_search_answers_nothing(launcher, tmp_path):
    target = launcher.target
    program = search_launcher(target, tmp_path,
                              descriptor_text(target, "PLATFORM_HINT: \\NOPE\\x\\y\n"))
    result, base, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n")
    assert result.returncode == 0
    assert result.raw_stdout == b""
    assert "Invalid hive (NOPE)" in log.read_text()
    assert list(base.iterdir()) == []


@pytest.fixture
def scan_root(target, tmp_path):
    """A directory that the drive scan walks, and the environment for it:
    natively the only drive root (TW_DRIVE_ROOTS), under Wine a directory of
    drive C:."""
    if not target.is_wine:
        root = tmp_path / "drive"
        root.mkdir()
        yield root, {"TW_DRIVE_ROOTS": str(root)}
        return
    root = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / f"tw-scan-{uuid.uuid4().hex[:8]}"
    root.mkdir()
    try:
        yield root, {}
    finally:
        shutil.rmtree(root)


def test_search_all_answers_every_home_with_a_file(launcher, tmp_path, scan_root):
    target = launcher.target
    root, env = scan_root
    for name in ("one", "two"):
        make_home(target, root / name, name=SCAN_EXE)
    make_home(target, root / "other", properties="java.vm.name=Other\n",
              name=SCAN_EXE)
    if target.is_wine:
        # Found on drive C:, not through Z:.
        homes = {f"C:\\{root.name}\\one", f"C:\\{root.name}\\two"}
    else:
        homes = {str(root / "one"), str(root / "two")}
    program = search_launcher(target, tmp_path, descriptor_text(target, "", name=SCAN_EXE))
    result, base, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH_ALL\n", env=env)
    assert result.returncode == 0, log.read_text()
    lines = answer(target, result)
    assert lines[0] == "2" and len(lines) == 5, lines
    assert {lines[1], lines[3]} == homes
    files = [local_path(target, lines[2]), local_path(target, lines[4])]
    for home, file in ((lines[1], files[0]), (lines[3], files[1])):
        assert read_tags(file)["JVM_HOME"] == home
    assert sorted(base.iterdir()) == sorted(files), "the matched-JVM files stay, nothing else"


def test_search_all_without_a_match_answers_zero(launcher, tmp_path, scan_root):
    target = launcher.target
    _, env = scan_root
    program = search_launcher(target, tmp_path, descriptor_text(target, "", name=SCAN_EXE))
    result, base, _ = run_action(launcher, tmp_path, program, "ACTION: SEARCH_ALL\n", env=env)
    assert result.returncode == 0
    assert answer(target, result) == ["0"]
    assert list(base.iterdir()) == []


def verify_tags(target, descriptor, home):
    return (f"ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: {target.path(descriptor)}\n"
            f"VERIFY_JVM_HOME: {home}\n")


@pytest.mark.parametrize("home_kind, expected", [
    ("accepted", "1"), ("other", "0"), ("without-executable", "0")])
def test_verify_jvm_answers_one_or_zero(launcher, tmp_path, home_kind, expected):
    target = launcher.target
    homes = {"accepted": lambda: make_home(target, tmp_path / "jvm"),
             "other": lambda: make_home(target, tmp_path / "jvm", "java.vm.name=X\n"),
             "without-executable": lambda: target.path(tmp_path)}
    home = homes[home_kind]()
    descriptor = write_text(tmp_path / "verify.jvm", descriptor_text(target, ""))
    program = search_launcher(target, tmp_path, descriptor_text(target, ""))
    result, base, log = run_action(launcher, tmp_path, program,
                                   verify_tags(target, descriptor, home))
    assert result.returncode == 0
    assert answer(target, result) == [expected]
    if expected == "0":
        assert "In VERIFY, the jvm is invalid." in log.read_text()
    assert list(base.iterdir()) == []


@pytest.mark.parametrize("problem", ["missing", "malformed"])
def test_verify_jvm_with_an_unreadable_descriptor_fails(launcher, tmp_path, problem):
    target = launcher.target
    home = make_home(target, tmp_path / "jvm")
    descriptor = tmp_path / "verify.jvm"
    if problem == "malformed":
        write_text(descriptor, "no colon on this line\n")
    program = search_launcher(target, tmp_path, descriptor_text(target, ""))
    result, base, log = run_action(launcher, tmp_path, program,
                                   verify_tags(target, descriptor, home), args=())
    assert result.returncode == target.exit(-1)
    expected = ("Unable to load input file: " + target.path(descriptor) if problem == "missing"
                else f"Syntax error in {target.path(descriptor)} at line 1 ==> "
                     "Missing colon at the end of the tag name.")
    assert result.stderr == expected + "\n", "the reason"
    assert result.raw_stdout == b"", "no answer"
    assert f"ERROR: {expected}" in log.read_text()
    assert list(base.iterdir()) == []



@contextmanager
def registry_key(key):
    """A registry key of the test's own, deleted with all it holds afterwards."""
    try:
        yield key
    finally:
        wine_reg("delete", key, "/f")


@pytest.mark.parametrize("form", ["named-value", "default-value-fallback"])
def test_search_finds_a_home_named_in_the_registry(launcher, tmp_path, form):
    """Registry values written with `wine reg add`, as an installer would."""
    target = launcher.target
    if not target.is_wine:
        pytest.skip("registry hints are read on Windows only")
    home = make_home(target, tmp_path / "registered" / "jre")
    with registry_key(f"HKLM\\SOFTWARE\\TarrowindTest{uuid.uuid4().hex[:8]}") as key:
        if form == "named-value":
            wine_reg("add", key, "/v", "JavaHome", "/d", home, "/f")
        else:
            # No value named Home: the default value of the key Home is read.
            wine_reg("add", key + "\\Home", "/ve", "/d", home, "/f")
        name = "JavaHome" if form == "named-value" else "Home"
        hint = f"PLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\{key[5:]}\\{name}\n"
        program = search_launcher(target, tmp_path, descriptor_text(target, hint))
        result, base, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n")
    assert result.returncode == 0, log.read_text()
    lines = answer(target, result)
    assert lines[:2] == ["1", home], log.read_text()
    assert read_tags(local_path(target, lines[2]))["JVM_TEMP"] == "0"
