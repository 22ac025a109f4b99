"""The fixtures of the integration tests (their helpers are in support/).

Every test that takes the `launcher` fixture runs twice: with the native
Linux build and with the Windows build under Wine. Each test gets its own
temporary directory and a clean environment (no locale variables, so that
the launcher speaks English unless a test sets one).
"""
import os
import pathlib
import shutil

import pytest

from support.programs import NATIVE, WIN32, Target, clean_environment, windows_path


def pytest_configure(config):
    # make test runs every test; while working on something else, a long
    # test of its own build tree can be left out with -m "not fresh_build".
    config.addinivalue_line(
        "markers", "fresh_build: configures and builds a build tree of its own (minutes "
        "without ccache)")


@pytest.fixture(params=["native", "wine"])
def target(request, tmp_path, tmp_path_factory):
    name = request.param
    program = (WIN32 / "twlaunch.exe") if name == "wine" else (NATIVE / "twlaunch")
    if not program.exists():
        pytest.fail(f"{program} is missing: run 'make build' first")
    if name == "wine" and not os.environ.get("WINEPREFIX"):
        pytest.fail("WINEPREFIX is not set: run the tests through 'make test'")
    work = tmp_path / "work"
    work.mkdir()
    env = clean_environment()
    # Each test has a cache folder of its own, outside its directory, so
    # that no run remembers what another test's JVM answered.
    cache = tmp_path_factory.mktemp("cache") / "tarrowind"
    env["TW_CACHE_PLACE"] = str(cache)
    env["TW_CACHE_DIR"] = windows_path(cache) if name == "wine" else str(cache)
    return Target(name, work, env)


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


@pytest.fixture
def windows_jdk(target):
    """Under Wine, the stand-in as C:\\Program Files\\Java\\jdk-21 for the
    time of the test."""
    if not target.is_wine:
        yield None
        return
    java_dir = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "Program Files" / "Java"
    assert not java_dir.exists(), f"{java_dir} is in the way"
    home = java_dir / "jdk-21"
    (home / "bin").mkdir(parents=True)
    shutil.copy2(WIN32 / "java.exe", home / "bin" / "java.exe")
    (home / "standin.properties").write_text(
        "os.name=Windows 10\njava.version=21.0.2\n")
    try:
        yield home
    finally:
        shutil.rmtree(java_dir)
