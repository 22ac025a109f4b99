"""The verifier archive of the build: Verify.jar, packed as the launcher's
verifier entry, comes back whole and answers the verifier protocol."""
import subprocess
import zipfile

from support.jvms import real_java_home
from support.packing import pack, read_index

VERIFIER_TYPE = 5
JAVA_8_CLASS_FILE = 52


def built_verifier(target):
    return target.program("twlaunch").parent / "Verify.jar"


def test_verify_jar_holds_the_verify_class_for_java_8(target):
    with zipfile.ZipFile(built_verifier(target)) as archive:
        code = archive.read("Verify.class")
    assert code[:4] == b"\xca\xfe\xba\xbe"
    assert int.from_bytes(code[6:8], "big") == JAVA_8_CLASS_FILE


def test_a_packed_verifier_is_extracted_unchanged_and_answers(launcher, tmp_path):
    target = launcher.target
    jar = built_verifier(target)
    program = pack(target, tmp_path / target.program("twlaunch").name,
                   [(jar, "verifier", 5, "Verify.jar")])
    assert [entry[0] for entry in read_index(program)] == [VERIFIER_TYPE]
    result = launcher(["-tw:extract"], program=program)
    assert result.returncode == 0, result.stdout
    extracted = target.work_dir / "Verify.jar"
    assert extracted.read_bytes() == jar.read_bytes()

    java = real_java_home() / "bin" / "java"
    answer = subprocess.run([str(java), "-cp", str(extracted), "Verify", "java.vendor",
                             "no.such.property"], capture_output=True, text=True, timeout=60)
    lines = answer.stdout.splitlines()
    assert answer.returncode == 0, answer.stderr
    assert lines[0] == "1739021872"
    assert len(lines) == 3 and lines[1] and lines[2] == "null"
