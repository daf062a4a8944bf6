#include "GeometriaInforme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace lumetra::informe {

namespace {

int Trunc(double v) { return static_cast<int>(v); }

constexpr TDateTime kMedioSegundo = 0.5 / kSecondsPerDay;

bool EsPantalla(const BaseEvent& r) { return r.Clase == 'B'; }

// Cell `i` of a grid over the chart area that starts at T and is A high; the room above and below
// each cell is 1 % and 3 % of `base`.
Rectangulo CeldaEnArea(int i, int cols, int rows, int W, int T, int A, int base) {
    if (cols <= 0 || rows <= 0 || i < 0) return {};
    const std::int64_t col = i % cols;
    const std::int64_t row = i / cols;
    Rectangulo r;
    r.izquierda = Trunc(static_cast<double>(col * W / cols) + 0.03 * W);
    r.derecha = Trunc(static_cast<double>((col + 1) * W / cols) - 0.03 * W);
    r.arriba = Trunc(static_cast<double>(row * A / rows) + 0.01 * base + T);
    r.abajo = Trunc(static_cast<double>((row + 1) * A / rows) - 0.03 * base + T);
    return r;
}

}  // namespace

Rectangulo RectanguloCelda(int i, int cols, int rows, int W, int H) {
    const int A = Trunc(0.88 * H);
    return CeldaEnArea(i, cols, rows, W, Trunc(0.12 * H), A, A);
}

Rectangulo CeldaBajoCabecera(int i, int rows, int W, int H, int cabecera) {
    const int T = Trunc(0.12 * H);
    const int A = Trunc(0.88 * H);
    const int bajada = std::max(0, cabecera - T);
    return CeldaEnArea(i, 1, rows, W, T + bajada, A - bajada, A);
}

Rectangulo DentroDeBordes(const Rectangulo& celda) {
    return {celda.izquierda, celda.arriba, celda.derecha - kAlcanceBordes, celda.abajo - kAlcanceBordes};
}

Rectangulo DentroDelMarco(int W, int H) {
    const int D = Trunc(std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H));
    const int medio = D / 1000 + 1;
    return {Trunc(0.02 * W) + medio, Trunc(0.02 * H) + medio, Trunc(0.98 * W) - medio, Trunc(0.98 * H) - medio};
}

int AlturaMetafile(const Rectangulo& celda) {
    if (celda.Ancho() <= 0 || celda.Alto() <= 0) return 0;
    return Trunc(1000.0 / celda.Ancho() * celda.Alto());
}

TipoLogotipo TipoDeLogotipo(std::string_view fichero) {
    if (fichero.size() < 4) return TipoLogotipo::Invalido;
    const std::string_view fin = fichero.substr(fichero.size() - 4);
    if (fin == ".bmp" || fin == ".BMP") return TipoLogotipo::Bmp;
    if (fin == ".gif" || fin == ".GIF") return TipoLogotipo::Gif;
    if (fin == ".jpg" || fin == ".JPG" || fin == "jpeg" || fin == "JPEG") return TipoLogotipo::Jpeg;
    return TipoLogotipo::Invalido;
}

int AnchoLogotipo(int alto, int pw, int ph, int W) {
    if (ph <= 0 || pw <= 0 || alto <= 0) return 0;
    const std::int64_t w = static_cast<std::int64_t>(alto) * pw / ph;
    if (static_cast<double>(w) > 0.5 * W) return Trunc(0.5 * W);
    return static_cast<int>(w);
}

Rectangulo EnProporcion(const Rectangulo& destino, int pw, int ph) {
    if (pw <= 0 || ph <= 0 || destino.Ancho() <= 0 || destino.Alto() <= 0) return {};
    const std::int64_t ancho = destino.Ancho(), alto = destino.Alto();
    // The side that limits the picture keeps the destination's length.
    const bool porAlto = ancho * ph >= alto * pw;
    const int w = porAlto ? static_cast<int>(alto * pw / ph) : destino.Ancho();
    const int h = porAlto ? destino.Alto() : static_cast<int>(ancho * ph / pw);
    const int x = destino.izquierda + (destino.Ancho() - w) / 2;
    const int y = destino.arriba + (destino.Alto() - h) / 2;
    return {x, y, x + w, y + h};
}

double PasoEstadistica(double d) {
    static constexpr std::array<double, 20> kPasos{0.01, 0.02, 0.05, 0.1,  0.2,  0.5,  1,    2,    5,     10,
                                                   20,   50,   100,  200,  500,  1000, 2000, 5000, 10000, 20000};
    if (!(d >= 0.005)) return 0.005;
    long indice = 6 + static_cast<long>(std::trunc(1.45 * std::log(d)));
    if (indice < 0) indice = 0;
    if (indice >= static_cast<long>(kPasos.size())) indice = static_cast<long>(kPasos.size()) - 1;
    return kPasos[static_cast<std::size_t>(indice)];
}

