#!/usr/bin/python3
"""Checks every message catalogue po/<locale>.po against the template po/lumetra.pot: it compiles
with msgfmt --check (accelerators included), names its language and plural rule in its header,
translates every text of the template (nothing missing, empty or fuzzy), keeps each text's
placeholders, accelerators and outer blanks, ends a label with the language's colon, spaces French punctuation and a number's unit with no-break spaces, keeps the glossary's sense of words that have two, sets Chinese parentheses full-width, gives texts
that name one control or chart series the same words and texts shown together different accelerators, and comes
with the language's glossary. Only the catalogues
that exist are checked."""

import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pocatalogue as po  # noqa: E402


# How a label ending in ":" ends in each language (French: a no-break space before the colon;
# Chinese: the full-width colon); every other language keeps the ASCII colon.
LABEL_COLON = {"fr": "\u00a0:", "zh_CN": "\uff1a", "zh_TW": "\uff1a"}

# Texts that Qt shows together in one menu or dialog, where the program's catalogue gives them their
# words: their accelerator letters differ. The program's own menus are checked on the running
# program (tests/i18n/language_tests.cpp).
SHOWN_TOGETHER = [
    ("&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "Stay on &Top", "&Close"),  # a data window's menu
    ("File &name:", "&Open"),  # the file chooser
    ("File &name:", "&Save"),
    ("&Rename", "&Delete", "Show &hidden files", "&New Folder"),  # the file chooser's context menu
]

# Texts of the template that name one and the same thing and so read the same in a language: one
# control, or a chart series in its legend and the check box that shows it.
SAME_TRANSLATION = [
    ("OK", "O.K."),
    ("Mains Signaling 1V3s", "Mains1V3s"),
    ("Mains Signaling 2V3s", "Mains2V3s"),
    ("Mains Signaling 1%", "Mains1%"),
    ("Mains Signaling 2%", "Mains2%"),
]

# Words whose sense the language's glossary fixes, where the language has another sense for them
# too: such a word stands only in texts whose English says that sense (any of the English words).
# French "enregistrement" is the recording, not the saving of a file ("sauvegarde"); Swedish
# "saknas" says that something is missing, not that it does not apply ("Ej tillgängligt").
# The word of the download dialog's communication log stands only where the English speaks of
# that log: the values an instrument recorded are recorded data, not a log.
FIXED_SENSE = [
    ("fr", "enregistrement", ("record",)),
    ("sv", "saknas", ("missing", "not enough", "no ")),
    ("fr", "journal", ("the log lists",)),
    ("it", "registro", ("the log lists",)),
    ("ro", "jurnal", ("the log lists",)),
    ("de", "protokoll", ("the log lists",)),
    ("ru", "журнал", ("the log lists",)),
    ("pl", "dziennik", ("the log lists",)),
    ("sv", "loggen", ("the log lists",)),
]

# Chinese text sets parentheses full-width and without blanks around them ("保持（Hold）模式"); the
# half-width ones stay only where Qt or a unit needs them (a file filter's "(*.txt)", an axis's "(V)").
CHINESE_PARENTHESES = re.compile(r"[\u4e00-\u9fff] *\((?!\*)[^()]*\) *[\u4e00-\u9fff]")


def chinese_parentheses_faults(locale, entry):
    if not locale.startswith("zh"):
        return []
    return ["%r -> %r: half-width parentheses inside Chinese text" % (entry.msgid, text)
            for text in entry.msgstr if CHINESE_PARENTHESES.search(text)]


def fixed_sense_faults(locale, entry):
    found = []
    for language, word, english in FIXED_SENSE:
        texts = [text for text in entry.msgstr if word in text.lower()]
        if language == locale and texts and not any(w in entry.msgid.lower() for w in english):
            found.append("%r -> %r: %r means what the English does not say" % (entry.msgid, texts[0], word))
    return found


def label_colon_faults(locale, entry):
    colon = LABEL_COLON.get(locale, ":")
    if not entry.msgid.rstrip().endswith(":") or entry.msgstr[0].rstrip().endswith(colon):
        return []
    return ["%r -> %r: a label ends in %r" % (entry.msgid, entry.msgstr[0], colon)]


# French sets a no-break space before "?", "!", ";", ":" and "»" and after "«" (a narrow one will do);
# an ordinary blank there lets a line break strand the sign, and none at all is a typing fault. A
# colon glued between two characters ("hh:mm", "C:") is no punctuation and stays.
FRENCH_SPACED_SIGN = re.compile(r"( [?!;:»]|« |[^\s\u00a0\u202f][?!;»]|«[^\u00a0\u202f])")


# A number and its unit ("100 ms", "%2 mm", "5 %") stay on one line: French sets a no-break space
# between them, as the durations of the glossary have.
FRENCH_NUMBER_UNIT = re.compile(r"(?:%\d+|\d) (?:mm|cm|ms|min|h|j|s|kWh|Wh|W|VA|var|V|A|Hz|%)(?![\w%])")


def french_spacing_faults(locale, entry):
    if locale != "fr":
        return []
    return ["%r -> %r: a no-break space belongs at %r" % (entry.msgid, text, match.group(0))
            for text in entry.msgstr
            for match in list(FRENCH_SPACED_SIGN.finditer(text)) + list(FRENCH_NUMBER_UNIT.finditer(text))][:1]


def accelerator(text):
    text = text.replace("&&", "")
    at = text.find("&")
    return text[at + 1].lower() if 0 <= at < len(text) - 1 else None


def accelerator_faults(translations):
    found = []
    for group in SHOWN_TOGETHER:
        texts = [translations[msgid].msgstr[0] for msgid in group if msgid in translations]
        keys = [accelerator(t) for t in texts]
        clashes = [t for t, k in zip(texts, keys) if k is not None and keys.count(k) > 1]
        if clashes:
            found.append("accelerators clash in %r: %r" % (group, clashes))
    return found


def same_translation_faults(translations):
    found = []
    for group in SAME_TRANSLATION:
        texts = {msgid: translations[msgid].msgstr[0] for msgid in group if msgid in translations}
        if len(set(texts.values())) > 1:
            found.append("one thing, different words: %r" % texts)
    return found


def header_fields(entry):
    return dict(line.split(": ", 1) for line in entry.msgstr[0].split("\n") if ": " in line)


def faults(path):
    locale = os.path.basename(path)[:-3]
    if locale not in po.PLURAL_FORMS:
        return ["not a locale of the program"]
    found = []
    check = subprocess.run(["msgfmt", "--check", "--check-accelerators=&", "-o", os.devnull, path],
                           capture_output=True, text=True)
    if check.returncode != 0:
        found.append("msgfmt --check fails:\n" + check.stderr.strip())
    entries = po.parse(path)
    if not entries or not entries[0].is_header:
        return found + ["no header"]
    fields = header_fields(entries[0])
    if fields.get("Language") != locale:
        found.append("header: Language is %r" % fields.get("Language"))
    if fields.get("Plural-Forms") != po.PLURAL_FORMS[locale]:
        found.append("header: Plural-Forms is %r" % fields.get("Plural-Forms"))
    translations = {po.key(e): e for e in entries[1:] if e.msgid is not None and not e.obsolete}
    for wanted in po.parse(po.TEMPLATE)[1:]:
        entry = translations.get(po.key(wanted))
        if entry is None:
            found.append("%r: missing" % po.key(wanted))
        elif not entry.done:
            found.append("%r: %s" % (po.key(wanted), "fuzzy" if "fuzzy" in entry.flags else "untranslated"))
        else:
            originals = [entry.msgid] + [entry.msgid_plural] * (len(entry.msgstr) - 1)
            for original, text in zip(originals, entry.msgstr):
                reason = po.problem(original, text)
                if reason:
                    found.append("%r -> %r: %s" % (original, text, reason))
            found += label_colon_faults(locale, entry) + french_spacing_faults(locale, entry)
            found += fixed_sense_faults(locale, entry) + chinese_parentheses_faults(locale, entry)
    found += same_translation_faults(translations) + accelerator_faults(translations)
    if not os.path.exists(os.path.join(po.PO_DIR, "glossary", locale + ".md")):
        found.append("po/glossary/%s.md is missing" % locale)
    return found


def main():
    catalogues = sorted(glob.glob(os.path.join(po.PO_DIR, "*.po")))
    failed = False
    for path in catalogues:
        found = faults(path)
        name = os.path.relpath(path, po.ROOT)
        if found:
            failed = True
            print("%s: %d faults (fill with scripts/po-todo and scripts/po-fill)" % (name, len(found)))
            for fault in found[:40]:
                print("  " + fault)
        else:
            print("%s: complete" % name)
    if not catalogues:
        print("no catalogues in po/")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
