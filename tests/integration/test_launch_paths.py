"""Where the launched Java program comes from and what it is told: no class
path element that stands for the launcher's folder, paths of the machine
handed on as they are, and a relative -tw:javahome taken from the current
directory. The example of examples/hello runs with the machine's JDK
natively and with the Java stand-in under Wine."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from support.jvms import read_reports, real_java_home, report_env
from support.packing import pack_example
from support.programs import WIN32

# Folder names that the launch script's passes would read as tokens: an
# environment variable " and F", a doubled delimiter, a lone "@" before the
# next variable, a function "20App".
TOKEN_LIKE_NAMES = ["C# and F#", "a##b", "x@y", "My%20App%20v2"]
TOKEN_ENV = {" and F": "INJECTED"}

PLANTED_HELLO = """public class Hello {
    public static void main(String[] args) { System.out.println("PLANTED Hello ran"); }
}
"""
# Answers the verifier protocol so that any candidate passes.
PLANTED_VERIFY = """public class Verify {
    public static void main(String[] args) {
        System.out.println("1739021872");
        for (String name : args) System.out.println(name.equals("os.name") ? "Linux" : "99");
        System.out.println("PLANTED Verify ran");
    }
}
"""


def example_in(target, directory):
    directory.mkdir(parents=True, exist_ok=True)
    return pack_example(target, directory / ("hello" + (".exe" if target.is_wine else "")))


def jdk_in(target, directory):
    """A JVM home at directory that the example's descriptor accepts: a link
    to the machine's JDK natively, the stand-in under Wine."""
    if target.is_wine:
        (directory / "bin").mkdir(parents=True)
        shutil.copy2(WIN32 / "java.exe", directory / "bin" / "java.exe")
        (directory / "standin.properties").write_text("os.name=Windows 10\njava.version=21.0.2\n")
    else:
        directory.parent.mkdir(parents=True, exist_ok=True)
        directory.symlink_to(real_java_home())
    return directory


def launch_command(log_text):
    [line] = [line for line in log_text.splitlines()
              if line.startswith("Executing launch script command: ") and " Hello" in line]
    return line


def test_classes_planted_beside_the_launcher_are_not_loaded(launcher, tmp_path, windows_jdk):
    target = launcher.target
    program = example_in(target, tmp_path / "downloads")
    if not target.is_wine:
        sources = tmp_path / "sources"
        sources.mkdir()
        (sources / "Hello.java").write_text(PLANTED_HELLO)
        (sources / "Verify.java").write_text(PLANTED_VERIFY)
        subprocess.run(["javac", "-d", str(program.parent), str(sources / "Hello.java"),
                        str(sources / "Verify.java")], check=True, timeout=120)
        assert (program.parent / "Hello.class").exists()
    base = tmp_path / "base"
    base.mkdir()
    log = tmp_path / "run.log"
    report = tmp_path / "report.txt"
    result = launcher(["-tw:log", target.path(log), "-tw:tempdir", target.path(base),
                       "-cp:p", "", "-cp:a", ""],
                      program=program, env=report_env(target, report))
    assert result.returncode == 0, result.stdout + log.read_text()
    text = log.read_text()
    assert "PLANTED" not in result.stdout + text
    separator = ";" if target.is_wine else ":"
    if target.is_wine:
        runs = read_reports(report)
        assert [run["class"] for run in runs] == [["Verify"], ["Hello"]]
        for run in runs:
            [option] = [o for o in run["option"] if o.startswith("-cp ")]
            elements = option[len("-cp "):].split(separator)
            assert all(elements), option
            assert '""' not in run["cmdline"][0], run["cmdline"][0]
    else:
        assert "Hello from a Java application started by Tarrowind." in result.stdout
    # Both commands, the verifier's and the application's, name one archive.
    commands = re.findall(r"Executing launch script command: .*", text)
    assert len(commands) == 2
    for command in commands:
        assert re.search(r' -cp "[^"]+\.jar" ', command), command


def expected_launch(target, folder, program, home):
    """What the example's Java program is told about its paths."""
    return {
        "tw.external.home": target.path(folder),
        "tw.jvm.home": target.path(home),
        "tw.jvm.temp": "0",
        "tw.launcher.file": target.path(program),
    }


