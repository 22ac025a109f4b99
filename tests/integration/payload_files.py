"""Making launcher files for the tests: with twpack, or byte by byte for
payloads that twpack refuses to write."""
import pathlib
import struct
import subprocess

from conftest import NATIVE

IDENTIFICATION = 0xCA82CA82


def pack(target, output, files, kind=0):
    """Builds a launcher from the target's stub with twpack. files is a list
    of (path, type, id) or (path, type, id, name)."""
    command = [str(NATIVE / "twpack"), "build", "-o", str(output),
               "-s", str(target.program("twlaunch")), "-k", str(kind)]
    for item in files:
        path, file_type, file_id = item[:3]
        command += ["-f", str(path), "-t", str(file_type), "-i", str(file_id)]
        if len(item) > 3:
            command += ["-n", item[3]]
    completed = subprocess.run(command, capture_output=True, text=True, timeout=60)
    assert completed.returncode == 0, completed.stderr
    return pathlib.Path(output)


def craft(stub, output, entries, kind=0):
    """Writes stub + payload directly. entries is a list of
    (type, id, name bytes, content bytes)."""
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
    pathlib.Path(output).write_bytes(bytes(data))
    pathlib.Path(output).chmod(0o755)
    return pathlib.Path(output)


def write_text(path, text):
    path = pathlib.Path(path)
    path.write_text(text)
    return path


def instructions(*lines):
    return "INSTRUCTIONS:\n" + "".join(f"  {line}\n" for line in lines) + "/:\n"
