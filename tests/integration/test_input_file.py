"""Input-file runs with -tw:in."""
import pytest

from support.packing import instructions, pack, write_text


def test_missing_instructions_file_is_reported(launcher):
    target = launcher.target
    write_text(target.work_dir / "in.tag", "ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: missing.txt\n")
    result = launcher(["-tw:in", "in.tag"])
    assert result.returncode == target.exit(-1)
    message = "Error loading instructions file.Unable to load input file: missing.txt"
    assert result.stderr.count(message) == 2
    assert message not in result.stdout


def test_unknown_action_is_reported_twice(launcher, tmp_path):
    target = launcher.target
    write_text(target.work_dir / "in.tag", f"ACTION: FOO\nLOGFILE: {target.path(tmp_path / 'r.log')}\n")
    result = launcher(["-tw:in", "in.tag"])
    assert result.returncode == target.exit(-1)
    assert result.stderr.count("Invalid action in input file: FOO") == 2
    assert result.stdout == ""
    log = (tmp_path / "r.log").read_text()
    assert "ERROR: Invalid action in input file: FOO" in log


# "." is the current directory, which opens on Linux but holds no text.
@pytest.mark.parametrize("name", ["missing.tag", '""', "."])
def test_unreadable_input_file(launcher, name):
    target = launcher.target
    result = launcher(["-tw:in", name])
    assert result.returncode == target.exit(-1)
    text = "Unable to open input file specified on the command line after the -in option."
    assert result.stderr == f"Could not load the input file.{text}\n{text}\n"
    assert result.stdout == ""


def test_run_instructions_action_uses_the_overrides(launcher, tmp_path):
    target = launcher.target
    embedded = write_text(tmp_path / "instructions.txt", instructions("EMBEDDED_ONLY"))
    program = pack(target, tmp_path / target.program("twlaunch").name, [(embedded, 0, 0)])
    write_text(target.work_dir / "mine.txt", instructions("INITIALIZE_UI"))
    write_text(target.work_dir / "in.tag",
               "ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: mine.txt\nUI_TITLE: Override\n")
    result = launcher(["-tw:in", "in.tag"], program=program)
    assert result.returncode == 0, result.stdout
    assert "Initializing Override..." in result.stdout


def test_ui_title_wins_over_the_embedded_launch_script(launcher, tmp_path):
    target = launcher.target
    script = write_text(tmp_path / "instructions.txt", instructions("INITIALIZE_UI"))
    launch = write_text(tmp_path / "launch.txt", "DESC: Embedded\n")
    program = pack(target, tmp_path / target.program("twlaunch").name,
                   [(script, 0, 0), (launch, 2, 1)])
    write_text(target.work_dir / "in.tag", "ACTION: RUN_INSTRUCTIONS\nUI_TITLE: Override\n")
    result = launcher(["-tw:in", "in.tag"], program=program)
    assert result.returncode == 0, result.stdout
    assert "Initializing Override..." in result.stdout
    assert "Embedded" not in result.stdout


def test_syntax_error_in_the_input_file(launcher, tmp_path):
    target = launcher.target
    write_text(target.work_dir / "in.tag", "ACTION: SEARCH\nbroken line\n")
    result = launcher(["-tw:in", '"in.tag"'])
    assert result.returncode == target.exit(-1)
    error = 'Syntax error in "in.tag" at line 2 ==> Missing colon at the end of the tag name.'
    assert result.stderr == f"Could not load the input file.{error}\n{error}\n"
    assert result.stdout == ""


def test_verify_jvm_without_file_or_home_is_logged(launcher, tmp_path):
    target = launcher.target
    log = tmp_path / "r.log"
    write_text(target.work_dir / "in.tag",
               f"ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: x.jvm\nLOGFILE: {target.path(log)}\n")
    result = launcher(["-tw:in", "in.tag"])
    assert result.returncode == target.exit(-1)
    assert result.stdout == ""
    assert result.stderr == ""
    assert "ERROR: TO execute the VERIFY_JVM action, you must also provide values" in log.read_text()


def test_input_file_without_logfile_switches_the_run_log_off(launcher, tmp_path):
    target = launcher.target
    log = tmp_path / "first.log"
    write_text(target.work_dir / "in.tag", "ACTION: FOO\n")
    result = launcher(["-tw:log", target.path(log), "-tw:in", '"in.tag"'])
    assert result.returncode == target.exit(-1)
    # The loading line names the argument as given, quotes included; the
    # failure after it reaches no log.
    assert log.read_text().splitlines() == ["------------------", 'Loading input file "in.tag"']


@pytest.mark.parametrize("before, after, runs", [
    pytest.param(["-tw:version"], [], True, id="after-version"),
    pytest.param(["-tw:extract"], [], True, id="after-extract"),
    pytest.param(["-tw:in", "install.tag"], [], True, id="after-another-action"),
    pytest.param([], ["-tw:version"], False, id="before-version"),
    pytest.param([], ["-tw:extract"], False, id="before-extract"),
])
def test_run_instructions_action_turns_the_default_run_on(launcher, before, after, runs):
    """The input file's instructions run after all options unless a later
    option turns the default run off again."""
    target = launcher.target
    write_text(target.work_dir / "mine.txt", instructions("RAN_FROM_THE_INPUT_FILE"))
    write_text(target.work_dir / "run.tag", "ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: mine.txt\n")
    write_text(target.work_dir / "install.tag", "ACTION: INSTALL_JVM\n")  # does nothing
    result = launcher(before + ["-tw:in", "run.tag"] + after)
    ran = "Error in instructions. Invalid command (RAN_FROM_THE_INPUT_FILE)." in result.stderr
    assert ran == runs, result.stdout + result.stderr
    assert result.returncode == target.exit(-1 if runs else 0)
