#pragma once
// Run-time translation through GNU gettext: message catalogues <locale folder>/<language>/
// LC_MESSAGES/lumetra.mo, by default in the "locale" folder beside the program. The language
// comes from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as gettext reads it; when the
// requested locale is not installed on the machine, its language is still used for the messages.

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace lumetra {

inline constexpr const char* kTextDomain = "lumetra";

// Binds the text domain to the catalogue folder; call once at start-up (before any lookup). Qt's
// own texts follow the same language: from Qt's catalogues, and for its file chooser from ours.
// The C library's own messages (strerror) come in the same language, in UTF-8.
void InicializaTraduccion(const QString& localeFolder = {});

// The language of the catalogue the program's texts come from ("fr", "pt_BR"), whatever the
// variables that chose it; empty where the program speaks English, its own texts.
QString IdiomaDelPrograma();

// True for a name of the C locale: empty, "C", "POSIX", "C.UTF-8" and the like.
bool EsLocaleC(const QByteArray& nombre);

// The translation of a message, or the message itself when no catalogue has it.
QString Traduce(const char* msgid);
QString Traduce(const QString& msgid);

// A text composed of two messages, such as "Unbalance" + " " + "Vpos": the catalogue's translation
// of the composed English `ingles` when it has one, so that the text reads as the same words shown
// whole elsewhere (a check box "Unbalance Vpos"); else `compuesto`, joined from the parts' texts.
QString TraduceCompuesto(const QString& ingles, const QString& compuesto);

// Marks a text kept in a table for the catalogue template; it is looked up (Traduce) where it is
// shown.
constexpr const char* PorTraducir(const char* msgid) { return msgid; }

// The translation of a message in a context (the catalogue's msgctxt), or the message itself when
// no catalogue has it: where one English text serves two places that a language words apart (an
// axis title and a unit after a number), each place looks it up in a context of its own.
QString TraduceEnContexto(const char* contexto, const char* msgid);

// A message and its context, kept in a table for the catalogue template.
struct TextoEnContexto {
    const char* contexto;
    const char* msgid;
};
constexpr TextoEnContexto PorTraducirEnContexto(const char* contexto, const char* msgid) { return {contexto, msgid}; }

// Gives a control a message context: the form translation looks its texts up in that context.
void SetTranslationContext(QWidget* control, const char* contexto);

// Translates the texts of a form in place: window titles, labels, button captions, group box
// titles, tab captions, hints (tool tips), the items of drop-down lists, the lines of plain-text
// memos, and the captions and hints of its actions and menus. A label or check box placed by hand
// whose translated caption is cut grows to the right into the free room beside it.
void TranslateComponent(QObject* form);

// Receives every message, with its context (empty for none), before it is looked up, so that a
// tool of the build can gather the texts that the catalogues must translate. An empty recorder
// ends the recording.
using LookupRecorder = std::function<void(const QString& contexto, const QString& msgid)>;
void SetLookupRecorder(LookupRecorder recorder);

}  // namespace lumetra
