"""twpack app: a launcher file made from a jar with one command, run on
both targets; its --emit form, its Java version range, its failures when
no JVM is found, and the inputs it refuses."""
import os
import pathlib
import shutil
import subprocess

import pytest

from support.jvms import make_home, read_reports, real_java_home, report_env
from support.packing import twpack
from support.programs import NATIVE, WIN32, Target, clean_environment

LIBRARY = """package com.example.lib;

public class Greeter {
    public static String greet(String name) { return "Hello, " + name; }
}
"""

APPLICATION = """package com.example.app;

import com.example.lib.Greeter;

public class Main {
    public static void main(String[] args) {
        System.out.println(Greeter.greet("report"));
        System.out.println("title=" + System.getProperty("report.title"));
        System.out.println("maxmemory=" + Runtime.getRuntime().maxMemory() / (1024 * 1024));
        for (String arg : args) System.out.println("arg=" + arg);
        System.err.println("to stderr");
        System.exit(4);
    }
}
"""

TITLE = 'Q4 "sales" report'
ARGS = ["one", "two words", 'a "quoted" one']


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    """lib.jar with com.example.lib.Greeter and app.jar whose manifest names
    com.example.app.Main, which calls it."""
    work = tmp_path_factory.mktemp("jars")
    for name, text in [("Greeter.java", LIBRARY), ("Main.java", APPLICATION)]:
        (work / name).write_text(text)
    classes = work / "classes"
    subprocess.run(["javac", "--release", "8", "-d", str(classes), str(work / "Greeter.java"),
                    str(work / "Main.java")], check=True)
    subprocess.run(["jar", "cf", str(work / "lib.jar"), "-C", str(classes), "com/example/lib"],
                   check=True)
    subprocess.run(["jar", "cfe", str(work / "app.jar"), "com.example.app.Main", "-C",
                    str(classes), "com/example/app"], check=True)
    return work


def output_name(target, name="app"):
    return name + ".exe" if target.is_wine else name


def app_args(target, jars, output, *extra):
    # The Windows packer takes the stub and the verifier beside it; the
    # native one is asked for the Linux stub beside it.
    args = ["app", "-o", target.path(output), "--jar", target.path(jars / "app.jar"),
            "--lib", target.path(jars / "lib.jar"), "--java-option", "-Xmx64m",
            "--property", "report.title=" + TITLE]
    if not target.is_wine:
        args.append("--linux")
    return args + list(extra)


def standin_java_home(target, tmp_path, version="17.0.10"):
    """Under Wine, the stand-in as an Eclipse Temurin JVM home."""
    return make_home(target, tmp_path / "jdk",
                     f"java.vendor=Eclipse Adoptium\njava.version={version}\n")


def run_app(target, tmp_path, program, args=ARGS, env=None):
    env = dict(env or {})
    report = tmp_path / "report.txt"
    if target.is_wine:
        env["JAVA_HOME"] = standin_java_home(target, tmp_path)
        env.update(report_env(target, report, exit_code=4))
        env["TW_STANDIN_STDOUT"] = "out text\n"
        env["TW_STANDIN_STDERR"] = "err text\n"
    return target.run(program, list(args), env=env), report


def assert_ran_intact(target, result, report):
    assert result.returncode == 4, result.stderr
    if target.is_wine:
        run = [r for r in read_reports(report) if r.get("class") != ["Verify"]][-1]
        argv = run["argv"]
        main = argv.index("com.example.app.Main")
        assert "-Xmx64m" in argv[:main]
        assert "-Dreport.title=" + TITLE in argv[:main]
        assert argv[main + 1:] == ARGS
        # The search's status lines come first, on the same stream.
        assert result.stdout.endswith(("..out text\n", "..out text\n\n")), result.stdout
        assert result.stderr == "err text\n"
        return
    # The search's status lines come first, on the same stream.
    lines = result.stdout[result.stdout.index("Hello, report\n"):].splitlines()
    assert lines[:2] == ["Hello, report", "title=" + TITLE]
    assert int(lines[2].split("=")[1]) <= 64
    assert lines[3:3 + len(ARGS)] == ["arg=" + a for a in ARGS]
    assert lines[3 + len(ARGS):] in ([], [""])  # the launcher may end its own last line
    assert result.stderr == "to stderr\n"


