#!/usr/bin/python3
"""Every text the program hands to a message, a label, a caption, a tool tip or a progress comes
through the catalogue: a string literal with a letter in it, put straight into such a call, must
stand inside a lookup (Traduce, TraduceEnContexto, ...), or be a text of the template that a form
translates when it is made (TranslateComponent: the build gathers those texts by making the forms).
And a text fills its places in one pass: in `.arg(name).arg(n)` the second pass fills a "%1" that
the name brought with it, so a chained `.arg` is allowed only after a number.
Prints each fault and exits 1.

  check_user_texts.py              scan the program's sources
  check_user_texts.py FILE...      scan these files
  check_user_texts.py --self-test  scan a sample of right and wrong texts, expecting the wrong ones
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import poplaces  # noqa: E402
SKIPPED = {"tests", "fuzz", "bench", "tools", "examples", ".git"}  # none of them the program

# The calls whose text reaches the user, and the assignments of a message's text.
SHOWN = re.compile(
    r"\b(setWindowTitle|setText|setLabelText|setToolTip|setStatusTip|setWhatsThis|setPlaceholderText|setTitle"
    r"|setTabText|setItemText|setCancelButtonText|showMessage|ShowMessage|Avisa|Aviso|Estado|addItem|addItems|setHeaderLabels"
    r"|AvanceTrabajo|QProgressDialog|QLabel|QPushButton|QCheckBox|QRadioButton|QGroupBox|QAction"
    r"|information|warning|critical|question)\s*\("
    r"|\.(texto|titulo)\s*="
    # A text made for the user elsewhere: words in a string, its places filled later (.arg).
    r"|(?P<built>\b(QString|QStringLiteral|fromUtf8|fromLatin1|fromLocal8Bit)\s*\()")
# In a text made elsewhere, only words count: names of objects, fonts, paths and formats are no text.
WORDS = re.compile(r"[A-Za-z]{2,} [A-Za-z]{2,}")
# The lookups: a literal inside one of them comes from the catalogue.
LOOKUPS = {"Traduce", "TraduceEnContexto", "PorTraducir", "PorTraducirEnContexto", "TraduceCompuesto", "tr",
           "translate",  # Qt's own catalogues, for Qt's own texts
           "Cadena", "TextoPrincipal", "CadenaPrincipal"}  # the dialogs' lookups of the main form's texts
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')

# Literals that are no words of a language, each with its reason: a literal allowed anywhere, or
# (file, literal), or (file, "*") for every literal of a file.
ALLOWED = {
    '"Lumetra"': "the program's name, the title of its boxes",
    ("ui/VAMO_vp.cpp", '"Lumetra "'): "the program's name before its version, the main window's title",
    ("ui/VAMO_vp.cpp", '"Zavik Lumetra "'): "the maker's and the program's names before the version (About)",
    ("ui/VAMO_vp.cpp", '"ZAVIK RQM620"'): "an instrument's name",
    ("charts/DibujaDips.cpp", '"Arial Narrow"'): "a font's name",
    ("platform/Fuentes.cpp", '"Arial Narrow"'): "a font's name",
    ("platform/Fuentes.cpp", '"Liberation Sans"'): "a font's name",
    ("platform/Fuentes.cpp", '"Liberation Sans Narrow"'): "a font's name",
    ("charts/DibujaFrecuencia.cpp", '"dd/mm/yyy hh:nn:ss"'): "a date pattern, its text the date's",
    ("ui/VAMO_vh.cpp", '"ddddd"'): "a date pattern, its text the date's",
    ("ui/VAMO_vh.cpp", '"Sin nombre por ahora..."'): "replaced by the file's name before the window shows",
    ("report/VAMO_dlgreport_paginas.cpp", '"Hola, este es un nombre"'): "a sample that measures a line, never shown",
    ("report/LienzoImpresion.cpp", "*"): "the measuring canvas's findings, for the tests, never shown",
}


def template_texts():
    """The texts of the catalogue template, as the code writes them between quotes."""
    pot = (ROOT / "po" / "lumetra.pot").read_text(encoding="utf-8")
    return {m.group(1) for m in re.finditer(r'^msgid "(.*)"$', pot, re.M)}


def code_only(text):
    """The text with comments blanked out (same length, so offsets hold)."""
    out = list(text)
    for m in re.finditer(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', text, re.S):
        if m.group(0).startswith("/"):
            out[m.start():m.end()] = re.sub(r"[^\n]", " ", m.group(0))
    return "".join(out)


def argument_end(code, start):
    """Where the call's arguments opened at `start` end (or the assignment's statement)."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c == '"':
            i = LITERAL.match(code, i).end()
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return i
        elif c == ";" and depth <= 0:
            return i
        i += 1
    return len(code)


