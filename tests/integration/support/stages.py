"""Launchers that stop in a known stage of a run, for the tests that
interrupt or break a run there: while the verifier runs, or while the
application runs."""
from support.jvms import ACCEPTED, PROBE_JAR, PROPERTIES, java_home, standin_home
from support.packing import instructions, pack, write_text

PROBE_SCRIPT = ("DESC: Probe\n"
                "ARCHIVE: \"\"\"%APPLICATION_ARCHIVE%()\"\"\"\n"
                "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %CP%() TwProbe\"\n")


def verifier_stage(target, tmp_path):
    """A launcher whose FIND_JVM verifies the stand-in beside it (a path
    hint): the interrupt comes while the verifier runs."""
    setup = tmp_path / "setup"
    setup.mkdir()
    jvm = standin_home(target, setup / "jre")
    (setup / "jre" / "standin.properties").write_text(ACCEPTED)
    files = [(write_text(tmp_path / "instructions.txt", instructions("FIND_JVM 1 0")), 0, 0),
             (target.program("twlaunch").parent / "Verify.jar", 5, 2),
             (write_text(tmp_path / "d.jvm", jvm.descriptor(PROPERTIES + "PATH_HINT: jre\n")),
              1, 3)]
    return pack(target, setup / target.program("twlaunch").name, files)


def application_stage(target, tmp_path):
    """A launcher that launches the application archive, extracted into the
    temporary area, with the real JVM natively: the interrupt comes while
    the application runs."""
    jvm = java_home(target, tmp_path / "jre")
    matched = write_text(tmp_path / "matched.jvm", jvm.descriptor("JVM_TEMP: 0\n"))
    files = [(write_text(tmp_path / "instructions.txt",
                         instructions(f"LAUNCH \"{target.path(matched)}\" 0")), 0, 0),
             (write_text(tmp_path / "launch.txt", PROBE_SCRIPT), 2, 1),
             (PROBE_JAR, 6, 2, "app.jar")]
    (tmp_path / "setup").mkdir()
    return pack(target, tmp_path / "setup" / target.program("twlaunch").name, files)


STAGES = {"verifier": verifier_stage, "application": application_stage}
