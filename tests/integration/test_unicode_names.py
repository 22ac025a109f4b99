"""Names outside code page 1252: a launcher file in a folder of such a name
runs its payload, the Java program gets such arguments and class path
entries exactly (under Wine the stand-in reports its wide command line in
UTF-8), a temporary directory (-tw:tempdir, TMP, TEMP) or a JVM home (named
by a matched-JVM file or by a registry hint) of such a name works, and a
self-deleting copy in such a folder removes itself."""
import os
import pathlib
import shutil
import subprocess
import time
import uuid

import pytest

from support.actions import answer, launcher_with, run_action, search_launcher
from support.jvms import descriptor_text, make_home, read_reports, report_env, standin_home
from support.packing import instructions, pack, write_text
from support.programs import RUN_TIMEOUT
from support.wine import wine_windows_version

LAUNCH_SCRIPT = ("DESC: Names\n"
                 "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
                 "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() NamesMain\"\n")

NAMES = {
    "cyrillic": "\u0416\u0443\u043a",
    "greek": "\u0391\u03bb\u03c6\u03b1",
    "cjk": "\u65e5\u672c\u8a9e",
    "beyond the BMP": "emoji \U0001f600",
    "code page 1252": "K\u00e4se",
}


@pytest.fixture
def names_launcher(target, tmp_path):
    """A launcher file that launches the stand-in (in a plain folder) with
    the launcher's own arguments, and the environment of a run."""
    source = tmp_path / "source"
    source.mkdir()
    jvm = standin_home(target, source / "jre")
    matched = write_text(source / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    files = [(write_text(source / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(source / "launch.txt", LAUNCH_SCRIPT), 2, 1),
             (write_text(source / "app.jar", "PK application stand-in"), 6, 2)]
    program = pack(target, source / target.program("twlaunch").name, files)
    report = tmp_path / "report.txt"
    return program, report, report_env(target, report, exit_code=4)


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_a_launcher_in_a_folder_of_any_name_runs_and_hands_on_arguments(target, tmp_path,
                                                                         names_launcher, name):
    program, report, env = names_launcher
    folder = tmp_path / name
    folder.mkdir()
    copy = folder / program.name
    shutil.copy2(program, copy)

    # Wine takes Linux file names and arguments in the locale's character
    # set; English keeps code page 1252 as the ANSI code page.
    locale = {"LC_ALL": "en_US.UTF-8"} if target.is_wine else {}
    result = target.run(copy, [name, f"-D{name}=x", "plain"], env={**env, **locale})

    assert result.returncode == 4, result.stdout
    [run] = read_reports(report)
    assert run["class"] == ["NamesMain"]
    arguments = [name, f"-D{name}=x", "plain"]
    if target.is_wine:
        # The exact UTF-16 command line, whatever the ANSI code page holds.
        [line] = run["wcmdline"]
        tail = " ".join(f'"{a}"' for a in arguments)
        assert line.endswith(f" NamesMain {tail}"), line
    else:
        assert run["arg"] == arguments


def descriptor_encoding(target, name):
    """Descriptors under Windows are in the ANSI code page where their text
    fits it, as they always were; other names need UTF-8."""
    if target.is_wine:
        try:
            name.encode("cp1252")
            return "cp1252"
        except UnicodeEncodeError:
            pass
    return "utf-8"


def wine_locale(target):
    return {"LC_ALL": "en_US.UTF-8"} if target.is_wine else {}


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_a_temporary_directory_and_a_jvm_home_of_any_name(target, tmp_path, name):
    """-tw:tempdir names a folder of that name, which holds the extracted
    application archive on the class path, and the JVM home lies in one."""
    base = tmp_path / f"temp {name}"
    base.mkdir()
    jvm = standin_home(target, tmp_path / f"jre {name}")
    matched = tmp_path / "matched.jvm"
    matched.write_bytes(jvm.descriptor("JVM_TEMP: 0\n").encode(descriptor_encoding(target, name)))
    files = [(write_text(tmp_path / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(tmp_path / "launch.txt", LAUNCH_SCRIPT), 2, 1),
             (write_text(tmp_path / "app.jar", "PK application stand-in"), 6, 2)]
    program = pack(target, tmp_path / target.program("twlaunch").name, files)
    report = tmp_path / "report.txt"
    env = {**report_env(target, report, exit_code=5), **wine_locale(target)}

    result = target.run(program, ["-tw:tempdir", target.path(base), "argument"], env=env)

    assert result.returncode == 5, result.stdout
    [run] = read_reports(report)
    key = "wcmdline" if target.is_wine else "cmdline"
    [line] = run[key]
    assert target.path(base) in line, line  # the extracted archive's directory
    assert target.path(jvm.path / "bin") in line.replace("/", "\\" if target.is_wine else "/")
    assert list(base.iterdir()) == []  # removed at the end of the run


OUTSIDE_1252 = {k: v for k, v in NAMES.items() if k != "code page 1252"}


@pytest.mark.parametrize("name", OUTSIDE_1252.values(), ids=OUTSIDE_1252.keys())
def test_a_registry_hint_finds_a_jvm_home_of_any_name(launcher, tmp_path, name):
    """The search reads the home from the registry with the wide functions
    and answers it exactly."""
    target = launcher.target
    if not target.is_wine:
        pytest.skip("registry hints are read on Windows only")
    home = make_home(target, tmp_path / name / "jre")
    key = f"HKLM\\SOFTWARE\\TarrowindNames{uuid.uuid4().hex[:8]}"
    reg = ["wine", "reg"]
    env = {**os.environ, **wine_locale(target)}
    subprocess.run(reg + ["add", key, "/v", "JavaHome", "/d", home, "/f"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)
    try:
        hint = f"PLATFORM_HINT: \\HKEY_LOCAL_MACHINE\\{key[5:]}\\JavaHome\n"
        program = search_launcher(target, tmp_path, descriptor_text(target, hint))
        result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n",
                                    env=wine_locale(target))
    finally:
        subprocess.run(reg + ["delete", key, "/f"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)
    assert result.returncode == 0, log.read_bytes().decode("utf-8", "replace")
    assert answer(target, result)[:2] == ["1", home], log.read_bytes().decode("utf-8", "replace")


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_a_path_hint_finds_a_jvm_home_of_any_name(launcher, tmp_path, name):
    """A descriptor in the ANSI code page where its text fits (as every
    existing one is) or in UTF-8, with a path hint whose folder pattern
    matches the folder of that name."""
    target = launcher.target
    make_home(target, tmp_path / "jvms" / name / "jre")
    # Relative to the launcher's folder, tmp_path/setup.
    separator = "\\" if target.is_wine else "/"
    pattern = separator.join(["..", "jvms", f"{name[0]}*", "jre"])
    encoding = descriptor_encoding(target, name)
    descriptor = tmp_path / "test.jvm"
    descriptor.write_bytes(descriptor_text(target, f"PATH_HINT: {pattern}\n").encode(encoding))
    program = launcher_with(target, tmp_path, descriptor)
    result, _, log = run_action(launcher, tmp_path, program, "ACTION: SEARCH\n",
                                env=wine_locale(target))
    assert result.returncode == 0, log.read_bytes().decode(encoding, "replace")
    lines = result.raw_stdout.decode(encoding).replace("\r\n", "\n").split("\n")
    home = separator.join([target.path(tmp_path / "setup"), "..", "jvms", name, "jre"])
    assert lines[:2] == ["1", home], log.read_bytes().decode(encoding, "replace")


TEMP_VARIABLES = ["TMP", "TEMP"]


@pytest.mark.parametrize("variable", TEMP_VARIABLES)
@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_the_system_temporary_directory_of_any_name(target, tmp_path, names_launcher, name,
                                                    variable):
    """TMP (or, without it, TEMP) names the temporary directory: the
    extracted archive on the class path lies there, and the run removes it."""
    program, report, env = names_launcher
    temp = tmp_path / f"temp {name}"
    temp.mkdir()
    if target.is_wine:
        # Wine sets TMP and TEMP of a program started from Linux itself;
        # cmd hands its own on (TMP is looked at first, so it goes for TEMP).
        settings = (f"set TMP={target.path(temp)}" if variable == "TMP"
                    else f"set TMP=&&set TEMP={target.path(temp)}")
        result = target.run("cmd", ["/c", f"{settings}&&{target.path(program)} x"],
                            env={**env, **wine_locale(target)})
    else:
        if variable == "TEMP":
            pytest.skip("Linux has one variable for it, TMPDIR")
        result = target.run(program, ["x"], env={**env, "TMPDIR": str(temp)})

    assert result.returncode == 4, result.stdout
    [run] = read_reports(report)
    [line] = run["wcmdline" if target.is_wine else "cmdline"]
    assert target.path(temp) in line, line
    assert list(temp.iterdir()) == []


def classpath_files(target, tmp_path, program, name):
    """Class path entries of that name from every source the launcher reads
    them from: the sibling .cp1 and .cp files, the descriptor's
    JVM_CLASSPATH and an argument of %CP%(); each file in the encoding a
    user's editor would give it."""
    encoding = descriptor_encoding(target, name)
    separator = "\\" if target.is_wine else "/"
    entries = {source: target.path(tmp_path / f"{source} {name}") + separator + f"{name}.jar"
               for source in ("cp1", "cp", "descriptor", "script")}
    stem = program.with_suffix("") if target.is_wine else program
    for source in ("cp1", "cp"):
        pathlib.Path(f"{stem}.{source}").write_bytes((entries[source] + "\n").encode(encoding))
    return entries, encoding


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_class_path_entries_of_any_name_reach_java_exactly(target, tmp_path, name):
    # The launcher and its files lie in a plain folder, which the packer is
    # given; the entries name folders of that name.
    folder = tmp_path
    jvm = standin_home(target, folder / "jre")
    program_path = folder / "setup" / target.program("twlaunch").name
    program_path.parent.mkdir()
    entries, encoding = classpath_files(target, folder, program_path, name)
    matched = folder / "matched.jvm"
    matched.write_bytes(jvm.descriptor(
        f"JVM_TEMP: 0\nJVM_CLASSPATH: {entries['descriptor']}\n").encode(encoding))
    script = ("DESC: Names\n"
              "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" "
              f"%CP%(\"\"{entries['script']}\"\") NamesMain\"\n")
    files = [(write_text(folder / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(folder / "launch.txt", script), 2, 1)]
    program = pack(target, program_path, files)
    report = folder / "report.txt"
    env = {**report_env(target, report, exit_code=6), **wine_locale(target)}

    result = target.run(program, [], env=env)

    assert result.returncode == 6, result.stdout
    [run] = read_reports(report)
    [line] = run["wcmdline" if target.is_wine else "cmdline"]
    for source in ("cp1", "cp", "descriptor", "script"):
        assert entries[source] in line, (source, line)
    # The entries in the launcher's order.
    found = [line.index(entries[s]) for s in ("cp1", "descriptor", "cp", "script")]
    assert found == sorted(found), line


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_a_self_deleting_copy_in_a_folder_of_any_name(target, tmp_path, name):
    """The copy started with -tw:orig removes itself and its folder; under
    Wine through the clean-up batch file, which lies in a temporary folder
    of that name too, and which cmd must read right."""
    folder = tmp_path / f"copy {name}"
    folder.mkdir()
    copy = target.copy_program("twlaunch", folder)
    base = tmp_path / f"base {name}"
    base.mkdir()
    original = tmp_path / "original.exe"
    original.write_text("the original launcher")

    result = target.run(copy, ["-tw:orig", target.path(original),
                               "-tw:tempdir", target.path(base)], env=wine_locale(target))

    assert result.returncode == target.exit(-1)  # no payload
    deadline = time.monotonic() + 20
    while (folder.exists() or list(base.iterdir())) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert not folder.exists(), list(folder.iterdir())
    assert list(base.iterdir()) == []  # the batch file deleted itself
    assert original.read_text() == "the original launcher"


def test_a_launcher_in_a_folder_of_code_page_1252_runs_in_win98_mode(target, tmp_path,
                                                                     names_launcher):
    """The 95/98/Me family keeps the ANSI functions: a name of the ANSI code
    page works there as it always did."""
    if not target.is_wine:
        pytest.skip("the 95/98/Me family is simulated under Wine")
    program, report, env = names_launcher
    name = NAMES["code page 1252"]
    folder = tmp_path / name
    folder.mkdir()
    copy = folder / "win98names.exe"
    shutil.copy2(program, copy)
    with wine_windows_version(copy.name, "win98"):
        result = target.run(copy, [name, "plain"], env={**env, **wine_locale(target)})
    assert result.returncode == 4, result.stdout
    [run] = read_reports(report, "cp1252")
    assert run["class"] == ["NamesMain"]
    assert run["arg"] == [name, "plain"]
    [cwd] = run["cwd"]
    assert cwd.startswith(target.path(tmp_path)), cwd


@pytest.mark.parametrize("name", NAMES.values(), ids=NAMES.keys())
def test_the_run_log_and_the_debug_log_are_utf8(target, tmp_path, names_launcher, name):
    program, report, env = names_launcher
    folder = tmp_path / name
    folder.mkdir()
    copy = folder / program.name
    shutil.copy2(program, copy)
    run_log, debug_log = folder / "run.log", folder / "debug.log"
    temp = folder / "temp"
    temp.mkdir()
    result = target.run(copy, ["-tw:log", target.path(run_log), "-tw:tempdir", target.path(temp),
                               name],
                        env={**env, **wine_locale(target), "DBGWIN32PPK": target.path(debug_log)})
    assert result.returncode == 4, result.stdout
    # The run log names the launcher's folder, the debug log the temporary
    # directories it removes; both strictly in UTF-8.
    assert target.path(folder) in run_log.read_bytes().decode("utf-8")
    assert target.path(temp) in debug_log.read_bytes().decode("utf-8")
