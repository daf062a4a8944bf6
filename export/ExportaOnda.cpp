/*
 * Writes the waveform exports into the output's text buffer: a title line, then one line per
 * sample or per waveform record, each handed to the output with Pieza once it is complete, and
 * Termina after the last. Both writers pick their columns through Listados and write titles
 * through Titulos from the same flags, so each line's cell count matches the titles. Every cell
 * holds four decimals with the caller's separator and ends with a tab.
 */
#include "ExportaOnda.h"

#include <algorithm>
#include <string>

#include "FormatoExportar.h"

namespace lumetra::exportar {
namespace {

constexpr double kPasoTiempo = 0.00015625;               // seconds between samples: 1 / 6400

// A channel is listed only when it is both present and shown; one set of flags decides both the
// titles and the cells.
FlagsCanal Listados(const FlagsCanal& presentes, const FlagsCanal& mostrados) {
    FlagsCanal listados{};
    for (std::size_t c = 0; c < kNumCanales; ++c) listados[c] = presentes[c] && mostrados[c];
    return listados;
}

// Channels are numbered from 1 in the titles: with channels 0 and 2 listed the line is
// "Time\tChannel 1\tChannel 3\t" and then CR LF.
void Titulos(std::string& out, const FlagsCanal& listados) {
    out += "Time\t";
    for (std::size_t c = 0; c < kNumCanales; ++c) {
        if (!listados[c]) continue;
        out += "Channel ";
        out += std::to_string(c + 1);
        out += '\t';
    }
    out += "\r\n";
}

void Celda(std::string& out, double valor, std::string_view separador) {
    AnadeDecimales(out, valor, 4, separador);
    out += '\t';
}

}  // namespace

void EscribeOndaTransitorio(Salida& salida, const Transitorio& t, const FlagsCanal& mostrados,
                            std::string_view separador) {
    std::string& out = salida.texto();
    const FlagsCanal listados = Listados(t.Presente, mostrados);
    Titulos(out, listados);
    // The longest listed channel sets the line count; unlisted channels do not lengthen it, and
    // with no channel listed only the title line is written.
    std::size_t muestras = 0;
    for (std::size_t c = 0; c < kNumCanales; ++c)
        if (listados[c]) muestras = std::max(muestras, t.Muestras[c].size());
    for (std::size_t k = 0; k < muestras; ++k) {
        // Time is the sample index times the step: k = 3 gives 0.00046875 s, printed with four
        // decimals as 0.0005.
        Celda(out, static_cast<double>(k) * kPasoTiempo, separador);
        for (std::size_t c = 0; c < kNumCanales; ++c) {
            if (!listados[c]) continue;
            // A channel shorter than the longest gets a lone tab, so the later columns stay
            // aligned.
            if (k < t.Muestras[c].size()) Celda(out, t.Muestras[c][k] * Transitorio::kEscalaMuestra, separador);
            else out += '\t';
        }
        out += "\r\n";
        salida.Pieza();
    }
    salida.Termina();
}

void EscribeOndaWaveform(Salida& salida, const ListaRegistros& registros, const FlagsCanal& mostrados,
                         std::string_view separador) {
    std::string& out = salida.texto();
    // Only the first record of kind '7' that is a Waveform decides the columns; channels that
    // later records hold and that one lacks get no column.
    const auto primera = std::find_if(registros.begin(), registros.end(), [](const auto& r) {
        return r->Clase == '7' && dynamic_cast<const Waveform*>(r.get()) != nullptr;
    });
    // With no waveform record, nothing is listed: only "Time\t" and CR LF are written.
    const FlagsCanal listados =
        primera == registros.end() ? FlagsCanal{} : Listados(static_cast<const Waveform&>(**primera).PresenteOnda, mostrados);
    Titulos(out, listados);
    for (std::size_t k = 0; k < registros.size(); ++k) {
        const auto* onda = registros[k]->Clase == '7' ? dynamic_cast<const Waveform*>(registros[k].get()) : nullptr;
        if (onda == nullptr) continue;
        // The first cell is the record's position in the whole list, so it skips the positions of
        // other records.
        out += std::to_string(k);
        out += '\t';
        for (std::size_t c = 0; c < kNumCanales; ++c) {
            if (!listados[c]) continue;
            if (onda->PresenteOnda[c]) Celda(out, onda->Maximo[c], separador);
            else out += '\t';
        }
        out += "\r\n";
        salida.Pieza();
    }
    salida.Termina();
}

}  // namespace lumetra::exportar