def test_one_command_packs_a_two_jar_application(target, tmp_path, jars):
    output = tmp_path / output_name(target)
    packed = twpack(target, app_args(target, jars, output))
    assert packed.returncode == 0, packed.stderr
    # The Windows stub gets the seven Windows families, the Linux one its own.
    files = 12 if target.is_wine else 6
    assert packed.stdout.splitlines()[0] == (
        f"{target.path(output)}: {files} files, main class com.example.app.Main, Java 8 or newer")
    result, report = run_app(target, tmp_path, output)
    assert_ran_intact(target, result, report)


def test_the_emitted_files_pack_into_a_launcher_that_runs_the_same(target, tmp_path, jars):
    emitted = tmp_path / "emitted"
    args = app_args(target, jars, tmp_path / "unused")
    args[1:3] = ["--emit", target.path(emitted)]
    result = twpack(target, args)
    assert result.returncode == 0, result.stderr
    assert (emitted / "launch.txt").exists() and (emitted / "instructions.txt").exists()
    output = tmp_path / output_name(target)
    built = twpack(target, ["build", "-o", target.path(output), "-m",
                            target.path(emitted / "app.manifest")])
    assert built.returncode == 0, built.stderr
    result, report = run_app(target, tmp_path, output)
    assert_ran_intact(target, result, report)


@pytest.mark.parametrize("bounds, accepted", [
    (["--min-java", "11", "--max-java", "17"], True),
    (["--min-java", "11", "--max-java", "11"], False),  # JDK 17 and newer refused
    (["--min-java", "99"], False),
])
def test_the_java_range_decides_which_jvm_runs(target, tmp_path, jars, bounds, accepted):
    if not target.is_wine and not pathlib.Path("/usr/lib/jvm/java-17-openjdk-amd64").exists():
        pytest.skip("needs the machine's JDK 17")
    output = tmp_path / output_name(target)
    packed = twpack(target, app_args(target, jars, output, *bounds))
    assert packed.returncode == 0, packed.stderr
    result, report = run_app(target, tmp_path, output)
    if accepted:
        assert_ran_intact(target, result, report)
    else:
        assert result.returncode == 3, result.stdout + result.stderr
        assert "Hello, report" not in result.stdout


@pytest.mark.parametrize("change, exit_value, message", [
    (("--main-class", "com.example.app.Main"), None, None),  # the control: packs
    (("--jar", "lib.jar"), 1, "lib.jar: the jar's manifest names no Main-Class; name the class with --main-class"),
    (("--jar", "missing.jar"), 1, "--jar: cannot read "),
    (("--lib", "missing.jar"), 1, "--lib: cannot read "),
    (("--property", "no.equals.sign"), 2, "--property: write NAME=VALUE: \"no.equals.sign\""),
    (("--min-java", "eleven"), 2, "--min-java: the Java release must be a whole number such as 11: \"eleven\""),
    (("--max-java", "7"), 2, "--max-java: the newest Java release accepted (7) is older than the oldest (8)"),
    (("--jvm", "acme"), 2, "--jvm: no descriptor of the family \"acme\""),
    (("--working-dir", "home"), 2, "--working-dir: write launcher or current: \"home\""),
    (("--main-class", "com..Main"), 1, "--main-class: \"com..Main\" is no Java class name"),
])
def test_bad_input_is_refused_and_nothing_is_written(target, tmp_path, jars, change, exit_value,
                                                     message):
    output = tmp_path / output_name(target)
    args = app_args(target, jars, output)
    option, value = change
    path_value = target.path(jars / value) if value.endswith(".jar") else value
    if option == "--jar":
        args[args.index("--jar") + 1] = path_value
    else:
        args += [option, path_value]
    result = twpack(target, args)
    if exit_value is None:
        assert result.returncode == 0, result.stderr
        return
    assert result.returncode == exit_value, result.stderr
    assert result.stderr.startswith("twpack: " + (target.path(jars / message)
                                                  if message.startswith("lib.jar") else message))
    assert not output.exists()


