"""The packer: building launcher files from flags or a manifest, listing
their index, and refusing bad input with exit value 1 and usage errors with 2."""
import pathlib
import struct

import pytest

from support.packing import build, read_index, twpack, write


def small_files(directory):
    return [
        {"path": write(directory, "instructions.txt", "INSTRUCTIONS:\n  INITIALIZE_UI\n/:\n"),
         "type": "instructions", "id": 0},
        {"path": write(directory, "app.jar", b"PK\x03\x04" * 10), "type": 6, "id": 4,
         "name": "application.jar", "compressed": (3, 999)},
    ]


@pytest.mark.parametrize("args", [["--help"], ["help"], ["build", "--help"], ["list", "--help"]])
def test_help_goes_to_standard_output(target, args):
    result = twpack(target, args)
    assert result.returncode == 0
    assert result.stdout.startswith("usage: twpack")
    assert result.stderr == ""


@pytest.mark.parametrize("args, message", [
    ([], "no command given"),
    (["pack"], "unknown command pack"),
    (["build", "-s", "stub"], "no output file given (-o)"),
    (["build", "-o", "out", "-t", "1"], "-t must follow the -f of its file"),
    (["build", "-o", "out", "-f", "a.txt", "-i", "1"], "a.txt: no file type given (-t)"),
    (["build", "-o", "out", "-f", "a.txt", "-t", "1"], "a.txt: no id given (-i)"),
    (["build", "-o", "out", "--zip"], "unknown option --zip"),
    (["build", "-o"], "-o needs a value"),
    (["list"], "list takes one launcher file"),
])
def test_usage_errors_exit_with_two(target, args, message):
    result = twpack(target, args)
    assert result.returncode == 2
    assert result.stderr.splitlines()[0] == "twpack: " + message
    assert result.stdout == ""


def test_list_prints_the_index_as_a_table(target, tmp_path):
    output = tmp_path / "app.exe"
    files = small_files(tmp_path)
    assert build(target, output, files, kind=1).returncode == 0
    # Each entry starts at the next page boundary.
    stub_size = target.program("twlaunch").stat().st_size
    first_offset = (stub_size + 4095) // 4096 * 4096
    first = files[0]["path"].stat().st_size
    second_offset = (first_offset + first + 4095) // 4096 * 4096
    result = twpack(target, ["list", target.path(output)])
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == f"{target.path(output)}: 2 entries, launcher kind 1"
    assert lines[1].split() == ["pos", "type", "id", "offset", "length", "name", "compressed"]
    assert lines[2].split() == ["0", "InstructionsFile", "0", str(first_offset), str(first),
                                "instructions.txt", "-"]
    assert lines[3].split() == ["1", "ApplicationArchive", "4", str(second_offset), "40",
                                "application.jar", "3", "files,", "999", "bytes"]


@pytest.mark.parametrize("option", ["--version", "-V"])
def test_version_names_the_packer(target, option):
    result = twpack(target, [option])
    assert (result.returncode, result.stdout) == (0, "twpack 2.52\n")


@pytest.mark.parametrize("name", ["stub", "text"])
def test_list_of_a_file_without_payload_fails(target, tmp_path, name):
    path = target.program("twlaunch")
    if name == "text":
        path = tmp_path / "passwd"
        path.write_text("root:x:0:0:root:/root:/bin/bash\n")
    result = twpack(target, ["list", target.path(path)])
    assert result.returncode == 1
    first = result.stdout.splitlines()[0]
    assert first.endswith(": no payload (the file does not end in a file index)")
    assert result.stderr.splitlines()[0].endswith(": no payload, so it is no launcher file")


@pytest.mark.parametrize("offset_from_index, value, reason", [
    (4, 10, "Invalid file type in file index."),
    (0, 5, "Invalid file type in file index."),  # five entries where there are two
])
def test_list_reports_a_damaged_index(target, tmp_path, offset_from_index, value, reason):
    output = tmp_path / "app.exe"
    assert build(target, output, small_files(tmp_path)).returncode == 0
    data = bytearray(output.read_bytes())
    index_offset = struct.unpack(">I", data[-8:-4])[0]
    if offset_from_index == 0:
        data[index_offset:index_offset + 4] = struct.pack(">I", value)
        data[-9] = 10  # the kind byte, read as the next type byte
    else:
        data[index_offset + offset_from_index] = value
    output.write_bytes(bytes(data))
    result = twpack(target, ["list", target.path(output)])
    assert result.returncode == 1
    assert result.stderr == f"twpack: {target.path(output)}: damaged file index: {reason}\n"


