"""A Java runtime carried in the launcher file: unpacked once per user into
the cache folder, found there by every later run, unpacked again when a file
of it is missing, shared by launchers that start at once, and refused
whole, with nothing left behind, when its archive is crafted or damaged."""
import concurrent.futures
import hashlib
import os
import pathlib
import shutil
import struct
import subprocess
import zipfile
import zlib

import pytest

from support.jvms import ACCEPTED, PROPERTIES, read_reports, real_java_home, report_env
from support.packing import EXAMPLE, read_index, file_args, instructions, twpack, write_text
from support.programs import NATIVE

FOUND = "Found the bundled runtime in the cache at "
UNPACKING = "Unpacking the bundled runtime into "
REFUSED = "Not using the bundled runtime: "
LINES = ["FIND_JVM 0 0", "JMP0 @N1@ NONE", "LAUNCH \"@S2@\" 0", "GOTO END", ":NONE",
         "EXIT 3", ":END"]
SCRIPT = "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" Main\"\n"


def zip_folder(folder):
    """The bytes of a runtime archive of folder, written as the packer
    writes one: members sorted by name, folders before their contents,
    fixed dates, Unix modes."""
    folder = pathlib.Path(folder)
    names = []
    for path in folder.rglob("*"):
        relative = path.relative_to(folder).as_posix()
        names.append(relative + "/" if path.is_dir() else relative)
    out = pathlib.Path(folder.parent / (folder.name + ".zip-work"))
    with zipfile.ZipFile(out, "w") as archive:
        for name in sorted(names, key=lambda n: n.encode()):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.create_system = 3
            info.flag_bits |= 0x800
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                source = folder / name
                mode = 0o100755 if os.access(source, os.X_OK) else 0o100644
                info.external_attr = mode << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, source.read_bytes())
    data = out.read_bytes()
    out.unlink()
    return data


def declared(data):
    """The file count and unpacked size that the index declares for an
    archive: its file members and their sizes."""
    with zipfile.ZipFile(__import__("io").BytesIO(data)) as archive:
        files = [i for i in archive.infolist() if not i.filename.endswith("/")]
        return len(files), sum(i.file_size for i in files)


def runtime_file(directory, data, compressed=None):
    """The archive as a runtime entry: named by its SHA-256."""
    name = "runtime-" + hashlib.sha256(data).hexdigest() + ".zip"
    path = pathlib.Path(directory) / name
    path.write_bytes(data)
    return {"path": path, "type": "runtime", "id": 0,
            "compressed": compressed or declared(data)}, name[8:-4]


def standin_runtime(target, folder):
    """A runtime folder of the stand-in: its java and a few files."""
    folder = pathlib.Path(folder)
    (folder / "bin").mkdir(parents=True)
    (folder / "lib" / "security").mkdir(parents=True)
    exe = "java.exe" if target.is_wine else "java"
    shutil.copy2((target.program("twlaunch").parent / exe), folder / "bin" / exe)
    (folder / "standin.properties").write_text(ACCEPTED)
    (folder / "lib" / "modules").write_bytes(bytes(range(256)) * 64)
    (folder / "lib" / "security" / "java.security").write_text("policy=none\n" * 20)
    return folder


def pack(target, output, files, runtime=None):
    """twpack build of files with the target's stub, and with the runtime
    folder given to --runtime."""
    args = ["build", "--no-check", "-o", target.path(output), "-s",
            target.path(target.program("twlaunch"))] + file_args(target, files)
    if runtime is not None:
        args += ["--runtime", target.path(runtime)]
    result = twpack(target, args)
    assert result.returncode == 0, result.stderr
    return output


def launcher_file(target, directory, runtime, descriptor=None):
    """A launcher whose only way to a JVM is the bundled runtime: its
    descriptor names no home and no hint. runtime is a folder for
    --runtime or a crafted runtime entry."""
    directory = pathlib.Path(directory)
    exe = "bin\\java.exe" if target.is_wine else "bin/java"
    separator = ";" if target.is_wine else ":"
    descriptor = descriptor or (f"DESC: Bundled\nJVM_EXE: {exe}\n{PROPERTIES}"
                                f"CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: {separator}\n")
    files = [
        {"path": write_text(directory / "instructions.txt", instructions(*LINES)), "type": 0,
         "id": 0},
        {"path": target.program("twlaunch").parent / "Verify.jar", "type": 5, "id": 2},
        {"path": write_text(directory / "launch.txt", SCRIPT), "type": 2, "id": 1},
        {"path": write_text(directory / "d.jvm", descriptor), "type": 1, "id": 3},
    ]
    output = directory / target.program("twlaunch").name
    if isinstance(runtime, dict):
        return pack(target, output, files + [runtime])
    return pack(target, output, files, runtime)


def cache_runtimes(target):
    return pathlib.Path(target.env["TW_CACHE_PLACE"]) / "runtimes"