def enclosing_call(code, start, pos):
    """The name of the innermost call around `pos` that opened after `start`."""
    depth = 0
    i = pos - 1
    while i >= start:
        c = code[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                name = re.search(r"([A-Za-z_][A-Za-z_0-9]*)\s*$", code[:i])
                return name.group(1) if name else ""
            depth -= 1
        i -= 1
    return ""


def unlooked(path, template):
    text = path.read_text(encoding="utf-8", errors="replace")
    code = code_only(text)
    found = []
    for m in SHOWN.finditer(code):
        open_at = m.end() - 1 if m.group(0).endswith("(") else m.end()
        end = argument_end(code, open_at)
        for lit in LITERAL.finditer(code, open_at, end):
            if not re.search(r"[A-Za-z]{2}", lit.group(0)):
                continue  # punctuation, placeholders, numbers
            if m.group("built") and not WORDS.search(lit.group(0)):
                continue
            if enclosing_call(code, open_at, lit.start()) in LOOKUPS or lit.group(0)[1:-1] in template:
                continue
            line = code.count("\n", 0, lit.start()) + 1
            found.append((line, lit.group(0)))
    return sorted(set(found))


# What a chained `.arg` may follow: a number, which brings no "%" with it.
NUMBER_TYPES = (r"(?:unsigned|signed|short|int|long|double|float|bool|char|std::size_t|size_t|qsizetype|qint64"
                r"|quint64|qint32|quint32|std::u?int(?:8|16|32|64)_t|u?int(?:8|16|32|64)_t)")
NUMBER = re.compile(r"\s*(?:[-+]?\d[\w.']*|QString::number\s*\(.*|static_cast<" + NUMBER_TYPES + r">\s*\(.*)\s*",
                    re.S)
ARG = re.compile(r"\.\s*arg\s*\(")


def numbers_declared(code):
    """The names that the file declares with a type of number."""
    return set(re.findall(r"\b" + NUMBER_TYPES + r"(?:\s+const)?\s*&?\s+([A-Za-z_]\w*)\s*[=;,){]", code))


def chained_args(path):
    """The `.arg` calls that fill a text whose places an earlier pass filled with other than a number:
    `.arg(a).arg(b)`, and `t = t.arg(...)` (a pass in a loop)."""
    code = code_only(path.read_text(encoding="utf-8", errors="replace"))
    numbers = numbers_declared(code)
    found = []
    for m in ARG.finditer(code):
        open_at = m.end() - 1
        end = argument_end(code, open_at)
        if not ARG.match(code, end + 1) and not re.match(r"\s*\.\s*arg\s*\(", code[end + 1:end + 200]):
            continue
        first = (poplaces.arguments(code, open_at) or [""])[0].strip()
        if NUMBER.fullmatch(first) or first in numbers:
            continue
        found.append((code.count("\n", 0, m.start()) + 1, f".arg({first}) is followed by another .arg"))
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*=\s*\1\s*\.\s*arg\s*\(", code):
        found.append((code.count("\n", 0, m.start()) + 1, f"{m.group(1)} is filled again by .arg"))
    return found


def sources():
    for path in sorted(ROOT.rglob("*")):
        rel = path.relative_to(ROOT)
        if SKIPPED & set(rel.parts) or rel.parts[0].startswith("build") or path.suffix not in (".cpp", ".h"):
            continue
        yield path


# Each line ending in "// wrong" must be found, no other.
SAMPLE = r"""
void F(QWidget* w, int n) {
    ShowMessage(w, "The file could not be opened.");  // wrong
    ShowMessage(w, Traduce("The file could not be opened."));
    label->setText(QString("%1 records").arg(n));  // wrong
    label->setText(Traduce("%1 records").arg(n));
    aviso.texto = TraduceEnContexto("save", "it is a folder") + ": " + motivo;
    aviso.texto = QStringLiteral("Disk full") + motivo;  // wrong
    return QString("The file %1 holds no records.").arg(f);  // wrong
    progress->setLabelText(QString::number(n) + " %");
    // ShowMessage(w, "a comment is no text");
    setObjectName("NameOfAnObject");
}
"""

# Each line ending in "// chained" must be found by the scan of chained `.arg`, no other.
SAMPLE_CHAINED = r"""
QString G(const QString& name, int n, const Reason& r) {
    QString a = Traduce("%1 of %2").arg(name).arg(n);  // chained
    QString b = Traduce("%1 of %2").arg(name, QString::number(n));
    QString c = Traduce("%1 (%2) at %3").arg(name, r.text)  // chained
                    .arg(r.count);
    QString d = Traduce("%1 of %2").arg(n).arg(name);
    QString e = Traduce("%1 of %2").arg(QString::number(r.count)).arg(name);
    QString f = Traduce("%1 of %2").arg(r.count).arg(name);  // chained
    QString g = Traduce("%1 at %2 pt").arg(name).arg(2.5, 0, 'f', 1);  // chained
    QString h = Traduce("%1 of %2").arg(static_cast<int>(r.count)).arg(name);
    for (const QString& p : parts) h = h.arg(p);  // chained
    return QStringLiteral("[%1, %2]").arg(3).arg(name);
}
"""


def self_test():
    import tempfile
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(SAMPLE)
    found = {line for line, _ in unlooked(pathlib.Path(f.name), set())}
    pathlib.Path(f.name).unlink()
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(SAMPLE_CHAINED)
    chained = {line for line, _ in chained_args(pathlib.Path(f.name))}
    pathlib.Path(f.name).unlink()
    bad = 0
    for what, sample, lines, mark in (("texts", SAMPLE, found, "// wrong"),
                                      ("chained .arg", SAMPLE_CHAINED, chained, "// chained")):
        wrong = {i + 1 for i, text in enumerate(sample.split("\n")) if text.endswith(mark)}
        if lines != wrong:
            print(f"the scan of {what} found lines {sorted(lines)} of its sample, the wrong ones are {sorted(wrong)}")
            bad += 1
    return 1 if bad else 0


def main(args):
    if args == ["--self-test"]:
        return self_test()
    paths = [pathlib.Path(a) for a in args] if args else list(sources())
    bad = 0
    used = set()
    template = template_texts()
    for path in paths:
        rel = str(path.resolve().relative_to(ROOT)) if path.resolve().is_relative_to(ROOT) else str(path)
        for line, literal in unlooked(path, template):
            allowed = [k for k in (literal, (rel, literal), (rel, "*")) if k in ALLOWED]
            if allowed:
                used.update(allowed)
                continue
            print(f"{rel}:{line}: {literal} is shown without the catalogue")
            bad += 1
        for line, what in chained_args(path):
            print(f"{rel}:{line}: {what}: fill the text in one pass (a number as QString::number)")
            bad += 1
    if not args:
        for key in sorted(set(ALLOWED) - used):
            print(f"allow-list entry no longer needed: {key}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
