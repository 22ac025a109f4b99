"""Launching the Java application: LAUNCH and ILAUNCH with a launch script,
a descriptor or matched-JVM file, the real JVM natively and the Java
stand-in under Wine."""
import pathlib
import random

import pytest

from support.jvms import PROBE_JAR, java_home, read_reports, report_env, standin_home
from support.packing import craft, damaged_index_copy, instructions, pack, read_index, write_text
from support.programs import NATIVE

# Runs the probe class from the application archive of the payload.
PROBE_SCRIPT = ("DESC: Probe\n"
                "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
                "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() TwProbe\"\n")


def probe_launcher(target, directory, lines, script=PROBE_SCRIPT, extra_files=()):
    """A launcher with these instruction lines, the launch script and the
    probe archive (the stand-in ignores it)."""
    directory = pathlib.Path(directory)
    files = [(write_text(directory / "instructions.txt", instructions(*lines)), 0, 0),
             (write_text(directory / "launch.txt", script), 2, 1),
             (PROBE_JAR, 6, 2, "app.jar")]
    files += list(extra_files)
    return pack(target, target.work_dir / target.program("twlaunch").name, files)


def test_launch_exits_with_the_java_programs_exit_code(launcher, tmp_path):
    target = launcher.target
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"])
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log), "first", "second arg"], program=program,
                      env=report_env(target, report, exit_code=3))
    assert result.returncode == 3, result.stdout + log.read_text()
    [run] = read_reports(report)
    assert run["class"] == ["TwProbe"]
    assert run["arg"] == ["first", "second arg"]
    assert run["env.JAVA_HOME"] == [jvm.home]
    assert "Executing launch script command: " in log.read_text()


def test_a_launcher_file_packed_back_to_back_still_launches(launcher, tmp_path):
    """Files of older packers hold their entries back to back, at offsets
    that are no page boundaries: they launch as the aligned ones do."""
    target = launcher.target
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    lines = instructions(f"LAUNCH \"{target.path(matched)}\" 0")
    program = craft(target.program("twlaunch"), target.work_dir / target.program("twlaunch").name,
                    [(0, 0, b"instructions.txt", lines.encode()),
                     (2, 1, b"launch.txt", PROBE_SCRIPT.encode()),
                     (6, 2, b"app.jar", PROBE_JAR.read_bytes())])
    assert any(entry[3] % 4096 for entry in read_index(program))
    report = tmp_path / "report.txt"
    result = launcher(["old layout"], program=program, env=report_env(target, report, exit_code=4))
    assert result.returncode == 4, result.stdout
    [run] = read_reports(report)
    assert run["class"] == ["TwProbe"]
    assert run["arg"] == ["old layout"]


