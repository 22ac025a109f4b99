"""The example of examples/hello, packed as its README says: natively it finds
the machine's JDK through /usr/lib/jvm/default-java and runs the real
application; under Wine it finds the Java stand-in placed where the Windows
descriptor's path hint looks."""
from support.jvms import read_reports, report_env
from support.packing import EXAMPLE, pack_example, twpack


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