SpanInforme CalculaSpan(const EleccionSpan& e, TDateTime primero, TDateTime ultimo) {
    SpanInforme s;
    s.inicio = e.diaInicio + e.horaInicio / 24.0;
    if (s.inicio < primero) s.inicio = primero;
    if (e.forzarLimites) {
        s.finGrupo = std::floor(s.inicio) + (e.semana ? 7.0 : 1.0);
        if (e.longitud > 0) {
            while (s.finGrupo > s.inicio + e.longitud + kMedioSegundo) s.finGrupo -= e.longitud;
        }
    } else {
        s.finGrupo = s.inicio + e.longitud;
    }
    s.fin = e.diaFin + (e.horaFin * 3600.0 + 59 * 60 + 59) / kSecondsPerDay;
    if (s.fin > ultimo) s.fin = ultimo;
    if (s.finGrupo > s.fin) s.finGrupo = s.fin;
    return s;
}

std::vector<TDateTime> DiasInforme(const ListaRegistros& registros) {
    std::vector<TDateTime> dias;
    for (const auto& r : registros) {
        if (EsPantalla(*r)) continue;
        const TDateTime dia = DayOf(r->Tiempo);
        if (dias.empty() || dias.back() != dia) dias.push_back(dia);
    }
    return dias;
}

std::vector<int> HorasDelDia(const ListaRegistros& registros, TDateTime dia) {
    std::vector<int> horas;
    for (const auto& r : registros) {
        if (EsPantalla(*r) || DayOf(r->Tiempo) != dia) continue;
        const auto t = DecodeDateTime(r->Tiempo);
        if (!t) continue;
        if (horas.empty() || horas.back() != t->time.hour) horas.push_back(t->time.hour);
    }
    return horas;
}

std::vector<GrupoInforme> CortaGrupos(const ListaRegistros& registros, const SpanInforme& span, TDateTime L) {
    std::vector<GrupoInforme> grupos;
    const int n = static_cast<int>(registros.size());
    TDateTime S = span.inicio;
    TDateTime GE = span.finGrupo;
    TDateTime GS = span.inicio;
    const TDateTime E = span.fin;
    int i = 0;
    while (i < n) {
        const BaseEvent& r = *registros[static_cast<std::size_t>(i)];
        // A record at E itself opens a group only when no group opened before it (a recording of one
        // record, or one whose records share one time); otherwise the last group has taken it.
        const bool abre = r.Tiempo < E || (grupos.empty() && r.Tiempo == E);
        if (EsPantalla(r) || r.Tiempo < S || !abre) {
            ++i;
            continue;
        }
        // A gap longer than a group: move the group end on to the record, on its grid.
        if (L > 0 && r.Tiempo > GE) {
            const double saltos = std::ceil((r.Tiempo - GE) / L);
            GE += saltos * L;
            GS = GE - L;
        }
        // The group holds every record up to its group end, also past E: the last group of a
        // span that ends before its group end still closes at that end.
        int k = i;
        for (int j = i + 1; j < n; ++j) {
            const BaseEvent& s = *registros[static_cast<std::size_t>(j)];
            if (s.Tiempo > GE && !EsPantalla(s)) break;
            k = j;
        }
        // When no later record can open a group (those left up to E are pictures or lie at E
        // itself), this is the last group and it takes them.
        int siguiente = k + 1;
        while (siguiente < n) {
            const BaseEvent& s = *registros[static_cast<std::size_t>(siguiente)];
            if (s.Tiempo > E || (!EsPantalla(s) && s.Tiempo < E)) break;
            ++siguiente;
        }
        const bool ultimo = siguiente >= n || registros[static_cast<std::size_t>(siguiente)]->Tiempo > E;
        if (ultimo) k = siguiente - 1;
        GrupoInforme g;
        g.primero = i;
        g.ultimo = k;
        g.desde = r.Tiempo;
        g.hasta = registros[static_cast<std::size_t>(k)]->Tiempo;
        g.tituloDesde = GS;
        // The title closes at the group end, or at the last record when the group reaches E.
        g.tituloHasta = GE >= E ? g.hasta : GE;
        grupos.push_back(g);
        GS = g.tituloHasta;
        S = GE;
        if (L <= 0) break;
        GE += L;
        i = k + 1;
    }
    return grupos;
}

}  // namespace lumetra::informe