def test_ilaunch_runs_an_embedded_descriptor(launcher, tmp_path):
    target = launcher.target
    jvm = java_home(target, tmp_path / "jre")
    descriptor = write_text(tmp_path / "embedded.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, ["ILAUNCH 9 0"], extra_files=[(descriptor, 1, 9)])
    report = tmp_path / "report.txt"
    result = launcher([], program=program, env=report_env(target, report, exit_code=5))
    assert result.returncode == 5
    [run] = read_reports(report)
    assert run["env.JAVA_HOME"] == [jvm.home]


# The worked example of the launch run: an appended argument, the working
# directory, JAVA_HOME and a SET_ENV_FOR_WIZARD variable inside the child,
# and JAVA_HOME as it was afterwards. "[#JAVA_HOME#]" shows the launcher's
# own JAVA_HOME when each command is built.
RUN_SCRIPT = ("DESC: Probe\n"
              "AUTO_SET_WORKING_DIR: 1\n"
              "DISPLAY_CONSOLE: 0\n"
              "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
              "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() TwProbe \"\"[#JAVA_HOME#]\"\"\"\n")


@pytest.mark.parametrize("java_home_before", ["C:\\old\\jre", None], ids=["set", "unset"])
def test_launch_run_sets_the_childs_environment(launcher, tmp_path, java_home_before):
    target = launcher.target
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm",
                         jvm.descriptor("SET_ENV_FOR_WIZARD: JAVA2D_USEAWTFONTS=0\n"))
    launch_line = f"LAUNCH \"{target.path(matched)}\" 0"
    program = probe_launcher(target, tmp_path, [launch_line, launch_line], script=RUN_SCRIPT)
    report = tmp_path / "report.txt"
    log = tmp_path / "run.log"
    env = report_env(target, report, variables=["JAVA2D_USEAWTFONTS"])
    if java_home_before:
        env["JAVA_HOME"] = java_home_before
    result = launcher(["-tw:log", target.path(log), "-debug"], program=program, env=env)
    assert result.returncode == 0, log.read_text()
    runs = read_reports(report)
    assert len(runs) == 2
    for run in runs:
        assert run["arg"] == [f"[{java_home_before or ''}]", "-debug"]
        assert run["cwd"] == [target.path(program.parent)]
        assert run["env.JAVA_HOME"] == [jvm.home]
        assert run["env.JAVA2D_USEAWTFONTS"] == ["0"]
    text = log.read_text()
    assert (f" TwProbe \"[{java_home_before or ''}]\" \"-debug\" in working directory "
            f"{target.path(program.parent)}\n") in text
    assert "Executing launch script command: \"" + jvm.home + "/" + jvm.exe + "\" -cp " in text
    assert "Output from the launch script execution\nStdOut:\n\nErrOut:\n\n" in text


def quoted_length(argument):
    """The length of an argument as the launcher quotes it for the child."""
    length = 2
    backslashes = 0
    for c in argument:
        if c == "\\":
            backslashes += 1
            continue
        length += (2 * backslashes + 2) if c == '"' else (backslashes + 1)
        backslashes = 0
    return length + 2 * backslashes


def random_arguments(count, characters, seed):
    """Arguments made of blanks, tabs, double quotes, runs of backslashes
    (also at the end), letters and the given other characters; some empty.
    None begins with "-", which would make it a launcher option."""
    rng = random.Random(seed)
    pieces = [" ", "\t", '"', '""', "\\", "\\\\", "\\\\\\", "a", "b", "Z", "0", "-", "=", ";"]
    pieces += list(characters)
    arguments = []
    for _ in range(count):
        text = "".join(rng.choice(pieces) for _ in range(rng.choice([0, 1, 2, 3, 5, 8, 13])))
        if rng.random() < 0.2:
            text += "\\" * rng.randint(1, 4)
        if text.startswith("-"):
            text = "x" + text
        arguments.append(text)
    return arguments


def batches(arguments, limit):
    """The arguments in runs whose quoted command-line length stays below
    limit, so that each fits a Windows command line."""
    batch, length = [], 0
    for argument in arguments:
        size = quoted_length(argument) + 1
        if batch and length + size > limit:
            yield batch
            batch, length = [], 0
        batch.append(argument)
        length += size
    if batch:
        yield batch


def test_ten_thousand_arguments_arrive_intact(launcher, tmp_path):
    target = launcher.target
    # Wine converts the Linux command line into its code page (cp1252 here),
    # so only characters of that code page can make the round trip.
    characters = "é€üßÿÄ" if target.is_wine else "é€日本🙂"
    encoding = "cp1252" if target.is_wine else "utf-8"
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    script = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script=script)
    report = tmp_path / "report.txt"
    env = report_env(target, report)
    env["LANG"] = "C.UTF-8"
    arguments = random_arguments(10000, characters, seed=20240612)
    runs = list(batches(arguments, 30000))
    for batch in runs:
        result = launcher(batch, program=program, env=env)
        assert result.returncode == 0, result.stdout
    reports = read_reports(report, encoding)
    assert len(reports) == len(runs)
    for batch, run in zip(runs, reports):
        assert run.get("arg", []) == batch


