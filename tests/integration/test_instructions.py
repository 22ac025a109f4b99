"""The default run: embedded instructions, their result and their errors."""
import pytest

from support.packing import craft, instructions, pack, write_text

RUNS = [
    pytest.param(["SET N1 = 0", "JMP0 @N1@ SKIP", "NOT_A_COMMAND", ":SKIP",
                  "SET N2 = 1", "JMP0 @N2@ NOWHERE", "GOTO END", "ALSO_BAD", ":END"],
                 0, None, id="set-goto-jmp0"),
    pytest.param([], 0, None, id="no-lines"),
    pytest.param(["// a comment", "find_jvm 1 1"], -1,
                 "Error in instructions. Invalid command (find_jvm).  Line number (2)",
                 id="invalid-command"),
    pytest.param(["GOTO MISSING"], -1,
                 "Error in instructions. Label not found (MISSING) Line number (1)",
                 id="missing-label"),
    pytest.param(["SET N1 = x"], -1,
                 "Error in instructions. Invalid value specified for SET command Invalid "
                 "numeric expression in x Line number (1)", id="set-number"),
    # S1 holds "@S1@" and 30,000 x: it refers to itself and grows with
    # every replacement, so the expansion has to stop early.
    pytest.param(['SET S1 = "@@S1@@' + "x" * 30000 + '"', "SET S2 = @S1@"], -1,
                 "Error in instructions. Invalid expression specified for SET command Too many "
                 "variable substitutions; a variable may refer to itself. Line number (2)",
                 id="self-reference"),
]


@pytest.mark.parametrize("lines, exit_value, message", RUNS)
def test_default_run_executes_the_embedded_instructions(launcher, lines, exit_value, message,
                                                         tmp_path):
    target = launcher.target
    script = write_text(tmp_path / "instructions.txt", instructions(*lines))
    program = pack(target, target.work_dir / target.program("twlaunch").name, [(script, 0, 0)])
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=program)
    assert result.returncode == target.exit(exit_value)
    if message:
        assert message in result.stderr
        assert message not in result.stdout
        assert "ERROR: " + message in log.read_text()
    else:
        assert "Error" not in result.stdout + result.stderr


def test_initialize_ui_shows_the_launch_script_title(launcher, tmp_path):
    target = launcher.target
    script = write_text(tmp_path / "instructions.txt", instructions("INITIALIZE_UI"))
    launch = write_text(tmp_path / "launch.txt", "DESC: Demo \\u00e9dition\n")
    program = pack(target, target.work_dir / target.program("twlaunch").name,
                   [(script, 0, 0), (launch, 2, 1)])
    result = launcher([], program=program)
    assert result.returncode == 0
    text = result.text("cp1252" if target.is_wine else "utf-8")
    # The closing progress of the run ends with a line break of its own.
    assert text == "\nInitializing Demo \u00e9dition...\n\n"


@pytest.mark.parametrize("payload", ["none", "no-instructions"])
def test_launcher_without_instructions_ends_with_minus_one(launcher, payload, tmp_path):
    target = launcher.target
    program = None
    if payload == "no-instructions":
        other = write_text(tmp_path / "app.jar", "not a tag file")
        program = pack(target, target.work_dir / target.program("twlaunch").name,
                       [(other, 6, 0)])
    result = launcher([], **({"program": program} if program else {}))
    assert result.returncode == target.exit(-1)
    assert result.stdout == "\n"  # only the line break of the closing progress


def test_malformed_embedded_tag_file_fails_the_load(launcher, tmp_path):
    target = launcher.target
    # twpack refuses to embed a malformed tag file, so the payload is made by hand.
    program = craft(target.program("twlaunch"), target.work_dir / target.program("twlaunch").name,
                    [(0, 0, b"instructions.txt", instructions("SET N1 = 1").encode()),
                     (1, 1, b"jvm.txt", b"DESC: fine\nno colon here\n")])
    result = launcher([], program=program)
    assert result.returncode == target.exit(-1)
    assert ("Unable to load the launcher file index. Syntax error in jvm.txt at line 2 ==> "
            "Missing colon at the end of the tag name.") in result.stderr
    assert "Syntax error" not in result.stdout
