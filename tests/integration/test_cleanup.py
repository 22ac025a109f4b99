"""End-of-run removal and the self-deletion of a launcher started as a copy."""
import os
import pathlib
import re
import time

import pytest

from support.programs import temp_entries
from support.wine import wine_windows_version

SELF_DELETION_TIMEOUT = 20


def wait_for(condition, timeout=SELF_DELETION_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.2)
    return condition()


def wait_until_gone(path):
    return wait_for(lambda: not path.exists())


def system_temp_dir(target, tmp_path):
    """The directory the launcher uses when no -tw:tempdir is given, and the
    environment that makes it so."""
    if target.is_wine:
        users = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "users"
        return next(users.glob("*/Temp")), {}
    temp = tmp_path / "system-temp"
    temp.mkdir()
    return temp, {"TMPDIR": str(temp)}


RUNS = {
    "version": ["-tw:version"],
    "default run without payload": [],
    "missing input file": ["-tw:in", "missing.tag"],
    "extract": ["-tw:extract"],
    "option without value": ["-tw:log"],
}


@pytest.mark.parametrize("args", RUNS.values(), ids=RUNS.keys())
def test_runs_leave_nothing_in_the_temp_area(launcher, tmp_path, args):
    target = launcher.target
    base = tmp_path / "base"
    base.mkdir()
    (base / "LRE1.TMP").write_text("not the launcher's")  # must stay
    system_temp, env = system_temp_dir(target, tmp_path)
    before = temp_entries(system_temp)

    launcher(["-tw:tempdir", target.path(base)] + args, env=env)
    launcher(args, env=env)

    assert temp_entries(base) == ["LRE1.TMP"]
    assert (base / "LRE1.TMP").read_text() == "not the launcher's"
    assert temp_entries(system_temp) == before


def test_missing_temp_dir_does_not_keep_the_launcher_from_ending(launcher, tmp_path):
    target = launcher.target
    missing = tmp_path / "no" / "such"
    result = launcher(["-tw:tempdir", target.path(missing)])
    assert result.returncode == target.exit(-1)
    assert not missing.parent.exists()


def launcher_copy(target, tmp_path, name="twlaunch"):
    directory = tmp_path / "copy with spaces"
    directory.mkdir()
    return target.copy_program("twlaunch", directory, name)


def windows_dir():
    return pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "windows"


def find_wininit():
    for entry in windows_dir().iterdir():
        if entry.name.lower() == "wininit.ini":
            return entry
    return None


@pytest.fixture
def no_wininit():
    """Keeps WinInit.Ini of the Wine prefix out of the way of a test."""
    found = find_wininit()
    saved = found.read_bytes() if found else None
    if found:
        found.unlink()
    yield windows_dir() / "WinInit.Ini"
    found = find_wininit()
    if found:
        found.unlink()
    if saved is not None:
        (windows_dir() / "WinInit.Ini").write_bytes(saved)


def test_copy_started_with_orig_deletes_itself_and_its_directory(target, tmp_path, request):
    if target.is_wine:
        request.getfixturevalue("no_wininit")
    copy = launcher_copy(target, tmp_path)
    original = tmp_path / "original.exe"
    original.write_text("the original launcher")
    base = tmp_path / "base"
    base.mkdir()
    debug = tmp_path / "debug.log"

    result = target.run(copy, ["-tw:orig", target.path(original),
                               "-tw:tempdir", target.path(base)],
                        env={"DBGWIN32PPK": target.path(debug)})

    assert result.returncode == target.exit(-1)  # the run itself fails: no payload
    assert wait_until_gone(copy.parent), "the launcher copy is still there"
    assert original.read_text() == "the original launcher"
    if target.is_wine:
        # The clean-up batch file ran through cmd.exe and deleted itself.
        assert wait_for(lambda: temp_entries(base) == []), temp_entries(base)
        assert wait_for(lambda: "Deleted batch file" in debug.read_text())
        log = debug.read_text()
        assert "Launcher: Cleanup batch file called: " in log
        assert re.search(r"Deleting .*twlaunch\.exe from within batch file\.", log)
        assert find_wininit() is None
    else:
        assert temp_entries(base) == []


def test_directory_of_the_copy_stays_when_it_holds_more(target, tmp_path):
    copy = launcher_copy(target, tmp_path)
    (copy.parent / "other.txt").write_text("not the launcher's")

    target.run(copy, ["-tw:orig", target.path(tmp_path / "original.exe")])

    assert wait_until_gone(copy)
    assert (copy.parent / "other.txt").read_text() == "not the launcher's"