def folders(target):
    runtimes = cache_runtimes(target)
    return sorted(p.name for p in runtimes.iterdir() if p.is_dir()) if runtimes.exists() else []


def no_java_env(tmp_path):
    """An environment in which no JVM can be found but the bundled one."""
    empty = tmp_path / "empty-path"
    empty.mkdir(exist_ok=True)
    return {"PATH": str(empty), "JAVA_HOME": ""}


def run_logged(target, program, tmp_path, name, env=None):
    log = tmp_path / f"{name}.log"
    full_env = report_env(target, tmp_path / f"{name}.report")
    full_env.update(env or {})
    if not target.is_wine:
        full_env.update(no_java_env(tmp_path))
    result = target.run(program, ["-tw:log", target.path(log)], env=full_env)
    return result, log.read_text(errors="replace") if log.exists() else ""


@pytest.fixture
def standin_launcher(target, tmp_path):
    """A launcher file packed with the stand-in's runtime folder, and the
    hash that names its archive."""
    program = launcher_file(target, tmp_path, standin_runtime(target, tmp_path / "jre"))
    names = [e[4] for e in read_index(program) if e[0] == 9]
    assert len(names) == 1
    return program, names[0][len("runtime-"):-len(".zip")]


def test_first_run_unpacks_later_runs_find_it_and_a_damaged_one_is_unpacked_again(
        target, tmp_path, standin_launcher):
    program, digest = standin_launcher
    result, log = run_logged(target, program, tmp_path, "first")
    assert result.returncode == 0, log
    assert UNPACKING in log and FOUND not in log
    home = cache_runtimes(target) / digest
    assert [r["class"][0] for r in read_reports(tmp_path / "first.report")] == ["Verify", "Main"]
    assert folders(target) == [digest]
    assert (home / ".tarrowind-record").exists()

    result, log = run_logged(target, program, tmp_path, "second")
    assert result.returncode == 0, log
    assert FOUND + target.path(home) in log and UNPACKING not in log
    # The verification of the runtime is remembered like any other.
    assert [r["class"][0] for r in read_reports(tmp_path / "second.report")] == ["Main"]

    (home / "lib" / "modules").unlink()
    result, log = run_logged(target, program, tmp_path, "third")
    assert result.returncode == 0, log
    assert "is damaged; unpacking it again" in log and UNPACKING in log
    assert (home / "lib" / "modules").stat().st_size == 256 * 64
    assert folders(target) == [digest]


def test_the_runtime_comes_before_any_hint(target, tmp_path):
    """A descriptor whose path hint leads to an accepted JVM too: the
    bundled runtime is still the one launched."""
    data = zip_folder(standin_runtime(target, tmp_path / "jre"))
    entry, digest = runtime_file(tmp_path, data)
    standin_runtime(target, tmp_path / "installed")
    exe = "bin\\java.exe" if target.is_wine else "bin/java"
    descriptor = (f"DESC: Bundled\nJVM_EXE: {exe}\nPATH_HINT: installed\n{PROPERTIES}"
                  "CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: ;\n")
    program = launcher_file(target, tmp_path, entry, descriptor)
    result, log = run_logged(target, program, tmp_path, "run")
    assert result.returncode == 0, log
    main = [r for r in read_reports(tmp_path / "run.report") if r["class"][0] == "Main"]
    assert len(main) == 1
    assert digest in main[0]["cmdline"][0] and "installed" not in main[0]["cmdline"][0]


def test_a_runtime_of_the_other_platform_is_skipped(target, tmp_path):
    folder = standin_runtime(target, tmp_path / "jre")
    exe = "java.exe" if target.is_wine else "java"
    other = "java" if target.is_wine else "java.exe"
    (folder / "bin" / exe).rename(folder / "bin" / other)
    entry, _ = runtime_file(tmp_path, zip_folder(folder))
    program = launcher_file(target, tmp_path, entry)
    result, log = run_logged(target, program, tmp_path, "run")
    assert result.returncode == target.exit(3), log
    platform = "Linux" if target.is_wine else "Windows"
    assert REFUSED + "it is a runtime for " + platform in log
    assert folders(target) == []


