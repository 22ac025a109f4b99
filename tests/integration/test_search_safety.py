"""The search runs no java that another user could change: a JVM home that
a path hint or the disk scan finds is skipped, with a log line naming the
executable and the place that fails, when the executable or a folder on its
path belongs to another user or is writable by its group or by others
(a sticky folder of root or the user excepted). Natively the tests
run as root and give files to an unused uid; under Wine, the same rule
read from the access lists Wine makes of the Unix owner and mode. The JVMs
are the Java stand-in."""
import os
import pathlib
import shutil
import uuid

import pytest

from support.actions import answer, run_action, search_launcher
from support.jvms import descriptor_text, make_home

OTHER_UID = 54321
# An executable name of the tests' own, so that a drive scan finds no other JVM.
SCAN_EXE = "twsafe-java"

WAYS = {
    "disk-scan": "SEARCH_ALL: 1\n",
    "path-hint": "PATH_HINT: /shared/jdk\n",
    "hint-pattern": "PATH_HINT: /shared/jd*\n",
}


def give_away(path):
    os.chown(path, OTHER_UID, -1)


def planted_through_link(root):
    """bin/java is a link to a file in a world-writable folder."""
    drop = root.parent / "drop"
    drop.mkdir()
    drop.chmod(0o777)
    java = root / "shared" / "jdk" / "bin" / SCAN_EXE
    shutil.move(java, drop / SCAN_EXE)
    java.symlink_to(drop / SCAN_EXE)
    return drop, "is writable by its group and others"


# Each case changes the tree below the scan root and names the place that
# fails (relative to the root) and why; None: the JVM is found.
CASES = {
    "owned-by-root": (lambda root: None, None),
    "sticky-world-writable-folder": (
        lambda root: (root / "shared").chmod(0o1777), None),
    "home-of-another-user": (
        lambda root: give_away(root / "shared" / "jdk"),
        ("shared/jdk", f"belongs to uid {OTHER_UID}")),
    "java-of-another-user": (
        lambda root: give_away(root / "shared" / "jdk" / "bin" / SCAN_EXE),
        (f"shared/jdk/bin/{SCAN_EXE}", f"belongs to uid {OTHER_UID}")),
    "bin-writable-by-its-group": (
        lambda root: (root / "shared" / "jdk" / "bin").chmod(0o775),
        ("shared/jdk/bin", "is writable by its group")),
    "java-writable-by-others": (
        lambda root: (root / "shared" / "jdk" / "bin" / SCAN_EXE).chmod(0o757),
        (f"shared/jdk/bin/{SCAN_EXE}", "is writable by others")),
    "below-a-world-writable-folder-without-sticky-bit": (
        lambda root: (root / "shared").chmod(0o777),
        ("shared", "is writable by its group and others")),
    "sticky-folder-of-another-user": (
        lambda root: ((root / "shared").chmod(0o1777), give_away(root / "shared")),
        ("shared", f"belongs to uid {OTHER_UID}")),
    "root-writable-by-group-and-others": (
        lambda root: root.chmod(0o777),
        ("", "is writable by its group and others")),
}


@pytest.mark.parametrize("target", ["native"], indirect=True)
@pytest.mark.parametrize("way", WAYS)
@pytest.mark.parametrize("case", CASES)
def test_a_found_java_runs_only_when_no_other_user_can_change_it(launcher, tmp_path, way, case):
    target = launcher.target
    root = tmp_path / "drive"
    root.mkdir()
    root.chmod(0o755)
    home = make_home(target, root / "shared" / "jdk", name=SCAN_EXE)
    for folder in (root / "shared", root / "shared" / "jdk", root / "shared" / "jdk" / "bin"):
        folder.chmod(0o755)
    change, failing = CASES[case]
    change(root)
    program = search_launcher(target, tmp_path, descriptor_text(
        target, WAYS[way] + "SEARCH_PLATFORM_PATHS: 0\n", name=SCAN_EXE))
    result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n",
                                env={"TW_DRIVE_ROOTS": str(root)})
    text = log.read_text()
    assert result.returncode == 0, text
    lines = answer(target, result)
    java = f"{home}/bin/{SCAN_EXE}"
    if failing is None:
        assert lines[0] == "1" and lines[1] == home, text
        assert "another user could change" not in text
        return
    place = str(root / failing[0]) if failing[0] else str(root)
    assert lines == ["0"], text
    assert f"Skipping {java} because another user could change it: {place} {failing[1]}\n" in text
    assert "Found matching JVM" not in text


