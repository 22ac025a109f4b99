"""The launcher reading its own payload: the file index at the end of its
file, the run-log message of every entry, the embedded tag files and the
failures of a damaged index."""
import pathlib
import struct

import pytest

from support.packing import LOG_SEPARATOR, build, damaged_index_copy, entry_message, read_index, write

TITLE_LINE = "Initializing Sample \"App\"..."
# FIND_JVM needs two arguments.
FIND_JVM_ERROR = ("Error in instructions. The first argument to FIND_JVM should be a 1 if the UI "
                  "should be displayed or a 0 if the UI should be suppressed. Line number (2)")
INDEX_FAILURE = "Unable to load the launcher file index. "

INSTRUCTIONS = "INSTRUCTIONS:\n  INITIALIZE_UI\n  FIND_JVM\n/:\n"
DESCRIPTOR = "JVM_VERSION_MIN:  1.8\nJVM_SEARCH_DISK:  0\n"
LAUNCH_SCRIPT = "DESC:  Sample \"App\"\nCMD:\n  \"%JAVA%\"\n  -jar app.jar\n/:\n"


def every_type(directory):
    """One file of each of the eight types; the application archive is
    marked compressed."""
    return [
        {"path": write(directory, "instructions.txt", INSTRUCTIONS), "type": "instructions", "id": 0},
        {"path": write(directory, "Verify.jar", b"PK\x03\x04verifier" * 40), "type": 5, "id": 1},
        {"path": write(directory, "launch.txt", LAUNCH_SCRIPT), "type": "LaunchScriptFile", "id": 2},
        {"path": write(directory, "jvm.txt", DESCRIPTOR), "type": 1, "id": 3},
        {"path": write(directory, "app-1.0.jar", bytes(range(256)) * 300), "type": "application",
         "id": 4, "name": "app.jar", "compressed": (17, 123456)},
        {"path": write(directory, "lib.jar", b"PK\x03\x04lib"), "type": 3, "id": 5},
        {"path": write(directory, "installer.exe", b"MZ installer"), "type": 4, "id": 6},
        {"path": write(directory, "inner.exe", b""), "type": "launcher", "id": 7},
    ]


TYPE_NUMBERS = {"instructions": 0, "LaunchScriptFile": 2, "application": 6, "launcher": 7}


def packed_launcher(target, tmp_path, files=None):
    inputs = tmp_path / "inputs"
    inputs.mkdir(exist_ok=True)
    files = files if files is not None else every_type(inputs)
    output = tmp_path / "app.exe"
    result = build(target, output, files, kind=2)
    assert result.returncode == 0, result.stderr
    return output, files


def page_boundary(offset):
    """The first multiple of 4,096 at or behind offset, where the packer
    starts an entry."""
    return (offset + 4095) // 4096 * 4096


def expected_entries(target, files):
    """What the index must hold: the files behind the stub, each from the
    next page boundary on."""
    end = target.program("twlaunch").stat().st_size
    entries = []
    for f in files:
        length = pathlib.Path(f["path"]).stat().st_size
        type_ = TYPE_NUMBERS.get(f["type"], f["type"])
        name = f.get("name", pathlib.Path(f["path"]).name)
        offset = page_boundary(end)
        entries.append((type_, f["id"], length, offset, name, f.get("compressed")))
        end = offset + length
    return entries


def run_log(path):
    return path.read_text().replace("\r\n", "\n")


def test_packed_launcher_reads_back_and_logs_every_entry(launcher, tmp_path):
    target = launcher.target
    output, files = packed_launcher(target, tmp_path)
    expected = expected_entries(target, files)
    assert read_index(output) == expected

    version = launcher(["-tw:version"], program=output)
    assert (version.stdout, version.returncode) == ("2.52\n", 0)

    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=output)
    assert result.returncode == target.exit(-1)
    assert result.stdout == "\n" + TITLE_LINE + "\n"
    assert result.stderr == FIND_JVM_ERROR + "\n"
    messages = [entry_message(*entry[:5]) for entry in expected]
    assert run_log(log) == "\n".join([LOG_SEPARATOR] + messages + ["ERROR: " + FIND_JVM_ERROR]) + "\n"


def test_launcher_without_payload_has_no_instructions(launcher, tmp_path):
    target = launcher.target
    plain = target.copy_program("twlaunch", tmp_path, "plain.exe")
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=plain)
    assert result.returncode == target.exit(-1)
    assert result.stdout.strip() == ""  # only the line break that ends the progress
    assert not log.exists()


def test_payload_without_instructions_entry_ends_with_minus_one(launcher, tmp_path):
    target = launcher.target
    jar = write(tmp_path, "app.jar", b"PK")
    output, files = packed_launcher(target, tmp_path, [{"path": jar, "type": 6, "id": 9}])
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=output)
    assert result.returncode == target.exit(-1)
    assert result.stdout.strip() == ""
    offset = page_boundary(target.program("twlaunch").stat().st_size)
    assert run_log(log) == LOG_SEPARATOR + "\n" + entry_message(6, 9, 2, offset, "app.jar") + "\n"


def damage_type_byte(data):
    index_offset = struct.unpack(">I", data[-8:-4])[0]
    data[index_offset + 4] = 10  # the first entry's type
    return data


def damage_index_offset(data):
    data[-8:-4] = struct.pack(">I", len(data) + 100)
    return data


def damage_count(data):
    index_offset = struct.unpack(">I", data[-8:-4])[0]
    data[index_offset:index_offset + 4] = struct.pack(">I", 1000)
    return data


def damage_instructions(data):
    start = data.find(b"INSTRUCTIONS:")
    data[start + len("INSTRUCTIONS")] = ord(" ")  # the tag line loses its colon
    return data


@pytest.mark.parametrize("damage, reason", [
    (damage_type_byte, "Invalid file type in file index."),
    (damage_index_offset, "Unable to read the file count."),
    (damage_count, "Unable to load offset to file bytes."),  # the trailer read as an entry
    (damage_instructions, "Syntax error in instructions.txt at line 1 ==> "
                          "Missing colon at the end of the tag name."),
])
def test_damaged_payload_fails_the_run(launcher, tmp_path, damage, reason):
    target = launcher.target
    output, _ = packed_launcher(target, tmp_path)
    output.write_bytes(bytes(damage(bytearray(output.read_bytes()))))
    log = tmp_path / "run.log"
    result = launcher(["-tw:log", target.path(log)], program=output)
    assert result.returncode == target.exit(-1)
    assert result.stderr == INDEX_FAILURE + reason + "\n"
    assert result.stdout == ""
    assert run_log(log).endswith("ERROR: " + INDEX_FAILURE + reason + "\n")


def test_damaged_index_copy_fails_every_default_run(launcher, tmp_path):
    copy = damaged_index_copy(launcher.target, tmp_path)
    result = launcher(["-tw:tempdir"], program=copy)
    assert result.returncode == launcher.target.exit(-1)
    assert result.stderr == INDEX_FAILURE + "Invalid file index offset.\n"
    assert result.stdout == ""