@pytest.mark.parametrize("blocker", ["read-only", "file-in-the-way"])
def test_an_unwritable_cache_gives_one_message_and_the_search_goes_on(target, tmp_path, blocker):
    if blocker == "read-only" and (target.is_wine or os.geteuid() == 0):
        pytest.skip("root (and Wine, run by root) writes into read-only folders")
    data = zip_folder(standin_runtime(target, tmp_path / "jre"))
    entry, _ = runtime_file(tmp_path, data)
    installed = standin_runtime(target, tmp_path / "installed")
    exe = "bin\\java.exe" if target.is_wine else "bin/java"
    descriptor = (f"DESC: Installed\nJVM_EXE: {exe}\nPATH_HINT: installed\n"
                  f"{PROPERTIES}CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: ;\n")
    program = launcher_file(target, tmp_path, entry, descriptor)
    runtimes = cache_runtimes(target)
    runtimes.parent.mkdir(parents=True, mode=0o700)
    if blocker == "read-only":
        runtimes.mkdir(mode=0o500)
    else:
        runtimes.write_text("not a folder")
    try:
        result, log = run_logged(target, program, tmp_path, "run")
    finally:
        if runtimes.is_dir():
            runtimes.chmod(0o700)
    assert result.returncode == 0, log
    assert log.count(REFUSED) == 1, log
    assert "cannot be written" in log or "cannot be made" in log
    main = [r for r in read_reports(tmp_path / "run.report") if r["class"][0] == "Main"]
    assert len(main) == 1 and "installed" in main[0]["cmdline"][0]
    if runtimes.is_dir():
        assert os.listdir(runtimes) == []


def test_fifty_first_runs_at_once_share_one_folder(target, tmp_path, standin_launcher):
    program, digest = standin_launcher
    count = 50

    def one(i):
        return run_logged(target, program, tmp_path, f"run{i}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
        outcomes = list(pool.map(one, range(count)))
    for result, log in outcomes:
        assert result.returncode == 0, log
    assert folders(target) == [digest]
    leftovers = [p.name for p in cache_runtimes(target).iterdir() if p.name != digest
                 and p.name != digest + ".lock"]
    assert leftovers == []
    assert sum(UNPACKING in log for _, log in outcomes) >= 1


# ---- Crafted archives --------------------------------------------------------

def member(name, data=b"", mode=0o100644, method=zipfile.ZIP_STORED):
    return {"name": name, "data": data, "mode": mode, "method": method}


def raw_zip(members, crc_of=None, size_of=None):
    """A zip archive written byte by byte, so that its fields can lie:
    crc_of and size_of give a member's CRC-32 and declared size."""
    local = bytearray()
    central = bytearray()
    for m in members:
        name = m["name"].encode()
        data = m["data"]
        crc = (crc_of or {}).get(m["name"], zlib.crc32(data))
        size = (size_of or {}).get(m["name"], len(data))
        stored = data if m["method"] == zipfile.ZIP_STORED else (
            lambda c: c.compress(data) + c.flush())(zlib.compressobj(9, zlib.DEFLATED, -15))
        offset = len(local)
        fields = struct.pack("<HHHHHIII", 20, 0x800, m["method"], 0, 0x21, crc, len(stored), size)
        local += b"PK\x03\x04" + fields + struct.pack("<HH", len(name), 0) + name + stored
        central += (b"PK\x01\x02" + struct.pack("<H", 0x031E) + fields +
                    struct.pack("<HHHHHII", len(name), 0, 0, 0, 0, m["mode"] << 16, offset) + name)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(members), len(members), len(central),
                                      len(local), 0)
    return bytes(local + central + end)


JAVA = "JAVA"  # replaced by the target's java member


def crafted_cases():
    base = [member("bin/", mode=0o40755), member(JAVA, b"x" * 100, 0o100755),
            member("lib/", mode=0o40755)]
    return {
        "dot-dot": (base + [member("../tw-escape", b"escape")], None,
                    "\"../tw-escape\" is refused"),
        "dot-dot-inside": (base + [member("bin/../../tw-escape", b"escape")], None, "is refused"),
        "absolute": (base + [member("/tmp/tw-escape", b"escape")], None, "it is an absolute name"),
        "drive-letter": (base + [member("C:/tw-escape", b"escape")], None, "holds a colon"),
        "device-name": (base + [member("lib/NUL.txt", b"x")], None, "is a device name"),
        "trailing-dot": (base + [member("lib.", b"x")], None, "ends in a dot or a blank"),
        "backslash": (base + [member("bin\\..\\tw-escape", b"escape")], None, "holds a backslash"),
        "link": (base + [member("jre-link", b"/etc/passwd", 0o120777)], None,
                 "neither a file nor a folder"),
        "longer-than-declared": (base + [member("lib/modules", b"y" * 5000,
                                                method=zipfile.ZIP_DEFLATED)],
                                 {"size_of": {"lib/modules": 100}},
                                 "holds more bytes than it declares"),
        "more-members-than-declared": (base + [member("a", b"1"), member("b", b"2")],
                                       {"count": 2}, "more files (3) than the index declares (2)"),
        "more-bytes-than-declared": (base + [member("a", b"1" * 50)], {"bytes": 120},
                                     "more bytes (150) than the index declares (120)"),
        "truncated": (base + [member("lib/modules", b"z" * 3000)], {"truncate": 200},
                      "truncated"),
        "bad-crc": (base + [member("lib/modules", b"z" * 3000)],
                    {"crc_of": {"lib/modules": 12345}}, "fails its CRC-32 check"),
    }


