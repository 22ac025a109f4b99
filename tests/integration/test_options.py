"""Command-line options of the launcher: the value rules, silent mode and
what each failing option shows, logs and exits with.

The launcher under test carries instructions that fail on their first line,
so every run that goes on to the default run ends with that error and -1."""
import pytest

from support.packing import LOG_SEPARATOR, craft, instructions, pack, write_text

VERSION = "2.52"
MISSING_LOG = "A log file name must be specified after the -log option on the command line."
MISSING_ORIGINAL = "Missing original launcher file name."
MISSING_INPUT = "An input file name must follow the '-in' command line option."
MARKER = "DEFAULT_RUN_MARKER"
DEFAULT_RUN = f"Error in instructions. Invalid command ({MARKER})."


@pytest.fixture
def run(launcher, tmp_path):
    """Runs a launcher whose default run fails with DEFAULT_RUN."""
    target = launcher.target
    script = write_text(tmp_path / "instructions.txt", instructions(MARKER))
    program = pack(target, tmp_path / target.program("twlaunch").name, [(script, 0, 0)])

    def call(args, **kwargs):
        return launcher(args, program=program, **kwargs)
    call.target = target
    return call


def lines(result):
    """The messages of a failing run: on standard error."""
    return result.stderr.splitlines()


def read_log(path):
    return path.read_text().splitlines() if path.exists() else None


@pytest.mark.parametrize("args, output", [
    (["-tw:silent", "-tw:version"], ""),
    (["-tw:version", "-tw:silent"], VERSION + "\n"),
    (["-silent", "-tw:version"], ""),
    (["-tw:version", "-silent", "-tw:version"], VERSION + "\n"),
])
def test_silent_mode_silences_what_follows(launcher, args, output):
    result = launcher(args)
    assert result.stdout == output
    assert result.returncode == 0


# The failure rows, each run with a run log named first.
@pytest.mark.parametrize("args, shown, logged", [
    # A missing "-tw:log" or "-tw:orig" value is shown, not logged, and the
    # default run follows.
    (["-tw:log"], [MISSING_LOG, DEFAULT_RUN], [DEFAULT_RUN]),
    (["-tw:orig"], [MISSING_ORIGINAL, DEFAULT_RUN], [DEFAULT_RUN]),
    # A missing "-tw:in" value ends the run.
    (["-tw:in"], [MISSING_INPUT], None),
    # No option: the default run.
    ([], [DEFAULT_RUN], [DEFAULT_RUN]),
    # Options whose value may be missing without a word.
    (["-tw:tempdir"], [DEFAULT_RUN], [DEFAULT_RUN]),
    (["-tw:javahome"], [DEFAULT_RUN], [DEFAULT_RUN]),
    (["-cp:p"], [DEFAULT_RUN], [DEFAULT_RUN]),
    (["-cp:a"], [DEFAULT_RUN], [DEFAULT_RUN]),
], ids=["log", "orig", "in", "default-run", "tempdir", "javahome", "cp-p", "cp-a"])
def test_failure_rows(run, tmp_path, args, shown, logged):
    log = tmp_path / "run.log"
    result = run(["-tw:log", run.target.path(log)] + args)
    assert result.returncode == run.target.exit(-1)
    output = lines(result)
    assert result.stdout == ""
    assert len(output) == len(shown), result.stderr
    for line, start in zip(output, shown):
        assert line.startswith(start), result.stderr
    if logged is None:
        assert read_log(log) is None
    else:
        # Whatever reaches the final handler is logged as it was shown, after
        # the lines that describe the launcher's embedded files.
        logged = read_log(log)
        assert logged[0] == LOG_SEPARATOR
        assert logged[-1] == "ERROR: " + output[-1]
        assert [line for line in logged if line.startswith("ERROR: ")] == [logged[-1]]


def test_failure_in_silent_mode_is_logged_only(run, tmp_path):
    log = tmp_path / "run.log"
    result = run(["-tw:silent", "-tw:log", run.target.path(log), "-tw:log"])
    assert result.stdout == ""
    assert result.stderr == ""
    assert result.returncode == run.target.exit(-1)
    logged = read_log(log)
    assert logged[0] == LOG_SEPARATOR
    assert logged[-1].startswith("ERROR: " + DEFAULT_RUN)
    assert [line for line in logged if line.startswith("ERROR: ")] == [logged[-1]]


def test_missing_input_file_in_silent_mode(launcher):
    result = launcher(["-tw:silent", "-tw:in"])
    assert result.stdout == ""
    assert result.stderr == ""
    assert result.returncode == launcher.target.exit(-1)


def test_extract_failure_passes_the_final_handler(launcher, tmp_path):
    target = launcher.target
    program = craft(target.program("twlaunch"), tmp_path / target.program("twlaunch").name,
                    [(6, 0, b"../outside.jar", b"bytes")])
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log), "-tw:extract"], program=program)
    assert result.returncode == target.exit(-1)
    # One message: no default run follows the extraction.
    assert result.stdout == ""
    assert lines(result) == [lines(result)[0]]
    assert lines(result)[0].startswith("Unable to extract embedded files from the launcher. ")
    assert read_log(log)[-1] == "ERROR: " + lines(result)[0]


@pytest.mark.parametrize("option", ["-tw:tempdir", "-tw:javahome", "-cp:p", "-cp:a", "-tw:orig"])
def test_value_may_look_like_an_option(run, option):
    # "-tw:version" is the value here, so nothing prints the version and the
    # default run follows.
    result = run([option, "-tw:version"])
    assert lines(result)[0].startswith(DEFAULT_RUN)
    assert len(lines(result)) == 1
    assert result.returncode == run.target.exit(-1)


def test_log_value_may_look_like_an_option(run):
    result = run(["-tw:log", "-silent"])
    # Not silent: "-silent" named the run log, in the working directory.
    assert lines(result)[0].startswith(DEFAULT_RUN)
    logged = (run.target.work_dir / "-silent").read_text().splitlines()
    assert logged[0] == LOG_SEPARATOR
    assert logged[-1] == "ERROR: " + lines(result)[0]


def test_options_match_exactly(run):
    result = run(["-TW:VERSION", "-tw:version ", "tw:version", "-tw:versio"])
    assert lines(result)[0].startswith(DEFAULT_RUN)
    assert result.returncode == run.target.exit(-1)


# The first "-tw:in" takes "-tw:version" as its input file, which cannot be
# opened: shown where it happens and by the final handler.
UNOPENED = "Unable to open input file specified on the command line after the -in option."


@pytest.mark.parametrize("args, output, exit_value, errors", [
    (["", '"', "a b", "\\", '\\"', '""', "-tw:version", "-tw:version"],
     VERSION + "\n" + VERSION + "\n", 0, ""),
    (["x" * 20000, "-tw:version"], VERSION + "\n", 0, ""),
    (["-tw:silent", "-tw:silent", "-silent", "-silent", "-tw:version"], "", 0, ""),
    (["-tw:in", "-tw:version", "-tw:in"], "", -1,
     f"Could not load the input file.{UNOPENED}\n{UNOPENED}\n"),
    (["-tw:log", "", "-tw:version"], VERSION + "\n", 0, ""),
    (["-tw:log", "x" * 5000, "-tw:version"], VERSION + "\n", 0, ""),
], ids=["odd", "long", "repeated-silent", "in-twice", "empty-log", "long-log"])
def test_odd_argument_lists(launcher, args, output, exit_value, errors):
    result = launcher(args)
    assert result.stdout == output
    assert result.returncode == launcher.target.exit(exit_value)
    assert result.stderr == errors
