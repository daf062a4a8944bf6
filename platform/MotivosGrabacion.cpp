/*
 * Turns the saving code's English reasons into the user's language. TraduceMotivoGrabacion tries
 * the wordings of kMotivos in table order, and Encaja splits a reason into the texts that stand at
 * a wording's "%1" and "%2". Each of those parts is translated in its own turn, because it may
 * itself be a known wording. A reason that fits no wording comes back unchanged.
 * AvisaNotaGrabacion passes a note from a successful save through the same translation and shows
 * it as a warning.
 */
#include "MotivosGrabacion.h"

#include <optional>
#include <vector>

#include "Dialogs.h"
#include "Translation.h"

namespace lumetra {
namespace {

// The saving code's wordings, "%1" and "%2" standing for the system's words or for another reason.
// A wording that holds another comes before the wordings it may hold.
constexpr TextoEnContexto kMotivos[] = {
    PorTraducirEnContexto("save", "%1; the temporary file %2 could not be removed"),
    PorTraducirEnContexto("save", "%1; the earlier contents could not be put back either (%2)"),
    PorTraducirEnContexto("save", "write failed: %1"),
    PorTraducirEnContexto("save", "write failed"),
    PorTraducirEnContexto("save", "close failed: %1"),
    PorTraducirEnContexto("save", "rename failed: %1"),
    PorTraducirEnContexto("save", "it is a folder"),
    PorTraducirEnContexto("save", "it is not a regular file"),
    PorTraducirEnContexto("save", "the file is read-only"),
    PorTraducirEnContexto("save", "it is another user's link in a shared folder"),
    PorTraducirEnContexto("save", "the file was replaced while it was being saved"),
    PorTraducirEnContexto("save", "the folder was moved or replaced while the file was being saved"),
    PorTraducirEnContexto("save", "something else was put at the file's name while it was being saved"),
    PorTraducirEnContexto("save", "it is the system's name for an open file, not a file in a folder"),
    PorTraducirEnContexto("save", "it is another user's link to something that is not theirs"),
    PorTraducirEnContexto("save", "the temporary file was removed while the file was being saved"),
    PorTraducirEnContexto("save", "the temporary file was replaced while the file was being saved"),
    PorTraducirEnContexto("save", "a folder on the way to the file does not exist"),
    PorTraducirEnContexto("save", "a name on the way to the file is a file, not a folder"),
    PorTraducirEnContexto("save", "the links on the way to the file lead round in a loop"),
    PorTraducirEnContexto("save", "the folder does not let the saved file be put under its name"),
    PorTraducirEnContexto("save", "the file was saved, but its temporary file %1 could not be removed"),
    PorTraducirEnContexto("save", "the file was saved in its folder, which was moved or replaced meanwhile"),
    PorTraducirEnContexto("save", "the file was saved, then it was removed or renamed"),
    PorTraducirEnContexto("save", "the file was saved, then it was moved to %1"),
    PorTraducirEnContexto("save", "the file was saved, then another file was put in its place"),
    PorTraducirEnContexto("save", "the file was saved, then a link was put in its place"),
    PorTraducirEnContexto("save", "the file was saved, then a folder was put in its place"),
    PorTraducirEnContexto("save", "the file was saved, then something other than a file was put in its place"),
    PorTraducirEnContexto("save", "cancelled"),
};

// What stands at a wording's placeholders in `texto`, when `texto` is written in that wording.
std::optional<std::vector<std::string>> Encaja(const std::string& patron, const std::string& texto) {
    // A wording without "%1" fits only the identical text and yields no parts.
    const auto p1 = patron.find("%1");
    if (p1 == std::string::npos) return patron == texto ? std::optional(std::vector<std::string>{}) : std::nullopt;
    const auto p2 = patron.find("%2");
    const std::string antes = patron.substr(0, p1);
    const std::string entre = p2 == std::string::npos ? std::string() : patron.substr(p1 + 2, p2 - p1 - 2);
    // The tail is the text after "%2" when the wording has one, otherwise the text after "%1"; for
    // "write failed: %1" the head is "write failed: " and the tail is empty.
    const std::string despues = patron.substr(p2 == std::string::npos ? p1 + 2 : p2 + 2);
    // The length test keeps the head and the tail from overlapping. For example, "write failed" is
    // shorter than the head "write failed: ", so it fails here and is matched by the later "write
    // failed" entry.
    if (texto.size() < antes.size() + entre.size() + despues.size() || !texto.starts_with(antes) ||
        !texto.ends_with(despues))
        return std::nullopt;
    // Everything between the head and the tail; for "write failed: No space left on device" this
    // is "No space left on device".
    const std::string medio = texto.substr(antes.size(), texto.size() - antes.size() - despues.size());
    if (p2 == std::string::npos) return std::vector<std::string>{medio};
    // The system's words in the second place hold no such wording: the last one found divides.
    const auto corte = medio.rfind(entre);
    // Without the text between the placeholders, this wording does not fit, and the caller goes on
    // to the next one.
    if (corte == std::string::npos) return std::nullopt;
    return std::vector<std::string>{medio.substr(0, corte), medio.substr(corte + entre.size())};
}

}  // namespace

// The first wording that fits wins. Every wording with a placeholder also has text of its own, so
// each part is shorter than the reason and the recursion ends.
QString TraduceMotivoGrabacion(const std::string& motivo) {
    for (const TextoEnContexto& m : kMotivos) {
        const std::optional<std::vector<std::string>> partes = Encaja(m.msgid, motivo);
        if (!partes) continue;
        // The English wording is the catalogue key, looked up under its context.
        const QString texto = TraduceEnContexto(m.contexto, m.msgid);
        // In one pass: a path put at "%1" may hold a "%2" of its own.
        switch (partes->size()) {
            case 0: return texto;
            // The single part, such as the system's words after "write failed: ", is itself looked
            // up, so a nested known reason is translated and unknown words come back as they are.
            case 1: return texto.arg(TraduceMotivoGrabacion((*partes)[0]));
            default: return texto.arg(TraduceMotivoGrabacion((*partes)[0]), TraduceMotivoGrabacion((*partes)[1]));
        }
    }
    // No wording fits, so the reason is shown as the saving code wrote it.
    return QString::fromStdString(motivo);
}

void AvisaNotaGrabacion(QWidget* padre, const QString& fichero, const std::string& nota) {
    // An empty note means nothing happened after the save, so no message is shown.
    if (nota.empty()) return;
    MessageRequest aviso;
    // Each language joins the name and the note in its own way (" : ", "：").
    aviso.texto = TraduceEnContexto("a file's name and a note on its save", "%1: %2")
                      .arg(fichero, TraduceMotivoGrabacion(nota));
    aviso.icono = MessageIcon::Warning;
    ShowMessage(padre, aviso);
}

}  // namespace lumetra
