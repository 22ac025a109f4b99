"""The packer's resource options: an icon, version information and an
application manifest in the program image of a Windows launcher file, read
back through the Windows functions under Wine (tests/support/twresources.cpp),
and the refusals of input that would spoil the launcher file."""
import struct
import subprocess
import zlib

import pytest

from support.packing import instructions, read_index, twpack, write
from support.programs import NATIVE, WIN32, Target, windows_path
from support.strings import ENTRY, STRINGS

MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Example.Hello" version="1.2.3.4"/>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security><requestedPrivileges>
      <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
    </requestedPrivileges></security>
  </trustInfo>
</assembly>
"""

VERSION = {
    "--file-version": "1.2.3.4",
    "--product-version": "1.2",
    "--product-name": "Hello",
    "--company": "Example Ltd",
    "--description": "Hello, the example application",
    "--copyright": "(c) 2024 Example Ltd",
    "--original-filename": "hello.exe",
}
VERSION_KEYS = {
    "--file-version": "FileVersion", "--product-version": "ProductVersion",
    "--product-name": "ProductName", "--company": "CompanyName",
    "--description": "FileDescription", "--copyright": "LegalCopyright",
    "--original-filename": "OriginalFilename",
}


def png(size):
    rows = b"".join(b"\x00" + b"\x20\x80\xff\xff" * size for _ in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bitmap(size, colour):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + colour * (size * size) + b"\x00" * (((size + 31) // 32) * 4 * size)


def icon_file(pictures):
    """An .ico file of (size, data) pictures, and the icon group that Windows
    keeps for it when the pictures get the resource numbers 1, 2, ..."""
    directory = struct.pack("<HHH", 0, 1, len(pictures))
    group = directory
    offset = 6 + 16 * len(pictures)
    data = b""
    for number, (size, picture) in enumerate(pictures, start=1):
        fields = struct.pack("<BBBBHHI", size % 256, size % 256, 0, 0, 1, 32, len(picture))
        directory += fields + struct.pack("<I", offset + len(data))
        group += fields + struct.pack("<H", number)
        data += picture
    return directory + data, group


PICTURES = [(16, bitmap(16, b"\x00\x80\xff\xff")), (32, bitmap(32, b"\xff\x80\x00\xff")),
            (256, png(256))]
ICON, GROUP = icon_file(PICTURES)


def windows_stub():
    return WIN32 / "twlaunch.exe"


def wine(target):
    """A Wine target beside any target, for the reader program."""
    return target if target.is_wine else Target("wine", target.work_dir, target.env)


def reader(target, *args, env=None):
    result = wine(target).run(WIN32 / "twresources.exe", list(args), env=env)
    assert result.returncode == 0, result.stderr
    return result


def source_texts(name):
    texts = {}
    for line in (STRINGS / (name + ".txt")).read_text(encoding="utf-8").splitlines():
        entry = ENTRY.match(line)
        if entry:
            texts[int(entry.group(1))] = entry.group(2)
    return texts


def version_args(values=VERSION):
    args = []
    for option, value in values.items():
        args += [option, value]
    return args


def payload_args(target, directory):
    script = write(directory, "instructions.txt", instructions("INITIALIZE_UI"))
    return ["-f", target.path(script), "-t", "instructions", "-i", "0"]


def build_with(target, output, extra, stub=None, directory=None):
    directory = directory or output.parent
    args = ["build", "-o", target.path(output), "-s", target.path(stub or windows_stub())]
    return twpack(target, args + payload_args(target, directory) + extra)


@pytest.fixture
def branded(target, tmp_path):
    """A launcher file built from the Windows stub with all three resources."""
    icon_path = write(tmp_path, "app.ico", ICON)
    manifest_path = write(tmp_path, "app.manifest", MANIFEST)
    output = tmp_path / "hello.exe"
    result = build_with(target, output, ["--icon", target.path(icon_path), "--app-manifest",
                                         target.path(manifest_path)] + version_args())
    assert result.returncode == 0, result.stderr
    return output


def image_part(path):
    """The program image of a launcher file: the bytes up to the end of its
    last section's data, without the zero bytes that align the payload's
    first entry."""
    data = path.read_bytes()
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    sections, = struct.unpack_from("<H", data, pe + 6)
    (optional_size,) = struct.unpack_from("<H", data, pe + 20)
    table = pe + 24 + optional_size
    end = max(sum(struct.unpack_from("<II", data, table + 40 * i + 16)) for i in range(sections))
    assert end <= min(entry[3] for entry in read_index(path))
    return data[:end]


@pytest.mark.parametrize("stub", ["own", "windows"])
def test_without_resource_options_the_stub_is_copied_byte_for_byte(target, tmp_path, stub):
    stub_path = target.program("twlaunch") if stub == "own" else windows_stub()
    output = tmp_path / "app.exe"
    result = build_with(target, output, [], stub=stub_path)
    assert result.returncode == 0, result.stderr
    stub_bytes = stub_path.read_bytes()
    data = output.read_bytes()
    assert data[:len(stub_bytes)] == stub_bytes
    # The first entry starts at the next 4,096-byte boundary, behind zeros.
    first = read_index(output)[0][3]
    assert first == (len(stub_bytes) + 4095) // 4096 * 4096
    assert data[len(stub_bytes):first] == bytes(first - len(stub_bytes))


def test_the_version_information_reads_back_as_given(target, branded):
    lines = reader(target, "version", windows_path(branded)).stdout.splitlines()
    assert lines[:2] == ["fixed 1.2.3.4 1.2.0.0", "translation 0409 04b0"]
    expected = []
    for key in sorted(VERSION, key=lambda option: VERSION_KEYS[option]):
        expected += [f"{VERSION_KEYS[key]}={VERSION[key]}", f"{VERSION_KEYS[key]}(W)={VERSION[key]}"]
    assert lines[2:] == expected


def test_the_icon_group_and_every_picture_read_back_byte_for_byte(target, branded, tmp_path):
    out = tmp_path / "icons"
    out.mkdir()
    result = reader(target, "icons", windows_path(branded), windows_path(out))
    assert result.stdout.splitlines() == ["group 1 3"]
    assert (out / "group-1.bin").read_bytes() == GROUP
    for number, (_, picture) in enumerate(PICTURES, start=1):
        assert (out / f"icon-{number}.bin").read_bytes() == picture


def test_the_manifest_reads_back_byte_for_byte(target, branded, tmp_path):
    out = tmp_path / "manifest.out"
    reader(target, "manifest", windows_path(branded), windows_path(out))
    assert out.read_bytes() == MANIFEST.encode()


@pytest.mark.parametrize("language, env", [("en", {}), ("de", {"LC_ALL": "de_DE.UTF-8"})])
def test_every_text_of_the_string_table_stays(target, branded, language, env):
    last = max(source_texts("en"))
    before = reader(target, "strings", windows_path(windows_stub()), "1", str(last), env=env)
    after = reader(target, "strings", windows_path(branded), "1", str(last), env=env)
    assert after.raw_stdout == before.raw_stdout
    shown = after.text("cp1252").splitlines()
    assert len(shown) == last
    texts = source_texts(language)
    assert shown[1] == f"2: {texts[2]}"
    assert shown[4] == f"5: {texts[5]}"


def test_the_launcher_still_runs_its_payload_in_both_languages(target, branded):
    runner = wine(target)
    english = runner.run(branded)
    assert english.returncode == 0
    assert english.text("cp1252") == "\nInitializing ...\n\n"
    german = runner.run(branded, env={"LC_ALL": "de_DE.UTF-8"})
    assert german.returncode == 0
    assert german.text("cp1252") == "\n wird initialisiert...\n\n"


def test_the_file_stays_a_console_program_with_a_valid_checksum(target, branded, tmp_path):
    described = subprocess.run(["file", "-b", str(branded)], stdout=subprocess.PIPE,
                               check=True).stdout.decode()
    assert described.startswith("PE32 executable (console) Intel 80386")
    # The checksum covers the program image, as the linker's did for the stub.
    image = write(tmp_path, "image.exe", image_part(branded))
    stored, computed = reader(target, "checksum", windows_path(image)).stdout.split()[1::2]
    assert stored == computed != "0"


def test_both_packers_write_the_same_file(target, branded, tmp_path):
    other = Target("native" if target.is_wine else "wine", target.work_dir, target.env)
    icon_path = tmp_path / "app.ico"
    manifest_path = tmp_path / "app.manifest"
    output = tmp_path / "other.exe"
    result = build_with(other, output, ["--icon", other.path(icon_path), "--app-manifest",
                                        other.path(manifest_path)] + version_args())
    assert result.returncode == 0, result.stderr
    assert output.read_bytes() == branded.read_bytes()


LIST_LINES = [
    "icon: group 1, 3 pictures: 16x16 32-bit, 32x32 32-bit, 256x256 32-bit",
    "version: file 1.2.3.4, product 1.2.0.0",
    "  CompanyName: Example Ltd",
    "  FileDescription: Hello, the example application",
    "  FileVersion: 1.2.3.4",
    "  LegalCopyright: (c) 2024 Example Ltd",
    "  OriginalFilename: hello.exe",
    "  ProductName: Hello",
    "  ProductVersion: 1.2",
    f"manifest: {len(MANIFEST)} bytes",
]


def test_list_shows_the_icon_version_and_manifest(target, branded):
    result = twpack(target, ["list", target.path(branded)])
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[-len(LIST_LINES):] == LIST_LINES
    plain = twpack(target, ["list", target.path(windows_stub())])
    assert plain.stdout.splitlines()[1:] == ["program: Windows console subsystem", "icon: none",
                                             "version: none", "manifest: none"]


def test_packing_twice_leaves_one_icon_group(target, branded, tmp_path):
    # A stub that carries an icon of ours already: the image of a launcher file.
    stub = write(tmp_path, "branded-stub.exe", image_part(branded))
    picture = png(48)
    icon, group = icon_file([(48, picture)])
    icon_path = write(tmp_path, "new.ico", icon)
    output = tmp_path / "again.exe"
    result = build_with(target, output, ["--icon", target.path(icon_path), "--file-version", "2.0"],
                        stub=stub)
    assert result.returncode == 0, result.stderr
    out = tmp_path / "icons"
    out.mkdir()
    assert reader(target, "icons", windows_path(output), windows_path(out)).stdout == "group 1 1\n"
    assert (out / "group-1.bin").read_bytes() == group
    assert (out / "icon-1.bin").read_bytes() == picture
    assert sorted(path.name for path in out.iterdir()) == ["group-1.bin", "icon-1.bin"]
    listed = twpack(target, ["list", target.path(output)]).stdout.splitlines()
    assert "icon: group 1, 1 picture: 48x48 32-bit" in listed
    assert "version: file 2.0.0.0, product 0.0.0.0" in listed
    assert f"manifest: {len(MANIFEST)} bytes" in listed


def test_the_manifest_form_sets_the_same_resources(target, branded, tmp_path):
    stub = write(tmp_path, "stub.exe", windows_stub().read_bytes())
    tags = [f"STUB:  {stub.name}", "ICON:  app.ico", "APP_MANIFEST:  app.manifest",
            "FILE_1:  instructions.txt", "TYPE_1:  instructions", "ID_1:  0"]
    tags += [f"{option[2:].upper().replace('-', '_')}:  {value}"
             for option, value in VERSION.items()]
    manifest = write(tmp_path, "app.tag", "\n".join(tags) + "\n")
    output = tmp_path / "by-manifest.exe"
    result = twpack(target, ["build", "-o", target.path(output), "-m", target.path(manifest)])
    assert result.returncode == 0, result.stderr
    assert output.read_bytes() == branded.read_bytes()


def damaged_resources_stub(directory):
    """The Windows stub with its resource directory's first entry pointing
    outside the section."""
    data = bytearray(windows_stub().read_bytes())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    resource_rva = struct.unpack_from("<I", data, pe + 24 + 96 + 16)[0]
    sections = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(struct.unpack_from("<H", data, pe + 6)[0]):
        _, address, _, raw = struct.unpack_from("<IIII", data, sections + 40 * i + 8)
        if address == resource_rva:
            struct.pack_into("<I", data, raw + 20, 0x80000000 | 0x7FFFFF00)
    return write(directory, "damaged.exe", bytes(data))


REFUSALS = [
    ("not-an-icon", lambda d: ["--icon", write(d, "a.ico", b"GIF89a\x01\x00")],
     "{0}: not an icon file (its directory header is of another kind)"),
    ("truncated-icon", lambda d: ["--icon", write(d, "a.ico", ICON[:-10])],
     "{0}: picture 3 is cut short: its " + str(len(PICTURES[2][1])) + " bytes at offset "),
    ("icon-without-pictures", lambda d: ["--icon", write(d, "a.ico", struct.pack("<HHH", 0, 1, 0))],
     "{0}: the icon has no pictures"),
    ("oversized-icon", lambda d: ["--icon", write(d, "a.ico", b"\0" * (16 * 1024 * 1024 + 1))],
     "{0}: the file has 16777217 bytes, more than the 16 MiB twpack takes for an icon"),
    ("manifest-not-xml", lambda d: ["--app-manifest", write(d, "a.manifest", "<assembly>\n<b></a>")],
     "{0}: not well-formed XML: line 2, column 4: the end tag </a> does not match the start tag "
     "<b> of line 2"),
    ("manifest-not-assembly", lambda d: ["--app-manifest", write(d, "a.manifest", "<html/>")],
     "{0}: not an application manifest: the root element must be <assembly>, not <html>"),
]


@pytest.mark.parametrize("name, make_args, message", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_bad_resource_files_are_refused_and_nothing_is_written(target, tmp_path, name, make_args,
                                                              message):
    args = make_args(tmp_path)
    output = tmp_path / "app.exe"
    result = build_with(target, output, [args[0], target.path(args[1])])
    assert result.returncode == 1
    assert result.stderr.startswith("twpack: " + message.format(target.path(args[1])))
    assert result.stderr.count("\n") == 1
    assert list(tmp_path.glob("app.exe*")) == []


def test_a_version_that_is_not_numbers_is_refused(target, tmp_path):
    output = tmp_path / "app.exe"
    result = build_with(target, output, ["--file-version", "1.2.x"])
    assert result.returncode == 1
    assert result.stderr == ('twpack: --file-version: "1.2.x" is not a version number: give one to '
                             'four numbers from 0 to 65535, separated by dots\n')
    manifest = write(tmp_path, "app.tag", f"STUB:  {windows_stub()}\nPRODUCT_VERSION:  2 beta\n")
    result = twpack(target, ["build", "-o", target.path(output), "-m", target.path(manifest)])
    assert result.returncode == 1
    assert result.stderr.startswith(f'twpack: {target.path(manifest)}: PRODUCT_VERSION: "2 beta" '
                                    'is not a version number')
    assert not output.exists()


def test_a_version_text_with_a_control_character_is_refused(target, tmp_path):
    output = tmp_path / "app.exe"
    result = build_with(target, output, ["--description", "An\x1bapp"])
    assert result.returncode == 1
    assert result.stderr == ("twpack: --description: the text holds the control character "
                             "U+001B; tab is the only control character allowed\n")
    manifest = write(tmp_path, "app.tag",
                     f"STUB:  {windows_stub()}\nCOMPANY:  Acme\0 Evil Corp\n".encode())
    result = twpack(target, ["build", "-o", target.path(output), "-m", target.path(manifest)])
    assert result.returncode == 1
    assert result.stderr == (f"twpack: {target.path(manifest)}: COMPANY: the text holds the "
                             "control character U+0000; tab is the only control character "
                             "allowed\n")
    assert list(tmp_path.glob("app.exe*")) == []


@pytest.mark.parametrize("stub", ["linux-launcher", "damaged-resources"])
def test_a_stub_that_cannot_take_resources_is_refused(target, tmp_path, stub):
    if stub == "linux-launcher":
        stub_path = NATIVE / "twlaunch"
        problem = ("not a Windows program image (it does not begin with MZ); an icon, version "
                   "information or an application manifest needs the Windows launcher stub")
    else:
        stub_path = damaged_resources_stub(tmp_path)
        problem = "the resource section is damaged: the directory table of type 6 lies outside the section"
    output = tmp_path / "app.exe"
    result = build_with(target, output, ["--company", "Example"], stub=stub_path)
    assert result.returncode == 1
    assert result.stderr == f"twpack: {target.path(stub_path)}: {problem}\n"
    assert not output.exists()
    listed = twpack(target, ["list", target.path(stub_path)])
    if stub == "damaged-resources":
        assert listed.returncode == 1
        assert listed.stderr == (f"twpack: {target.path(stub_path)}: damaged resources: the "
                                 "directory table of type 6 lies outside the section\n")


def test_texts_beyond_ascii_are_kept_as_utf16(target, tmp_path):
    # Tag files are read in the system's code page: UTF-8 on Linux, 1252 here under Wine.
    company = "M\u00fcller & S\u00f6hne \u00a9 \u20ac"
    product = company if target.is_wine else "\u65e5\u672c\u8a9e \U0001F600"
    encoding = "cp1252" if target.is_wine else "utf-8"
    stub = write(tmp_path, "stub.exe", windows_stub().read_bytes())
    manifest = write(tmp_path, "app.tag",
                     f"STUB:  stub.exe\nCOMPANY:  {company}\nPRODUCT_NAME:  {product}\n"
                     .encode(encoding))
    output = tmp_path / "app.exe"
    result = twpack(target, ["build", "-o", target.path(output), "-m", target.path(manifest)])
    assert result.returncode == 0, result.stderr
    lines = reader(target, "version", windows_path(output)).text().splitlines()
    assert f"CompanyName(W)={company}" in lines
    assert f"ProductName(W)={product}" in lines
    listed = twpack(target, ["list", target.path(output)]).raw_stdout.decode(encoding)
    assert f"  CompanyName: {company}" in listed.replace("\r\n", "\n").splitlines()
    assert stub.exists()


def test_a_manifest_of_several_megabytes_goes_in_whole(target, tmp_path):
    filler = "<!-- " + "padding " * 500_000 + "-->\n"
    text = MANIFEST.replace("<assemblyIdentity", filler + "  <assemblyIdentity")
    manifest_path = write(tmp_path, "big.manifest", text)
    output = tmp_path / "big.exe"
    result = build_with(target, output, ["--app-manifest", target.path(manifest_path)])
    assert result.returncode == 0, result.stderr
    out = tmp_path / "manifest.out"
    reader(target, "manifest", windows_path(output), windows_path(out))
    assert out.read_bytes() == text.encode()
    started = wine(target).run(output)
    assert started.returncode == 0
    assert "Initializing" in started.text("cp1252")
