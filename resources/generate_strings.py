#!/usr/bin/env python3
"""Turns the per-language string files into the launcher's string table.

  generate_strings.py rc  OUTPUT FILE...   Windows resource script
  generate_strings.py cpp OUTPUT FILE...   compiled-in table for the POSIX build

Each input file has "key: value" header lines (language, sublanguage,
codepage, locales, and optionally aliases) and "id: "text"" lines; see
strings/en.txt. "aliases" names further sublanguages of the same language
whose users get these texts too: the Windows loader finds a resource by exact
language, then by the language with the neutral sublanguage, then falls back
to English, so without them a user of, say, Austrian German would see English.
"""
import os
import re
import sys

LANGUAGES = {
    "LANG_NEUTRAL": 0x00, "LANG_BULGARIAN": 0x02, "LANG_CHINESE": 0x04,
    "LANG_CZECH": 0x05, "LANG_DANISH": 0x06, "LANG_GERMAN": 0x07,
    "LANG_GREEK": 0x08, "LANG_ENGLISH": 0x09, "LANG_SPANISH": 0x0A,
    "LANG_FINNISH": 0x0B, "LANG_FRENCH": 0x0C, "LANG_HUNGARIAN": 0x0E,
    "LANG_ITALIAN": 0x10, "LANG_JAPANESE": 0x11, "LANG_KOREAN": 0x12,
    "LANG_DUTCH": 0x13, "LANG_NORWEGIAN": 0x14, "LANG_POLISH": 0x15,
    "LANG_PORTUGUESE": 0x16, "LANG_ROMANIAN": 0x18, "LANG_RUSSIAN": 0x19,
    "LANG_CROATIAN": 0x1A, "LANG_SLOVAK": 0x1B, "LANG_SWEDISH": 0x1D,
    "LANG_TURKISH": 0x1F, "LANG_SLOVENIAN": 0x24,
}

SUBLANGUAGES = {
    "SUBLANG_NEUTRAL": 0x00, "SUBLANG_DEFAULT": 0x01,
    "SUBLANG_CHINESE_TRADITIONAL": 0x01, "SUBLANG_CHINESE_SIMPLIFIED": 0x02,
    "SUBLANG_ENGLISH_US": 0x01, "SUBLANG_GERMAN": 0x01, "SUBLANG_SPANISH": 0x01,
    "SUBLANG_FRENCH": 0x01, "SUBLANG_ITALIAN": 0x01, "SUBLANG_DUTCH": 0x01,
    "SUBLANG_NORWEGIAN_BOKMAL": 0x01, "SUBLANG_KOREAN": 0x01,
    "SUBLANG_PORTUGUESE_BRAZILIAN": 0x01, "SUBLANG_PORTUGUESE": 0x02,
    "SUBLANG_CROATIAN_CROATIA": 0x01, "SUBLANG_SWEDISH": 0x01,
    "SUBLANG_CHINESE_HONGKONG": 0x03, "SUBLANG_CHINESE_SINGAPORE": 0x04,
    "SUBLANG_CHINESE_MACAU": 0x05,
}

ENTRY = re.compile(r'^(\d+):\s*"(.*)"\s*$')
HEADER = re.compile(r'^([a-z]+):\s*(.*?)\s*$')


class Language:
    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.headers = {}
        self.texts = {}


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in 'n"\\':
                sys.exit(f"{where}: bad escape in text")
            out.append({"n": "\n", '"': '"', "\\": "\\"}[text[i + 1]])
            i += 2
            continue
        if c == '"':
            sys.exit(f"{where}: unescaped double quote in text")
        out.append(c)
        i += 1
    return "".join(out)


