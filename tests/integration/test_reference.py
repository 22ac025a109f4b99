"""docs/reference.md names every tag the code reads, every launch-script
function, every instruction and every file beside the launcher; and the
README's twpack app steps work as written."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from support.programs import ROOT

REFERENCE = (ROOT / "docs" / "reference.md").read_text()
SOURCES = [p for pattern in ("*.cpp", "*.h") for p in (ROOT / "src").rglob(pattern)
           if not p.name.endswith("_test.cpp") and "testing" not in p.parts]


def documented(name):
    return re.search(r"`" + re.escape(name) + r"[`(: ]", REFERENCE) is not None


def tags_read_by_the_code():
    tags = set()
    for path in SOURCES:
        text = path.read_text()
        tags.update(re.findall(r'(?:value|valueCount|boolValue)\("([A-Z][A-Z0-9_]+)"', text))
        tags.update(re.findall(r'k\w*Tag(?:Name)?(?:\[\])? = "([A-Z][A-Z0-9_]+)"', text))
    return tags


def test_every_tag_the_code_reads_is_documented():
    tags = tags_read_by_the_code()
    assert {"COMMAND", "JVM_EXE", "ACTION", "NO_JVM_MESSAGE", "SEARCH_PLATFORM_PATHS"} <= tags
    assert sorted(t for t in tags if not documented(t)) == []


def manifest_tags_read_by_the_packer():
    """The tags of the manifests of twpack build and twpack app: those the
    build manifest reads by name, the settings of twpack app and the
    resource fields both share."""
    packer = ROOT / "tools" / "twpack"
    build = (packer / "manifest.cpp").read_text()
    tags = set(re.findall(r'(?:value|valueCount)\("([A-Z][A-Z0-9_]+)"', build))
    tags.update(re.findall(r'k\w*Tag(?:\[\])? = "([A-Z][A-Z0-9_]+)"', build))
    tags.update(t.rstrip("_") + "_n" for t in
                re.findall(r'"([A-Z]+_)"', build.split("kFileTags[]")[1].split(";")[0]))
    app = (packer / "app_command.cpp").read_text()
    tags.update(re.findall(r'\{"--[a-z-]+", (?:"-\w"|nullptr), "([A-Z][A-Z0-9_]+)"', app))
    resources = (packer / "stub_resources.cpp").read_text()
    tags.update(re.findall(r'\{"--[a-z-]+", "([A-Z][A-Z0-9_]+)"', resources))
    return tags


def test_every_manifest_tag_of_the_packer_is_documented():
    tags = manifest_tags_read_by_the_packer()
    assert {"STUB", "KIND", "FILE_n", "RUNTIME", "BUNDLED_JRE", "ICON", "OUTPUT"} <= tags
    assert sorted(t for t in tags if not documented(t)) == []


def test_every_function_instruction_and_sibling_file_is_documented():
    script = (ROOT / "src" / "launch" / "launch_script.cpp").read_text()
    functions = re.findall(r'\{"([A-Z_]+)", \d, ', script)
    interpreter = (ROOT / "src" / "instructions" / "interpreter.cpp").read_text()
    commands = re.findall(r'\{"([A-Z_0-9/]+)", Command::', interpreter)
    siblings = set()
    for path in SOURCES:
        siblings.update(re.findall(r'siblingFile\([^,]+, "(\.[a-z0-9]+)"\)', path.read_text()))
    assert len(functions) >= 10 and len(commands) >= 10 and len(siblings) == 5
    assert [n for n in functions + commands + sorted(siblings) if not documented(n)] == []


def readme_commands():
    """The commands of the README's twpack app steps, continuation lines
    joined."""
    readme = (ROOT / "README.md").read_text()
    section = readme.split("## Ship your own Java application")[1].split("### ")[0]
    commands, current = [], ""
    for line in section.splitlines():
        if not line.startswith("    "):
            continue
        current += line.strip()
        if current.endswith("\\"):
            current = current[:-1] + " "
            continue
        commands.append(current)
        current = ""
    return commands


# The build targets that make the files the README's commands name, by file
# name in a build tree.
TARGET_OF = {"twpack": "twpack", "twlaunch": "twlaunch", "twlaunch.exe": "twlaunch",
             "Verify.jar": "verifier", "hello.jar": "hello"}
BUILD_TIMEOUT = 1200


def trees_and_targets(commands):
    """The build trees the commands use and the targets each needs: the
    files they name, and the Linux stub and verifier that --linux takes
    beside the packer."""
    needed = {}
    for command in commands:
        for tree, name in re.findall(r"\bbuild/(native|win32)/(\S+)", command):
            assert name in TARGET_OF, f"{command}: no build target known for {name}"
            needed.setdefault(tree, set()).add(TARGET_OF[name])
        if " --linux" in command and "--stub" not in command:
            needed.setdefault("native", set()).update({"twlaunch", "verifier"})
    if "twlaunch" in needed.get("win32", ()):
        # The Windows stubs are compacted by a tool of the native tree.
        needed.setdefault("native", set()).add("stubcompact")
    return needed


def build_tree(source, tree, directory, targets, env):
    options = ["-DCMAKE_BUILD_TYPE=Release"]
    if tree == "win32":
        options += ["-DCMAKE_TOOLCHAIN_FILE=" + str(source / "cmake" / "mingw-i686.cmake"),
                    "-DTW_HOST_STUBCOMPACT=" + str(directory.parent / "native" / "stubcompact")]
    if shutil.which("ccache") and "CMAKE_CXX_COMPILER_LAUNCHER" not in env:
        options += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
    for step in (["cmake", "-S", str(source), "-B", str(directory)] + options,
                 ["cmake", "--build", str(directory), "-j", "3", "--target"] + sorted(targets)):
        done = subprocess.run(step, capture_output=True, text=True, env=env,
                              timeout=BUILD_TIMEOUT)
        assert done.returncode == 0, (step, done.stdout[-4000:], done.stderr[-4000:])


@pytest.mark.fresh_build
def test_the_readme_steps_work_as_written_on_a_fresh_build_tree(tmp_path):
    commands = readme_commands()
    assert [c.split()[0] for c in commands] == ["build/native/twpack", "build/native/twpack",
                                                "./myapp"]
    # A build tree of its own, in the folder where the commands run as a
    # user would run them: only the targets they need, native first for
    # the tool the Windows tree runs.
    env = dict(os.environ)
    env.setdefault("CCACHE_BASEDIR", str(ROOT))
    needed = trees_and_targets(commands)
    for tree in sorted(needed):  # native before win32
        build_tree(ROOT, tree, tmp_path / "build" / tree, needed[tree], env)
    for command in commands:
        result = subprocess.run(command, shell=True, cwd=tmp_path, capture_output=True, text=True,
                                env=env, timeout=120)
        assert result.returncode == 0, (command, result.stdout, result.stderr)
    assert (tmp_path / "myapp.exe").exists()
    assert "Hello from a Java application started by Tarrowind." in result.stdout
    assert "argument 1: one\n  argument 2: two\n" in result.stdout
