"""Installing a JVM: the INSTALL_JVM instruction with the installer that the
launcher carries, and the INSTALL_JVM action of an input file. The installer
is the test program of tests/support/twinstaller.cpp, which installs the Java
stand-in and a "jvm" descriptor into its working directory."""
import pathlib

import pytest

from support.jvms import read_reports, read_tags, report_env
from support.packing import instructions, pack, write_text
from support.programs import NATIVE, WIN32

LAUNCH_SCRIPT = "DESC: Installed\nCOMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"
INSTALL_AND_LAUNCH = ["INSTALL_JVM 0", "JMP0 @N1@ DONE", "LAUNCH @S1@ 0", ":DONE"]


def installer_env(target, **extra):
    """The environment that tells the installer which program to install."""
    standin = WIN32 / "java.exe" if target.is_wine else NATIVE / "java"
    env = {"TW_INSTALLER_JAVA": target.path(standin)}
    env.update(extra)
    return env


def installing_launcher(target, directory, lines, installer=None):
    directory = pathlib.Path(directory)
    files = [(write_text(directory / "instructions.txt", instructions(*lines)), 0, 0),
             (write_text(directory / "launch.txt", LAUNCH_SCRIPT), 2, 1),
             (installer or target.program("twinstaller"), 4, 2)]
    return pack(target, directory / target.program("twlaunch").name, files)


def run_in_temp(launcher, tmp_path, args, **kwargs):
    """Runs with a base temporary directory of its own; returns the result
    and that directory."""
    base = tmp_path / "base"
    base.mkdir(exist_ok=True)
    result = launcher(["-tw:tempdir", launcher.target.path(base)] + args, **kwargs)
    return result, base


def test_installed_jvm_runs_the_launch(launcher, tmp_path):
    target = launcher.target
    program = installing_launcher(target, tmp_path, INSTALL_AND_LAUNCH)
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = installer_env(target, **report_env(target, report, exit_code=4))
    result, base = run_in_temp(launcher, tmp_path, ["-tw:log", target.path(log), "arg"],
                               program=program, env=env)
    assert result.returncode == 4, log.read_text()
    [run] = read_reports(report)
    [home] = run["env.JAVA_HOME"]
    assert home.startswith(target.path(base))
    exe = "bin\\java.exe" if target.is_wine else "bin/java"
    assert run["argv"][0] == home + "/" + exe
    assert run["class"] == ["Main"] and run["arg"] == ["arg"]
    assert list(base.iterdir()) == [], "the installation goes with the run's temporary files"


@pytest.mark.parametrize("installer_exit, descriptor, launched", [
    pytest.param("7", True, True, id="error-exit-ignored"),
    pytest.param("0", False, False, id="no-jvm-file"),
    pytest.param("9", False, False, id="error-exit-and-no-jvm-file"),
])
def test_what_the_installer_leaves_decides(launcher, tmp_path, installer_exit, descriptor,
                                           launched):
    target = launcher.target
    program = installing_launcher(target, tmp_path, INSTALL_AND_LAUNCH)
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = installer_env(target, TW_INSTALLER_EXIT=installer_exit,
                        **report_env(target, report, exit_code=3))
    if not descriptor:
        env["TW_INSTALLER_NO_DESCRIPTOR"] = "1"
    result, base = run_in_temp(launcher, tmp_path, ["-tw:log", target.path(log)],
                               program=program, env=env)
    assert result.returncode == (3 if launched else 0)
    assert len(read_reports(report)) == (1 if launched else 0)
    missing = "ERROR: Invalid bundled JVM. Missing 'jvm' file." in log.read_text()
    assert missing == (not descriptor)
    assert list(base.iterdir()) == []


def test_installer_that_is_no_program_fails_the_run(launcher, tmp_path):
    target = launcher.target
    fake = write_text(tmp_path / "setup.exe", "not a program")
    program = installing_launcher(target, tmp_path, INSTALL_AND_LAUNCH, installer=fake)
    result, base = run_in_temp(launcher, tmp_path, [], program=program, env=installer_env(target))
    assert result.returncode == target.exit(-1)
    assert result.stderr.strip() != ""
    assert list(base.iterdir()) == []


def test_launcher_without_installer(launcher, tmp_path):
    target = launcher.target
    ins = write_text(tmp_path / "instructions.txt", instructions("INSTALL_JVM 1"))
    program = pack(target, tmp_path / target.program("twlaunch").name, [(ins, 0, 0)])
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert "No JVM installer was included in the launcher." in result.stderr
    assert "No JVM installer" not in result.stdout


