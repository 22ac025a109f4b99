"""Wine settings for one test: another Windows version for one program,
registry values, and drive letters added or taken away."""
import os
import pathlib
import subprocess
from contextlib import contextmanager

from support.programs import RUN_TIMEOUT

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
