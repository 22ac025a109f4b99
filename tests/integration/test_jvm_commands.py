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
    assert result.stderr.count(ADVICE) == 1  # FIND_JVM 1 1 shows it
    assert ADVICE not in result.stdout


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
    assert result.stderr == f"{ADVICE} {failure}\n{failure}\n", result.stderr
    assert failure not in result.stdout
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
    assert result.stderr == "Cannot verify jvm file at index 9 because it does not exist.\n"
    assert result.stdout == ""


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
        assert result.stderr.count("The JVM is not valid.") == 1  # VERIFY 0 1 shows it
        assert "The JVM is not valid." not in result.stdout
    if not properties and not user_home:
        assert "WARNING: Unable to verify d0.jvm because the JVM_PROPERTIES tag was not " \
               "specified." in text


# Mounts a small file system of its own (a user and mount namespace, no
# root needed where the system allows them), runs the launcher with it as
# the temporary folder, and lists what the run left in it.
SMALL_DISK = ('mount -t tmpfs -o size=64k tmpfs "$1" || exit 99; disk=$1; left=$2; shift 2; '
              '"$@"; status=$?; ls -A "$disk" > "$left"; exit $status')


def test_a_matched_jvm_file_that_fills_the_disk_fails_the_run(launcher, tmp_path, setup_dir):
    """The matched-JVM file is larger than the room on the temporary folder's
    disk: the run fails with the disk message, launches nothing and leaves
    nothing behind."""
    target = launcher.target
    if target.is_wine:
        pytest.skip("Wine's server lives outside the namespace that holds the small disk")
    jvm = accepted_home(target, setup_dir / "jre")
    notes = "NOTES:  " + "x" * 100000 + "\n"  # the file outgrows the 64 KiB disk
    lines = ["FIND_JVM 0 0", "JMP0 @N1@ END", "LAUNCH \"@S2@\" 0", ":END"]
    script = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"
    program = launcher_file(target, tmp_path, lines,
                            [jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n" + notes)],
                            launch_script=script)
    disk = tmp_path / "disk"
    disk.mkdir()
    left = tmp_path / "left.txt"
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = target.run("unshare", ["--user", "--map-root-user", "--mount", "sh", "-c",
                                    SMALL_DISK, "sh", disk, left, program,
                                    "-tw:tempdir", disk, "-tw:log", log],
                        env=report_env(target, report))
    if result.returncode == 99 or not left.exists():
        pytest.skip("no mount namespace here: " + result.stderr)
    assert result.returncode == target.exit(-1), result.stdout
    message = "Error writing file = 28 There may not be enough temporary disk space."
    assert message in result.stderr, result.stderr
    assert message not in result.stdout
    assert "ERROR: " + message in log.read_text()
    assert ADVICE not in result.stdout + result.stderr
    runs = read_reports(report)
    assert [run.get("class") for run in runs] == [["Verify"]], "only the verifier ran"
    assert left.read_text() == ""


def test_a_home_whose_name_holds_a_line_feed_is_not_tried(launcher, tmp_path, setup_dir):
    """A folder name with a line feed would be read back from the matched-JVM
    file as another home and more tags; the search does not try it and
    finds the plain home that the same pattern matches."""
    target = launcher.target
    if target.is_wine:
        pytest.skip("Windows names hold no line feed")
    odd = setup_dir / "j\nJVM_EXE: other"
    accepted_home(target, odd)
    jvm = accepted_home(target, setup_dir / "j")
    (setup_dir / "j" / "other").write_text("not a program")
    lines = ["FIND_JVM 0 0", "JMP0 @N1@ END", "LAUNCH \"@S2@\" 0", ":END"]
    script = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"
    program = launcher_file(target, tmp_path, lines, [jvm.descriptor(PROPERTIES + "PATH_HINT: j*\n")],
                            launch_script=script)
    log = tmp_path / "run.log"
    report = tmp_path / "report.txt"
    result = launcher(["-tw:log", target.path(log)], program=program,
                      env=report_env(target, report, exit_code=4))
    assert result.returncode == 4, result.stdout
    text = log.read_text()
    shown = str(setup_dir / "j\\nJVM_EXE: other")
    assert f"The JVM home {shown} is not tried: it holds a line break." in text, text
    runs = read_reports(report)
    assert [run.get("class") for run in runs] == [["Verify"], ["Main"]]
    for run in runs:
        assert run["argv"][0] == str(setup_dir / "j" / "bin" / "java")
