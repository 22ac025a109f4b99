"""The built programs of both targets and how the tests run them: the build
trees, the Wine name of a Linux path, exit values as each target returns
them, and the clean environment every run starts from."""
import os
import pathlib
import shutil
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[3]
BUILD = ROOT / "build"
NATIVE = BUILD / "native"
WIN32 = BUILD / "win32"

LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "LC_CTYPE")
RUN_TIMEOUT = 60


def windows_path(path):
    """The Wine name of a Linux path (drive Z: is the Linux root)."""
    return "Z:" + str(path).replace("/", "\\")


def expected_exit(value, target):
    """The exit value as the test sees it: Linux keeps the low 8 bits, and
    Wine also turns a low byte of 0 into 1 for a non-zero value."""
    low = value & 0xFF
    if target == "wine" and value != 0 and low == 0:
        return 1
    return low


class Result:
    def __init__(self, completed):
        self.returncode = completed.returncode
        self.raw_stdout = completed.stdout
        self.raw_stderr = completed.stderr

    def text(self, encoding="utf-8"):
        return self.raw_stdout.decode(encoding, "replace").replace("\r\n", "\n")

    @property
    def stdout(self):
        return self.text()

    @property
    def stderr(self):
        return self.raw_stderr.decode("utf-8", "replace").replace("\r\n", "\n")


class Target:
    """One build of the programs, and how to run them."""

    def __init__(self, name, work_dir, env):
        self.name = name
        self.work_dir = work_dir
        self.env = env

    @property
    def is_wine(self):
        return self.name == "wine"

    def program(self, name):
        """Path of a built program, such as "twlaunch" or "twpack"."""
        if self.is_wine:
            return WIN32 / (name + ".exe")
        return NATIVE / name

    def path(self, path):
        """A path as the program under test must be given it."""
        return windows_path(path) if self.is_wine else str(path)

    def exit(self, value):
        return expected_exit(value, self.name)

    def run(self, program, args=(), env=None, cwd=None, stdin=b"", timeout=RUN_TIMEOUT):
        full_env = dict(self.env)
        full_env.update(env or {})
        command = [str(program)] + [str(a) for a in args]
        if self.is_wine:
            command = ["wine"] + command
        completed = subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=full_env,
                                   cwd=str(cwd or self.work_dir), timeout=timeout)
        return Result(completed)

    def copy_program(self, name, directory, new_name=None):
        """Copies a built program into a directory; returns its new path."""
        source = self.program(name)
        target_name = new_name or source.name
        if self.is_wine and not target_name.endswith(".exe"):
            target_name += ".exe"
        target = pathlib.Path(directory) / target_name
        shutil.copy2(source, target)
        return target


def clean_environment():
    env = {k: v for k, v in os.environ.items()
           if k not in LOCALE_VARIABLES and not k.startswith("LC_") and k != "DBGWIN32PPK"}
    return env


def temp_entries(directory):
    """Names in a directory that look like the launcher's temporary names."""
    return sorted(p.name for p in pathlib.Path(directory).iterdir()
                  if p.name.upper().startswith("LRE"))