MALFORMED = [
    pytest.param("%FOO%()", "Launch script error: Invalid function name (FOO).", id="unknown"),
    pytest.param("java %SYSTEMPROP%(\"\"a\"\")",
                 "Launch script error: SYSTEMPROP function requires 2 arguments.", id="count"),
    pytest.param("java %TEMP_DIR% x",
                 "Launch script error: Expected left parenthesis. (near character 15)",
                 id="left-parenthesis"),
    pytest.param("%CP%(\"\"a\"\" \"\"b\"\")",
                 "Launch script error: Expected right parenthesis. (near character 8)",
                 id="right-parenthesis"),
    pytest.param("%CP%(a)", "Launch script error: Expected string arg. (near character 5)",
                 id="string-argument"),
    pytest.param("%CP%(\"\"abc", "Expected double quote to end argument near 6",
                 id="unterminated"),
    pytest.param("#TW_SELF#", "Launch script error: The token #TW_SELF# refers to itself.",
                 id="self-reference"),
]


@pytest.mark.parametrize("command, message", MALFORMED)
def test_malformed_launch_script_fails_before_anything_starts(launcher, tmp_path, command,
                                                              message):
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script=f"COMMAND: \"{command}\"\n")
    report = tmp_path / "report.txt"
    temp = tmp_path / "temp"
    temp.mkdir()
    env = report_env(target, report)
    env["TW_SELF"] = "a #TW_SELF# b"
    result = launcher(["-tw:tempdir", target.path(temp)], program=program, env=env)
    assert result.returncode == target.exit(-1)
    assert message in result.stderr
    assert message not in result.stdout
    assert not report.exists()
    assert list(temp.iterdir()) == []


def test_launch_problems_that_end_or_skip_the_launch(launcher, tmp_path):
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    descriptor = write_text(tmp_path / "embedded.jvm", jvm.descriptor())
    missing = tmp_path / "missing.jvm"
    log = tmp_path / "run.log"
    # ILAUNCH of the launch script's own entry and of an unknown id: -1 and
    # the instructions go on; a missing descriptor file ends the run.
    program = probe_launcher(target, tmp_path,
                             ["ILAUNCH 1 0", "ILAUNCH 77 0", "INITIALIZE_UI",
                              f"LAUNCH \"{target.path(missing)}\" 0"],
                             extra_files=[(descriptor, 1, 9)])
    result = launcher(["-tw:log", target.path(log)], program=program)
    assert result.returncode == target.exit(-1)
    assert "Initializing Probe..." in result.stdout
    assert "Unable to load input file: " + target.path(missing) in result.stderr
    assert log.read_text().count("ERROR: Unable to launch the internal launch script") == 2


def test_launch_without_a_launch_script_gives_minus_one(launcher, tmp_path):
    target = launcher.target
    instructions_file = write_text(tmp_path / "instructions.txt",
                                   instructions("LAUNCH nothing.jvm 0", "INITIALIZE_UI"))
    program = pack(target, target.work_dir / target.program("twlaunch").name,
                   [(instructions_file, 0, 0)])
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert "Initializing" in result.stdout


def test_descriptor_without_jvm_home_runs_with_an_empty_java_home(launcher, tmp_path):
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", "DESC: no home\n")
    program_path = target.path(jvm.path / jvm.exe.replace("\\", "/"))
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script=f"COMMAND: \"\"\"{program_path}\"\" Main\"\n")
    report = tmp_path / "report.txt"
    result = launcher([], program=program, env=report_env(target, report))
    assert result.returncode == 0
    [run] = read_reports(report)
    assert run.get("env.JAVA_HOME", ["unset"]) == [""]


