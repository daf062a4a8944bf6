"""Reading and writing the message catalogues of po/ for the translators' scripts (po-todo, po-fill).

Only the Python standard library and the gettext tools (msgmerge, msgfmt) are used.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO_DIR = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO_DIR, "lumetra.pot")

# The locales of the program, with the plural rule of each language.
PLURAL_FORMS = {
    "cs": "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
    "de": "nplurals=2; plural=(n != 1);",
    "es": "nplurals=2; plural=(n != 1);",
    "fr": "nplurals=2; plural=(n > 1);",
    "it": "nplurals=2; plural=(n != 1);",
    "pl": "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
    "pt_BR": "nplurals=2; plural=(n > 1);",
    "pt_PT": "nplurals=2; plural=(n != 1);",
    "ro": "nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);",
    "ru": "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
    "sk": "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
    "sv": "nplurals=2; plural=(n != 1);",
    "tr": "nplurals=2; plural=(n != 1);",
    "zh_CN": "nplurals=1; plural=0;",
    "zh_TW": "nplurals=1; plural=0;",
}


PLACEHOLDER = re.compile(r"%(?:\d+|l?[sdiufxc])")


def accelerators(text):
    return len(re.findall(r"&[^&\s]", text.replace("&&", "")))


def _blanks(text):
    return (text[:1].isspace(), text[-1:].isspace())


def problem(msgid, msgstr):
    """Why a translation does not fit its text, or None: it is empty, drops or adds a placeholder,
    changes the number of & accelerators, or loses or adds blanks at the start or end."""
    if not msgstr:
        return "empty translation"
    if sorted(PLACEHOLDER.findall(msgid)) != sorted(PLACEHOLDER.findall(msgstr)):
        return "placeholders differ"
    if accelerators(msgid) != accelerators(msgstr):
        return "number of & accelerators differs"
    if _blanks(msgid) != _blanks(msgstr):
        return "blanks at the start or end differ"
    return None


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def po_path(locale):
    if locale not in PLURAL_FORMS:
        fail("unknown locale %r; the locales are: %s" % (locale, " ".join(sorted(PLURAL_FORMS))))
    return os.path.join(PO_DIR, locale + ".po")


class Entry:
    def __init__(self):
        self.comments = []  # comment lines other than flags and previous texts, as they stand
        self.flags = []
        self.previous = []  # "#|" lines
        self.msgctxt = None
        self.msgid = None
        self.msgid_plural = None
        self.msgstr = []  # one text, or one per plural form
        self.obsolete = []  # "#~" lines of an obsolete entry, as they stand

    @property
    def is_header(self):
        return self.msgid == "" and self.msgctxt is None

    @property
    def done(self):
        return "fuzzy" not in self.flags and bool(self.msgstr) and all(self.msgstr)


# A message with a context is named "context\x04msgid", as gettext keys it in a compiled catalogue.
CONTEXT_SEPARATOR = "\x04"


def key(entry):
    """The name of an entry's message: its msgid, or "context\x04msgid" where it has a context."""
    return entry.msgid if entry.msgctxt is None else entry.msgctxt + CONTEXT_SEPARATOR + entry.msgid


_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def _unquote(text):
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError("not a quoted string: " + text)
    return re.sub(r'\\(.)', lambda m: _ESCAPES.get(m.group(1), m.group(1)), text[1:-1])


def _quote(text):
    text = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")
    lines = text.split("\n")
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    if len(parts) <= 1:
        return '"%s"' % (parts[0] if parts else "")
    return '""\n' + "\n".join('"%s"' % p for p in parts)


def parse(path):
    """The entries of a PO file, in their order."""
    entries = []
    entry = Entry()
    field = None  # (name, index) of the text that continuation lines extend

    def finish():
        nonlocal entry
        if entry.msgid is not None or entry.obsolete:
            entries.append(entry)
        entry = Entry()

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            try:
                if not line.strip():
                    finish()
                    field = None
                elif line.startswith("#~"):
                    entry.obsolete.append(line)
                elif line.startswith("#,"):
                    entry.flags += [flag.strip() for flag in line[2:].split(",") if flag.strip()]
                elif line.startswith("#|"):
                    entry.previous.append(line)
                elif line.startswith("#"):
                    entry.comments.append(line)
                elif line.startswith('"'):
                    name, index = field
                    if name == "msgstr":
                        entry.msgstr[index] += _unquote(line)
                    else:
                        setattr(entry, name, getattr(entry, name) + _unquote(line))
                else:
                    keyword, _, rest = line.partition(" ")
                    if keyword in ("msgctxt", "msgid") and entry.msgid is not None:
                        finish()  # entries not parted by a blank line
                    m = re.fullmatch(r"msgstr\[(\d+)\]", keyword)
                    if m:
                        index = int(m.group(1))
                        entry.msgstr += [""] * (index + 1 - len(entry.msgstr))
                        entry.msgstr[index] = _unquote(rest)
                        field = ("msgstr", index)
                    elif keyword == "msgstr":
                        entry.msgstr = [_unquote(rest)]
                        field = ("msgstr", 0)
                    elif keyword in ("msgctxt", "msgid", "msgid_plural"):
                        setattr(entry, keyword, _unquote(rest))
                        field = (keyword, 0)
                    else:
                        raise ValueError("unknown keyword " + keyword)
            except (ValueError, TypeError) as error:
                fail("%s:%d: %s" % (path, number, error))
    finish()
    return entries


def write(path, entries):
    out = []
    for entry in entries:
        block = list(entry.comments)
        if entry.flags:
            block.append("#, " + ", ".join(entry.flags))
        block += entry.previous
        if entry.msgid is not None:
            if entry.msgctxt is not None:
                block.append("msgctxt " + _quote(entry.msgctxt))
            block.append("msgid " + _quote(entry.msgid))
            if entry.msgid_plural is not None:
                block.append("msgid_plural " + _quote(entry.msgid_plural))
                for index, text in enumerate(entry.msgstr):
                    block.append("msgstr[%d] %s" % (index, _quote(text)))
            else:
                block.append("msgstr " + _quote(entry.msgstr[0] if entry.msgstr else ""))
        block += entry.obsolete
        out.append("\n".join(block))
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n\n".join(out) + "\n")
    os.replace(path + ".tmp", path)


def merged_with_template(path):
    """The entries of a catalogue brought up to date with the template (the file stays as it is)."""
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "merged.po")
        subprocess.run(["msgmerge", "--quiet", "--no-wrap", "-o", target, path, TEMPLATE], check=True)
        return parse(target)


def set_header_field(header, name, value):
    lines = [line for line in header.msgstr[0].split("\n") if line]
    lines = [line for line in lines if not line.startswith(name + ":")] + ["%s: %s" % (name, value)]
    header.msgstr[0] = "\n".join(lines) + "\n"


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)
