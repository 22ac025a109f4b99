"""Start-up of the launcher: version, debug log, command-line splitting."""
import pytest

from conftest import wine_windows_version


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
