"""Where the program shows a catalogue entry: the messages with placeholders that carry it, and at
which placeholder, found in the program's sources. For po-review and the catalogue tests.

An entry looked up where it is used (Traduce("...")) is shown inside the messages with placeholders
looked up in the same function (else in the same file), at each of their placeholders in turn. An
entry kept in a table (PorTraducir("...")) is shown where the table's words are put: the function
of its file that looks a text of the table up (TraduceMotivoLectura, ...) is followed to each of its
callers, and a message there carries the entry at the placeholder that the function's text fills
(`.arg(fichero, TraduceMotivoLectura(m))`, or through a variable that holds it).
"""

import re
import subprocess

# A lookup with literals: its context, and its text (adjacent literals, which the compiler joins).
LOOKUP = re.compile(r'\b(?:Traduce|PorTraducir)(EnContexto)?\s*\(\s*(?:"((?:[^"\\]|\\.)*)"\s*,\s*)?'
                    r'((?:"(?:[^"\\]|\\.)*"\s*)+)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
SLOT = re.compile(r"%(\d)")
# A lookup of a text that a table holds: its argument no literal.
TABLE_LOOKUP = re.compile(r'\bTraduce(?:EnContexto)?\s*\(\s*[A-Za-z_]')
MARKED = re.compile(r'\bPorTraducir(?:EnContexto)?\s*\(')
CONTEXT_SEPARATOR = "\x04"


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True, check=True).stdout


def sources(root, revision=None):
    """{path: text} of the program's sources (tests, fuzz targets and benchmarks left out) at a
    revision, or in the working tree; read once, with one git process for a revision."""
    listed = git(root, "ls-files", "*.cpp", "*.h") if revision is None else \
        git(root, "ls-tree", "-r", "--name-only", revision)
    paths = [p for p in listed.split("\n")
             if p.endswith((".cpp", ".h")) and not p.startswith(("tests/", "fuzz/", "bench/"))]
    if revision is None:
        texts = {}
        for p in paths:
            try:
                texts[p] = open(f"{root}/{p}", encoding="utf-8").read()
            except FileNotFoundError:
                pass
        return texts
    batch = subprocess.run(["git", "-C", root, "cat-file", "--batch"], input="".join(
        "%s:%s\n" % (revision, p) for p in paths).encode(), capture_output=True, check=True).stdout
    texts = {}
    at = 0
    for p in paths:
        header_end = batch.index(b"\n", at)
        size = int(batch[at:header_end].split()[2])
        texts[p] = batch[header_end + 1:header_end + 1 + size].decode("utf-8", "replace")
        at = header_end + 1 + size + 1
    return texts


def c_literal(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")


def unescape(literal):
    return literal.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("latin-1").decode("utf-8")


def function_around(lines, index):
    """(first, last) line of the function (or table) that holds line `index`: from the line at the
    left margin above it to the closing brace at the left margin below it."""
    start = index
    while start > 0 and not re.match(r"[A-Za-z_]", lines[start]):
        start -= 1
    end = index
    while end + 1 < len(lines) and not lines[end].startswith("}"):
        end += 1
    return start, end


def key_of(match):
    text = unescape("".join(LITERAL.findall(match.group(3))))
    return text if match.group(2) is None else unescape(match.group(2)) + CONTEXT_SEPARATOR + text


def arguments(code, open_at):
    """The top-level arguments of the call whose "(" is at `open_at`."""
    parts, depth, start, i = [], 0, open_at + 1, open_at
    while i < len(code):
        c = code[i]
        if c == '"':
            i = re.compile(r'"(?:[^"\\\n]|\\.)*"').match(code, i).end()
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return parts + [code[start:i]]
        elif c == "," and depth == 1:
            parts.append(code[start:i])
            start = i + 1
        i += 1
    return parts


def slots_filled_by(code, lookup_end, holds):
    """The placeholders that the `.arg` after a lookup fills with an argument for which `holds` is
    true: the first `.arg` of the lookup's statement, its n-th argument at the n-th placeholder."""
    statement_end = code.find(";", lookup_end)
    arg = re.compile(r"\.\s*arg\s*\(").search(code, lookup_end, statement_end if statement_end >= 0 else len(code))
    if not arg:
        return set()
    return {str(n + 1) for n, a in enumerate(arguments(code, arg.end() - 1)) if holds(a)}


def table_translators(text):
    """The names of the functions of a file that look up a text that a table holds."""
    lines = text.split("\n")
    names = set()
    for m in TABLE_LOOKUP.finditer(text):
        first, _ = function_around(lines, text.count("\n", 0, m.start()))
        name = re.search(r"([A-Za-z_]\w*)\s*\(", lines[first])
        if name:
            names.add(name.group(1))
    return names


def carried_by_callers(names, files, key):
    """[(message key, {placeholder})] of the messages that carry what the functions `names` give."""
    found = []
    call = re.compile(r"\b(%s)\s*\(" % "|".join(map(re.escape, sorted(names))))
    for text in files.values():
        if not call.search(text):
            continue
        lines = text.split("\n")
        scopes = set()
        for m in call.finditer(text):
            first, last = function_around(lines, text.count("\n", 0, m.start()))
            if not re.search(r"\b(%s)\s*\(" % "|".join(names), lines[first]):  # not the function itself
                scopes.add((first, last))
        for first, last in sorted(scopes):
            scope = "\n".join(lines[first:last + 1])
            held = set(re.findall(r"\b([A-Za-z_]\w*)\s*=\s*(?:%s)\s*\(" % "|".join(names), scope))
            holds = (lambda a: bool(call.search(a)) or any(re.search(r"\b%s\b" % v, a) for v in held))
            for m in LOOKUP.finditer(scope):
                sentence = key_of(m)
                if not SLOT.search(sentence) or sentence == key:
                    continue
                slots = slots_filled_by(scope, m.end(), holds)
                if slots:
                    found.append((sentence, slots))
    return found


def carriers(key, files):
    """[(message key, {placeholder} or None for each in turn)] of the messages that show the entry."""
    msgid = key.split(CONTEXT_SEPARATOR)[-1]
    literal = c_literal(msgid)
    needle = '"' + (literal if len(literal) <= 60 else literal[:60])
    found = []

    def add(sentence, slots):
        if all(s != sentence for s, _ in found):
            found.append((sentence, slots))

    for text in files.values():
        if needle not in text:
            continue
        lines = text.split("\n")
        for index, line in enumerate(lines):
            if needle not in line:
                continue
            near = (lines[index - 1] if index else "") + line
            if CONTEXT_SEPARATOR in key and '"%s"' % c_literal(key.split(CONTEXT_SEPARATOR)[0]) not in near:
                continue  # the same words in another context
            if MARKED.search(near):
                for sentence, slots in carried_by_callers(table_translators(text) or {"-"}, files, key):
                    add(sentence, slots)
                continue
            first, last = function_around(lines, index)
            for scope in ("\n".join(lines[first:last + 1]), text):
                keys = [key_of(m) for m in LOOKUP.finditer(scope)]
                keys = [k for k in dict.fromkeys(keys) if SLOT.search(k.split(CONTEXT_SEPARATOR)[-1]) and k != key]
                if keys:
                    for k in keys[:6]:
                        add(k, None)
                    break
    return found