def test_a_payload_with_errors_is_not_written_unless_asked(target, tmp_path, jars):
    # A descriptor family with a class path tag missing cannot verify: made
    # here by hand-editing the emitted files.
    emitted = tmp_path / "emitted"
    args = app_args(target, jars, tmp_path / "unused")
    args[1:3] = ["--emit", target.path(emitted)]
    assert twpack(target, args).returncode == 0
    launch = emitted / "launch.txt"
    launch.write_text(launch.read_text().replace("COMMAND:", "COMAND:"))
    output = tmp_path / output_name(target)
    built = twpack(target, ["build", "-o", target.path(output), "-m",
                            target.path(emitted / "app.manifest")])
    assert built.returncode == 1
    assert f"{target.path(launch)}:" in built.stderr
    assert "unknown tag COMAND (did you mean COMMAND?)" in built.stderr
    assert not output.exists()
    forced = twpack(target, ["build", "--no-check", "-o", target.path(output), "-m",
                             target.path(emitted / "app.manifest")])
    assert forced.returncode == 0, forced.stderr
    assert output.exists()


def test_no_jvm_found_ends_with_three_and_the_applications_message(target, tmp_path, jars):
    output = tmp_path / output_name(target)
    packed = twpack(target, app_args(target, jars, output, "--min-java", "99", "--no-jvm-message",
                                     "Sales report cannot start.", "--download-url",
                                     "https://example.com/java"))
    assert packed.returncode == 0, packed.stderr
    result, _ = run_app(target, tmp_path, output)
    assert result.returncode == 3
    assert result.stderr == ("Sales report cannot start. This application needs Java 99 or newer. "
                             "Get Java from https://example.com/java\n")
    assert "Sales report cannot start." not in result.stdout


def test_a_bundled_runtime_beside_the_launcher_is_tried_first(target, tmp_path, jars):
    if target.is_wine:
        pytest.skip("the machine's JDK is a Linux one")
    directory = tmp_path / "dist"
    directory.mkdir()
    (directory / "runtime").symlink_to(real_java_home())
    output = directory / "app"
    packed = twpack(target, app_args(target, jars, output, "--bundled-jre", "runtime"))
    assert packed.returncode == 0, packed.stderr
    log = tmp_path / "run.log"
    result = target.run(output, ["-tw:log", str(log)] + ARGS)
    assert result.returncode == 4, result.stderr
    assert f"Matching JVM home is {directory / 'runtime'}\n" in log.read_text()


def test_the_resource_options_of_build_apply(target, tmp_path, jars):
    if target.is_wine:
        pytest.skip("the native packer writes the Windows program image")
    output = tmp_path / "app.exe"
    args = app_args(target, jars, output, "--stub", str(NATIVE.parent / "win32" / "twlaunch.exe"),
                    "--verifier", str(NATIVE / "Verify.jar"), "--company", "Example Ltd",
                    "--file-version", "1.2.3.4")
    args.remove("--linux")
    packed = twpack(target, args)
    assert packed.returncode == 0, packed.stderr
    listed = twpack(target, ["list", str(output)]).stdout.splitlines()
    assert "  CompanyName: Example Ltd" in listed
    assert "  FileVersion: 1.2.3.4" in listed


