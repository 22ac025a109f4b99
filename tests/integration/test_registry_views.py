"""The registry views of 64-bit Windows, in a 64-bit Wine prefix.

A 32-bit program on 64-bit Windows reads the 32-bit view of
HKEY_LOCAL_MACHINE\\SOFTWARE unless it asks for the other one, so the keys
of a 64-bit JDK are invisible to it by default. The test prefix of the
other tests is 32-bit and has one view only; this module makes (once) a
64-bit prefix beside it and runs there the unit tests that write keys into
each view and search them with the 32-bit launcher code, plus the same
check from the outside with `reg`.
"""
import os
import pathlib
import shutil
import subprocess
import uuid

import pytest

from support.actions import answer, launcher_with, run_action
from support.jvms import descriptor_text, make_home
from support.packing import write_text
from support.programs import BUILD, WIN32, clean_environment

PREFIX64 = BUILD / "wineprefix64"
UNIT_TESTS = WIN32 / "twlaunch_tests.exe"
VIEW_TESTS = ("RegistryViewTest.*:HintSearchTest.UnderWow64*:PlatformHintPatternTest.*:"
              "PlatformHintTest.*")


def wine64_environment():
    env = clean_environment()
    env.update({"WINEPREFIX": str(PREFIX64), "WINEARCH": "win64", "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d"})
    return env


def quiet(command, env, timeout=120):
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)


def detached(command, env, timeout=300):
    """Runs a Wine command whose background processes (which the first run
    in a prefix starts) must not hold the test's pipes open."""
    subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout)


@pytest.fixture(scope="module")
def prefix64():
    if not pathlib.Path("/usr/lib/wine/wine64").exists():
        pytest.fail("wine64 is missing: run scripts/setup.sh as root")
    env = wine64_environment()
    if not (PREFIX64 / "system.reg").exists():
        shutil.rmtree(PREFIX64, ignore_errors=True)
        PREFIX64.parent.mkdir(parents=True, exist_ok=True)
        detached(["wineboot", "-i"], env)
        detached(["wineserver", "-w"], env)
    assert "#arch=win64" in (PREFIX64 / "system.reg").read_text(errors="replace")
    # A server of its own, started detached as wine-env.sh does for the
    # 32-bit prefix, so that runs whose output is a pipe do not wait.
    detached(["wineserver", "-p"], env)
    detached(["wine", "cmd", "/c", "exit"], env)
    yield env
    detached(["wineserver", "-k"], env)


def test_the_prefix_has_two_views_that_a_32_bit_program_tells_apart(prefix64):
    key = "HKLM\\SOFTWARE\\Tarrowind view check"
    try:
        for view, value in (("/reg:64", "sixty-four"), ("/reg:32", "thirty-two")):
            added = quiet(["wine", "reg", "add", key, "/v", "Home", "/d", value, "/f", view],
                          prefix64)
            assert added.returncode == 0, added.stderr
        for view, value in (("/reg:64", "sixty-four"), ("/reg:32", "thirty-two")):
            shown = quiet(["wine", "reg", "query", key, "/v", "Home", view], prefix64)
            assert value in shown.stdout.decode(errors="replace")
    finally:
        for view in ("/reg:64", "/reg:32"):
            quiet(["wine", "reg", "delete", key, "/f", view], prefix64)


def test_the_32_bit_launcher_finds_keys_of_either_view(prefix64):
    result = quiet(["wine", str(UNIT_TESTS), "--gtest_filter=" + VIEW_TESTS], prefix64,
                   timeout=300)
    output = result.stdout.decode(errors="replace")
    assert result.returncode == 0, output[-4000:]
    assert "[  PASSED  ]" in output
    # Under WOW64 nothing of the view tests may be skipped.
    assert "SKIPPED" not in output, output[-4000:]
    for test in ("RegistryViewTest.UnderWow64TheSixtyFourBitViewComesFirst",
                 "HintSearchTest.UnderWow64AJvmInEitherRegistryViewIsFound"):
        assert "[       OK ] " + test in output, output[-4000:]


def test_a_search_by_the_32_bit_launcher_finds_a_jvm_in_either_view(launcher, tmp_path, prefix64):
    """From the outside: keys that `reg` writes into one view or the other,
    and the SEARCH action of the 32-bit launcher run in the 64-bit prefix."""
    target = launcher.target
    if not target.is_wine:
        pytest.skip("registry views are Windows's")
    homes = {view: make_home(target, tmp_path / name)
             for view, name in (("/reg:64", "jdk-21-x64"), ("/reg:32", "jre-8-x86"))}
    key = "HKLM\\SOFTWARE\\Tarrowind views " + uuid.uuid4().hex[:8]
    cases = [
        ("a key in the 64-bit view only", {"/reg:64": "21"}, homes["/reg:64"]),
        ("a key in the 32-bit view only", {"/reg:32": "8"}, homes["/reg:32"]),
        ("keys in both views", {"/reg:64": "21", "/reg:32": "8"}, homes["/reg:64"]),
    ]
    hint = "\\" + key.replace("HKLM", "HKEY_LOCAL_MACHINE") + "\\*\\JavaHome"
    program = launcher_with(target, tmp_path, write_text(
        tmp_path / "test.jvm", descriptor_text(target, f"PLATFORM_HINT: {hint}\n")))
    env = {k: prefix64[k] for k in ("WINEPREFIX", "WINEARCH")}
    for name, keys, expected in cases:
        try:
            for view, version in keys.items():
                added = quiet(["wine", "reg", "add", f"{key}\\{version}", "/v", "JavaHome",
                               "/d", homes[view], "/f", view], prefix64)
                assert added.returncode == 0, added.stderr
            result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n",
                                        env=env)
            assert answer(target, result)[:2] == ["1", expected], name + "\n" + log.read_text()
            assert "(64-bit registry view)" in log.read_text() or "/reg:64" not in keys
        finally:
            for view in ("/reg:64", "/reg:32"):
                quiet(["wine", "reg", "delete", key, "/f", view], prefix64)