def test_install_mode_2_in_silent_mode_installs_nothing(launcher, tmp_path):
    target = launcher.target
    lines = ["INSTALL_JVM 2", "JMP0 @N1@ NONE", "LAUNCH @S1@ 0", ":NONE", "LAUNCH \"@S1@x\" 0"]
    program = installing_launcher(target, tmp_path, lines)
    log = tmp_path / "run.log"
    result, base = run_in_temp(launcher, tmp_path, ["-tw:silent", "-tw:log", target.path(log)],
                               program=program, env=installer_env(target))
    # N1 is 0 and S1 empty: the last line tries the descriptor file "x".
    assert "Unable to load input file: x" in log.read_text()
    assert result.returncode == target.exit(-1)
    assert list(base.iterdir()) == []


# ---- the INSTALL_JVM action -------------------------------------------------

def install_action(launcher, tmp_path, installer, destination, extra_tags="", args=(), env=None):
    target = launcher.target
    # An empty value is written as "": a tag without value opens a block.
    empty = '""'
    write_text(target.work_dir / "in.tag",
               f"ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: {installer or empty}\n"
               f"INSTALL_JVM_DEST: {destination or empty}\n{extra_tags}")
    return run_in_temp(launcher, tmp_path, list(args) + ["-tw:in", "in.tag"],
                       env=env or installer_env(target))


@pytest.mark.parametrize("args, tags", [
    pytest.param([], "", id="plain"),
    pytest.param(["-tw:silent"], "", id="silent"),
    pytest.param([], "SHOW_PROGRESS: 1\n", id="show-progress"),
])
def test_install_action_prints_the_completed_descriptor(launcher, tmp_path, args, tags):
    target = launcher.target
    destination = tmp_path / "dest"
    destination.mkdir()
    installer = target.path(target.program("twinstaller"))
    result, base = install_action(launcher, tmp_path, installer, target.path(destination), tags,
                                  args)
    assert result.returncode == 0, result.stdout
    descriptor = target.path(destination / "jvm")
    newline = b"\r\n" if target.is_wine else b"\n"
    # Printed directly, also in silent mode; the console may add its own
    # empty line when the progress reaches 100.
    assert result.raw_stdout.startswith(descriptor.encode() + newline), result.raw_stdout
    if "-tw:silent" in args:
        assert result.raw_stdout == descriptor.encode() + newline
    tags = read_tags(destination / "jvm")
    assert tags["JVM_HOME"] == target.path(destination)
    assert tags["JVM_FILE"] == descriptor
    assert tags["JVM_TEMP"] == "0"
    assert tags["DESC"] == "Installed test JVM"
    assert list(base.iterdir()) == []


@pytest.mark.parametrize("installer, destination", [
    pytest.param("installer", "", id="no-destination"),
    pytest.param("", "dest", id="no-installer"),
])
def test_install_action_with_an_empty_parameter_runs_nothing(launcher, tmp_path, installer,
                                                            destination):
    target = launcher.target
    (tmp_path / "dest").mkdir()
    installer = installer and target.path(target.program("twinstaller"))
    destination = destination and target.path(tmp_path / "dest")
    result, _ = install_action(launcher, tmp_path, installer, destination)
    assert result.returncode == 0
    assert result.stdout.strip() == ""  # no path, only the console's own line end
    assert list((tmp_path / "dest").iterdir()) == []


@pytest.mark.parametrize("failure", ["no-jvm-file", "cannot-start"])
def test_install_action_failures(launcher, tmp_path, failure):
    target = launcher.target
    destination = tmp_path / "dest"
    destination.mkdir()
    env = installer_env(target)
    installer = target.path(target.program("twinstaller"))
    if failure == "no-jvm-file":
        env["TW_INSTALLER_NO_DESCRIPTOR"] = "1"
    else:
        installer = target.path(tmp_path / "no-such-installer.exe")
    result, base = install_action(launcher, tmp_path, installer, target.path(destination), env=env)
    assert result.returncode == target.exit(-1)
    if failure == "no-jvm-file":
        expected = "Unable to load input file: " + target.path(destination / "jvm")
        assert result.stderr == expected + "\n"
        assert expected not in result.stdout
    else:
        assert result.stderr.strip() != ""
    assert list(base.iterdir()) == []
