#!/usr/bin/python3
"""Every text the program hands to a message, a label, a caption, a tool tip or a progress comes
through the catalogue: a string literal with a letter in it, put straight into such a call, must
stand inside a lookup (Traduce, TraduceEnContexto, ...), or be a text of the template that a form
translates when it is made (TranslateComponent: the build gathers those texts by making the forms).
Prints each one that does neither and exits 1.

  check_user_texts.py              scan the program's sources
  check_user_texts.py FILE...      scan these files
  check_user_texts.py --self-test  scan a sample of right and wrong texts, expecting the wrong ones
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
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


def self_test():
    import tempfile
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(SAMPLE)
    found = {line for line, _ in unlooked(pathlib.Path(f.name), set())}
    pathlib.Path(f.name).unlink()
    wrong = {i + 1 for i, text in enumerate(SAMPLE.split("\n")) if text.endswith("// wrong")}
    if found != wrong:
        print(f"the scan found lines {sorted(found)} of the sample, the wrong ones are {sorted(wrong)}")
        return 1
    return 0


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
    if not args:
        for key in sorted(set(ALLOWED) - used):
            print(f"allow-list entry no longer needed: {key}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
