"""Shared fixtures of the integration tests.

Every test that takes the `launcher` fixture runs twice: with the native
Linux build and with the Windows build under Wine. Each test gets its own
temporary directory and a clean environment (no locale variables, so that
the launcher speaks English unless a test sets one).
"""
import os
import pathlib
import shutil
import subprocess
from contextlib import contextmanager

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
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


@pytest.fixture(params=["native", "wine"])
def target(request, tmp_path):
    name = request.param
    program = (WIN32 / "twlaunch.exe") if name == "wine" else (NATIVE / "twlaunch")
    if not program.exists():
        pytest.fail(f"{program} is missing: run 'make build' first")
    if name == "wine" and not os.environ.get("WINEPREFIX"):
        pytest.fail("WINEPREFIX is not set: run the tests through 'make test'")
    work = tmp_path / "work"
    work.mkdir()
    return Target(name, work, clean_environment())


@pytest.fixture
def launcher(target, tmp_path):
    """Runs twlaunch of the target: launcher(args, env=..., cwd=...).

    It runs a copy in the test's own directory, never the built program:
    a launcher may delete its own file at the end of a run."""
    copies = {}

    def run(args=(), **kwargs):
        program = kwargs.pop("program", None)
        if program is None:
            if "stub" not in copies:
                directory = tmp_path / "bin"
                directory.mkdir(exist_ok=True)
                copies["stub"] = target.copy_program("twlaunch", directory)
            program = copies["stub"]
        return target.run(program, args, **kwargs)
    run.target = target
    return run


# ---- Wine helpers --------------------------------------------------------------

def wine_reg(*args):
    subprocess.run(["wine", "reg"] + list(args), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=RUN_TIMEOUT)


@contextmanager
def wine_windows_version(program_name, version):
    """Makes Wine report another Windows version (such as "win98") to one
    program, named by its file name; restores the default afterwards."""
    key = "HKCU\\Software\\Wine\\AppDefaults\\" + program_name
    wine_reg("add", key, "/v", "Version", "/d", version, "/f")
    try:
        yield
    finally:
        wine_reg("delete", key, "/f")


@contextmanager
def wine_registry_value(key, name, value):
    """Adds a registry string value for the duration of a test."""
    wine_reg("add", key, "/v", name, "/d", value, "/f")
    try:
        yield
    finally:
        wine_reg("delete", key, "/v", name, "/f")


@contextmanager
def wine_drive(letter, target_dir):
    """Adds a drive letter that maps to a Linux directory."""
    link = pathlib.Path(os.environ["WINEPREFIX"]) / "dosdevices" / (letter.lower() + ":")
    if link.exists() or link.is_symlink():
        raise RuntimeError(f"drive {letter}: exists already")
    link.symlink_to(target_dir)
    try:
        yield
    finally:
        link.unlink()


@contextmanager
def wine_without_drive(letter):
    """Removes a drive letter for the duration of a test."""
    link = pathlib.Path(os.environ["WINEPREFIX"]) / "dosdevices" / (letter.lower() + ":")
    saved = os.readlink(link)
    link.unlink()
    try:
        yield
    finally:
        link.symlink_to(saved)