@pytest.mark.parametrize("after_launch, exit_value", [
    ([], 2),
    # The run then fails on a line of its own; what the program wrote is
    # still shown after the failure.
    (["NO_SUCH_COMMAND"], -1),
], ids=["launch ends the run", "a later line fails"])
def test_failed_run_shows_what_the_program_wrote_to_its_error_output(launcher, tmp_path,
                                                                     after_launch, exit_value):
    target = launcher.target
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path,
                             [f"LAUNCH \"{target.path(matched)}\" 0"] + after_launch)
    temp = tmp_path / "temp"
    temp.mkdir()
    env = report_env(target, tmp_path / "report.txt", exit_code=2)
    env["TW_STANDIN_STDERR"] = "Something went wrong in Java"
    result = launcher(["-tw:tempdir", target.path(temp)], program=program, env=env)
    assert result.returncode == target.exit(exit_value)
    assert "Something went wrong in Java" in result.stderr
    assert "Something went wrong in Java" not in result.stdout
    assert list(temp.iterdir()) == []  # the archive and the matched files are gone


# Launchers of kinds 0 and 2 report an exit value of 1000 themselves, so the
# error output is not shown for it; any other failure shows it, in silent
# mode too. A Linux child cannot exit with 1000 (only its low byte arrives),
# so those rows run under Wine only.
@pytest.mark.parametrize("kind, exit_code, shown", [
    (2, 1000, False),
    (0, 1000, False),
    (1, 1000, True),
    (2, 1, True),
    (0, 0, False),
], ids=["kind-2-exit-1000", "kind-0-exit-1000", "kind-1-exit-1000", "kind-2-exit-1",
        "success"])
def test_error_output_after_the_run_depends_on_the_exit_value_and_kind(launcher, tmp_path, kind,
                                                                       exit_code, shown):
    target = launcher.target
    if exit_code > 255 and not target.is_wine:
        pytest.skip("a Linux child's exit code keeps only its low byte")
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    files = [(write_text(tmp_path / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(tmp_path / "launch.txt", PROBE_SCRIPT), 2, 1),
             (PROBE_JAR, 6, 2, "app.jar")]
    program = pack(target, target.work_dir / target.program("twlaunch").name, files, kind=kind)
    env = report_env(target, tmp_path / "report.txt", exit_code=exit_code)
    env["TW_STANDIN_STDERR"] = "Trace from Java"
    result = launcher(["-tw:silent"], program=program, env=env)
    assert result.returncode == target.exit(exit_code)
    assert result.stderr == ("Trace from Java\n" if shown else "")
    assert result.stdout == ""


def test_console_run_shares_the_launchers_output(launcher, tmp_path):
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script=PROBE_SCRIPT + "DISPLAY_CONSOLE: 1\n")
    log = tmp_path / "run.log"
    env = report_env(target, tmp_path / "report.txt")
    env["TW_STANDIN_STDOUT"] = "straight to the console"
    result = launcher(["-tw:log", target.path(log)], program=program, env=env)
    assert result.returncode == 0
    assert "Output from the launch script execution" not in log.read_text()
    if not target.is_wine:  # Wine does not hand its console pipe to the child
        assert "straight to the console" in result.stdout


