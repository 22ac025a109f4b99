"""Start-up of the launcher: version, debug log, command-line splitting."""
import pytest

from support.wine import wine_windows_version


def test_version_prints_and_exits_zero(launcher):
    result = launcher(["-tw:version"])
    assert result.stdout == "2.52\n"
    assert result.returncode == 0


def test_debug_log_starts_with_its_first_line(launcher, tmp_path):
    target = launcher.target
    log = tmp_path / "debug.log"
    result = launcher(["-tw:version"], env={"DBGWIN32PPK": target.path(log)})
    assert result.returncode == 0
    assert log.read_text().splitlines()[0] == "Console Launcher Started"


def test_empty_debug_log_variable_writes_nothing(launcher, tmp_path):
    result = launcher(["-tw:version"], env={"DBGWIN32PPK": ""})
    assert result.returncode == 0
    assert list(tmp_path.glob("*.log")) == []


def test_run_log_in_missing_directory_is_skipped(launcher, tmp_path):
    target = launcher.target
    missing = tmp_path / "no-such-dir" / "run.log"
    result = launcher(["-tw:log", target.path(missing)])
    # The run goes on (a stub without instructions ends with -1) and the
    # log is skipped without a word.
    assert result.returncode == target.exit(-1)
    assert result.stdout == "\n"
    assert not missing.parent.exists()


# Command lines on which the system's splitting and the launcher's own
# splitting (used on the 95/98/Me family) differ. Each is written to a batch
# file so that cmd.exe hands it over exactly as typed.
SPLIT_CASES = [
    # An empty quoted argument is kept by the system and dropped by the
    # launcher's rules, where "-tw:log" then takes "-tw:version" as its value.
    pytest.param('-tw:log "" -tw:version', "nt-version", id="empty-argument"),
    # A quoted argument ends at its closing quote under the launcher's rules.
    pytest.param('"-tw:version"-tw:silent', "9x-version", id="closing-quote-ends"),
]


@pytest.mark.parametrize("arguments, winner", SPLIT_CASES)
def test_win98_splits_the_command_line_by_its_own_rules(target, arguments, winner):
    if not target.is_wine:
        pytest.skip("the 95/98/Me family exists only under Wine")
    program = target.copy_program("twlaunch", target.work_dir)
    batch = target.work_dir / "run.bat"
    batch.write_bytes(f"@{program.name} {arguments}\r\n".encode())

    def run_batch():
        return target.run("cmd", ["/c", "run.bat"], cwd=target.work_dir)

    nt = run_batch()
    with wine_windows_version(program.name, "win98"):
        nine_x = run_batch()
    version_printed = {"nt": "2.52" in nt.stdout, "9x": "2.52" in nine_x.stdout}
    expected_side = winner.split("-")[0]
    other_side = "9x" if expected_side == "nt" else "nt"
    assert version_printed[expected_side], (nt.stdout, nine_x.stdout)
    assert not version_printed[other_side], (nt.stdout, nine_x.stdout)