def test_self_deletion_without_a_usable_temp_dir(target, tmp_path):
    """Windows needs a temporary name for the batch file: without one the
    copy quietly stays. Linux deletes the copy directly."""
    copy = launcher_copy(target, tmp_path)
    missing = tmp_path / "no" / "such"
    result = target.run(copy, ["-tw:tempdir", target.path(missing),
                               "-tw:orig", target.path(tmp_path / "original.exe")])
    assert result.returncode == target.exit(-1)
    if target.is_wine:
        time.sleep(1)
        assert copy.exists()
    else:
        assert not copy.parent.exists()
    assert not missing.parent.exists()


def test_launcher_without_orig_stays(target, tmp_path):
    copy = launcher_copy(target, tmp_path)
    target.run(copy, ["-tw:version"])
    time.sleep(1 if target.is_wine else 0)
    assert copy.exists()


# Content of WinInit.Ini before the run, and after it given the added lines.
WININIT_CASES = {
    "missing file": (None, lambda added: b"[Rename]\n" + added),
    "file without the section": (
        b"[boot]\r\nshell=x\r\n",
        lambda added: b"[boot]\r\nshell=x\r\n[Rename]\n" + added),
    "last line without line break": (
        b"[boot]\r\nshell=x",
        lambda added: b"[boot]\r\nshell=x\n[Rename]\n" + added),
    "header without line feed": (
        b"[boot]\r\nshell=x\r\n[Rename]",
        lambda added: b"[boot]\r\nshell=x\r\n[Rename]\n" + added),
    "section with lines": (
        b"[Rename]\r\nNUL=C:\\OLD\r\n[boot]\r\n",
        lambda added: b"[Rename]\r\n" + added + b"NUL=C:\\OLD\r\n[boot]\r\n"),
    "section in other letter case": (
        b"[rename]\r\nNUL=C:\\OLD\r\n",
        lambda added: b"[rename]\r\nNUL=C:\\OLD\r\n[Rename]\n" + added),
}


@pytest.mark.parametrize("before, expected", WININIT_CASES.values(), ids=WININIT_CASES.keys())
def test_copy_on_the_9x_family_writes_wininit(target, tmp_path, before, expected, request):
    if not target.is_wine:
        pytest.skip("the 95/98/Me family exists only under Wine")
    wininit = request.getfixturevalue("no_wininit")
    copy = launcher_copy(target, tmp_path, "twlaunch.exe")
    if before is not None:
        wininit.write_bytes(before)

    with wine_windows_version("twlaunch.exe", "win98"):
        result = target.run(copy, ["-tw:orig", target.path(tmp_path / "original.exe")])

    assert result.returncode == target.exit(-1)
    assert copy.exists()  # the system deletes it at its next start
    after = find_wininit().read_bytes()
    new = [line for line in re.findall(rb"NUL=[^\r\n]*\n", after) if b"OLD" not in line]
    assert len(new) == 2, after
    file_line, dir_line = (line[4:-1].decode() for line in new)
    assert file_line.lower().endswith("\\twlaunch.exe")
    assert dir_line == file_line.rsplit("\\", 1)[0]
    assert after == expected(b"".join(new))


def test_the_copy_deletes_only_itself_whatever_its_folder_is_named(target, tmp_path, request):
    """cmd reads %WINEDEBUG% in the clean-up batch file as a variable (Wine
    sets it to -all) unless the batch file escapes it: then it would delete
    the launcher of another folder and leave itself."""
    if target.is_wine:
        request.getfixturevalue("no_wininit")
        assert target.env.get("WINEDEBUG") == "-all"
    folder = tmp_path / "p%WINEDEBUG%q"
    folder.mkdir()
    copy = target.copy_program("twlaunch", folder, "setup")
    other = tmp_path / "p-allq"
    other.mkdir()
    bystander = target.copy_program("twlaunch", other, "setup")
    base = tmp_path / "base"
    base.mkdir()

    result = target.run(copy, ["-tw:orig", target.path(tmp_path / "original.exe"),
                               "-tw:tempdir", target.path(base)])

    assert result.returncode == target.exit(-1)  # no payload
    assert wait_until_gone(folder), "the launcher copy is still there"
    assert wait_for(lambda: temp_entries(base) == []), temp_entries(base)
    assert bystander.exists()