def child_pattern(count):
    """What tests/support/twchild writes for out:N: lines of nine-digit numbers."""
    lines = b"".join(b"%09d\n" % number for number in range(count // 10 + 1))
    return lines[:count]


def test_a_large_captured_output_reaches_the_run_log_as_written(launcher, tmp_path):
    """64 MiB written by the child are the run log's StdOut text byte for
    byte; the console shows a progress dot for each 61,439 bytes begun, not
    one for each read. Natively only: pipes between Wine programs are slow."""
    target = launcher.target
    if target.is_wine:
        pytest.skip("pipes between Wine programs move about 0.5 MB/s")
    size = 64 * 1024 * 1024
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    script = f"DESC: Lines\nCOMMAND: \"\"\"{NATIVE / 'twchild'}\"\" out:{size} err:5\"\n"
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script=script)
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=program)
    assert result.returncode == 0, result.stdout
    text = log.read_bytes()
    head = b"Output from the launch script execution\nStdOut:\n"
    start = text.index(head) + len(head)
    tail = b"\nErrOut:\n" + child_pattern(5) + b"\n"
    assert text.endswith(tail)
    assert text[start:len(text) - len(tail)] == child_pattern(size)
    dots = result.stdout.count(".")
    assert -(-size // 61439) + 1 <= dots <= -(-size // 61439) + 10, result.stdout[:200]


def test_launch_script_of_an_input_file_takes_the_payloads_archive(launcher, tmp_path):
    target = launcher.target
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script="COMMAND: not this one\n")
    write_text(target.work_dir / "mine.txt",
               "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main %APPLICATION_ARCHIVE%()\"\n")
    write_text(target.work_dir / "in.tag", "ACTION: RUN_INSTRUCTIONS\nLAUNCHSCRIPT: mine.txt\n")
    report = tmp_path / "report.txt"
    result = launcher(["-tw:in", "in.tag"], program=program, env=report_env(target, report))
    assert result.returncode == 0, result.stdout
    [run] = read_reports(report)
    [archive] = run["arg"]
    assert archive.endswith(("\\" if target.is_wine else "/") + "app.jar")


# Failed runs of several kinds, each as (what the run needs, its arguments,
# a line of its message, exit value): the message is on standard error and
# nothing of it on standard output, which carries only status lines.
def damaged_payload(target, tmp_path):
    program = damaged_index_copy(target, tmp_path)
    return program, [], "Unable to load the launcher file index. Invalid file index offset.", -1


def option_without_value(target, tmp_path):
    return None, ["-tw:in"], "An input file name must follow the '-in' command line option.", -1


def invalid_action(target, tmp_path):
    action = write_text(tmp_path / "action.tag", "ACTION: TAKE_OFF\n")
    return None, ["-tw:in", target.path(action)], "Invalid action in input file: TAKE_OFF", -1


def broken_launch_script(target, tmp_path):
    jvm = standin_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"],
                             script="COMMAND: \"%FOO%()\"\n")
    return program, [], "Launch script error: Invalid function name (FOO).", -1


def no_jvm_found(target, tmp_path):
    descriptor = write_text(tmp_path / "none.jvm", "DESC: Nowhere\nJVM_EXE: bin/java\n"
                            "PATH_HINT: nowhere\nSEARCH_PLATFORM_PATHS: 0\n")
    program = probe_launcher(target, tmp_path, ["INITIALIZE_UI", "FIND_JVM 1 1"],
                             extra_files=[(descriptor, 1, 9)])
    return program, [], "A suitable JVM could not be found. ", 0


def java_error_output(target, tmp_path):
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor())
    program = probe_launcher(target, tmp_path, [f"LAUNCH \"{target.path(matched)}\" 0"])
    return program, [], "Trace from Java", 2


FAILED_RUNS = [damaged_payload, option_without_value, invalid_action, broken_launch_script,
               no_jvm_found, java_error_output]


@pytest.mark.parametrize("failure", FAILED_RUNS, ids=[f.__name__ for f in FAILED_RUNS])
def test_messages_of_a_failed_run_go_to_standard_error(launcher, tmp_path, failure):
    target = launcher.target
    program, args, message, exit_value = failure(target, tmp_path)
    env = report_env(target, tmp_path / "report.txt", exit_code=2)
    env["TW_STANDIN_STDERR"] = "Trace from Java"
    result = launcher(args, program=program, env=env)
    assert result.returncode == target.exit(exit_value), result.stdout + result.stderr
    assert message in result.stderr
    assert message.strip() not in result.stdout
    if failure in (damaged_payload, option_without_value, invalid_action):
        assert result.stdout == ""
    # What standard output holds are the status lines of INITIALIZE_UI, the
    # search and the launch, and progress dots.
    for line in result.stdout.splitlines():
        assert line.strip(".") == "" or line.startswith(STATUS_LINES), result.stdout


STATUS_LINES = ("Initializing ", "Searching for ", "Running ", "Scanning disk", "Verifying ")
