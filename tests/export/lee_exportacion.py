#!/usr/bin/env python3
"""Reads a text export of Lumetra with Python's csv module, independently of the program's writer,
and checks it against a dump of the records it came from.

Usage: lee_exportacion.py EXPORT REFERENCE

REFERENCE has one line per record of the exported span, tab-separated:
  time (days since 1899-12-30, repr) <TAB> kind <TAB> channel <TAB> values (comma-separated)
with values min,avg,max for measurements, one value for flicker records and the whole spectrum
(order 0 first) for spectra. Only channels the record holds are listed.

Checks: lines end in CR LF only and the last line has no line end; every row has the header's
field count and a trailing empty field; date and time parse; every cell is a number with three
decimals that matches its record rounded to three places, or is empty exactly where no record of
that time holds the column; every value of the reference whose column is exported is found.
Exit status 0 when everything holds; the faults are printed otherwise.
"""

import csv
import datetime
import io
import re
import sys

EPOCH = datetime.datetime(1899, 12, 30)
PHASES = {"L1": 0, "L2": 1, "L3": 2, "N": 3, "Total": 3}
STATS = {"Min": 0, "Avg": 1, "Max": 2}
# Title stems of the measured quantities: (kind, first channel).
TRIPLES = {
    "Voltage": ("M", 0), "Half Cycle V RMS": ("G", 0), "Peak Voltage": ("Q", 0), "Voltage DC": ("m", 0),
    "Voltage Fundamental": ("d", 0), "Voltage CF": ("J", 0), "Current": ("M", 4), "Half Cycle A RMS": ("G", 4),
    "Peak Current": ("Q", 4), "Current DC": ("m", 4), "Current Fundamental": ("d", 4), "Current CF": ("J", 4),
    "Active Power": ("W", 0), "Reactive Power": ("V", 0), "Apparent Power": ("C", 0),
    "Distortion Power": ("e", 0), "Power Factor": ("1", 0), "DPF": ("2", 0), "Cos Phi": ("3", 0),
    "Active Energy": ("w", 0), "Apparent Energy": ("8", 0), "Reactive Energy": ("v", 0), "THD V": ("H", 0),
    "THD A": ("H", 4), "THD W": ("h", 0), "K-Factor A": ("4", 4), "K-Factor W": ("6", 0),
    "M Signaling1V3s": ("O", 0), "M Signaling2V3s": ("o", 0), "M Signaling1%": ("N", 0),
    "M Signaling2%": ("n", 0),
}
FIXED = {"Frequency": "F", "Unbalance Vn": "U", "Unbalance An": "x", "Unbalance Vpos": "Y", "Unbalance Vneg": "Z",
         "Unbalance Vzero": "X", "Unbalance Apos": "y", "Unbalance Aneg": "z", "Unbalance Azero": "9"}
SINGLES = {"Pst": "K", "Plt": "L", "Pst1min": "k", "PF5": "5"}
SPECTRA = {"Volts Harmonics": ("A", 0), "Amps Harmonics": ("A", 4), "Power Harmonics": ("a", 0),
           "Voltage Harmonic Phase Angle": ("b", 0), "Current Harmonic Phase Angle": ("b", 4),
           "Power Harmonic Phase Angle": ("c", 0)}
CELL = re.compile(r"^-?\d*\.\d{3}$")


def column(title):
    """(kind, channel, index into the record's values) of a column title."""
    m = re.match(r"^(.*?)(\d+) (\S+)$", title)
    if m and m.group(1) in SPECTRA:
        kind, first = SPECTRA[m.group(1)]
        return kind, first + PHASES[m.group(3)], int(m.group(2))
    m = re.match(r"^(\S+)  (\S+)$", title)
    if m and m.group(1) in SINGLES:
        return SINGLES[m.group(1)], PHASES[m.group(2)], 0
    stem, stat = title.rsplit(" ", 1)
    if stem in FIXED:
        return FIXED[stem], 0, STATS[stat]
    stem, phase = stem.rsplit(" ", 1)
    kind, first = TRIPLES[stem]
    return kind, first + PHASES[phase], STATS[stat]


def millis(days):
    return round(days * 86400000)


def main(export_path, reference_path):
    faults = []
    raw = open(export_path, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b"") or b"\r" in raw.replace(b"\r\n", b""):
        faults.append("a line end other than CR LF")
    if raw.endswith(b"\r\n"):
        faults.append("a line end after the last row")

    reference = {}
    for line in open(reference_path, encoding="utf-8"):
        t, kind, channel, values = line.rstrip("\n").split("\t")
        reference[(millis(float(t)), kind, int(channel))] = [float(v) for v in values.split(",")]

    rows = list(csv.reader(io.StringIO(raw.decode("utf-8"), newline=""), delimiter="\t", quoting=csv.QUOTE_NONE))
    header, rows = rows[0], rows[1:]
    if header[:2] != ["Date", "Time"] or header[-1] != "":
        faults.append("header %r" % header[:3])
    columns = [column(t) for t in header[2:-1]]
    exported = {(k, c) for k, c, _ in columns}
    found = set()
    for n, row in enumerate(rows, 2):
        if len(row) != len(header) or row[-1] != "":
            faults.append("line %d has %d fields, the header %d" % (n, len(row), len(header)))
            continue
        moment = datetime.datetime.strptime(row[0] + " " + row[1].split(" ")[0], "%d/%m/%Y %H:%M:%S")
        ms = re.fullmatch(r"\d\d:\d\d:\d\d (\d+)ms", row[1])
        if not ms:
            faults.append("line %d: time %r" % (n, row[1]))
            continue
        t = (moment - EPOCH) // datetime.timedelta(milliseconds=1) + int(ms.group(1))
        for cell, (kind, channel, index) in zip(row[2:-1], columns):
            record = reference.get((t, kind, channel))
            expected = record[index] if record is not None and index < len(record) else None
            if cell == "":
                if expected is not None:
                    faults.append("line %d: empty cell for %s%d[%d]" % (n, kind, channel, index))
                continue
            if not CELL.match(cell) or expected is None or abs(float(cell) - expected) > 0.0005 + 1e-6 * abs(expected):
                faults.append("line %d: %r for %s%d[%d], record %r" % (n, cell, kind, channel, index, expected))
            found.add((t, kind, channel))
    missing = [key for key in reference if key[1:] in exported and key not in found]
    if missing:
        faults.append("%d records not exported, e.g. %r" % (len(missing), missing[:3]))
    if not rows:
        faults.append("no rows")
    for fault in faults[:20]:
        print(fault)
    print("%d rows, %d columns, %d faults" % (len(rows), len(columns), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
