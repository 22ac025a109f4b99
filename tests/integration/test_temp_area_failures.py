"""A failure of the temporary area is reported as what it is: not behind
"A suitable JVM could not be found", and not as a lack of disk space when
the folder refuses the write or the system refuses the name."""
import pytest

from support.packing import pack, write_text
from support.stages import verifier_stage

NOT_FOUND = "A suitable JVM could not be found."
DISK_SPACE = "There may not be enough temporary disk space."


def test_a_temp_folder_that_refuses_writes_is_reported_as_such(launcher, tmp_path):
    # /sys refuses new files even to root, as a read-only folder does.
    target = launcher.target
    program = verifier_stage(target, tmp_path)
    log = tmp_path / "run.log"
    result = launcher(["-tw:tempdir", target.path("/sys"), "-tw:log", target.path(log)],
                      program=program)
    text = result.stdout + result.stderr + log.read_text()
    assert result.returncode == target.exit(-1), text
    assert "GetTempFileName failed  ==>  " in result.stderr, text
    assert "GetTempFileName" not in result.stdout
    assert NOT_FOUND not in text
    assert DISK_SPACE not in text


def test_a_name_the_system_refuses_is_not_a_lack_of_disk_space(launcher, tmp_path):
    target = launcher.target
    if not target.is_wine:
        pytest.skip("Linux takes any name without a slash")
    program = pack(target, tmp_path / "setup.exe",
                   [(write_text(tmp_path / "data.txt", "data"), 6, 1, "a?b.txt")])
    result = launcher(["-tw:extract"], program=program)
    assert result.returncode == target.exit(-1), result.stderr
    assert "Error writing file = 22 (a?b.txt: " in result.stderr, result.stderr
    assert "Error writing file" not in result.stdout
    assert DISK_SPACE not in result.stdout + result.stderr
