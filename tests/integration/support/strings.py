"""The sources of the launcher's string table (resources/strings), one file
per language: header lines "Key: value" and entries 'ID: "text"'."""
import re

from support.programs import ROOT

STRINGS = ROOT / "resources" / "strings"
ENTRY = re.compile(r'^(\d+):\s*"(.*)"\s*$')
