"""The example of examples/hello, packed as its README says: natively it finds
the machine's JDK through /usr/lib/jvm/default-java and runs the real
application; under Wine it finds the Java stand-in placed where the Windows
descriptor's path hint looks."""
import os
import pathlib
import shutil

import pytest

from support.jvms import read_reports, report_env
from support.packing import twpack
from support.programs import ROOT, WIN32

EXAMPLE = ROOT / "examples" / "hello"


def pack_example(target, output):
    build_dir = target.program("twlaunch").parent
    result = twpack(target, ["build", "-o", target.path(output),
                             "-s", target.path(target.program("twlaunch")),
                             "-m", target.path(EXAMPLE / "hello.manifest"),
                             "-f", target.path(build_dir / "Verify.jar"), "-t", "verifier", "-i", "4",
                             "-f", target.path(build_dir / "hello.jar"), "-t", "application",
                             "-i", "5"])
    assert result.returncode == 0, result.stderr
    return output


@pytest.fixture
def windows_jdk(target):
    """Under Wine, the stand-in as C:\\Program Files\\Java\\jdk-21 for the
    time of the test."""
    if not target.is_wine:
        yield None
        return
    java_dir = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "Program Files" / "Java"
    assert not java_dir.exists(), f"{java_dir} is in the way"
    home = java_dir / "jdk-21"
    (home / "bin").mkdir(parents=True)
    shutil.copy2(WIN32 / "java.exe", home / "bin" / "java.exe")
    (home / "standin.properties").write_text(
        "os.name=Windows 10\njava.version=21.0.2\n")
    try:
        yield home
    finally:
        shutil.rmtree(java_dir)


def test_example_finds_a_jvm_and_hands_on_the_exit_status(launcher, tmp_path, windows_jdk):
    target = launcher.target
    program = pack_example(target, tmp_path / ("hello" + (".exe" if target.is_wine else "")))
    report = tmp_path / "report.txt"
    base = tmp_path / "base"
    base.mkdir()
    result = launcher(["-tw:tempdir", target.path(base), "--exit=3", "two words"],
                      program=program, env=report_env(target, report, exit_code=3))
    assert result.returncode == 3, result.stdout
    assert "Initializing Hello Tarrowind..." in result.stdout
    if target.is_wine:
        runs = read_reports(report)
        assert [run["class"] for run in runs] == [["Verify"], ["Hello"]]
        assert runs[1]["arg"] == ["--exit=3", "two words"]
        assert "-Dtw.jvm.home=C:\\Program Files\\Java\\jdk-21" in runs[1]["option"]
    else:
        assert "Hello from a Java application started by Tarrowind." in result.stdout
        assert "  tw.jvm.home = /usr/lib/jvm/default-java\n" in result.stdout
        assert "  argument 2: two words\n" in result.stdout
        assert "Exiting with status 3." in result.stdout
    assert list(base.iterdir()) == []
