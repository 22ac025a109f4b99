"""Command-line options of the launcher: the value rules, silent mode and
what each failing option shows, logs and exits with.

The plain launcher has no payload, so every run that goes on to the default
run ends with the file-index message and -1."""
import pytest

VERSION = "2.52"
MISSING_LOG = "A log file name must be specified after the -log option on the command line."
MISSING_ORIGINAL = "Missing original launcher file name."
MISSING_INPUT = "An input file name must follow the '-in' command line option."
FILE_INDEX = "Unable to load the launcher file index. "
SEPARATOR = "------------------"


def lines(result):
    return result.stdout.splitlines()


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
    (["-tw:log"], [MISSING_LOG, FILE_INDEX], [FILE_INDEX]),
    (["-tw:orig"], [MISSING_ORIGINAL, FILE_INDEX], [FILE_INDEX]),
    # A missing "-tw:in" value ends the run.
    (["-tw:in"], [MISSING_INPUT], None),
    # No payload: the file index cannot be loaded.
    ([], [FILE_INDEX], [FILE_INDEX]),
    # Options whose value may be missing without a word.
    (["-tw:tempdir"], [FILE_INDEX], [FILE_INDEX]),
    (["-tw:javahome"], [FILE_INDEX], [FILE_INDEX]),
    (["-cp:p"], [FILE_INDEX], [FILE_INDEX]),
    (["-cp:a"], [FILE_INDEX], [FILE_INDEX]),
], ids=["log", "orig", "in", "no-payload", "tempdir", "javahome", "cp-p", "cp-a"])
def test_failure_rows(launcher, tmp_path, args, shown, logged):
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", launcher.target.path(log)] + args)
    assert result.returncode == launcher.target.exit(-1)
    output = lines(result)
    assert len(output) == len(shown), result.stdout
    for line, start in zip(output, shown):
        assert line.startswith(start), result.stdout
    if logged is None:
        assert read_log(log) is None
    else:
        # Whatever reaches the final handler is logged as it was shown.
        assert read_log(log) == [SEPARATOR, "ERROR: " + output[-1]]


def test_failure_in_silent_mode_is_logged_only(launcher, tmp_path):
    log = tmp_path / "run.log"
    result = launcher(["-tw:silent", "-tw:log", launcher.target.path(log), "-tw:log"])
    assert result.stdout == ""
    assert result.returncode == launcher.target.exit(-1)
    logged = read_log(log)
    assert logged[0] == SEPARATOR
    assert logged[1].startswith("ERROR: " + FILE_INDEX)
    assert len(logged) == 2


def test_missing_input_file_in_silent_mode(launcher):
    result = launcher(["-tw:silent", "-tw:in"])
    assert result.stdout == ""
    assert result.returncode == launcher.target.exit(-1)


def test_extract_failure_passes_the_final_handler(launcher, tmp_path):
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", launcher.target.path(log), "-tw:extract"])
    assert result.returncode == launcher.target.exit(-1)
    # One message: no default run follows the extraction.
    assert len(lines(result)) == 1
    assert read_log(log) == [SEPARATOR, "ERROR: " + lines(result)[0]]


@pytest.mark.parametrize("option", ["-tw:tempdir", "-tw:javahome", "-cp:p", "-cp:a", "-tw:orig"])
def test_value_may_look_like_an_option(launcher, option):
    # "-tw:version" is the value here, so nothing prints the version and the
    # default run follows.
    result = launcher([option, "-tw:version"])
    assert lines(result)[0].startswith(FILE_INDEX)
    assert len(lines(result)) == 1
    assert result.returncode == launcher.target.exit(-1)


def test_log_value_may_look_like_an_option(launcher):
    result = launcher(["-tw:log", "-silent"])
    # Not silent: "-silent" named the run log, in the working directory.
    assert lines(result)[0].startswith(FILE_INDEX)
    logged = (launcher.target.work_dir / "-silent").read_text().splitlines()
    assert logged == [SEPARATOR, "ERROR: " + lines(result)[0]]


def test_options_match_exactly(launcher):
    result = launcher(["-TW:VERSION", "-tw:version ", "tw:version", "-tw:versio"])
    assert lines(result)[0].startswith(FILE_INDEX)
    assert result.returncode == launcher.target.exit(-1)


@pytest.mark.parametrize("args, output, exit_value", [
    (["", '"', "a b", "\\", '\\"', '""', "-tw:version", "-tw:version"],
     VERSION + "\n" + VERSION + "\n", 0),
    (["x" * 20000, "-tw:version"], VERSION + "\n", 0),
    (["-tw:silent", "-tw:silent", "-silent", "-silent", "-tw:version"], "", 0),
    (["-tw:in", "-tw:version", "-tw:in"], None, -1),
    (["-tw:log", "", "-tw:version"], VERSION + "\n", 0),
    (["-tw:log", "x" * 5000, "-tw:version"], VERSION + "\n", 0),
], ids=["odd", "long", "repeated-silent", "in-twice", "empty-log", "long-log"])
def test_odd_argument_lists(launcher, args, output, exit_value):
    result = launcher(args)
    if output is not None:
        assert result.stdout == output
    assert result.returncode == launcher.target.exit(exit_value)
    assert result.stderr == ""