@pytest.mark.parametrize("case", sorted(crafted_cases()))
def test_a_crafted_archive_is_refused_and_leaves_nothing(target, tmp_path, case):
    members, options, message = crafted_cases()[case]
    options = options or {}
    java = "bin/java.exe" if target.is_wine else "bin/java"
    members = [dict(m, name=java if m["name"] == JAVA else m["name"]) for m in members]
    data = raw_zip(members, options.get("crc_of"), options.get("size_of"))
    files = [m for m in members if not m["name"].endswith("/")]
    count = options.get("count", len(files))
    size = options.get("bytes", sum(len(m["data"]) for m in files))
    for name, declared_size in (options.get("size_of") or {}).items():
        size += declared_size - len(next(m for m in files if m["name"] == name)["data"])
    if "truncate" in options:
        data = data[:-options["truncate"]]
    entry, _ = runtime_file(tmp_path, data, (count, size))
    program = launcher_file(target, tmp_path, entry)
    # The escapes would land in the current directory, beside the cache's
    # folders, in the test's directory or in /tmp.
    work = target.work_dir
    before = sorted(os.listdir(work))
    result, log = run_logged(target, program, tmp_path, "run")
    assert result.returncode == target.exit(3), log
    assert REFUSED in log and message in log, log
    assert sorted(os.listdir(work)) == before
    for escape in (tmp_path / "tw-escape", cache_runtimes(target).parent / "tw-escape",
                   pathlib.Path("/tmp/tw-escape")):
        assert not escape.exists(), escape
    # Neither the runtime's folder nor the fresh folder stays, and nothing
    # else was written into the cache.
    runtimes = cache_runtimes(target)
    assert [p.name for p in runtimes.iterdir() if not p.name.endswith(".lock")] == []
    assert [p.name for p in runtimes.parent.iterdir() if p.name != "verified-jvms"] == ["runtimes"]


# ---- A real runtime ------------------------------------------------------------

@pytest.fixture(scope="session")
def jlink_image(tmp_path_factory):
    """A jlink image of the machine's JDK with java.base alone, stripped."""
    home = real_java_home()
    jlink = home / "bin" / "jlink"
    if not jlink.exists():
        pytest.skip("the JDK has no jlink")
    image = tmp_path_factory.mktemp("jlink") / "image"
    subprocess.run([str(jlink), "--add-modules", "java.base", "--strip-debug", "--no-man-pages",
                    "--no-header-files", "--output", str(image)], check=True)
    return image


def test_native_example_runs_on_a_jlink_image_alone(tmp_path, jlink_image):
    from support.programs import Target, clean_environment
    env = clean_environment()
    cache = tmp_path / "cache"
    env["TW_CACHE_PLACE"] = str(cache)
    env["TW_CACHE_DIR"] = str(cache)
    env.pop("JAVA_HOME", None)
    work = tmp_path / "work"
    work.mkdir()
    target = Target("native", work, env)
    # The example's Linux descriptor without its hints: the bundled runtime
    # is the only JVM this launcher can reach.
    descriptor = (EXAMPLE / "linux.jvm").read_text()
    start = descriptor.index("PATH_HINT:")
    descriptor = descriptor[:start] + descriptor[descriptor.index("/:", start) + 3:]
    files = [
        {"path": EXAMPLE / "instructions.txt", "type": 0, "id": 0},
        {"path": EXAMPLE / "launch.txt", "type": 2, "id": 1},
        {"path": write_text(tmp_path / "linux.jvm", descriptor), "type": 1, "id": 2},
        {"path": NATIVE / "Verify.jar", "type": "verifier", "id": 4},
        {"path": NATIVE / "hello.jar", "type": "application", "id": 5},
    ]
    program = pack(target, tmp_path / "hello", files, jlink_image)
    digest = [e[4] for e in read_index(program) if e[0] == 9][0][len("runtime-"):-len(".zip")]
    env_run = no_java_env(tmp_path)
    home = cache / "runtimes" / digest

    def run(name):
        log = tmp_path / f"{name}.log"
        result = target.run(program, ["-tw:log", str(log), "--exit=7"], env=env_run)
        return result, log.read_text()

    result, log = run("first")
    assert result.returncode == 7, log
    assert UNPACKING in log and str(home) in result.stdout
    assert os.access(home / "bin" / "java", os.X_OK)
    assert not os.access(home / "lib" / "modules", os.X_OK)

    result, log = run("second")
    assert result.returncode == 7, log
    assert FOUND + str(home) in log and UNPACKING not in log

    (home / "lib" / "modules").unlink()
    result, log = run("third")
    assert result.returncode == 7, log
    assert UNPACKING in log
    assert (home / "lib" / "modules").exists()
