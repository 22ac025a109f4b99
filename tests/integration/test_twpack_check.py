"""twpack check: the mistakes of hand-written payloads found before a user
meets them, each as file:line: message; twpack build refuses the same
payloads; the example and the descriptor library check clean."""
import pytest

from support.packing import EXAMPLE, twpack
from support.programs import ROOT

INSTRUCTIONS = """INSTRUCTIONS:
  INITIALIZE_UI
  FIND_JVM 1 1
  JMP0 @N1@ NO_JVM
  LAUNCH @S2@ 0
  GOTO DONE
  :NO_JVM
  EXIT 3
  :DONE
/:
"""

LAUNCH = """DESC: Report
DISPLAY_CONSOLE: 1
ARCHIVE: "%APPLICATION_ARCHIVE%()"
COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() -Xmx64m com.example.Main"
"""

DESCRIPTOR = """DESC: a JVM
JVM_EXE: bin/java
JVM_PROPERTIES:
  java.version=>=11
/:
CLASSPATH: "-cp "
CLASSPATH_SEPARATOR: :
"""


def payload(target, tmp_path, instructions=INSTRUCTIONS, launch=LAUNCH, descriptor=DESCRIPTOR,
            verifier=True, application=True):
    files = [("instructions.txt", instructions, "instructions", 0), ("launch.txt", launch, "launch", 1),
             ("linux.jvm", descriptor, "jvm", 2)]
    if verifier:
        files.append(("Verify.jar", "PK", "verifier", 3))
    if application:
        files.append(("app.jar", "PK", "application", 4))
    args = []
    for name, text, type_, id_ in files:
        path = tmp_path / name
        path.write_text(text)
        args += ["-f", target.path(path), "-t", type_, "-i", str(id_)]
    return args


CASES = [
    ("typo key", dict(launch=LAUNCH.replace("COMMAND:", "COMAND:")),
     "launch.txt:4: unknown tag COMAND (did you mean COMMAND?)"),
    ("text after the closing quote",
     dict(launch='COMMAND: "java" -Dreport.title="Q4 sales" com.example.Main\n'),
     'launch.txt:1: the value ends at the double quote before "-Dreport.title="Q4 sales" '
     'com.example.Main", which is dropped'),
    ("property value with a blank",
     dict(launch='COMMAND: "java %SYSTEMPROP%(""report.title"",""Q4 sales"") Main"\n'),
     "launch.txt:1: the value of the property report.title holds a blank outside double quotes"),
    ("arguments without a comma",
     dict(launch='COMMAND: "java %SYSTEMPROP%(""a"" ""b"") Main"\n'),
     "launch.txt:1: COMMAND: Launch script error: Expected right parenthesis. (near character 21)"),
    ("wrong number of arguments", dict(launch='COMMAND: "java %TEMP_DIR%(""x"") Main"\n'),
     "launch.txt:1: COMMAND: Launch script error: TEMP_DIR function takes 0 arguments."),
    ("unknown function", dict(launch='COMMAND: "java %TEMPDIR%() Main"\n'),
     "launch.txt:1: COMMAND: Launch script error: Invalid function name (TEMPDIR)."),
    ("descriptor without class path tags",
     dict(descriptor="JVM_EXE: bin/java\nJVM_PROPERTIES: java.version=>=11\n"),
     "linux.jvm: no CLASSPATH: the verifier's class path cannot be written"),
    ("descriptor without JVM_EXE", dict(descriptor=DESCRIPTOR.replace("JVM_EXE: bin/java\n", "")),
     "linux.jvm: no JVM_EXE"),
    ("version bound that is no version",
     dict(descriptor=DESCRIPTOR.replace(">=11", ">=eleven")),
     'linux.jvm:4: JVM_PROPERTIES: ">=eleven" is no version bound'),
    ("no verifier", dict(verifier=False), "linux.jvm: no verifier in the payload"),
    ("ILAUNCH of a missing id",
     dict(instructions=INSTRUCTIONS.replace("LAUNCH @S2@ 0", "ILAUNCH 9 0")),
     "instructions.txt:5: ILAUNCH names the id 9, which no file of the payload has"),
    ("ILAUNCH of a file that is no descriptor",
     dict(instructions=INSTRUCTIONS.replace("LAUNCH @S2@ 0", "ILAUNCH 1 0")),
     "instructions.txt:5: ILAUNCH names the id 1 of "),
    ("unknown instruction", dict(instructions=INSTRUCTIONS.replace("FIND_JVM", "FIND_JMV")),
     "instructions.txt:3: unknown instruction FIND_JMV (did you mean FIND_JVM?)"),
    ("missing label", dict(instructions=INSTRUCTIONS.replace("GOTO DONE", "GOTO END")),
     "instructions.txt:6: GOTO jumps to the label END, but no line is :END"),
    ("missing argument", dict(instructions=INSTRUCTIONS.replace("FIND_JVM 1 1", "FIND_JVM 1")),
     "instructions.txt:3: FIND_JVM needs 2 arguments"),
    ("APPLICATION_ARCHIVE without an application", dict(application=False),
     "launch.txt:3: APPLICATION_ARCHIVE() is used, but the payload has no application archive"),
]


