"""Signed launcher files: a Windows launcher file packed by either packer,
then signed with osslsigncode and a certificate made for the test run, keeps
a valid signature and lists, runs, extracts and runs as a self-deleting copy
under Wine as it did unsigned; a damaged certificate table, and a signed
stub, are refused cleanly."""
import shutil
import struct
import subprocess
import time

import pytest

from support.jvms import read_reports, report_env, standin_home
from support.packing import instructions, twpack, write_text
from support.programs import RUN_TIMEOUT, WIN32, Target

SECURITY_DIRECTORY = 4
SELF_DELETION_TIMEOUT = 20

LAUNCH_SCRIPT = ("DESC: Signed\n"
                 "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
                 "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() SignedMain\"\n")


def tool(name):
    path = shutil.which(name)
    if path is None:
        pytest.fail(f"{name} is missing: run scripts/setup.sh")
    return path


class Signer:
    """A self-signed code-signing certificate and its key, and osslsigncode
    to sign and verify with them."""

    def __init__(self, directory):
        self.key = directory / "signer.key"
        self.cert = directory / "signer.crt"
        subprocess.run([tool("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                        "-keyout", str(self.key), "-out", str(self.cert), "-days", "2",
                        "-subj", "/CN=Tarrowind test signer",
                        "-addext", "extendedKeyUsage=codeSigning"],
                       check=True, capture_output=True, timeout=RUN_TIMEOUT)

    def sign(self, source, output):
        result = subprocess.run([tool("osslsigncode"), "sign", "-certs", str(self.cert),
                                 "-key", str(self.key), "-h", "sha256", "-n", "Signed test",
                                 "-in", str(source), "-out", str(output)],
                                capture_output=True, text=True, timeout=RUN_TIMEOUT)
        assert result.returncode == 0, result.stdout + result.stderr
        return output

    def verify(self, path):
        return subprocess.run([tool("osslsigncode"), "verify", "-CAfile", str(self.cert),
                               "-in", str(path)],
                              capture_output=True, text=True, timeout=RUN_TIMEOUT)


@pytest.fixture(scope="module")
def signer(tmp_path_factory):
    return Signer(tmp_path_factory.mktemp("signer"))


def wine(target):
    """The Wine target that runs the Windows launcher, whichever packer made it."""
    return target if target.is_wine else Target("wine", target.work_dir, target.env)


def security_directory(data):
    """The file position and size of the certificate table a PE32 image names."""
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    entry = pe_offset + 24 + 96 + 8 * SECURITY_DIRECTORY
    return entry, struct.unpack_from("<II", data, entry)


def pack_windows(target, directory, runner, exit_code):
    """A launcher file of the Windows stub that launches the stand-in, which
    ends with exit_code; returns its path and the stand-in's report file."""
    jvm = standin_home(runner, directory / "jre")
    matched = write_text(directory / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    script = write_text(directory / "instructions.txt",
                        instructions(f"LAUNCH \"{runner.path(matched)}\" 0"))
    launch = write_text(directory / "launch.txt", LAUNCH_SCRIPT)
    app = write_text(directory / "app.jar", "PK application stand-in")
    output = directory / "unsigned.exe"
    result = twpack(target, ["build", "-o", target.path(output),
                             "-s", target.path(WIN32 / "twlaunch.exe"),
                             "-f", target.path(script), "-t", "instructions", "-i", "0",
                             "-f", target.path(launch), "-t", "launch", "-i", "1",
                             "-f", target.path(app), "-t", "application", "-i", "2"])
    assert result.returncode == 0, result.stderr
    return output, directory / "report.txt", report_env(runner, directory / "report.txt",
                                                         exit_code=exit_code)


@pytest.fixture
def signed(target, tmp_path, signer):
    """A signed launcher file: (path, unsigned path, report file, environment
    of a run, the Wine target that runs it)."""
    runner = wine(target)
    source = tmp_path / "source"
    source.mkdir()
    unsigned, report, env = pack_windows(target, source, runner, exit_code=7)
    path = signer.sign(unsigned, tmp_path / "app.exe")
    return path, unsigned, report, env, runner


def test_signing_adds_no_padding_and_the_signature_is_valid(signed, signer):
    path, unsigned, _, _, _ = signed
    size = unsigned.stat().st_size
    assert size % 8 == 0
    _, (table_offset, table_size) = security_directory(path.read_bytes())
    assert table_offset == size, "signing padded the launcher file"
    assert table_offset + table_size == path.stat().st_size
    verified = signer.verify(path)
    assert verified.returncode == 0, verified.stdout + verified.stderr
    assert "Signature verification: ok" in verified.stdout


def test_list_shows_the_payload_of_a_signed_file(target, signed):
    path, unsigned, _, _, _ = signed
    listed = twpack(target, ["list", target.path(path)])
    assert listed.returncode == 0, listed.stdout + listed.stderr
    before = twpack(target, ["list", target.path(unsigned)])
    # The same index and the same resources, under the other file name.
    assert listed.stdout.replace(target.path(path), "FILE") == \
        before.stdout.replace(target.path(unsigned), "FILE")
    assert f"{target.path(path)}: 3 entries, launcher kind 0\n" in listed.stdout


def test_a_signed_launcher_runs_its_payload(signed):
    path, _, report, env, runner = signed
    result = runner.run(path, ["first", "second arg"], env=env)
    assert result.returncode == 7, result.stdout
    [run] = read_reports(report)
    assert run["class"] == ["SignedMain"]
    assert run["arg"] == ["first", "second arg"]


def test_a_signed_launcher_extracts_its_payload(signed):
    path, _, _, _, runner = signed
    work = path.parent / "extracted"
    work.mkdir()
    result = runner.run(path, ["-tw:extract"], cwd=work)
    assert result.returncode == 0, result.stdout
    assert (work / "app.jar").read_text() == "PK application stand-in"
    assert (work / "launch.txt").read_text() == LAUNCH_SCRIPT
    assert (work / "input.tag").read_bytes().decode().replace("\r\n", "\n") == (
        "ACTION:  RUN_INSTRUCTIONS\n"
        "INSTRUCTIONS:  instructions.txt\n"
        "LAUNCHSCRIPT:  launch.txt\n")


def test_a_signed_copy_started_with_orig_runs_and_deletes_itself(signed):
    path, _, report, env, runner = signed
    directory = path.parent / "copy"
    directory.mkdir()
    copy = directory / "app.exe"
    shutil.copy2(path, copy)
    result = runner.run(copy, ["-tw:orig", runner.path(path), "argument"], env=env)
    assert result.returncode == 7, result.stdout
    [run] = read_reports(report)
    assert run["arg"] == ["argument"]
    deadline = time.monotonic() + SELF_DELETION_TIMEOUT
    while directory.exists() and time.monotonic() < deadline:
        time.sleep(0.2)
    assert not directory.exists(), "the signed copy is still there"
    assert path.exists()


def damaged(path, size_change=0, offset_change=0, append=b""):
    data = bytearray(path.read_bytes())
    entry, (offset, size) = security_directory(data)
    struct.pack_into("<II", data, entry, offset + offset_change, size + size_change)
    out = path.with_name("damaged.exe")
    out.write_bytes(bytes(data) + append)
    return out


DAMAGE = {
    "size beyond the file": {"size_change": 1},
    "offset beyond the file": {"offset_change": 1 << 20},
    "table over the trailer": {"offset_change": -8, "size_change": 8},
    "bytes after the table": {"append": b"\0" * 8},
}


@pytest.mark.parametrize("damage", DAMAGE.values(), ids=DAMAGE.keys())
def test_a_damaged_certificate_table_reads_as_no_payload(target, signed, damage):
    path, _, report, env, runner = signed
    bad = damaged(path, **damage)
    listed = twpack(target, ["list", target.path(bad)])
    assert listed.returncode == 1, listed.stderr
    assert "no payload, so it is no launcher file" in listed.stderr
    assert listed.stdout.startswith(f"{target.path(bad)}: no payload (the file does not end "
                                    "in a file index)\n")
    result = runner.run(bad, [], env=env)
    assert result.returncode == runner.exit(-1), result.stdout
    assert not report.exists()
    work = bad.parent / "extracted"
    work.mkdir()
    extracted = runner.run(bad, ["-tw:extract"], cwd=work)
    assert extracted.returncode == 0, extracted.stdout
    assert sorted(p.name for p in work.iterdir()) == ["input.tag"]


def test_a_signed_stub_is_refused(target, tmp_path, signer):
    stub = signer.sign(WIN32 / "twlaunch.exe", tmp_path / "signed-stub.exe")
    script = write_text(tmp_path / "instructions.txt", instructions("INITIALIZE_UI"))
    output = tmp_path / "app.exe"
    result = twpack(target, ["build", "-o", target.path(output), "-s", target.path(stub),
                             "-f", target.path(script), "-t", "instructions", "-i", "0"])
    assert result.returncode == 1
    assert "the stub is signed, and a payload would break its signature" in result.stderr
    assert not output.exists()


def test_a_signed_launcher_file_is_refused_as_a_stub(target, signed, tmp_path):
    path = signed[0]
    script = write_text(tmp_path / "more.txt", instructions("INITIALIZE_UI"))
    output = tmp_path / "twice.exe"
    result = twpack(target, ["build", "-o", target.path(output), "-s", target.path(path),
                             "-f", target.path(script), "-t", "instructions", "-i", "0"])
    assert result.returncode == 1
    assert f"{target.path(path)}: the stub carries a payload already" in result.stderr
    assert not output.exists()
