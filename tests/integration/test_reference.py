"""docs/reference.md names every tag the code reads, every launch-script
function, every instruction and every file beside the launcher; and the
README's twpack app steps work as written."""
import os
import pathlib
import re
import subprocess

import pytest

from support.programs import NATIVE, ROOT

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


@pytest.mark.skipif(not (NATIVE / "twlaunch").exists(), reason="needs the native build")
def test_the_readme_steps_work_as_written(tmp_path):
    commands = readme_commands()
    assert [c.split()[0] for c in commands] == ["build/native/twpack", "build/native/twpack",
                                                "./myapp"]
    # The commands run where a user would, in a folder of their own; build/
    # is the build tree of this checkout.
    (tmp_path / "build").symlink_to(ROOT / "build")
    for command in commands:
        result = subprocess.run(command, shell=True, cwd=tmp_path, capture_output=True, text=True,
                                env=dict(os.environ), timeout=120)
        assert result.returncode == 0, (command, result.stdout, result.stderr)
    assert (tmp_path / "myapp.exe").exists()
    assert "Hello" in result.stdout
