"""JVM homes for the tests: the machine's real JVM natively, the Java
stand-in of tests/support (built as java / java.exe) where a test needs it
or under Wine, descriptors for them, and the reports that the stand-in and
the Java test program TwProbe write (see tests/support/java.cpp)."""
import pathlib
import shutil
import subprocess

from support.programs import NATIVE, WIN32

PROBE_JAR = NATIVE / "twprobe.jar"
# What the stand-in answers from its standin.properties, and the descriptor
# line that asks exactly that.
ACCEPTED = "java.vm.name=Test VM\n"
PROPERTIES = "JVM_PROPERTIES: java.vm.name=Test VM\n"


class JvmHome:
    """A JVM home as a descriptor names it: home and JVM_EXE in the
    target's own form, and the class path separator of the target."""

    def __init__(self, target, home, exe, real):
        self.target = target
        self.path = pathlib.Path(home)
        self.home = target.path(home)
        self.exe = exe
        self.real = real
        self.separator = ";" if target.is_wine else ":"

    def descriptor(self, extra=""):
        """The text of a descriptor for this JVM."""
        return (f"DESC: Test JVM\nJVM_EXE: {self.exe}\nJVM_HOME: {self.home}\n"
                f"CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: {self.separator}\n"
                f"SYSTEM: -D\nSYSTEM_SEPARATOR: =\n" + extra)


def standin_home(target, directory):
    """A JVM home holding the stand-in as bin/java(.exe)."""
    home = pathlib.Path(directory)
    (home / "bin").mkdir(parents=True, exist_ok=True)
    if target.is_wine:
        shutil.copy2(WIN32 / "java.exe", home / "bin" / "java.exe")
        return JvmHome(target, home, "bin\\java.exe", real=False)
    shutil.copy2(NATIVE / "java", home / "bin" / "java")
    return JvmHome(target, home, "bin/java", real=False)


def exe_name(target, name="java"):
    return name + ".exe" if target.is_wine else name


def jvm_exe(target, name="java"):
    return ("bin\\" if target.is_wine else "bin/") + exe_name(target, name)


def make_home(target, directory, properties=ACCEPTED, name="java"):
    """A JVM home with the stand-in as bin/<name> answering properties;
    returns the home in the target's own form."""
    home = pathlib.Path(directory)
    (home / "bin").mkdir(parents=True)
    shutil.copy2(WIN32 / "java.exe" if target.is_wine else NATIVE / "java",
                 home / "bin" / exe_name(target, name))
    (home / "standin.properties").write_text(properties)
    return target.path(home)


def descriptor_text(target, extra, name="java"):
    """A descriptor for the homes of make_home that asks for ACCEPTED."""
    separator = ";" if target.is_wine else ":"
    return (f"DESC: Test JVM\nJVM_EXE: {jvm_exe(target, name)}\n{PROPERTIES}"
            f"CLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: {separator}\n{extra}")


def real_java_home():
    """The machine's JDK home, found from the java on PATH."""
    java = subprocess.run(["readlink", "-f", shutil.which("java")], capture_output=True,
                          text=True, check=True).stdout.strip()
    return pathlib.Path(java).parent.parent


def java_home(target, directory):
    """The real JVM natively, the stand-in under Wine."""
    if target.is_wine:
        return standin_home(target, directory)
    return JvmHome(target, real_java_home(), "bin/java", real=True)


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "r": "\r"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


def read_reports(path, encoding="utf-8"):
    """The runs recorded in a report file: one dict per run, each key with
    the list of its values in order."""
    reports = []
    path = pathlib.Path(path)
    if not path.exists():
        return reports
    for line in path.read_bytes().decode(encoding, "surrogateescape").split("\n"):
        if line == "run":
            reports.append({})
            continue
        if "=" not in line or not reports:
            continue
        key, value = line.split("=", 1)
        reports[-1].setdefault(key, []).append(unescape(value))
    return reports


def read_tags(path):
    """The single-line tags of a matched-JVM file, as a dict."""
    tags = {}
    for line in pathlib.Path(path).read_text().splitlines():
        name, _, value = line.partition(":")
        tags[name.strip()] = value.strip()
    return tags


def report_env(target, report, exit_code=None, variables=()):
    """The environment that steers the stand-in and TwProbe."""
    env = {"TW_STANDIN_REPORT": target.path(report)}
    if exit_code is not None:
        env["TW_STANDIN_EXIT"] = str(exit_code)
    if variables:
        env["TW_STANDIN_VARIABLES"] = ",".join(variables)
    return env
