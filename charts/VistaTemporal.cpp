/*
 * Works out the arithmetic of a data window's visible span. Zoom steps go by whole days and then
 * by a minute table. The graph scroll bar's 0..kMaxBarraGrafico range maps to and from the span's
 * start. It also finds the first and last records that are not screen pictures, over the whole
 * list and within a day, and gives the sizes of the pages and the chart stack. The functions are
 * independent of each other and keep no state; they share only the zoom table and the picture test
 * on the record kind 'B'.
 */
#include "VistaTemporal.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace lumetra::charts {
namespace {

// The spans of the zoom commands in minutes, longest first.
constexpr std::array<int, 10> kTablaZoom = {1440, 720, 360, 180, 60, 30, 15, 5, 2, 1};

constexpr double kMinutosDia = 1440.0;

bool EsPantalla(const BaseEvent& r) { return r.Clase == 'B'; }

int LimitaBarra(int posicion) { return std::clamp(posicion, 0, kMaxBarraGrafico); }

}  // namespace

// The +0.1 lets a span stored a hair under a whole minute still count as that minute. For example,
// 0.5 day gives 720.1, which truncates to 720. A NaN span gives 0.
int MinutosZoom(TDateTime intervalo) {
    const double m = std::trunc(intervalo * kMinutosDia + 0.1);
    if (std::isnan(m)) return 0;
    return static_cast<int>(std::clamp(m, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// For 2.5 days, trunc gives 2, so the result is 1 day. For 1.5 days, trunc gives only 1, so the
// span goes to the table as 2160 minutes and the first entry below that is 1440 (1 day). A
// 1-minute span has no smaller entry and stays.
TDateTime IntervaloZoomMas(TDateTime intervalo) {
    const double dias = std::trunc(intervalo);
    if (dias >= 2) return dias - 1;
    const int m = MinutosZoom(intervalo);
    for (int entrada : kTablaZoom) {
        if (entrada < m) return entrada / kMinutosDia;
    }
    return intervalo;
}

// For 1.5 days the result is 2 days, and exactly 1 day also gives 2. For 0.5 day (720 minutes),
// the reverse walk from 1 upward finds 1440 first. For 3 minutes it finds 5.
TDateTime IntervaloZoomMenos(TDateTime intervalo) {
    const double dias = std::trunc(intervalo);
    if (dias >= 1) return dias + 1;
    const int m = MinutosZoom(intervalo);
    for (auto it = kTablaZoom.rbegin(); it != kTablaZoom.rend(); ++it) {
        if (*it > m) return *it / kMinutosDia;
    }
    return intervalo;
}

// 2e-6 is 1/kMaxBarraGrafico, so position 0 gives `primero` and 500000 gives `ultimo - intervalo`.
// For example, with primero 0, ultimo 10, intervalo 1 and position 250000, the result is 4.5.
TDateTime InicioDesdeBarra(TDateTime primero, TDateTime ultimo, TDateTime intervalo, int posicion) {
    return primero + (ultimo - intervalo - primero) * posicion * 2e-6;
}

int PosicionBarraGrafico(TDateTime inicio, TDateTime frente, TDateTime fondo, TDateTime intervalo, int actual) {
    const double libre = (fondo - frente) - intervalo;
    if (!(libre > 0)) return LimitaBarra(actual);  // the whole recording is visible
    // This is the inverse of InicioDesdeBarra. With frente 0, fondo 10, intervalo 1 and inicio
    // 4.5, it gives 4.5 * 500000 / 9 = 250000.
    const double posicion = std::trunc((inicio - frente) * kMaxBarraGrafico / libre);
    if (std::isnan(posicion)) return LimitaBarra(actual);
    return static_cast<int>(std::clamp(posicion, 0.0, static_cast<double>(kMaxBarraGrafico)));
}

ExtremosSinPantallas BuscaExtremosSinPantallas(const ListaRegistros& registros) {
    const auto noEsPantalla = [](const auto& p) { return !EsPantalla(*p); };
    const auto primero = std::find_if(registros.begin(), registros.end(), noEsPantalla);
    // An empty list, or one made only of pictures, gives hay = false.
    if (primero == registros.end()) return {0.0, 0.0, false};
    const auto ultimo = std::find_if(registros.rbegin(), registros.rend(), noEsPantalla);
    return {(*primero)->Tiempo, (*ultimo)->Tiempo, true};
}

int PrimerIndiceDesde(const ListaTemporal& l, TDateTime t) {
    const ListaRegistros& r = l.registros;
    if (std::isnan(t)) return -1;
    std::size_t i = 0;
    // partition_point needs the list sorted by Tiempo. Unsorted lists are scanned in list order,
    // and the `!(>=)` form also skips records whose Tiempo is NaN.
    if (l.ordenada) {
        i = static_cast<std::size_t>(
            std::partition_point(r.begin(), r.end(), [t](const auto& p) { return p->Tiempo < t; }) - r.begin());
    } else {
        while (i < r.size() && !(r[i]->Tiempo >= t)) ++i;
    }
    return i < r.size() ? static_cast<int>(i) : -1;
}

TDateTime UltimoRegistroDia(const ListaRegistros& registros, TDateTime dia) {
    const auto it = std::find_if(registros.rbegin(), registros.rend(), [dia](const auto& p) {
        return !EsPantalla(*p) && DayOf(p->Tiempo) == dia;
    });
    return it == registros.rend() ? 0.0 : (*it)->Tiempo;
}

TDateTime PrimerRegistroDia(const ListaRegistros& registros, TDateTime dia) {
    const auto it = std::find_if(registros.begin(), registros.end(), [dia](const auto& p) {
        return !EsPantalla(*p) && DayOf(p->Tiempo) == dia;
    });
    return it == registros.end() ? 0.0 : (*it)->Tiempo;
}

FlagsZoom CalculaFlagsZoom(TDateTime intervalo, TDateTime entero) {
    // With the whole recording in view, zooming out is impossible, and zooming in is possible only
    // while the span is longer than one minute. Otherwise only zoom out is set, and ZoomMasPosible
    // is left alone.
    if (intervalo >= entero) return {true, MinutosZoom(intervalo) > 1, false};
    return {false, false, true};
}

// For example, a client height of 500 gives 326.
int AlturaRejillaSumario(int alturaCliente) { return alturaCliente < 339 ? 160 : alturaCliente - 174; }

AnchosHojas AnchosDeHojas(int anchoCliente) {
    // At 520 or less, the sizes stay fixed and the histogram sheet is 160 narrower.
    if (anchoCliente <= 520) return {520, 360};
    return {anchoCliente, anchoCliente - 160};
}

int ZoomDips(int ancho, int alto) {
    // For example, 800 by 400 gives 110 * 400 / 800 = 55. A negative smaller side counts as 0.
    const int menor = std::max(0, std::min(ancho, alto));
    const int mayor = std::max(ancho, alto);
    if (mayor <= 0) return 110;
    return static_cast<int>(std::trunc(110.0 * menor / mayor));
}

std::vector<RectGrafico> ApilaGraficos(const FlagsCanal& conDatos, const FlagsCanal& visible, bool hayTituloAbajo,
                                       int bottom, int top, EtiquetasTiempo etiquetas) {
    const bool enCada = etiquetas == EtiquetasTiempo::BajoCadaGrafico;
    std::vector<RectGrafico> pila;
    for (int slot = 0; slot < kNumCanales; ++slot) {
        if (conDatos[slot] && visible[slot]) pila.push_back({slot, 0, 0, enCada});
    }
    if (pila.empty()) return pila;
    const int n = static_cast<int>(pila.size());
    const int extra = hayTituloAbajo ? 10 : 0;
    // Equal shares of the band, one-pixel overlaps included, or the room of the labels kept for the last.
    const int altura = enCada ? (bottom - top + n - 1) / n : (bottom - 9 - extra - top) / n;
    // Neighbouring charts overlap by one pixel; the last takes the rest down to the bottom, with
    // the room of the time-axis labels and title that only it shows.
    int siguiente = top;
    // Worked example with top 0 and bottom 300 for three charts. BajoCadaGrafico gives height
    // 302/3 = 100 and tops 0, 99 and 198, with the last chart 102 high. BajoLaPila with a title
    // gives (300 - 9 - 10) / 3 = 93 and tops 0, 92 and 184, with the last chart 116 high.
    for (auto& g : pila) {
        g.top = siguiente;
        g.height = altura;
        siguiente = g.top + altura - 1;
    }
    pila.back().height = bottom - pila.back().top;
    pila.back().etiquetasAbajo = true;
    return pila;
}

}  // namespace lumetra::charts
