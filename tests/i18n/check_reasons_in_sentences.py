#!/usr/bin/python3
"""Each reason of a read or a save reads as a part of the sentences that carry it, in every language:
a reason put inside a sentence (after its first words, in parentheses, after a colon) starts with no
capital that the language would write only at a sentence's start, as a pronoun or an article
("Ihr Konfigurationsblock" reads as the formal "your"; German nouns keep their capitals). The
sentences that carry each reason are found in the program's sources (scripts/poplaces.py).
In German, which starts a whole sentence after a colon
with a capital as the system's reasons do, every reason stands after a colon and starts with a
capital, and so does every other text put right after a colon. Prints each fault and exits 1.

  check_reasons_in_sentences.py              check the template and every catalogue
  check_reasons_in_sentences.py --self-test  check a sample catalogue with a known fault
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import pocatalogue as po  # noqa: E402
import poplaces  # noqa: E402

REASON_CONTEXTS = ("why a file could not be read", "save")

# The words of each language that start a sentence with a capital, and inside one without: its
# pronouns, articles and determiners. A language without capitals has none.
NOT_CAPITALISED_INSIDE = {
    "en": "The A An It Its This They",
    "cs": "To Ten Ta Tento Tato Toto Jeho Její Jejich On Ona Ono",
    "de": "Der Die Das Den Dem Des Ein Eine Einen Einem Einer Eines Kein Keine Keinen Keinem Es Sie Er Ihr Ihre "
          "Ihren Ihrem Ihrer Sein Seine Seinen Seinem Seiner Dieser Diese Dieses",
    "es": "El La Los Las Lo Un Una Unos Unas Su Sus Este Esta Esto Ese Esa Eso Él Ella",
    "fr": "Le La Les L' Un Une Des Du Il Elle Ils Elles Ce C' Cet Cette Son Sa Ses",
    "it": "Il Lo La I Gli Le L' Un Uno Una Un' Esso Essa Suo Sua Suoi Sue Questo Questa",
    "pl": "To Ten Ta Jego Jej Ich On Ona Ono",
    "pt_BR": "O A Os As Um Uma Uns Umas Seu Sua Seus Suas Ele Ela Este Esta Isso",
    "pt_PT": "O A Os As Um Uma Uns Umas Seu Sua Seus Suas Ele Ela Este Esta Isso",
    "ro": "Un O Unui Unei El Ea Acesta Aceasta Său Sa Lui",
    "ru": "Он Она Оно Они Это Этот Эта Его Её Их",
    "sk": "To Ten Táto Toto Jeho Jej Ich On Ona Ono",
    "sv": "Den Det De En Ett Dess Hans Hennes Deras",
    "tr": "Bu Şu O Bir Onun",
    "zh_CN": "",
    "zh_TW": "",
}
SENTENCE_END = (".", "!", "?", "。", "！", "？")
# Languages that start a whole sentence after a colon with a capital, as the system's own reasons
# beside the program's start ("…: Keine Berechtigung"): there every text put right after a colon
# starts with a capital (or a digit, a sign or a place), and a reason stands nowhere else inside a
# sentence (not in parentheses), so that the one rule decides its first letter.
COLON_STARTS_SENTENCE = {"de"}


def first_word(text):
    m = re.match(r"\w+'?", text)
    return m.group(0) if m else ""


def faults(language, book, placements):
    """The reasons of `book` ({key: text}) that start with a word of the language's list where a
    sentence carries them inside it; `placements` is [(reason key, sentence key, placeholder)]."""
    words = set(NOT_CAPITALISED_INSIDE[language].split())
    found = []
    for reason, sentence, slot in placements:
        text, carrier = book.get(reason), book.get(sentence)
        if not text or not carrier or "%" + slot not in carrier:
            continue
        before = carrier[:carrier.index("%" + slot)].rstrip()
        if not before or before.endswith(SENTENCE_END):
            continue  # the reason starts the sentence
        if language in COLON_STARTS_SENTENCE:
            if not before.endswith(":"):
                found.append("%s: %r stands inside %r, not after a colon" % (language, text, carrier))
            elif text[:1].islower():
                found.append("%s: %r after a colon in %r starts in lower case" % (language, text, carrier))
        elif first_word(text) in words:
            found.append("%s: %r in %r" % (language, text, carrier))
    return found


def colon_faults(language, book, placements):
    """In a language that starts a sentence after a colon with a capital: the texts of `book` that
    a sentence puts right after a colon and that start in lower case."""
    found = []
    if language not in COLON_STARTS_SENTENCE:
        return found
    for entry, sentence, slot in placements:
        text, carrier = book.get(entry), book.get(sentence)
        if text and carrier and ":%" + slot in carrier.replace(": %", ":%") and text[:1].islower():
            found.append("%s: %r after a colon in %r starts in lower case" % (language, text, carrier))
    return found


def placements(files, reasons):
    out = []
    for reason in reasons:
        carriers = poplaces.carriers(reason, files)
        if not carriers:
            out.append((reason, None, None))
        for sentence, slots in carriers:
            out += [(reason, sentence, slot) for slot in sorted(slots or ())]
    return out


def books():
    template = {po.key(e): e.msgid for e in po.parse(po.TEMPLATE) if e.msgid and not e.obsolete}
    yield "en", template
    for name in sorted(os.listdir(po.PO_DIR)):
        if name.endswith(".po"):
            entries = po.parse(os.path.join(po.PO_DIR, name))
            yield name[:-3], {po.key(e): "\n".join(e.msgstr) for e in entries if e.msgid and not e.obsolete}


def self_test():
    sample = {"why\x04its block is incomplete": "Son bloc est incomplet", "why\x04cancelled": "Annulé",
              "why\x04a count out of range": "Nombre hors limites",
              "The file %1 is damaged (%2).": "Le fichier %1 est endommagé (%2).", "%1: %2": "%1 : %2",
              "%1. Reason": "%1. Raison"}
    places = [("why\x04its block is incomplete", "The file %1 is damaged (%2).", "2"),  # the fault
              ("why\x04its block is incomplete", "%1: %2", "1"),  # at the sentence's start
              ("why\x04cancelled", "The file %1 is damaged (%2).", "2"),  # no pronoun or article
              ("why\x04a count out of range", "%1: %2", "2")]  # a noun
    found = faults("fr", sample, places)
    if len(found) != 1 or "Son bloc" not in found[0]:
        print("the check found %r in its sample, the fault is 'Son bloc' alone" % found)
        return 1
    # German: a reason after a colon starts with a capital, and stands nowhere else inside a sentence.
    german = {"why\x04it is a folder": "es ist ein Ordner", "why\x04cancelled": "Abgebrochen",
              "The file %1 could not be opened: %2": "Die Datei %1 konnte nicht geöffnet werden: %2",
              "The file %1 is damaged (%2).": "Die Datei %1 ist beschädigt (%2).",
              "1 record was skipped.": "1 Datensatz wurde übersprungen.", "the set-up": "die Einstellungen",
              "Damaged: %1": "Beschädigt: %1"}
    places = [("why\x04it is a folder", "The file %1 could not be opened: %2", "2"),  # a fault: lower case
              ("why\x04cancelled", "The file %1 could not be opened: %2", "2"),
              ("why\x04cancelled", "The file %1 is damaged (%2).", "2")]  # a fault: in parentheses
    found = faults("de", german, places)
    if len(found) != 2 or "es ist ein Ordner" not in found[0] or "not after a colon" not in found[1]:
        print("the check found %r in its German sample, the faults are 'es ist' and the parentheses" % found)
        return 1
    found = colon_faults("de", german, [("1 record was skipped.", "Damaged: %1", "1"),
                                         ("the set-up", "Damaged: %1", "1")])
    if len(found) != 1 or "die Einstellungen" not in found[0]:
        print("the check found %r in its German sample, the fault is 'die Einstellungen' alone" % found)
        return 1
    return 0


def main(args):
    if args == ["--self-test"]:
        return self_test()
    files = poplaces.sources(os.path.abspath(ROOT))
    template = {po.key(e) for e in po.parse(po.TEMPLATE) if e.msgid and not e.obsolete}
    reasons = sorted(k for k in template if k.split(po.CONTEXT_SEPARATOR)[0] in REASON_CONTEXTS and
                     po.CONTEXT_SEPARATOR in k)
    places = placements(files, reasons)
    bad = ["%r: no sentence of the program carries it" % r for r, s, _ in places if s is None]
    places = [p for p in places if p[1] is not None]
    if not reasons:
        bad.append("no reason found in the template")
    # Every other text that a sentence carries, for the rule after a colon.
    others = [p for p in placements(files, sorted(template - set(reasons))) if p[1] is not None]
    for language, book in books():
        bad += faults(language, book, places) + colon_faults(language, book, others)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