@pytest.mark.parametrize("name", TOKEN_LIKE_NAMES)
def test_paths_with_token_like_names_reach_java_as_they_are(launcher, tmp_path, name):
    """The temporary directory, the launcher's folder and the JVM home all
    lie in a folder of that name."""
    target = launcher.target
    folder = tmp_path / name
    program = example_in(target, folder)
    home = jdk_in(target, folder / "jdk")
    temp = folder / "temp"
    temp.mkdir()
    log = tmp_path / "run.log"
    report = tmp_path / "report.txt"
    env = dict(TOKEN_ENV, **report_env(target, report))
    result = launcher(["-tw:log", target.path(log), "-tw:tempdir", target.path(temp),
                       "-tw:javahome", target.path(home), "two words", "#PATH#"],
                      program=program, env=env)
    assert result.returncode == 0, result.stdout + log.read_text()
    sep = "\\" if target.is_wine else "/"
    temp_entry = re.escape(target.path(temp) + sep) + r"LRE[0-9A-F]{1,4}\.TMP"
    expected = expected_launch(target, folder, program, home)
    if target.is_wine:
        runs = read_reports(report)
        assert [run["class"] for run in runs] == [["Verify"], ["Hello"]]
        run = runs[1]
        assert run["arg"] == ["two words", "#PATH#"]
        options = dict(o[2:].split("=", 1) for o in run["option"] if o.startswith("-D"))
        [classpath] = [o[len("-cp "):] for o in run["option"] if o.startswith("-cp ")]
        assert run["env.JAVA_HOME"] == [target.path(home)]
    else:
        shown = re.findall(r"^  (tw\.[a-z.]+) = (.*)$", result.stdout, re.M)
        options = dict(shown)
        assert re.findall(r"^  argument \d: (.*)$", result.stdout, re.M) == ["two words",
                                                                            "#PATH#"]
        command = launch_command(log.read_text())
        options["temp.dir"] = re.search(r' -Dtemp\.dir="([^"]*)"', command).group(1)
        classpath = re.search(r' -cp "([^"]*)"', command).group(1)
    media = options.pop("tw.media.home")
    # Wine writes the temporary names in lower case.
    assert re.fullmatch(temp_entry + re.escape(sep + "hello.jar"), media, re.I), media
    assert classpath == media
    assert re.fullmatch(temp_entry, options.pop("tw.jvm.file"), re.I)
    assert options.pop("temp.dir", target.path(temp)) == target.path(temp)
    assert options == expected
    assert "INJECTED" not in log.read_text()


def test_a_folder_with_a_double_quote_is_refused(launcher, tmp_path):
    """No Windows path can hold a double quote; natively one would end the
    argument it is quoted in and add options of its own to the command."""
    target = launcher.target
    if target.is_wine:
        pytest.skip("no Windows path holds a double quote")
    quoted = tmp_path / 'x" -Dinjected=yes "y'
    plain = tmp_path / "plain"
    refusal = " contains a double quote, which cannot be passed on a command line."

    # As the temporary directory: the verifier archive extracted there.
    (quoted / "temp").mkdir(parents=True)
    program = example_in(target, plain)
    result = launcher(["-tw:tempdir", str(quoted / "temp")], program=program)
    assert result.returncode == target.exit(-1)
    assert re.search(re.escape("The path " + str(quoted / "temp") + "/") +
                     r"LRE[0-9A-F]{1,4}\.TMP/Verify\.jar" + re.escape(refusal), result.stderr,
                     re.I), \
        result.stderr
    assert refusal not in result.stdout
    assert "Hello from" not in result.stdout
    assert list((quoted / "temp").iterdir()) == []

    # As the launcher's folder.
    program = example_in(target, quoted)
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert "The path " + str(program) + refusal in result.stderr, result.stderr
    assert refusal not in result.stdout
    assert "Hello from" not in result.stdout

    # As the JVM home the user names: that candidate is refused, and the
    # search goes on to the machine's JVM.
    home = jdk_in(target, quoted / "jdk")
    log = tmp_path / "run.log"
    program = example_in(target, plain)
    result = launcher(["-tw:log", str(log), "-tw:javahome", str(home)], program=program)
    text = log.read_text()
    assert result.returncode == 0, result.stdout + text
    assert ("Unable to verify the JVM at " + str(home) + ": The path " + str(home) + refusal
            in text)
    assert "  tw.jvm.home = " + str(home) not in result.stdout
    assert "injected" not in result.stdout


def test_a_relative_java_home_is_taken_from_the_current_directory(launcher, tmp_path):
    """The Java program runs in the launcher's folder; the home that was
    checked from the current directory is the home that runs."""
    target = launcher.target
    program = example_in(target, tmp_path / "app")
    home = jdk_in(target, tmp_path / "work" / "jdk")
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log), "-tw:javahome", "jdk"], program=program,
                      cwd=tmp_path / "work", env=report_env(target, report))
    assert result.returncode == 0, result.stdout + log.read_text()
    if target.is_wine:
        runs = read_reports(report)
        assert [run["class"] for run in runs] == [["Verify"], ["Hello"]]
        assert "-Dtw.jvm.home=" + target.path(home) in runs[1]["option"]
    else:
        assert "  tw.jvm.home = " + str(home) + "\n" in result.stdout
    assert "Checking user specified Java home directory => " + target.path(home) in \
        log.read_text()
