"""The input-file actions (SEARCH, SEARCH_ALL, VERIFY_JVM, ...) from the
outside: a launcher that carries the verifier and one descriptor, a run of
an input file, and the answer it writes on standard output."""
import pathlib

from support.packing import pack, write_text


def launcher_with(target, directory, descriptor_file):
    """A launcher in directory/setup with the verifier and the descriptor."""
    directory = pathlib.Path(directory)
    (directory / "setup").mkdir(exist_ok=True)
    files = [(target.program("twlaunch").parent / "Verify.jar", 5, 2), (descriptor_file, 1, 3)]
    return pack(target, directory / "setup" / target.program("twlaunch").name, files)


def search_launcher(target, directory, descriptor):
    """launcher_with a descriptor of this text, written as test.jvm."""
    return launcher_with(target, directory,
                         write_text(pathlib.Path(directory) / "test.jvm", descriptor))


def run_action(launcher, tmp_path, program, tags, args=("-tw:silent",), env=None):
    """Runs program with an input file of tags, the base temporary directory
    tmp_path/base and a run log; returns the result, the base directory and
    the log's path."""
    target = launcher.target
    base = tmp_path / "base"
    base.mkdir(exist_ok=True)
    log = tmp_path / "run.log"
    write_text(target.work_dir / "in.tag", f"LOGFILE: {target.path(log)}\n{tags}")
    result = launcher(["-tw:tempdir", target.path(base)] + list(args) + ["-tw:in", "in.tag"],
                      program=program, env=env)
    return result, base, log


def answer(target, result):
    """The answer's lines, after checking the line ends of the platform."""
    newline = b"\r\n" if target.is_wine else b"\n"
    assert result.raw_stdout.endswith(newline), result.raw_stdout
    if not target.is_wine:
        assert b"\r" not in result.raw_stdout
    return result.raw_stdout.decode().split(newline.decode())[:-1]
