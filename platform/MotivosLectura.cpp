/*
 * Turns a reader's reason (a kind and its numbers) into a sentence in the user's language.
 * TraduceMotivoLectura finds the kind's wording in kMotivos and translates it. It then chooses, by
 * kind, which of byte, valor, total and the system's error text stand at "%1" and "%2". The
 * system's own errors have no wording here and are given as strerror words them.
 */
#include "MotivosLectura.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Translation.h"

namespace lumetra {
namespace {

using Tipo = MotivoLectura::Tipo;

// The wording of each kind but the system's own; "%1" and "%2" stand for its numbers.
struct Redaccion {
    // The kind whose wording this is, the key of the lookup.
    Tipo tipo;
    TextoEnContexto texto;
};
// Each kind appears once; Tipo::Sistema has no entry, as its text comes from the system.
constexpr Redaccion kMotivos[] = {
    {Tipo::Carpeta,
     PorTraducirEnContexto("why a file could not be read", "it is a folder")},
    {Tipo::NoRegular,
     PorTraducirEnContexto("why a file could not be read", "it is not a regular file")},
    {Tipo::SinMemoria,
     PorTraducirEnContexto("why a file could not be read", "it is larger (%1 bytes) than the memory can hold")},
    {Tipo::Cancelado,
     PorTraducirEnContexto("why a file could not be read", "cancelled")},
    {Tipo::FinDeDatos,
     PorTraducirEnContexto("why a file could not be read", "the data end unexpectedly at byte %1")},
    {Tipo::ErrorDeLectura,
     PorTraducirEnContexto("why a file could not be read", "reading stopped at byte %1: %2")},
    {Tipo::FueraDeRango,
     PorTraducirEnContexto("why a file could not be read", "a count or length out of range (%1) at byte %2")},
    {Tipo::PasaElFin,
     PorTraducirEnContexto("why a file could not be read", "a length of %1 that runs past the end of the file at byte %2")},
    {Tipo::ClaseDesconocida,
     PorTraducirEnContexto("why a file could not be read", "a record of an unknown kind (%1) at byte %2")},
    {Tipo::CanalFueraDeRango,
     PorTraducirEnContexto("why a file could not be read", "a channel number out of range (%1) at byte %2")},
    {Tipo::ConfiguracionG6x,
     PorTraducirEnContexto("why a file could not be read", "its configuration block cannot be decoded")},
    {Tipo::FechaG6x,
     PorTraducirEnContexto("why a file could not be read", "its start date cannot be decoded")},
    {Tipo::HoraG6x,
     PorTraducirEnContexto("why a file could not be read", "its start time cannot be decoded")},
    {Tipo::ConfiguracionCortada,
     PorTraducirEnContexto("why a file could not be read", "its configuration block is incomplete")},
    {Tipo::BloqueCortado,
     PorTraducirEnContexto("why a file could not be read", "it ends in the middle of a block (byte %1 of %2)")},
    {Tipo::NoEsImagen,
     PorTraducirEnContexto("why a file could not be read", "it is not an uncompressed 8-bit BMP picture")},
};

// The system's words for its error, in the program's language (Translation.h).
QString DelSistema(int error) { return QString::fromUtf8(std::strerror(error)); }

}  // namespace

QString TraduceMotivoLectura(const MotivoLectura& m) {
    // A linear search. For a kind with no entry the wording stays empty, which only the Sistema
    // case below meets, and that case does not use it.
    const auto redaccion = std::find_if(std::begin(kMotivos), std::end(kMotivos),
                                        [&](const Redaccion& r) { return r.tipo == m.tipo; });
    const QString motivo = redaccion == std::end(kMotivos)
                               ? QString()
                               : TraduceEnContexto(redaccion->texto.contexto, redaccion->texto.msgid);
    // The byte offset is written in decimal.
    const QString byte = QString::number(m.byte);
    switch (m.tipo) {
        case Tipo::Sistema: return DelSistema(m.error);
        // The size that does not fit in memory goes at "%1".
        case Tipo::SinMemoria: return motivo.arg(m.total);
        case Tipo::FinDeDatos: return motivo.arg(byte);
        // The offset goes at "%1" and the system's words for the error at "%2".
        case Tipo::ErrorDeLectura: return motivo.arg(byte, DelSistema(m.error));
        case Tipo::FueraDeRango:
        case Tipo::PasaElFin:
        // The offending value goes first and the offset second, both in decimal.
        case Tipo::CanalFueraDeRango: return motivo.arg(QString::number(m.valor), byte);
        case Tipo::ClaseDesconocida:
            // The record kind is written in upper-case hexadecimal with at least two digits: valor
            // 10 gives "a", then "A", then "0A", then "0x0A". A wider value such as 0x1F3 keeps
            // all its digits.
            return motivo.arg(QStringLiteral("0x") + QString::number(m.valor, 16).toUpper().rightJustified(2, u'0'), byte);
        // The offset goes at "%1" and the block's full size at "%2", for example "byte 300 of
        // 512".
        case Tipo::BloqueCortado: return motivo.arg(byte, QString::number(m.total));
        // Kinds without numbers, such as Carpeta or Cancelado, return their translated wording as
        // it is.
        default: return motivo;
    }
}

}  // namespace lumetra