@pytest.mark.parametrize("target", ["native"], indirect=True)
@pytest.mark.parametrize("way", WAYS)
def test_a_java_linked_into_a_world_writable_folder_is_skipped(launcher, tmp_path, way):
    target = launcher.target
    root = tmp_path / "drive"
    root.mkdir()
    home = make_home(target, root / "shared" / "jdk", name=SCAN_EXE)
    drop, reason = planted_through_link(root)
    program = search_launcher(target, tmp_path, descriptor_text(
        target, WAYS[way] + "SEARCH_PLATFORM_PATHS: 0\n", name=SCAN_EXE))
    result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n",
                                env={"TW_DRIVE_ROOTS": str(root)})
    text = log.read_text()
    assert answer(target, result) == ["0"], text
    java = f"{home}/bin/{SCAN_EXE}"
    assert f"Skipping {java} because another user could change it: {drop} {reason}\n" in text


@pytest.mark.parametrize("target", ["native"], indirect=True)
@pytest.mark.parametrize("named_by", ["JAVA_HOME", "javahome-option"])
def test_a_home_the_user_names_is_not_judged(launcher, tmp_path, named_by):
    target = launcher.target
    shared = tmp_path / "shared"
    home = make_home(target, shared / "jdk", name=SCAN_EXE)
    shared.chmod(0o777)
    program = search_launcher(target, tmp_path, descriptor_text(target, "", name=SCAN_EXE))
    env, args = {}, ["-tw:silent"]
    if named_by == "JAVA_HOME":
        env["JAVA_HOME"] = home
    else:
        args += ["-tw:javahome", home]
    result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n", args=args,
                                env=env)
    text = log.read_text()
    assert answer(target, result)[:2] == ["1", home], text
    assert "another user could change" not in text


# Under Wine the access list of a file comes from its Unix owner and mode:
# another user's folder has an owner SID that is not the user's. Wine
# cannot show the sticky bit, so there a world-writable folder of the user
# counts as sticky (as /tmp must, which holds the tests' files).
WINE_CASES = {
    "owned-by-the-user": (lambda home: None, None),
    "world-writable-folder-of-the-user": (lambda home: home.parent.chmod(0o777), None),
    "home-of-another-user": (lambda home: give_away(home), ("", "belongs to S-1-5-7")),
    "java-writable-by-others": (
        lambda home: (home / "bin" / "java.exe").chmod(0o757),
        ("\\bin\\java.exe", "is writable by Everyone")),
}


@pytest.mark.parametrize("target", ["wine"], indirect=True)
@pytest.mark.parametrize("case", WINE_CASES)
def test_under_wine_a_path_hint_is_judged_by_its_access_lists(launcher, tmp_path, case):
    target = launcher.target
    folder = f"tw-safe-{uuid.uuid4().hex[:8]}"
    drive_c = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
    try:
        home = make_home(target, drive_c / folder / "jdk")
        (drive_c / folder).chmod(0o755)
        change, failing = WINE_CASES[case]
        change(drive_c / folder / "jdk")
        program = search_launcher(target, tmp_path, descriptor_text(
            target, f"PATH_HINT: \\{folder}\\jdk\nSEARCH_PLATFORM_PATHS: 0\n"))
        result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n")
        text = log.read_text()
        lines = answer(target, result)
        home = f"C:\\{folder}\\jdk"
        if failing is None:
            assert lines[0] == "1" and lines[1] == home, text
            return
        assert lines == ["0"], text
        assert (f"Skipping {home}\\bin\\java.exe because another user could change it: "
                f"{home}{failing[0]} {failing[1]}\n") in text
    finally:
        shutil.rmtree(drive_c / folder)
