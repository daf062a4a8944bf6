#!/usr/bin/python3
"""The review's reading aid (scripts/po-review) runs over every entry of the catalogues, in every
language, and shows each entry only inside the messages that put it into one of their places.
Prints each fault and exits 1.
"""
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import pocatalogue as po  # noqa: E402

# (entry, sentences it must be shown in, sentences it must not be shown in), in English.
NAMED = [
    ("the set-up gives no scale for the log, whose records were not converted.",
     ["The downloaded data are damaged: the set-up gives no scale for the log, whose records were not converted."],
     ["%1 records were skipped.", "1 record was skipped."]),
    ("%1 records were skipped.", ["The downloaded data are damaged: %1 records were skipped."], []),
    ("it is a folder", ["The file … could not be opened: it is a folder"], []),
    ("The connection to the recorder broke.",
     ["The connection to the recorder broke. The downloaded data have been kept."], []),
    ("Looking for a paper that fits the pages…", [], ["Drawing: %1"]),
    ("&Open", [], ["The file %1"]),
]


def blocks(output):
    """{English entry: [the English sentences it is shown in]}, and the languages of each entry."""
    shown, languages = {}, {}
    for block in output.split("=" * 100 + "\n")[1:]:
        lines = block.rstrip("\n").split("\n")
        entry = lines[0].removesuffix("   [new]")
        shown[entry], languages[entry], language = [], set(), None
        for line in lines[1:]:
            if line.startswith("  ") and not line.startswith("   "):
                language = line.split()[0]
                languages[entry].add(language)
            elif language == "en" and line.strip().startswith("in "):
                shown[entry].append(line.strip()[3:])
    return shown, languages


def main():
    run = subprocess.run([os.path.join(ROOT, "scripts", "po-review"), "--all"], capture_output=True, text=True)
    if run.returncode != 0:
        print("po-review --all failed:\n" + run.stderr[-3000:])
        return 1
    shown, languages = blocks(run.stdout)
    # An entry of several lines is printed as it is: its first line heads its block.
    template = {po.key(e).split(po.CONTEXT_SEPARATOR)[-1].split("\n")[0]
                for e in po.parse(po.TEMPLATE) if e.msgid and not e.obsolete}
    wanted = {"en"} | {name[:-3] for name in os.listdir(po.PO_DIR) if name.endswith(".po")}
    bad = ["%r: not reviewed" % t for t in sorted(template - set(shown))]
    for entry, sentences in shown.items():
        if languages[entry] != wanted:
            bad.append("%r: reviewed in %s" % (entry, sorted(languages[entry])))
        # An entry is shown only put into a place of a message: the message holds the entry's words.
        bad += ["%r shown in %r, which does not hold it" % (entry, s) for s in sentences if entry not in s]
    for entry, must, must_not in NAMED:
        sentences = shown.get(entry, [])
        bad += ["%r is not shown in %r" % (entry, s) for s in must if s not in sentences]
        bad += ["%r is shown in %r" % (entry, s) for s in sentences for part in must_not if part in s]
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
