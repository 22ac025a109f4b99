"""The shared helpers and constants of the integration tests, one module per
job: programs (the builds and how to run them), wine (Wine settings for
one test), packing (launcher files built with twpack or by hand), jvms
(JVM homes, descriptors and the stand-in's reports), actions (runs of the
input-file actions) and strings (the string table's sources). Tests import
from here, never from each other or from conftest."""
