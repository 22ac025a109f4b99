"""The search for the JVMs users have installed, from the outside: JAVA_HOME
and java along PATH, folder patterns tried newest first, minimum versions,
and the descriptor library of examples/descriptors finding a JVM of each
family in the family's default folder. The JVMs are the Java stand-in."""
import os
import pathlib
import shutil
import uuid

import pytest

from support.actions import answer, launcher_with, run_action
from support.jvms import descriptor_text, make_home
from support.packing import write_text
from support.programs import ROOT

LIBRARY = ROOT / "examples" / "descriptors"
VERSION_17 = "java.vm.name=Test VM\n" \
             "java.version=17\n"


def search(launcher, tmp_path, descriptor, env=None):
    target = launcher.target
    program = launcher_with(target, tmp_path, write_text(tmp_path / "test.jvm", descriptor))
    result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n", env=env)
    assert result.returncode == 0, log.read_text()
    return answer(target, result), log.read_text()


def java_path(target, tmp_path, *entries):
    """The environment for a PATH of these directories only (none: a PATH
    that leads to no java). Under Wine the Windows PATH is the prefix's own
    with WINEPATH in front; it holds no java."""
    if target.is_wine:
        return {"WINEPATH": ";".join(target.path(e) for e in entries)} if entries else {}
    if not entries:
        empty = tmp_path / "no-java"
        empty.mkdir(exist_ok=True)
        entries = (empty,)
    return {"PATH": ":".join(str(e) for e in entries)}


def test_a_search_finds_the_jvm_java_home_names(launcher, tmp_path):
    target = launcher.target
    home = make_home(target, tmp_path / "jdk-17")
    lines, log = search(launcher, tmp_path, descriptor_text(target, "PATH_HINT: nowhere\n"),
                        env=dict(java_path(target, tmp_path), JAVA_HOME=home))
    assert lines[:2] == ["1", home], log
    assert "which was found through JAVA_HOME" in log


def test_a_search_follows_the_java_on_path_through_a_link(launcher, tmp_path):
    target = launcher.target
    home = make_home(target, tmp_path / "jvm" / "jdk-21")
    links = tmp_path / "links"
    links.mkdir()
    (links / "java-bin").symlink_to(tmp_path / "jvm" / "jdk-21" / "bin")
    env = dict(java_path(target, tmp_path, links / "java-bin"), JAVA_HOME="")
    lines, log = search(launcher, tmp_path, descriptor_text(target, "PATH_HINT: nowhere\n"),
                        env=env)
    assert lines[:2] == ["1", home], log
    assert "WARNING: JAVA_HOME is set but empty; it names no JVM." in log


def test_a_descriptor_can_keep_out_of_java_home_and_path(launcher, tmp_path):
    target = launcher.target
    home = make_home(target, tmp_path / "jdk-17")
    lines, log = search(launcher, tmp_path, descriptor_text(
        target, "PATH_HINT: nowhere\nSEARCH_PLATFORM_PATHS: 0\n"),
        env=dict(java_path(target, tmp_path, tmp_path / "jdk-17" / "bin"), JAVA_HOME=home))
    assert lines == ["0"], log


def test_a_folder_pattern_takes_the_newest_accepted_jvm(launcher, tmp_path):
    target = launcher.target
    for name in ("jdk-17.0.9", "jdk-17.0.10", "jdk-11.0.22"):
        make_home(target, tmp_path / "setup" / "jvms" / name)
    make_home(target, tmp_path / "setup" / "jvms" / "jdk-21",
              properties="java.vm.name=Other\n")
    make_home(target, tmp_path / "setup" / "jvms" / "jre-99")  # no match for jdk-*
    separator = "\\" if target.is_wine else "/"
    lines, log = search(launcher, tmp_path,
                        descriptor_text(target, f"PATH_HINT: jvms{separator}jdk-*\n"),
                        env=java_path(target, tmp_path))
    assert lines[:2] == ["1", target.path(tmp_path / "setup" / "jvms" / "jdk-17.0.10")], log
    assert log.index("jdk-21") < log.index("jdk-17.0.10")
    assert "jre-99" not in log and "jdk-17.0.9" not in log


