"""twpack's runtime entry: a Java runtime folder packed with --runtime as
one zip archive, named by its SHA-256, read back here with Python's own
zipfile and hashlib; twpack list describing it; the folders the packer
refuses; and a real jlink image of the machine's JDK."""
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import time
import zipfile

import pytest

from support.packing import read_index, twpack, write
from support.programs import NATIVE

RUNTIME_TYPE = 9
ENTRY_NAME = re.compile(r"runtime-([0-9a-f]{64})\.zip")


def java_name(target):
    return "java.exe" if target.is_wine else "java"


def make_runtime(target, directory):
    """A small runtime folder: the launcher program, a compressible modules
    file, bytes deflate cannot shrink, an empty file, an empty folder and a
    name beyond ASCII."""
    directory = pathlib.Path(directory)
    (directory / "bin").mkdir(parents=True)
    java = write(directory / "bin", java_name(target), b"\x7fELF" + b"launcher " * 300)
    java.chmod(0o755)
    (directory / "lib").mkdir()
    write(directory / "lib", "modules", b"module java.base " * 4000)
    write(directory / "lib", "random.bin", os.urandom(5000))
    write(directory / "lib", "empty", b"")
    (directory / "lib" / "security").mkdir()
    (directory / "conf").mkdir()
    write(directory / "conf", "caf\u00e9.properties", "name=caf\u00e9\n" * 20)
    # Before "lib/" and all it holds in byte order ("-" is below "/").
    write(directory, "lib-notes.txt", "x")
    return directory


def runtime_files(directory):
    """Relative "/" names of the files below directory, with their bytes."""
    return {p.relative_to(directory).as_posix(): p.read_bytes()
            for p in pathlib.Path(directory).rglob("*") if p.is_file()}


def pack_runtime(target, tmp_path, runtime, name="app", extra=()):
    output = tmp_path / (name + (".exe" if target.is_wine else ""))
    result = twpack(target, ["build", "-o", target.path(output), "-s",
                             target.path(target.program("twlaunch")), "--runtime",
                             target.path(runtime), *extra], env=utf8_names(target))
    return output, result


def utf8_names(target):
    """Wine reads Linux file names beyond ASCII in the locale's encoding."""
    return {"LC_ALL": "en_US.UTF-8"} if target.is_wine else None


def entry_bytes(output, entry):
    _, _, length, offset, _, _ = entry
    return pathlib.Path(output).read_bytes()[offset:offset + length]


def runtime_entry(output):
    entries = [e for e in read_index(output) if e[0] == RUNTIME_TYPE]
    assert len(entries) == 1, read_index(output)
    return entries[0]


