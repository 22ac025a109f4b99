"""FIND_JVM, VERIFY, LAUNCH and ILAUNCH in a launcher's instructions, with the
Java stand-in of tests/support as the JVM on both targets."""
import pathlib

import pytest

from support.jvms import ACCEPTED, PROPERTIES, read_reports, report_env, standin_home
from support.packing import instructions, pack, write_text
from support.programs import ROOT

ADVICE = ("A suitable JVM could not be found. Please run the program again using the option "
          "-tw:javahome <JAVA HOME DIR>")
# The instructions end with the exit value -1 exactly when N1 is 1: LAUNCH
# gives -1 on a launcher without launch script.
EXIT_BY_N1 = ["JMP0 @N1@ END", "LAUNCH nothing.jvm 0", ":END"]


def accepted_home(target, directory):
    jvm = standin_home(target, directory)
    (pathlib.Path(directory) / "standin.properties").write_text(ACCEPTED)
    return jvm


def launcher_file(target, directory, lines, descriptors=(), launch_script=None):
    """A launcher with the instruction lines, the verifier, descriptors of
    ids 3, 4, ... (texts) and optionally a launch script of id 1."""
    directory = pathlib.Path(directory)
    files = [(write_text(directory / "instructions.txt", instructions(*lines)), 0, 0),
             (target.program("twlaunch").parent / "Verify.jar", 5, 2)]
    if launch_script is not None:
        files.append((write_text(directory / "launch.txt", launch_script), 2, 1))
    for number, text in enumerate(descriptors):
        files.append((write_text(directory / f"d{number}.jvm", text), 1, 3 + number))
    name = target.program("twlaunch").name
    return pack(target, directory / "setup" / name, files)


@pytest.fixture
def setup_dir(tmp_path):
    (tmp_path / "setup").mkdir()
    return tmp_path / "setup"


def test_example_instructions_without_a_jvm_end_with_three(launcher, tmp_path, setup_dir):
    target = launcher.target
    example = (ROOT / "examples" / "hello" / "instructions.txt").read_text()
    lines = example.split("INSTRUCTIONS:")[1].split("/:")[0].strip().splitlines()
    program = launcher_file(target, tmp_path, [line.strip() for line in lines],
                            ["DESC: Nowhere\nJVM_EXE: bin/java\n" + PROPERTIES +
                             "PATH_HINT: nowhere\n"], launch_script="COMMAND: x\n")
    result = launcher([], program=program)
    assert result.returncode == 3, result.stdout  # the example's EXIT after the message
    assert result.stdout.count(ADVICE) == 1  # FIND_JVM 1 1 shows it


def test_find_jvm_that_fails_reports_behind_the_advice(launcher, tmp_path, setup_dir):
    target = launcher.target
    hint = "\\HKLM\\SOFTWARE\\JavaHome"
    program = launcher_file(target, tmp_path, ["FIND_JVM 0 1"],
                            ["JVM_EXE: bin/java\n" + PROPERTIES + f"PLATFORM_HINT: {hint}\n"])
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=program)
    failure = f"Invalid hive (HKLM) specified in platform hint ({hint})."
    assert result.returncode == target.exit(-1)
    # Shown by FIND_JVM behind the advice, then by the run's end.
    assert result.stdout.endswith(f"{ADVICE} {failure}\n{failure}\n"), result.stdout
    assert f"ERROR: {ADVICE} {failure}\n" in log.read_text()


def test_find_jvm_sets_the_variables_for_launch(launcher, tmp_path, setup_dir):
    target = launcher.target
    jvm = accepted_home(target, setup_dir / "jre")
    descriptor = jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n")
    lines = ["FIND_JVM 0 0", "JMP0 @N1@ END", "LAUNCH \"@S2@\" 0", ":END"]
    script = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main @JVM_TEMP@\"\n"
    program = launcher_file(target, tmp_path, lines, [descriptor], launch_script=script)
    report = tmp_path / "report.txt"
    result = launcher([], program=program, env=report_env(target, report, exit_code=6))
    assert result.returncode == 6
    launched = read_reports(report)[-1]
    assert launched["arg"] == ["1"], "found through a path hint beside the launcher"
    assert launched["env.JAVA_HOME"] == [jvm.home]


def test_launch_without_launch_script_gives_minus_one_and_goes_on(launcher, tmp_path, setup_dir):
    target = launcher.target
    program = launcher_file(target, tmp_path, ["LAUNCH missing.jvm 0", "INITIALIZE_UI"])
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert "Initializing" in result.stdout


def test_ilaunch_with_the_id_of_the_launch_script(launcher, tmp_path, setup_dir):
    target = launcher.target
    program = launcher_file(target, tmp_path, ["ILAUNCH 1 0", "INITIALIZE_UI"],
                            launch_script="COMMAND: x\n")
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=program)
    assert result.returncode == target.exit(-1)
    assert "ERROR: Unable to launch the internal launch script with the internal JVM file." \
        in log.read_text()
    assert "Initializing" in result.stdout


def test_verify_with_an_id_that_no_entry_has_fails_the_run(launcher, tmp_path, setup_dir):
    target = launcher.target
    program = launcher_file(target, tmp_path, ["VERIFY 0 0 9"] + EXIT_BY_N1,
                            ["JVM_HOME: x\n"])
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert result.stdout == "Cannot verify jvm file at index 9 because it does not exist.\n"


@pytest.mark.parametrize("properties, own_home, user_home, valid", [
    pytest.param(True, "accepted", None, True, id="own-home"),
    pytest.param(False, "accepted", None, False, id="own-home-without-properties"),
    pytest.param(True, "empty", None, False, id="own-home-without-executable"),
    pytest.param(True, "empty", "accepted", True, id="user-home"),
    pytest.param(False, "empty", "accepted", True, id="user-home-without-properties"),
])
def test_verify(launcher, tmp_path, setup_dir, properties, own_home, user_home, valid):
    target = launcher.target
    homes = {"accepted": accepted_home(target, tmp_path / "accepted").home,
             "empty": target.path(tmp_path)}
    jvm_exe = "bin\\java.exe" if target.is_wine else "bin/java"
    descriptor = (f"DESC: Own\nJVM_EXE: {jvm_exe}\nJVM_HOME: {homes[own_home]}\n"
                  f"CLASSPATH: \"-cp \"\n" + (PROPERTIES if properties else ""))
    program = launcher_file(target, tmp_path, ["VERIFY 0 1 3"] + EXIT_BY_N1, [descriptor])
    log = tmp_path / "run.log"
    args = ["-tw:log", target.path(log)]
    if user_home:
        args += ["-tw:javahome", homes[user_home]]
    result = launcher(args, program=program)
    assert result.returncode == target.exit(-1 if valid else 0), result.stdout
    text = log.read_text()
    if valid:
        verified = homes[user_home or own_home]
        assert f"After VERIFY, the jvm home is {verified}\n" in text
    else:
        assert "In VERIFY, the jvm is invalid.\n" in text
        assert result.stdout.count("The JVM is not valid.") == 1  # VERIFY 0 1 shows it
    if not properties and not user_home:
        assert "WARNING: Unable to verify d0.jvm because the JVM_PROPERTIES tag was not " \
               "specified." in text
