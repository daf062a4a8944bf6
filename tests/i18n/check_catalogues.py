#!/usr/bin/python3
"""Checks every message catalogue po/<locale>.po against the template po/lumetra.pot: it compiles
with msgfmt --check (accelerators included), names its language and plural rule in its header,
translates every text of the template (nothing missing, empty or fuzzy), keeps each text's
placeholders, accelerators and outer blanks, and comes with the language's glossary. Only the
catalogues that exist are checked."""

import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pocatalogue as po  # noqa: E402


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
