"""Java commands longer than the system takes (32,766 characters on
Windows; natively 131,071 bytes in one argument, which a long -cp passes
first): the JVM options go into an argument file for a JVM of Java 9 or
later, known from the verifier's java.version or the home's release file,
and otherwise the run fails with a message that says how long the command
is. The verification runs the verifier archive alone, whatever the
application's class path."""
import os
import pathlib

import pytest

from support.jvms import PROBE_JAR, JvmHome, read_reports, real_java_home, report_env, standin_home
from support.packing import instructions, pack, write_text

LINES = ["FIND_JVM 0 0", "JMP0 @N1@ END", "LAUNCH \"@S2@\" 0", ":END"]
SCRIPT = ("DESC: Probe\n"
          "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
          "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() \"\"-Dtw.note=a b\"\" TwProbe last\"\n")
# Enough jars for either limit: about 280,000 characters of class path.
JAR_COUNT = 4000
TOO_LONG = "The Java command is too long to start: "
NO_JVM = "A suitable JVM could not be found"


def launcher_file(target, directory, properties, home=None):
    """A launcher that finds the JVM at setup/jre (the stand-in answering
    properties, or a link to the given real home), verifies it asking for
    java.version and launches TwProbe with the class path of setup's .cp
    file, JAR_COUNT jars; returns the launcher and the jars."""
    directory = pathlib.Path(directory)
    setup = directory / "setup"
    setup.mkdir()
    exe = "bin\\java.exe" if target.is_wine else "bin/java"
    if home:
        (setup / "jre").symlink_to(home)
    else:
        standin_home(target, setup / "jre")
        (setup / "jre" / "standin.properties").write_text(properties)
    jvm = JvmHome(target, setup / "jre", exe, real=bool(home))
    asked = ("JVM_PROPERTIES:\n  java.version=>=1.1\n" +
             ("" if home else "  java.vm.name=Test VM\n") + "/:\nPATH_HINT: jre\n")
    files = [(write_text(directory / "instructions.txt", instructions(*LINES)), 0, 0),
             (target.program("twlaunch").parent / "Verify.jar", 5, 2),
             (write_text(directory / "launch.txt", SCRIPT), 2, 1),
             (write_text(directory / "d.jvm", jvm.descriptor(asked)), 1, 3),
             (PROBE_JAR, 6, 4, "app.jar")]
    program = pack(target, setup / target.program("twlaunch").name, files)
    jars = [target.path(directory / "lib" / f"library-number-{i:04}.jar")
            for i in range(JAR_COUNT)]
    (setup / (pathlib.Path(program.name).stem + ".cp")).write_text("\n".join(jars) + "\n")
    return program, jars


def run(launcher, tmp_path, program, args=()):
    target = launcher.target
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log), *args], program=program,
                      env=report_env(target, report))
    return result, read_reports(report), log.read_text()


def launched_classpath(target, launched):
    """The class path entries the application's JVM received."""
    if "classpath" in launched:
        [classpath] = launched["classpath"]
    else:
        [option] = [o for o in launched["option"] if o.startswith("-cp ")]
        classpath = option[len("-cp "):]
    return classpath.split(";" if target.is_wine else os.pathsep)


@pytest.mark.parametrize("target", ["native"], indirect=True)
def test_a_real_jdk_gets_four_thousand_jars_through_an_argument_file(launcher, tmp_path):
    """Natively the machine's JDK (Java 9 or later) with a class path past
    the limit of one argument, and a class path entry with a line break and
    a blank, which the argument file must carry."""
    target = launcher.target
    program, jars = launcher_file(target, tmp_path, None, home=real_java_home())
    odd = "odd entry\nwith a line break.jar"
    result, runs, log = run(launcher, tmp_path, program, ["-cp:p", odd])
    assert result.returncode == 0, result.stdout + log[-3000:]
    assert [r["class"] for r in runs] == [["TwProbe"]]
    [launched] = runs
    entries = launched_classpath(target, launched)
    assert entries[0] == odd
    assert entries[1:1 + JAR_COUNT] == jars
    assert entries[-1].endswith("app.jar")
    assert "-Dtw.note=a b" in launched["option"]
    assert launched["arg"] == ["last"]
    assert " JVM options go into the argument file " in log
    # The verifier ran with its own archive alone, at once.
    verification = [line for line in log.splitlines()
                    if line.startswith("Executing launch script command: ") and "Verify" in line]
    assert len(verification) == 1 and "library-number" not in verification[0]


@pytest.mark.parametrize("version, launched", [("11.0.2", True), ("1.8.0_292", False)])
def test_a_command_past_the_limit_by_the_jvms_release(launcher, tmp_path, version, launched):
    """The stand-in says which Java it is through its answer to the
    verifier (it has no release file): Java 11 reads the argument file
    and gets every class path entry; Java 8 is never started, and the run
    says the command is too long and how long."""
    target = launcher.target
    program, jars = launcher_file(target, tmp_path,
                                  f"java.vm.name=Test VM\njava.version={version}\n")
    result, runs, log = run(launcher, tmp_path, program)
    classes = [r["class"][0] for r in runs]
    if launched:
        assert result.returncode == 0, result.stdout + log[-3000:]
        assert classes == ["Verify", "TwProbe"]
        verifier, application = runs
        assert "argfile" not in verifier
        [argfile] = application["argfile"]
        if not target.is_wine:
            assert application["argfile.mode"] == ["600"]
            assert not pathlib.Path(argfile).exists(), "removed with the run"
        entries = launched_classpath(target, application)
        assert entries[:JAR_COUNT] == jars and entries[-1].endswith("app.jar")
        assert application["arg"] == ["last"]
        assert "-Dtw.note=a b" in application["option"]
        return
    assert result.returncode == target.exit(-1)
    assert classes == ["Verify"], "the application is not started"
    # A failed run's message goes to standard error, and only there.
    [message] = [line[line.index(TOO_LONG):] for line in result.stderr.splitlines()
                 if TOO_LONG in line]
    assert TOO_LONG not in result.stdout
    if target.is_wine:
        assert " characters, and the system takes at most 32766." in message
    else:
        assert ", and the system takes at most 131071 in one argument." in message
    assert message.endswith(f" Java {version} reads no argument file (Java 9 and later do).")
    assert NO_JVM not in result.stdout + result.stderr
    assert f"ERROR: {message}" in log


def test_the_release_file_tells_when_the_verifier_was_not_asked(launcher, tmp_path):
    """A JVM launched through a matched-JVM file, verified by nobody in
    this run: the home's release file gives its Java release."""
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    (tmp_path / "jre" / "release").write_text('IMPLEMENTOR="Test"\nJAVA_VERSION="17.0.9"\n')
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    files = [(write_text(tmp_path / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(tmp_path / "launch.txt", SCRIPT), 2, 1),
             (PROBE_JAR, 6, 2, "app.jar")]
    (tmp_path / "setup").mkdir()
    program = pack(target, tmp_path / "setup" / target.program("twlaunch").name, files)
    jars = [target.path(tmp_path / f"j{i:05d}.jar") for i in range(JAR_COUNT)]
    (tmp_path / "setup" / (pathlib.Path(program.name).stem + ".cp")).write_text("\n".join(jars))
    result, runs, log = run(launcher, tmp_path, program)
    assert result.returncode == 0, result.stdout + log[-2000:]
    [launched] = runs
    assert launched_classpath(target, launched)[:JAR_COUNT] == jars
    assert len(launched["argfile"]) == 1