def read_language(path):
    lang = Language(path)
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            where = f"{path}:{number}"
            if not line.strip() or line.startswith("#"):
                continue
            entry = ENTRY.match(line)
            if entry:
                string_id = int(entry.group(1))
                if string_id in lang.texts:
                    sys.exit(f"{where}: id {string_id} given twice")
                lang.texts[string_id] = unescape(entry.group(2), where)
                continue
            header = HEADER.match(line)
            if header:
                lang.headers[header.group(1)] = header.group(2)
                continue
            sys.exit(f"{where}: cannot read this line")
    for key in ("language", "sublanguage", "codepage", "locales"):
        if key not in lang.headers:
            sys.exit(f"{path}: header '{key}' is missing")
    if lang.headers["language"] not in LANGUAGES:
        sys.exit(f"{path}: unknown language {lang.headers['language']}")
    if lang.headers["sublanguage"] not in SUBLANGUAGES:
        sys.exit(f"{path}: unknown sublanguage {lang.headers['sublanguage']}")
    for alias in lang.headers.get("aliases", "").split():
        if alias not in SUBLANGUAGES:
            sys.exit(f"{path}: unknown sublanguage {alias} in aliases")
    codepage = "cp" + lang.headers["codepage"]
    for string_id, text in lang.texts.items():
        try:
            text.encode(codepage)
        except UnicodeEncodeError as error:
            sys.exit(f"{path}: text {string_id} does not fit code page {codepage}: {error}")
    return lang


def rc_literal(text):
    # Wide literals with UTF-16 escapes: the resource compiler stores them
    # as they are, and LoadStringA converts them to the user's code page.
    parts = []
    for c in text:
        code = ord(c)
        if c == '"':
            parts.append('""')
        elif 0x20 <= code < 0x7F and c != "\\":
            parts.append(c)
        else:
            encoded = c.encode("utf-16-le")
            for k in range(0, len(encoded), 2):
                parts.append("\\x%04x" % (encoded[k] | encoded[k + 1] << 8))
    return 'L"' + "".join(parts) + '"'


def resource_languages(lang):
    """The (language, sublanguage) ids that carry this language's texts."""
    primary = LANGUAGES[lang.headers["language"]]
    sublanguages = [lang.headers["sublanguage"]] + lang.headers.get("aliases", "").split()
    return [(primary, SUBLANGUAGES[name]) for name in sublanguages]


def write_rc(languages, output):
    lines = ["// Generated from resources/strings/*.txt; do not edit.", ""]
    owners = {}
    for lang in languages:
        for ids in resource_languages(lang):
            if ids in owners:
                sys.exit(f"{lang.path}: language 0x%02X, 0x%02X is also given by {owners[ids]}" % ids)
            owners[ids] = lang.path
            lines.append(f"// {lang.name}")
            lines.append("LANGUAGE 0x%02X, 0x%02X" % ids)
            lines.append("STRINGTABLE")
            lines.append("BEGIN")
            for string_id in sorted(lang.texts):
                lines.append(f"  {string_id}, {rc_literal(lang.texts[string_id])}")
            lines.append("END")
            lines.append("")
    return "\n".join(lines)


def cpp_literal(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C) or byte < 0x20 or byte >= 0x7F or byte == 0x3F:
            out.append("\\%03o" % byte)
        else:
            out.append(chr(byte))
    return '"' + "".join(out) + '"'


def write_cpp(languages, output):
    lines = [
        "// Generated from resources/strings/*.txt; do not edit.",
        '#include "platform/string_table.h"',
        "",
        "namespace tw::sys {",
        "namespace {",
        "",
    ]
    for index, lang in enumerate(languages):
        lines.append(f"const StringTableEntry texts{index}[] = {{")
        for string_id in sorted(lang.texts):
            lines.append(f"    {{{string_id}, {cpp_literal(lang.texts[string_id])}}},")
        lines.append("};")
        lines.append("")
    lines.append("const StringTableLanguage languages[] = {")
    for index, lang in enumerate(languages):
        locales = lang.headers["locales"].split()
        locale_list = ", ".join(cpp_literal(l) for l in locales)
        lines.append(f"    {{{cpp_literal(lang.name)}, {{{locale_list}}}, texts{index}, "
                     f"sizeof(texts{index}) / sizeof(texts{index}[0])}},")
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("const StringTableLanguage* stringTableLanguages() { return languages; }")
    lines.append(f"int stringTableLanguageCount() {{ return {len(languages)}; }}")
    lines.append("")
    lines.append("}  // namespace tw::sys")
    lines.append("")
    return "\n".join(lines)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("rc", "cpp"):
        sys.exit(__doc__)
    mode, output, sources = sys.argv[1], sys.argv[2], sorted(sys.argv[3:])
    languages = [read_language(path) for path in sources]
    # English first: it is the fallback of the POSIX table.
    languages.sort(key=lambda lang: (lang.name != "en", lang.name))
    text = write_rc(languages, output) if mode == "rc" else write_cpp(languages, output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="ascii", newline="\n") as target:
        target.write(text)


if __name__ == "__main__":
    main()