def test_the_runtime_is_one_zip_entry_named_by_its_hash(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    output, result = pack_runtime(target, tmp_path, runtime)
    assert result.returncode == 0, result.stderr
    type_, id_, length, offset, name, compressed = runtime_entry(output)
    files = runtime_files(runtime)
    assert compressed == (len(files), sum(len(b) for b in files.values()))
    assert ENTRY_NAME.fullmatch(name), name

    # The launcher's -tw:extract writes the entry as the zip file it is;
    # its hash, by hashlib and by sha256sum, is the one in the name.
    work = target.work_dir
    extracted = target.run(output, ["-tw:extract"], cwd=work)
    assert extracted.returncode == 0, extracted.stdout
    archive = work / name
    digest = ENTRY_NAME.fullmatch(name).group(1)
    assert hashlib.sha256(archive.read_bytes()).hexdigest() == digest
    summed = subprocess.run(["sha256sum", str(archive)], capture_output=True, text=True,
                            check=True)
    assert summed.stdout.split()[0] == digest
    assert archive.read_bytes() == entry_bytes(output, (type_, id_, length, offset, name, None))

    with zipfile.ZipFile(archive) as zip_file:
        assert zip_file.testzip() is None  # every CRC
        assert zip_file.comment == b""
        infos = zip_file.infolist()
        names = [i.filename for i in infos]
        assert names == sorted(names, key=lambda n: n.encode())
        folders = {n for n in names if n.endswith("/")}
        assert folders == {"bin/", "conf/", "lib/", "lib/security/"}
        for n in names:  # every folder listed before what it holds
            parent = n.rstrip("/").rpartition("/")[0]
            assert not parent or names.index(parent + "/") < names.index(n)
        assert {n: zip_file.read(n) for n in names if n not in folders} == files
        for info in infos:
            mode = info.external_attr >> 16
            assert (info.create_system, info.create_version) == (3, 30)
            assert info.date_time == (1980, 1, 1, 0, 0, 0)
            assert info.flag_bits == 0x800 and info.extra == b""
            if info.filename in folders:
                assert (mode, info.file_size) == (0o40755, 0)
                continue
            executable = info.filename == "bin/java" or target.is_wine
            assert mode == (0o100755 if executable else 0o100644), info.filename
            shrinks = info.filename in ("lib/modules", "conf/caf\u00e9.properties",
                                        "bin/" + java_name(target))
            assert info.compress_type == (zipfile.ZIP_DEFLATED if shrinks else zipfile.ZIP_STORED)
    # The local headers say the same, with no data descriptors.
    data = archive.read_bytes()
    for info in infos:
        flags, method = int.from_bytes(data[info.header_offset + 6:info.header_offset + 8],
                                       "little"), info.compress_type
        assert flags == 0x800 and method in (0, 8)


def test_the_same_folder_packs_to_the_same_bytes(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    first, result = pack_runtime(target, tmp_path, runtime, "first")
    assert result.returncode == 0, result.stderr
    # A copy elsewhere, with other times, is the same runtime too.
    time.sleep(1.1)
    copy = tmp_path / "elsewhere" / "copy"
    shutil.copytree(runtime, copy)
    second, result = pack_runtime(target, tmp_path, runtime, "second")
    third, result = pack_runtime(target, tmp_path, copy, "third")
    assert result.returncode == 0, result.stderr
    entries = [runtime_entry(p) for p in (first, second, third)]
    assert len({e[4] for e in entries}) == 1
    assert len({entry_bytes(p, e) for p, e in zip((first, second, third), entries)}) == 1
    # One byte more in one file is another runtime.
    with open(copy / "lib" / "modules", "ab") as modules:
        modules.write(b"!")
    fourth, result = pack_runtime(target, tmp_path, copy, "fourth")
    assert runtime_entry(fourth)[4] != entries[0][4]


def test_list_describes_the_runtime(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    output, result = pack_runtime(target, tmp_path, runtime)
    assert result.returncode == 0, result.stderr
    name = runtime_entry(output)[4]
    files = runtime_files(runtime)
    listed = twpack(target, ["list", target.path(output)])
    assert listed.returncode == 0, listed.stderr
    row = next(line.split() for line in listed.stdout.splitlines() if name in line)
    assert row[1] == "RuntimeArchive"
    platform = "Windows" if target.is_wine else "Linux"
    size = sum(len(b) for b in files.values())
    assert (f"runtime {name}: {len(files)} files, {size} bytes unpacked, for {platform}"
            in listed.stdout.splitlines())


def test_the_manifest_names_the_runtime_and_the_command_line_wins(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    other = make_runtime(target, tmp_path / "other")
    write(other / "lib", "extra", b"more")
    manifest = write(tmp_path, "build.manifest",
                     f"STUB: {target.path(target.program('twlaunch'))}\nRUNTIME: jre\n")
    by_manifest = tmp_path / "by-manifest"
    result = twpack(target, ["build", "-o", target.path(by_manifest), "-m",
                             target.path(manifest)], env=utf8_names(target))
    assert result.returncode == 0, result.stderr
    by_option, result = pack_runtime(target, tmp_path, runtime)
    assert runtime_entry(by_manifest)[4] == runtime_entry(by_option)[4]
    overridden = tmp_path / "overridden"
    result = twpack(target, ["build", "-o", target.path(overridden), "-m", target.path(manifest),
                             "--runtime", target.path(other)], env=utf8_names(target))
    assert result.returncode == 0, result.stderr
    assert runtime_entry(overridden)[5][0] == len(runtime_files(other))


def sparse(path, size):
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "wb") as f:
        f.truncate(size)
    return path


# What is wrong with the folder, and how the packer names it.
REFUSALS = [
    ("missing", "jre: no such runtime folder"),
    ("not_a_folder", "jre: no such runtime folder"),
    ("no_java", "jre: no bin/{java}, so it is no Java runtime for a {platform} stub"),
    ("other_platform", "jre: a {other} runtime (bin/{other_java} without bin/{java}) cannot go "
                       "into a {platform} stub"),
    ("over_2_gib", "jre/lib/b.bin: the runtime folder holds more than 2 GiB, beyond what a "
                   "launcher file's index can describe"),
    ("launcher_over_2_gib", "jre: with its archive of"),
]
NATIVE_REFUSALS = [
    ("link", "jre/lib/link: a symbolic link; a runtime folder may hold plain files and "
             "folders only"),
    ("folder_link", "jre/legal: a symbolic link; a runtime folder may hold plain files and "
                    "folders only"),
    ("fifo", "jre/lib/pipe: not a plain file (a device, a pipe or a socket); a runtime folder "
             "may hold plain files and folders only"),
    ("device_name", "jre/lib/nul.txt: the name cannot be unpacked on every system"),
    ("colon", "jre/lib/a:b: the name cannot be unpacked on every system"),
    ("trailing_dot", "jre/conf/x.: the name cannot be unpacked on every system"),
    ("pattern_character", "jre/conf/a?b: the name cannot be unpacked on every system"),
    ("console_device", "jre/lib/conin$.dat: the name cannot be unpacked on every system"),
]


def spoil(target, tmp_path, jre, fault):
    """Makes jre wrong in one way; returns the extra files to pack."""
    if fault == "missing":
        shutil.rmtree(jre)
    elif fault == "not_a_folder":
        shutil.rmtree(jre)
        write(jre.parent, jre.name, "a file")
    elif fault == "no_java":
        (jre / "bin" / java_name(target)).unlink()
    elif fault == "other_platform":
        (jre / "bin" / java_name(target)).rename(
            jre / "bin" / ("java" if target.is_wine else "java.exe"))
    elif fault == "over_2_gib":
        sparse(jre / "lib" / "a.bin", 1 << 30)
        sparse(jre / "lib" / "b.bin", 1 << 30)
    elif fault == "launcher_over_2_gib":
        # Room for the stub and this file, not for the runtime's archive too.
        stub = target.program("twlaunch").stat().st_size
        big = sparse(tmp_path / "big.jar", 0x7FFFFFFF - stub - 1000)
        return ["-f", target.path(big), "-t", "classpath", "-i", "1", "--no-check"]
    elif fault == "link":
        (jre / "lib" / "link").symlink_to("modules")
    elif fault == "folder_link":
        (jre / "legal").symlink_to("lib")
    elif fault == "fifo":
        os.mkfifo(jre / "lib" / "pipe")
    elif fault == "device_name":
        write(jre / "lib", "nul.txt", "x")
    elif fault == "colon":
        write(jre / "lib", "a:b", "x")
    elif fault == "trailing_dot":
        write(jre / "conf", "x.", "x")
    elif fault == "pattern_character":
        write(jre / "conf", "a?b", "x")
    elif fault == "console_device":
        write(jre / "lib", "conin$.dat", "x")
    return []


@pytest.mark.parametrize("fault, message", REFUSALS + NATIVE_REFUSALS,
                         ids=[r[0] for r in REFUSALS + NATIVE_REFUSALS])
def test_a_folder_that_is_no_runtime_is_refused_and_nothing_written(target, tmp_path, fault,
                                                                    message):
    if target.is_wine and (fault, message) in NATIVE_REFUSALS:
        pytest.skip("links, pipes and such names reach a Windows program as other things")
    jre = make_runtime(target, tmp_path / "jre")
    extra = spoil(target, tmp_path, jre, fault)
    out_dir = tmp_path / "out"
    out_dir.mkdir()
    output, result = pack_runtime(target, out_dir, jre, extra=extra)
    assert result.returncode == 1, result.stderr
    windows = target.is_wine
    expected = message.format(java=java_name(target), platform="Windows" if windows else "Linux",
                              other="Linux" if windows else "Windows",
                              other_java="java" if windows else "java.exe")
    place, _, rest = expected.partition(": ")
    expected = target.path(tmp_path / place) + ": " + rest
    first = result.stderr.splitlines()[0]
    assert first.startswith("twpack: " + expected), first
    assert list(out_dir.iterdir()) == []


def test_an_empty_runtime_option_is_a_usage_error(target, tmp_path):
    result = twpack(target, ["build", "-o", target.path(tmp_path / "out"), "-s",
                             target.path(target.program("twlaunch")), "--runtime", ""])
    assert (result.returncode, result.stderr.splitlines()[0]) == (
        2, "twpack: --runtime names no folder")


def test_an_unreadable_file_is_named(target, tmp_path):
    if target.is_wine or os.geteuid() == 0:
        pytest.skip("needs the POSIX modes of a user other than root")
    jre = make_runtime(target, tmp_path / "jre")
    (jre / "lib" / "modules").chmod(0)
    out_dir = tmp_path / "out"
    out_dir.mkdir()
    output, result = pack_runtime(target, out_dir, jre)
    assert result.returncode == 1
    assert f"{jre}/lib/modules: cannot open the file for reading" in result.stderr
    assert list(out_dir.iterdir()) == []


def test_app_packs_the_runtime_and_emits_it_into_the_build_manifest(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    jar = tmp_path / "app.jar"
    with zipfile.ZipFile(jar, "w") as zip_file:
        zip_file.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\nMain-Class: a.Main\n")
    base = ["--jar", target.path(jar), "--runtime", target.path(runtime)]
    if not target.is_wine:
        base.append("--linux")
    output = tmp_path / ("app.exe" if target.is_wine else "app")
    result = twpack(target, ["app", "-o", target.path(output)] + base, env=utf8_names(target))
    assert result.returncode == 0, result.stderr
    name = runtime_entry(output)[4]
    assert f"  {'runtime':<12} {runtime_entry(output)[1]:>3}  {name}" in result.stdout.splitlines()
    # The emitted manifest names the folder, and builds the same entry.
    emitted = tmp_path / "emitted"
    result = twpack(target, ["app", "--emit", target.path(emitted)] + base, env=utf8_names(target))
    assert result.returncode == 0, result.stderr
    assert f"RUNTIME:  {target.path(runtime)}" in (emitted / "app.manifest").read_text()
    rebuilt = tmp_path / "rebuilt"
    result = twpack(target, ["build", "-o", target.path(rebuilt), "-m",
                             target.path(emitted / "app.manifest")], env=utf8_names(target))
    assert result.returncode == 0, result.stderr
    assert runtime_entry(rebuilt)[4] == name


def test_check_refuses_a_second_runtime_entry(target, tmp_path):
    runtime = make_runtime(target, tmp_path / "jre")
    first, result = pack_runtime(target, tmp_path, runtime, "first")
    assert result.returncode == 0, result.stderr
    work = target.work_dir
    assert target.run(first, ["-tw:extract"], cwd=work).returncode == 0
    name = runtime_entry(first)[4]
    # The same archive once more as a file of its own, next to --runtime.
    output, result = pack_runtime(target, tmp_path, runtime, "second", extra=[
        "-f", target.path(work / name), "-t", "runtime", "-i", "7", "-n", "again-" + name])
    assert result.returncode == 1
    assert "a second runtime entry" in result.stderr
    assert "the runtime entry's name" in result.stderr
    assert not output.exists()


@pytest.fixture(scope="module")
def jlink_image(tmp_path_factory):
    image = tmp_path_factory.mktemp("jlink") / "image"
    subprocess.run(["jlink", "--add-modules", "java.base", "--strip-debug", "--no-man-pages",
                    "--no-header-files", "--output", str(image)], check=True)
    return image


@pytest.mark.skipif(not shutil.which("jlink"), reason="needs the JDK's jlink")
def test_a_jlink_image_packs_into_a_launcher_of_little_more_than_its_archive(tmp_path,
                                                                           jlink_image):
    twpack_program = NATIVE / "twpack"
    stub = NATIVE / "twlaunch"
    output = tmp_path / "app"
    result = subprocess.run([str(twpack_program), "build", "-o", str(output), "-s", str(stub),
                             "--runtime", str(jlink_image)], capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stderr
    entry = runtime_entry(output)
    files = runtime_files(jlink_image)
    assert entry[5] == (len(files), sum(len(b) for b in files.values()))
    archive = entry_bytes(output, entry)
    assert hashlib.sha256(archive).hexdigest() == ENTRY_NAME.fullmatch(entry[4]).group(1)
    # Beyond the stub and the archive only the zeros that align the entry
    # (at most 4,095 bytes) and the index with its trailer.
    assert output.stat().st_size - stub.stat().st_size - len(archive) < 4096 + 1024
    archive_path = tmp_path / "runtime.zip"
    archive_path.write_bytes(archive)
    with zipfile.ZipFile(archive_path) as zip_file:
        assert zip_file.testzip() is None
        infos = {i.filename: i for i in zip_file.infolist()}
        assert {n for n in infos if not n.endswith("/")} == set(files)
        for name in files:
            source_mode = (jlink_image / name).stat().st_mode & 0o777
            assert infos[name].external_attr >> 16 == (
                0o100755 if source_mode & 0o100 else 0o100644), name
        assert infos["bin/java"].external_attr >> 16 == 0o100755
        assert infos["lib/modules"].compress_type == zipfile.ZIP_DEFLATED
    # Unpacked with its modes by unzip, the runtime runs.
    unpacked = tmp_path / "unpacked"
    subprocess.run(["unzip", "-q", str(archive_path), "-d", str(unpacked)], check=True)
    version = subprocess.run([str(unpacked / "bin" / "java"), "-version"], capture_output=True,
                             text=True, timeout=60)
    assert version.returncode == 0, version.stderr


def zip_of(path, members):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zip_file:
        for name, data in members.items():
            zip_file.writestr(name, data)
    return path


# Runtime archives given as files (-f FILE -t runtime): what is wrong with
# each, as twpack check and a checked build report it.
GIVEN_ARCHIVES = [
    ("hash_not_in_name", "its SHA-256 is "),
    ("count_not_declared", "the index declares 3 files of 9 bytes, the archive holds 2 files "
                           "of 9 bytes"),
    ("other_platform", "a runtime without bin/{java} ({other}) in a {platform} launcher, "
                       "which skips it"),
    ("no_zip", "its zip directory does not read: it is no zip archive (no end record)"),
]


@pytest.mark.parametrize("fault, message", GIVEN_ARCHIVES, ids=[c[0] for c in GIVEN_ARCHIVES])
def test_a_given_runtime_archive_is_checked(target, tmp_path, fault, message):
    own, other = ("bin/java.exe", "bin/java") if target.is_wine else ("bin/java", "bin/java.exe")
    members = {own if fault != "other_platform" else other: b"java!", "lib/x": b"abcd"}
    archive = zip_of(tmp_path / "given.zip", members)
    if fault == "no_zip":
        archive.write_bytes(os.urandom(200))
    digest = hashlib.sha256(archive.read_bytes()).hexdigest()
    name = f"runtime-{'0' * 64 if fault == 'hash_not_in_name' else digest}.zip"
    count = 3 if fault == "count_not_declared" else 2
    files = ["-f", target.path(archive), "-t", "runtime", "-i", "0", "-n", name,
             "-c", str(count), "9"]
    stub = target.path(target.program("twlaunch"))
    packed = tmp_path / "packed"
    result = twpack(target, ["build", "-o", target.path(packed), "-s", stub, "--no-check"] + files)
    assert result.returncode == 0, result.stderr
    windows = target.is_wine
    expected = message.format(java="java.exe" if windows else "java",
                              platform="Windows" if windows else "Linux",
                              other="Linux" if windows else "Windows")
    listed = twpack(target, ["list", target.path(packed)])
    if fault == "no_zip":
        assert listed.returncode == 1
        assert f"the runtime entry {name} is damaged: it is no zip archive" in listed.stderr
    else:
        assert listed.returncode == 0, listed.stderr
    checked = twpack(target, ["check", target.path(packed)])
    assert checked.returncode == 1
    assert f"{target.path(packed)}({name}): {expected}" in checked.stdout, checked.stdout
    refused = tmp_path / "refused"
    result = twpack(target, ["build", "-o", target.path(refused), "-s", stub] + files)
    assert result.returncode == 1
    assert result.stderr.startswith(f"twpack: {target.path(archive)}: {expected}"), result.stderr
    assert not refused.exists()