def test_properties_of_a_file_beside_the_launcher_arrive_exactly(target, tmp_path, jars):
    """The launcher's .sp file: a value with blanks and double quotes is one
    JVM argument and arrives as written."""
    output = tmp_path / output_name(target)
    args = app_args(target, jars, output)
    at = args.index("--property")
    del args[at:at + 2]
    packed = twpack(target, args)
    assert packed.returncode == 0, packed.stderr
    output.with_suffix(".sp").write_text(f"report.title={TITLE}\nreport.note=two  words\\\n")
    result, report = run_app(target, tmp_path, output)
    assert_ran_intact(target, result, report)
    if target.is_wine:
        run = [r for r in read_reports(report) if r.get("class") != ["Verify"]][-1]
        assert "-Dreport.note=two  words\\" in run["argv"]


def gui_args(target, jars, output, stub, *extra):
    """twpack app for the windowed launcher beside stub."""
    args = [a for a in app_args(target, jars, output) if a != "--linux"]
    return args + ["--gui", "--stub", target.path(stub), "--verifier",
                   target.path(WIN32 / "Verify.jar"), *extra]


def test_gui_packs_the_windowed_launcher_beside_the_stub(target, tmp_path, jars):
    output = tmp_path / "app.exe"
    packed = twpack(target, gui_args(target, jars, output, WIN32 / "twlaunch.exe"))
    assert packed.returncode == 0, packed.stderr
    listed = twpack(target, ["list", target.path(output)])
    assert listed.returncode == 0, listed.stderr
    assert "program: Windows GUI subsystem\n" in listed.stdout
    # The emitted manifest names the windowed stub too.
    emitted = tmp_path / "emitted"
    args = gui_args(target, jars, output, WIN32 / "twlaunch.exe")
    args[1:3] = ["--emit", target.path(emitted)]
    assert twpack(target, args).returncode == 0
    assert "twlaunchw.exe\n" in (emitted / "app.manifest").read_text()


def test_a_windowed_launcher_from_app_runs_the_application(tmp_path, jars):
    """Under Wine, with the stand-in: no console, the same command line and
    exit value as the console launcher's."""
    if not os.environ.get("WINEPREFIX"):
        pytest.fail("WINEPREFIX is not set: run the tests through 'make test'")
    wine = Target("wine", tmp_path, clean_environment())
    output = tmp_path / "app.exe"
    packed = twpack(wine, gui_args(wine, jars, output, WIN32 / "twlaunch.exe"))
    assert packed.returncode == 0, packed.stderr
    result, report = run_app(wine, tmp_path, output)
    assert result.returncode == 4, result.stderr
    run = [r for r in read_reports(report) if r.get("class") != ["Verify"]][-1]
    main = run["argv"].index("com.example.app.Main")
    assert "-Dreport.title=" + TITLE in run["argv"][:main]
    assert run["argv"][main + 1:] == ARGS


GUI_REFUSALS = {
    "with --linux": ("twlaunch.exe", ["--linux"], 2,
                     "twpack: --gui: there is no windowed Linux launcher"),
    "no windowed stub beside the stub": ("alone/twlaunch.exe", [], 1, "twpack: --gui: cannot read "),
    "a console program as the windowed stub": (
        "fake/twlaunch.exe", [], 1, "twlaunchw.exe: not a windowed launcher (Windows console "
        "subsystem)"),
}


@pytest.mark.parametrize("stub, extra, exit_value, message", GUI_REFUSALS.values(),
                         ids=GUI_REFUSALS.keys())
def test_gui_refuses_what_is_no_windowed_launcher(target, tmp_path, jars, stub, extra,
                                                  exit_value, message):
    for folder, windowed in [("alone", None), ("fake", "twlaunch.exe")]:
        (tmp_path / folder).mkdir()
        shutil.copy2(WIN32 / "twlaunch.exe", tmp_path / folder / "twlaunch.exe")
        if windowed:
            shutil.copy2(WIN32 / windowed, tmp_path / folder / "twlaunchw.exe")
    stub = WIN32 / stub if "/" not in stub else tmp_path / stub
    output = tmp_path / "app.exe"
    result = twpack(target, gui_args(target, jars, output, stub, *extra))
    assert result.returncode == exit_value, result.stderr
    assert message in result.stderr
    assert not output.exists()
