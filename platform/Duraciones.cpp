/*
 * Looks up a duration pattern by the enum's position in a table of catalogue entries and returns
 * its translation, as UTF-8, from QString::toStdString.
 */
#include "Duraciones.h"

#include <iterator>

#include "Translation.h"

namespace lumetra {
namespace {

// In the order of Duracion.
constexpr TextoEnContexto kPatrones[] = {
    PorTraducirEnContexto("duration", "%1m:%2s"),
    PorTraducirEnContexto("duration", "%1h.%2m.%3s"),
    PorTraducirEnContexto("duration", "%1d.%2h.%3m.%4s"),
    PorTraducirEnContexto("duration", "%1h %2m %3s %4ms"),
};

}  // namespace

std::string PatronDuracion(Duracion duracion) {
    const auto i = static_cast<std::size_t>(duracion);
    // A value past the table's end, such as an integer cast to Duracion, yields an empty string.
    if (i >= std::size(kPatrones)) return {};
    return TraduceEnContexto(kPatrones[i].contexto, kPatrones[i].msgid).toStdString();
}

}  // namespace lumetra