def test_list_reports_an_entry_beyond_the_end_of_the_file(target, tmp_path):
    output = tmp_path / "app.exe"
    files = [{"path": write(tmp_path, "app.jar", b"PK"), "type": 6, "id": 0}]
    assert build(target, output, files).returncode == 0
    data = bytearray(output.read_bytes())
    index_offset = struct.unpack(">I", data[-8:-4])[0]
    data[index_offset + 9:index_offset + 13] = struct.pack(">I", 10 ** 9)  # the length
    output.write_bytes(bytes(data))
    result = twpack(target, ["list", target.path(output)])
    assert result.returncode == 1
    assert "entry 0 (app.jar) reaches beyond the end of the file" in result.stderr


def test_list_of_a_missing_file(target, tmp_path):
    missing = target.path(tmp_path / "missing.exe")
    result = twpack(target, ["list", missing])
    assert result.returncode == 1
    assert result.stderr == f"twpack: {missing}: Cannot open launcher file.\n"


def test_build_with_a_missing_input_names_it(target, tmp_path):
    output = tmp_path / "app.exe"
    files = small_files(tmp_path) + [{"path": tmp_path / "nothere.jar", "type": 3, "id": 9}]
    result = build(target, output, files)
    assert result.returncode == 1
    missing = target.path(tmp_path / "nothere.jar")
    assert result.stderr == f"twpack: {missing}: cannot open the file for reading\n"
    assert not output.exists()
    assert list(tmp_path.glob("app.exe*")) == []


@pytest.mark.parametrize("name, reason", [
    ("", "the name is empty"),
    (".", "the name is a directory reference"),
    ("..", "the name is a directory reference"),
    ("../evil.jar", "the name contains a slash"),
    ("dir\\evil.jar", "the name contains a backslash"),
    ("C:evil.jar", "the name contains a colon"),
    ("two\nlines", "the name contains a line feed"),
    ("app.jar\r", "the name contains a control character"),
    ("tab\tname.jar", "the name contains a control character"),
    ("app.jar.", "the name ends in a dot"),
    ("app.jar ", "the name ends in a blank"),
    ("NUL", "the name is reserved for a device on Windows"),
    ("nul.txt", "the name is reserved for a device on Windows"),
    ("Com1.jar", "the name is reserved for a device on Windows"),
    ("lpt9", "the name is reserved for a device on Windows"),
])
def test_build_refuses_unsafe_names(target, tmp_path, name, reason):
    output = tmp_path / "app.exe"
    jar = write(tmp_path, "app.jar", b"PK")
    result = build(target, output, [{"path": jar, "type": 6, "id": 0, "name": name}])
    assert result.returncode == 1
    assert result.stderr == f"twpack: {target.path(jar)}: unsafe entry name \"{name}\": {reason}\n"
    assert not output.exists()


def manifest_text(stub, files, extra=""):
    lines = [f"STUB:  {stub}", "KIND:  3"]
    for number, f in enumerate(files, start=1):
        lines += [f"FILE_{number}:  {f['path']}", f"TYPE_{number}:  {f['type']}",
                  f"ID_{number}:  {f['id']}"]
        if "name" in f:
            lines.append(f"NAME_{number}:  {f['name']}")
        if "compressed" in f:
            lines.append(f"COMPRESSED_{number}:  {f['compressed'][0]} {f['compressed'][1]}")
    return "\n".join(lines) + "\n" + extra


def test_manifest_builds_the_same_file_as_flags(target, tmp_path):
    inputs = tmp_path / "inputs"
    inputs.mkdir()
    files = small_files(inputs)
    by_flags = tmp_path / "flags.exe"
    assert build(target, by_flags, files, kind=3).returncode == 0

    stub = target.copy_program("twlaunch", inputs, "stub.exe")
    # Relative paths are taken from the manifest's directory, not the current one.
    relative = [dict(f, path=pathlib.Path(f["path"]).name) for f in files]
    manifest = write(inputs, "app.tag", manifest_text(stub.name, relative))
    by_manifest = tmp_path / "manifest.exe"
    result = twpack(target, ["build", "-o", target.path(by_manifest), "-m", target.path(manifest)])
    assert result.returncode == 0, result.stderr
    assert by_manifest.read_bytes() == by_flags.read_bytes()
    assert read_index(by_manifest)[1][4:] == ("application.jar", (3, 999))


