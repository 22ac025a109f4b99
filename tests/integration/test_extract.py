"""Unpacking the payload with -tw:extract, and running from the copies."""
import pytest

from support.packing import craft, instructions, pack, write_text


def example_files(directory):
    """The files of a typical launcher: instructions, verifier, launch
    script, a JVM descriptor and the application archive."""
    files = {
        "instructions.txt": instructions("SET N1 = 1"),
        "Verify.jar": "PK verifier stand-in",
        "launch.txt": "DESC: Example\n",
        "jre14.jvm": "DESC: Java 1.4\nJVM_EXE: bin\\java.exe\n",
        "app.jar": "PK application stand-in",
    }
    for name, text in files.items():
        write_text(directory / name, text)
    types = [("instructions.txt", 0), ("Verify.jar", 5), ("launch.txt", 2),
             ("jre14.jvm", 1), ("app.jar", 6)]
    return files, [(directory / name, file_type, file_id)
                   for file_id, (name, file_type) in enumerate(types)]


def read_lines(path):
    return path.read_bytes().decode().replace("\r\n", "\n")


def test_extract_writes_every_file_and_an_input_file(launcher, tmp_path):
    target = launcher.target
    source = tmp_path / "source"
    source.mkdir()
    files, entries = example_files(source)
    program = pack(target, tmp_path / target.program("twlaunch").name, entries)
    result = launcher(["-tw:extract"], program=program)
    assert result.returncode == 0, result.stdout
    # A dot for each block copied (each file here is one block), then the
    # line that closes the progress.
    assert result.stdout == "." * len(files) + "\n"
    for name, text in files.items():
        assert (target.work_dir / name).read_text() == text
    assert read_lines(target.work_dir / "input.tag") == (
        "ACTION:  RUN_INSTRUCTIONS\n"
        "INSTRUCTIONS:  instructions.txt\n"
        "LAUNCHSCRIPT:  launch.txt\n"
        "JVM:  jre14.jvm\n")

    # The extracted instructions are the ones an input-file run uses.
    write_text(target.work_dir / "instructions.txt", instructions("FROM_THE_COPY"))
    rerun = launcher(["-tw:in", "input.tag"], program=program)
    assert rerun.returncode == target.exit(-1)
    assert "Invalid command (FROM_THE_COPY)." in rerun.stderr
    assert "FROM_THE_COPY" not in rerun.stdout


def test_extract_without_payload_writes_only_the_action(launcher):
    target = launcher.target
    program = target.copy_program("twlaunch", target.work_dir, "plain")
    result = launcher(["-tw:extract"], program=program)
    assert result.returncode == 0
    assert result.stdout == "\n"  # only the line that closes the progress
    assert read_lines(target.work_dir / "input.tag") == "ACTION:  RUN_INSTRUCTIONS\n"


@pytest.mark.parametrize("name", [b"..\\evil", b"/evil", b"../evil", b"c:evil", b"..",
                                  b"nul.txt", b"Com1.jar", b"CON", b"good.jar.", b"good.jar "])
def test_extract_refuses_names_that_are_not_plain_file_names(launcher, tmp_path, name):
    target = launcher.target
    work = target.work_dir / "deep" / "inside"
    work.mkdir(parents=True)
    program = craft(target.program("twlaunch"), tmp_path / target.program("twlaunch").name,
                    [(6, 0, b"good.jar", b"fine"), (6, 1, name, b"evil bytes")])
    before = sorted(p.name for p in tmp_path.rglob("*"))
    result = launcher(["-tw:extract"], program=program, cwd=work)
    assert result.returncode == target.exit(-1)
    assert "Unable to extract embedded files from the launcher. " in result.stderr
    assert name.decode() in result.stderr
    assert "Unable to extract" not in result.stdout
    after = sorted(p.name for p in tmp_path.rglob("*"))
    assert set(after) - set(before) == {"good.jar"}
    assert (work / "good.jar").read_bytes() == b"fine"  # not overwritten by "good.jar."
    assert not (work / "input.tag").exists()


@pytest.mark.parametrize("name", ["app.jar", "input.tag"])
@pytest.mark.parametrize("dangling", [False, True])
def test_extract_replaces_a_planted_link_instead_of_writing_through_it(
        launcher, tmp_path, name, dangling):
    """A link planted under a name the extraction writes is replaced by the
    extracted file; what it leads to keeps its bytes, and a link that leads
    nowhere gets no target."""
    target = launcher.target
    source = tmp_path / "source"
    source.mkdir()
    files, entries = example_files(source)
    program = pack(target, tmp_path / target.program("twlaunch").name, entries)
    victim = tmp_path / "victim.txt"
    if not dangling:
        victim.write_bytes(b"the victim's bytes")
    planted = target.work_dir / name
    planted.symlink_to(victim)
    result = launcher(["-tw:extract"], program=program)
    assert result.returncode == 0, result.stdout
    assert not planted.is_symlink()
    if name == "app.jar":
        assert planted.read_text() == files["app.jar"]
    else:
        assert read_lines(planted).startswith("ACTION:  RUN_INSTRUCTIONS\n")
    if dangling:
        assert not victim.exists()
    else:
        assert victim.read_bytes() == b"the victim's bytes"
    assert [p.name for p in target.work_dir.iterdir() if p.name.endswith(".part")] == []
