"""The launcher's texts in the user's language, on both targets."""

import pytest

from support.strings import ENTRY, STRINGS

MISSING_LOG_ID = 14


def source_language(name):
    """Headers and texts of one string-table source file."""
    headers, texts = {}, {}
    for line in (STRINGS / (name + ".txt")).read_text(encoding="utf-8").splitlines():
        entry = ENTRY.match(line)
        if entry:
            text = entry.group(2)
            text = text.replace('\\"', '"').replace("\\n", "\n").replace("\\\\", "\\")
            texts[int(entry.group(1))] = text
        elif ":" in line and not line.startswith("#"):
            key, value = line.split(":", 1)
            headers[key.strip()] = value.strip()
    return headers, texts


def first_line(result, encoding="utf-8"):
    """The first line of standard error, where a run's failure messages go."""
    return result.raw_stderr.decode(encoding, "replace").replace("\r\n", "\n").split("\n")[0]


def test_english_without_a_locale(launcher):
    _, english = source_language("en")
    result = launcher(["-tw:log"])
    assert first_line(result) == english[MISSING_LOG_ID]


def test_german_with_lc_all(launcher):
    headers, german = source_language("de")
    result = launcher(["-tw:log"], env={"LC_ALL": "de_DE.UTF-8"})
    if launcher.target.is_wine:
        # The Windows build writes the ANSI code page of the language.
        assert headers["codepage"] == "1252"
        expected = german[MISSING_LOG_ID].encode("cp1252")
        assert result.raw_stderr.split(b"\r\n")[0] == expected
    else:
        assert first_line(result) == german[MISSING_LOG_ID]
    assert "für" in german[MISSING_LOG_ID]


@pytest.mark.parametrize("locale, name", [
    ("de_AT.UTF-8", "de"),
    ("es_MX.UTF-8", "es"),
    ("fr_CA.UTF-8", "fr"),
    ("nn_NO.UTF-8", "no"),
    ("pt_AO.UTF-8", "pt_PT"),
    ("zh_HK.UTF-8", "zh_TW"),
    ("zh_SG.UTF-8", "zh_CN"),
])
def test_regional_locales_get_their_language(launcher, locale, name):
    # Both builds pick the same language for the same locale.
    headers, texts = source_language(name)
    result = launcher(["-tw:log"], env={"LC_ALL": locale})
    if launcher.target.is_wine:
        expected = texts[MISSING_LOG_ID].encode("cp" + headers["codepage"])
        assert result.raw_stderr.split(b"\r\n")[0] == expected
    else:
        assert first_line(result) == texts[MISSING_LOG_ID]


def all_languages():
    return sorted(path.stem for path in STRINGS.glob("*.txt"))


# Natively only: Wine switches languages only for locales the system has.
@pytest.mark.parametrize("target", ["native"], indirect=True)
@pytest.mark.parametrize("name", all_languages())
def test_every_language_is_chosen_by_its_locale_natively(target, name):
    headers, texts = source_language(name)
    locale = headers["locales"].split()[0]
    if "_" not in locale:
        locale += "_XX"
    result = target.run(target.program("twlaunch"), ["-tw:log"],
                        env={"LC_ALL": locale + ".UTF-8"})
    assert first_line(result) == texts[MISSING_LOG_ID]


@pytest.mark.parametrize("env, language", [
    ({"LC_ALL": "de_DE.UTF-8", "LC_MESSAGES": "fr_FR.UTF-8", "LANG": "it_IT.UTF-8"}, "de"),
    ({"LC_ALL": "", "LC_MESSAGES": "fr_FR.UTF-8", "LANG": "it_IT.UTF-8"}, "fr"),
    ({"LANG": "it_IT.UTF-8"}, "it"),
    ({"LC_ALL": "C", "LANG": "it_IT.UTF-8"}, "en"),
    ({"LANG": "xx_YY.UTF-8"}, "en"),
], ids=["lc-all", "lc-messages", "lang", "c-locale", "unknown"])
@pytest.mark.parametrize("target", ["native"], indirect=True)
def test_locale_variables_in_order_natively(target, env, language):
    _, texts = source_language(language)
    result = target.run(target.program("twlaunch"), ["-tw:log"], env=env)
    assert first_line(result) == texts[MISSING_LOG_ID]


def test_german_failure_text_is_logged_in_german(launcher, tmp_path):
    _, german = source_language("de")
    log = tmp_path / "run.log"
    # A missing input file fails with message 29 behind message 8.
    launcher(["-tw:log", launcher.target.path(log), "-tw:in", "missing.tag"],
             env={"LC_ALL": "de_DE.UTF-8"})
    # The run log is in UTF-8 on both targets, whatever the ANSI code page.
    logged = log.read_bytes().decode("utf-8").splitlines()
    assert logged[1] == "ERROR: " + german[29]