@pytest.mark.parametrize("extra, message", [
    ("FILE_4:  lost.jar\n", "FILE_4 belongs to no file: FILE_3 is missing"),
    ("COLOUR:  red\n", "unknown tag COLOUR"),
    ("TYPE_2:  archive\n", "TYPE_2 is missing or not a file type: \"archive\""),
    ("NAME_1:  " + "n" * 32768 + "\n", None),
    ("NAME_1:  a\0b\n", None),
])
def test_manifest_errors_name_the_manifest(target, tmp_path, extra, message):
    files = small_files(tmp_path)
    stub = target.copy_program("twlaunch", tmp_path, "stub.exe")
    relative = [dict(f, path=pathlib.Path(f["path"]).name) for f in files]
    manifest = write(tmp_path, "app.tag", manifest_text(stub.name, relative, extra))
    output = tmp_path / "app.exe"
    result = twpack(target, ["build", "-o", target.path(output), "-m", target.path(manifest)])
    assert result.returncode == 1
    if message:
        assert result.stderr == f"twpack: {target.path(manifest)}: {message}\n"
    else:
        assert "unsafe entry name" in result.stderr
        assert target.path(tmp_path / "instructions.txt") in result.stderr
    assert not output.exists()


def test_build_refuses_what_the_launcher_could_not_read(target, tmp_path):
    packed = tmp_path / "packed.exe"
    assert build(target, packed, small_files(tmp_path)).returncode == 0
    jar = write(tmp_path, "x.jar", b"PK")
    again = build(target, tmp_path / "twice.exe", [{"path": jar, "type": 6, "id": 0}], stub=packed)
    assert again.returncode == 1
    assert again.stderr == f"twpack: {target.path(packed)}: the stub carries a payload already\n"

    broken = write(tmp_path, "broken.txt", "INSTRUCTIONS:\n  INITIALIZE_UI\n")
    result = build(target, tmp_path / "broken.exe", [{"path": broken, "type": 0, "id": 0}])
    assert result.returncode == 1
    assert result.stderr == (f"twpack: Syntax error in {target.path(broken)} at line 1 ==> "
                             "Missing /: tag completer.\n")
    assert not (tmp_path / "broken.exe").exists()


def test_build_refuses_two_files_stored_under_one_name(target, tmp_path):
    first = write(tmp_path, "a.jar", b"1")
    second = write(tmp_path, "b.jar", b"2")
    files = [{"path": first, "type": 3, "id": 0, "name": "lib.jar"},
             {"path": second, "type": 3, "id": 1, "name": "LIB.jar"}]
    result = build(target, tmp_path / "app.exe", files)
    assert result.returncode == 1
    assert result.stderr == (f"twpack: {target.path(second)}: the name \"LIB.jar\" is taken by "
                             f"{target.path(first)}\n")


def test_build_packs_thirty_thousand_distinct_names(target, tmp_path):
    """Names that share their stem, half of it in other letter case, are
    all distinct: every one is packed and reads back under its own name.
    The names are checked in one pass, so the build takes seconds, not the
    minutes of a check of every pair."""
    count = 30000
    inputs = tmp_path / "inputs"
    inputs.mkdir()
    (inputs / "lib.jar").write_bytes(b"PK\x03\x04")
    names = [f"{'Lib' if i % 2 else 'lib'}-{i:05d}.jar" for i in range(count)]
    stub = target.program("twlaunch")
    files = [{"path": "lib.jar", "type": 3, "id": i, "name": name}
             for i, name in enumerate(names)]
    manifest = write(inputs, "payload.tag", manifest_text(target.path(stub), files))
    output = tmp_path / "app.exe"
    result = twpack(target, ["build", "--no-check", "-o", target.path(output), "-m",
                             target.path(manifest)])
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    assert [entry[4] for entry in read_index(output)] == names


@pytest.mark.parametrize("planted", ["app.exe.part", "app.exe"])
def test_build_never_writes_through_a_planted_link(target, tmp_path, planted):
    """The partial file is a fresh name of the packer's own: a link planted
    as the old partial name is neither followed, made executable nor
    removed, and one planted as the output is replaced, not written
    through."""
    output = tmp_path / "app.exe"
    victim = tmp_path / "victim.txt"
    victim.write_bytes(b"the victim's bytes")
    victim.chmod(0o644)
    link = tmp_path / planted
    link.symlink_to(victim)
    result = build(target, output, small_files(tmp_path))
    assert result.returncode == 0, result.stderr
    assert victim.read_bytes() == b"the victim's bytes"
    assert victim.stat().st_mode & 0o777 == 0o644
    assert not output.is_symlink()
    assert len(read_index(output)) == 2
    if planted != "app.exe":
        assert link.is_symlink()
    assert sorted(p.name for p in tmp_path.glob("app.exe*")) == sorted({"app.exe", planted})
