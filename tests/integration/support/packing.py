"""Building launcher files with twpack for the integration tests."""
import pathlib
import struct

from support.programs import ROOT

IDENTIFICATION = 0xCA82CA82
LOG_SEPARATOR = "------------------"


def twpack(target, args, **kwargs):
    return target.run(target.program("twpack"), args, **kwargs)


def file_args(target, files):
    """The -f ... options of twpack build for a list of file dicts with path,
    type, id and optionally name and compressed (count, size)."""
    args = []
    for f in files:
        args += ["-f", target.path(f["path"]), "-t", str(f["type"]), "-i", str(f["id"])]
        if "name" in f:
            args += ["-n", f["name"]]
        if "compressed" in f:
            args += ["-c"] + [str(v) for v in f["compressed"]]
    return args


def build(target, output, files, stub=None, kind=None, check=False):
    """Runs twpack build with the target's own launcher as the stub. The
    tests pack payloads that are incomplete or wrong on purpose, to see what
    the launcher does with them: the packer's check runs only on request."""
    stub = stub or target.program("twlaunch")
    args = ["build", "-o", target.path(output), "-s", target.path(stub)]
    if not check:
        args.append("--no-check")
    if kind is not None:
        args += ["-k", str(kind)]
    return twpack(target, args + file_args(target, files))


def write(directory, name, data):
    path = pathlib.Path(directory) / name
    path.write_bytes(data if isinstance(data, bytes) else data.encode())
    return path


def read_index(path):
    """The entries of a launcher file, read independently of the launcher:
    (type, id, length, offset, name, compressed fields or None)."""
    data = pathlib.Path(path).read_bytes()
    index_offset, identification = struct.unpack(">II", data[-8:])
    assert identification == IDENTIFICATION
    (count,) = struct.unpack(">i", data[index_offset:index_offset + 4])
    at = index_offset + 4
    entries = []
    for _ in range(count):
        type_, id_, length, offset, name_length = struct.unpack(">BiIIh", data[at:at + 15])
        at += 15
        name = data[at:at + name_length].decode()
        at += name_length
        compressed = None
        if data[at] == 1:
            compressed = struct.unpack(">II", data[at + 1:at + 9])
            at += 8
        at += 1
        entries.append((type_, id_, length, offset, name, compressed))
    assert at == len(data) - 9, "the kind byte follows the last entry"
    return entries


def entry_message(type_, id_, length, offset, name):
    return (f"file type: {type_}\n  file id: {id_}\n  length: {length}\n"
            f"  offset: {offset}\n  file name: {name}")


def pack(target, output, files, kind=0):
    """Builds a launcher with twpack from (path, type, id) or (path, type,
    id, name) tuples; returns its path."""
    dicts = []
    for item in files:
        entry = {"path": item[0], "type": item[1], "id": item[2]}
        if len(item) > 3:
            entry["name"] = item[3]
        dicts.append(entry)
    result = build(target, output, dicts, kind=kind)
    assert result.returncode == 0, result.stderr
    return pathlib.Path(output)


def craft(stub, output, entries, kind=0):
    """Writes stub + payload byte by byte, for payloads that twpack refuses
    to write. entries is a list of (type, id, name bytes, content bytes)."""
    data = bytearray(pathlib.Path(stub).read_bytes())
    placed = []
    for file_type, file_id, name, content in entries:
        placed.append((file_type, file_id, name, len(content), len(data)))
        data += content
    index_offset = len(data)
    data += struct.pack(">I", len(placed))
    for file_type, file_id, name, length, offset in placed:
        data += struct.pack(">BIIIh", file_type, file_id, length, offset, len(name))
        data += name + b"\x00"
    data += bytes([kind])
    data += struct.pack(">II", index_offset, IDENTIFICATION)
    output = pathlib.Path(output)
    output.write_bytes(bytes(data))
    output.chmod(0o755)
    return output


def instructions(*lines):
    """The text of an instructions file with these lines."""
    return "INSTRUCTIONS:\n" + "".join(f"  {line}\n" for line in lines) + "/:\n"


def write_text(path, text):
    path = pathlib.Path(path)
    path.write_text(text)
    return path


def damaged_index_copy(target, directory, name="damaged.exe"):
    """A copy of the target's launcher whose trailer names an index offset
    beyond 2 GiB: its default run always fails with "Unable to load the
    launcher file index. Invalid file index offset.", so tests can see that
    the default run took place."""
    copy = target.copy_program("twlaunch", directory, name)
    with open(copy, "ab") as out:
        out.write(struct.pack(">II", 0x80000000, IDENTIFICATION))
    return copy


EXAMPLE = ROOT / "examples" / "hello"


def pack_example(target, output):
    """The example of examples/hello packed with the target's stub."""
    build_dir = target.program("twlaunch").parent
    result = twpack(target, ["build", "-o", target.path(output),
                             "-s", target.path(target.program("twlaunch")),
                             "-m", target.path(EXAMPLE / "hello.manifest"),
                             "-f", target.path(build_dir / "Verify.jar"), "-t", "verifier", "-i", "4",
                             "-f", target.path(build_dir / "hello.jar"), "-t", "application",
                             "-i", "5"])
    assert result.returncode == 0, result.stderr
    return output
