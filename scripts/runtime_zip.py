#!/usr/bin/env python3
"""Writes a Java runtime folder as the zip archive of a launcher file's
runtime entry: runtime_zip.py FOLDER OUTDIR writes OUTDIR/runtime-<sha256>.zip
and prints its path, its file count and its unpacked size. Members are
sorted by name, every folder before its contents, all dates 1980-01-01, Unix
modes kept, files deflated, so that one folder always gives the same bytes."""
import hashlib
import io
import os
import pathlib
import sys
import zipfile


def runtime_zip(folder):
    folder = pathlib.Path(folder)
    names = []
    for path in folder.rglob("*"):
        if path.is_symlink() or not (path.is_file() or path.is_dir()):
            sys.exit(f"runtime_zip: {path} is neither a file nor a folder")
        relative = path.relative_to(folder).as_posix()
        names.append(relative + "/" if path.is_dir() else relative)
    buffer = io.BytesIO()
    count = size = 0
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in sorted(names, key=lambda n: n.encode()):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.create_system = 3
            info.flag_bits |= 0x800
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            data = (folder / name).read_bytes()
            mode = 0o100755 if os.access(folder / name, os.X_OK) else 0o100644
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
            count += 1
            size += len(data)
    return buffer.getvalue(), count, size


def main():
    data, count, size = runtime_zip(sys.argv[1])
    out = pathlib.Path(sys.argv[2]) / ("runtime-" + hashlib.sha256(data).hexdigest() + ".zip")
    out.write_bytes(data)
    print(out, count, size)


if __name__ == "__main__":
    main()