def test_a_good_payload_checks_clean(target, tmp_path):
    result = twpack(target, ["check"] + payload(target, tmp_path))
    assert result.returncode == 0, result.stdout
    assert result.stdout == ""


@pytest.mark.parametrize("name, change, finding", CASES, ids=[c[0] for c in CASES])
def test_each_mistake_is_found_and_not_packed(target, tmp_path, name, change, finding):
    files = payload(target, tmp_path, **change)
    result = twpack(target, ["check"] + files)
    assert result.returncode == 1, result.stdout
    name, rest = finding.split(":", 1)
    expected = target.path(tmp_path / name) + ":" + rest
    assert any(line.startswith(expected) for line in result.stdout.splitlines()), result.stdout
    output = tmp_path / "app"
    built = twpack(target, ["build", "-o", target.path(output), "-s",
                            target.path(target.program("twlaunch"))] + files)
    assert built.returncode == 1
    assert any(line.startswith(expected) for line in built.stderr.splitlines()), built.stderr
    assert built.stderr.splitlines()[-1] == (
        "twpack: the payload has errors; nothing was written (--no-check packs it anyway)")
    assert not output.exists()


def test_warnings_alone_pass(target, tmp_path):
    files = payload(target, tmp_path, descriptor=DESCRIPTOR + "JVM_EXEC: bin/java\n")
    result = twpack(target, ["check"] + files)
    assert result.returncode == 0
    assert result.stdout.endswith("linux.jvm:8: warning: unknown tag JVM_EXEC (did you mean "
                                  "JVM_EXE?)\n")


def test_the_example_and_the_descriptor_library_check_clean(target):
    build_dir = target.program("twlaunch").parent
    example = ["-m", target.path(EXAMPLE / "hello.manifest"),
               "-f", target.path(build_dir / "Verify.jar"), "-t", "verifier", "-i", "4",
               "-f", target.path(build_dir / "hello.jar"), "-t", "application", "-i", "5"]
    result = twpack(target, ["check"] + example)
    assert (result.returncode, result.stdout) == (0, "")
    for descriptor in sorted((ROOT / "examples" / "descriptors").glob("*.jvm")):
        result = twpack(target, ["check", "-f", target.path(descriptor), "-t", "jvm"])
        # Checked alone, a descriptor lacks the rest of a payload; nothing
        # about the descriptor itself may be reported.
        assert [line for line in result.stdout.splitlines()
                if line.startswith(target.path(descriptor))] == [], result.stdout


def test_a_launcher_file_is_checked_entry_by_entry(target, tmp_path):
    output = tmp_path / "app"
    files = payload(target, tmp_path, instructions=INSTRUCTIONS.replace("FIND_JVM", "FIND_JMV"))
    built = twpack(target, ["build", "--no-check", "-o", target.path(output), "-s",
                            target.path(target.program("twlaunch"))] + files)
    assert built.returncode == 0, built.stderr
    result = twpack(target, ["check", target.path(output)])
    assert result.returncode == 1
    assert result.stdout.splitlines() == [
        f"{target.path(output)}(instructions.txt):3: unknown instruction FIND_JMV "
        "(did you mean FIND_JVM?)"]
    passwd = tmp_path / "passwd"
    passwd.write_text("root:x:0:0:root:/root:/bin/bash\n")
    result = twpack(target, ["check", target.path(passwd)])
    assert result.returncode == 1
    assert "no payload" in result.stderr