@pytest.mark.parametrize("reported,found", [("1.8", False), ("11", True), ("17.0.2", True),
                                            ("null", False)])
def test_a_minimum_version_accepts_that_version_and_newer(launcher, tmp_path, reported, found):
    target = launcher.target
    home = make_home(target, tmp_path / "setup" / "jre",
                     properties=f"java.version={reported}\n")
    descriptor = descriptor_text(target, "PATH_HINT: jre\n").replace(
        "JVM_PROPERTIES: java.vm.name=Test VM",
        "JVM_PROPERTIES: java.version=>=11")
    lines, log = search(launcher, tmp_path, descriptor, env=java_path(target, tmp_path))
    assert lines[:2] == (["1", home] if found else ["0"]), log


# What a JVM of each library family reports, and where its installer puts
# it below a drive root.
FAMILIES = {
    "adoptium.jvm": ("java.vendor=Eclipse Adoptium\njava.version=21\n",
                     "Program Files/Eclipse Adoptium/jdk-21.0.1.12-hotspot"),
    "microsoft.jvm": ("java.vendor=Microsoft\njava.version=17\n",
                      "Program Files/Microsoft/jdk-17.0.9.8-hotspot"),
    "zulu.jvm": ("java.vendor=Azul Systems, Inc.\njava.version=1.8\n",
                 "Program Files/Zulu/zulu-8"),
    "corretto.jvm": ("java.vendor=Amazon.com Inc.\njava.version=17\n",
                     "Program Files/Amazon Corretto/jdk17.0.9_8"),
    "liberica.jvm": ("java.vendor=BellSoft\njava.version=21\n",
                     "Program Files/BellSoft/LibericaJDK-21"),
    "oracle.jvm": ("java.vendor=Oracle Corporation\njava.version=21\n",
                   "Program Files/Java/jdk-21"),
    "oracle-legacy.jvm": ("java.vendor=Oracle Corporation\njava.version=1.8\n",
                          "Program Files/Java/jre1.8.0_391"),
    "linux.jvm": ("java.vm.name=OpenJDK 64-Bit Server VM\njava.vendor=Debian\n"
                  "java.version=17\n", "usr/lib/jvm/java-17-openjdk-amd64"),
}


def test_the_library_has_a_case_for_every_descriptor():
    assert sorted(p.name for p in LIBRARY.glob("*.jvm")) == sorted(FAMILIES)


@pytest.mark.parametrize("family", sorted(FAMILIES))
def test_each_library_descriptor_finds_its_family_in_the_default_folder(launcher, tmp_path,
                                                                          family):
    target = launcher.target
    if (family == "linux.jvm") == target.is_wine:
        pytest.skip("a descriptor for the other platform")
    properties, folder = FAMILIES[family]
    if target.is_wine:
        # Drive C: of the prefix is the one fixed drive.
        root = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
        top = root / folder.split("/")[0] / folder.split("/")[1]
        created = not top.exists()
        env = {}
    else:
        root = tmp_path / "drive"
        root.mkdir()
        top, created = None, False
        env = dict(java_path(target, tmp_path), TW_DRIVE_ROOTS=str(root))
    marker = uuid.uuid4().hex[:8]
    home = root / (folder + "-" + marker)  # newer than any installed one
    try:
        expected = make_home(target, home, properties=properties)
        if target.is_wine:
            expected = "C:\\" + folder.replace("/", "\\") + "-" + marker
        program = launcher_with(target, tmp_path, LIBRARY / family)
        result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n", env=env)
        lines = answer(target, result)
        assert lines[:2] == ["1", expected], log.read_text()
    finally:
        shutil.rmtree(home, ignore_errors=True)
        if created and top is not None:
            shutil.rmtree(top, ignore_errors=True)
