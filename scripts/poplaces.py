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
# The catalogue's own lookups: a table of the file that defines them reaches no message through them.
LOOKUP_FUNCTIONS = {"Traduce", "TraduceEnContexto"}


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


SIMPLE_ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v",
                  "\\": b"\\", '"': b'"', "'": b"'", "?": b"?"}
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)", re.S)


def unescape(literal):
    """The text of a C++ literal's characters: the source's characters as they are (UTF-8), its
    escapes as the compiler reads them (a \\x or octal escape is one byte of the UTF-8 text)."""
    out, at = bytearray(), 0
    for m in ESCAPE.finditer(literal):
        out += literal[at:m.start()].encode("utf-8")
        code = m.group(1)
        if code[0] == "x":
            out.append(int(code[1:], 16) & 0xFF)
        elif code[0] in "01234567":
            out.append(int(code, 8) & 0xFF)
        elif code[0] in "uU":
            out += chr(int(code[1:], 16)).encode("utf-8")
        else:
            out += SIMPLE_ESCAPES.get(code, code.encode("utf-8"))
        at = m.end()
    out += literal[at:].encode("utf-8")
    return out.decode("utf-8", "replace")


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
    return names - LOOKUP_FUNCTIONS


LAMBDA = re.compile(r"\b([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*\(([^)]*)\)")


def lambda_parameters(scope, holds):
    """The parameters of the lambdas of `scope` that a call of the lambda hands something for
    which `holds` is true (`avisa(TraduceMotivoGrabacion(error))` for `[](const QString& motivo)`)."""
    found = set()
    for m in LAMBDA.finditer(scope):
        parameters = [re.findall(r"\w+", p)[-1] for p in m.group(2).split(",") if re.findall(r"\w+", p)]
        for call in re.finditer(r"\b%s\s*\(" % re.escape(m.group(1)), scope[m.end():]):
            for n, a in enumerate(arguments(scope, m.end() + call.end() - 1)):
                if n < len(parameters) and holds(a):
                    found.add(parameters[n])
    return found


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
            held |= lambda_parameters(scope, holds)
            for m in LOOKUP.finditer(scope):
                sentence = key_of(m)
                if not SLOT.search(sentence) or sentence == key:
                    continue
                slots = slots_filled_by(scope, m.end(), holds)
                if slots:
                    found.append((sentence, slots))
    return found


def statement_around(code, at):
    """(start, end) of the statement that holds position `at` of a function's code: from the end of
    the statement or block before it to its semicolon."""
    start = max(code.rfind(";", 0, at), code.rfind("{", 0, at), code.rfind("}", 0, at)) + 1
    end = code.find(";", at)
    return start, end if end >= 0 else len(code)


ASSIGNED = re.compile(r"\s*(?:(?:const\s+)?[\w:<>]+[\s&*]+)?([A-Za-z_][\w.>-]*?)\s*\+?=(?!=)")
DECLARED = r"\b(?:QString|QStringList|auto|std::string)\s*[&*]?\s+%s\b"


def holders(scope, lookup_at):
    """What in a function's code holds the text looked up at `lookup_at`: the variables that take
    it (and those that take one of them, in turn), and whether the function returns it."""
    first, end = statement_around(scope, lookup_at)
    statement = scope[first:end]
    names, returned = set(), bool(re.match(r"\s*return\b", statement))
    assigned = ASSIGNED.match(statement)
    if assigned and not returned:
        names.add(assigned.group(1))
    statements = [scope[a:b] for a, b in (statement_around(scope, m.start()) for m in re.finditer(r";", scope))]
    grown = True
    while grown:
        grown = False
        for other in statements:
            target = ASSIGNED.match(other)
            if target and target.group(1) not in names and mentions(other[target.end():], names):
                names.add(target.group(1))
                grown = True
    for other in statements:
        bare = re.match(r"\s*return\s+([A-Za-z_][\w.>-]*)\s*$", other)
        if bare and bare.group(1) in names:
            returned = True
    return names, returned


def mentions(code, names):
    return any(re.search(r"(?<![\w.>])%s\b" % re.escape(n), code) for n in names)


def arg_spans(code, lookup_end):
    """[(start, end)] of the arguments of the first `.arg` of the statement of a lookup."""
    statement_end = code.find(";", lookup_end)
    arg = re.compile(r"\.\s*arg\s*\(").search(code, lookup_end, statement_end if statement_end >= 0 else len(code))
    if not arg:
        return []
    spans, at = [], arg.end()
    for part in arguments(code, arg.end() - 1):
        spans.append((at, at + len(part)))
        at += len(part) + 1
    return spans


def carried_in(scope, key, lookup_at, names):
    """[(message key, {placeholder})] of the messages of `scope` whose `.arg` puts in a placeholder
    the text looked up at `lookup_at` (None: none there) or one of the variables `names`."""
    found = []
    for m in LOOKUP.finditer(scope):
        sentence = key_of(m)
        if not SLOT.search(sentence.split(CONTEXT_SEPARATOR)[-1]) or sentence == key:
            continue
        slots = {str(n + 1) for n, (a, b) in enumerate(arg_spans(scope, m.end()))
                 if (lookup_at is not None and a <= lookup_at < b) or mentions(scope[a:b], names)}
        if slots:
            found.append((sentence, slots))
    return found


def function_name(lines, first):
    name = re.search(r"([A-Za-z_]\w*)\s*\(", lines[first])
    return name.group(1) if name else None


def carriers(key, files):
    """[(message key, {placeholder})] of the messages that show the entry: those whose `.arg` puts
    into a placeholder the entry's lookup, a variable that holds it, or a call of a function that
    returns it (or, for an entry of a table, a call of the function that looks the table up)."""
    msgid = key.split(CONTEXT_SEPARATOR)[-1]
    literal = c_literal(msgid)
    needle = '"' + (literal + '"' if len(literal) <= 60 else literal[:60])
    found = []

    def add(sentence, slots):
        for s, known in found:
            if s == sentence:
                known |= slots
                return
        found.append((sentence, set(slots)))

    for text in files.values():
        if needle not in text:
            continue
        lines = text.split("\n")
        offsets = [0]
        for line in lines:
            offsets.append(offsets[-1] + len(line) + 1)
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
            scope = "\n".join(lines[first:last + 1])
            lookup_at = offsets[index] - offsets[first] + line.index(needle)
            names, returned = holders(scope, lookup_at)
            here = carried_in(scope, key, lookup_at, names)
            members = {n for n in names if not re.search(DECLARED % re.escape(n), scope)}
            if not here and members:
                here = carried_in(text, key, None, members)  # a member, put into a message elsewhere
            for sentence, slots in here:
                add(sentence, slots)
            if returned and function_name(lines, first):
                for sentence, slots in carried_by_callers({function_name(lines, first)}, files, key):
                    add(sentence, slots)
    return found
