// The spreadsheet printout against a recording canvas with fixed metrics (a text is 10 units high
// per point, a character 2 units wide per point), on a US Letter page in landscape at 300 dpi
// (W = 3300, H = 2550).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ImpresionRejilla.h"
#include "LienzoGrabador.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::informe;
using lumetra::test::LienzoGrabador;
using lumetra::test::Operacion;

namespace {

constexpr int W = 3300;
constexpr int H = 2550;

TDateTime T(int segundo, int ms = 0) { return *EncodeDate(2024, 3, 5) + *EncodeTime(14, 7, segundo, ms); }

std::unique_ptr<BaseEvent> RegistroFrecuencia(TDateTime t) {
    auto f = std::make_unique<Desequilibrio>();
    f->Clase = 'F';
    f->Tiempo = t;
    f->Presente[0] = true;
    f->Minimo = 49.9f;
    f->Medio = 50.0f;
    f->Maximo = 50.1f;
    return f;
}

std::unique_ptr<BaseEvent> Hueco(TDateTime t, char canal) {
    auto d = std::make_unique<Dip>();
    d->Tiempo = t;
    d->Canal = canal;
    d->Valor = 180.5f;
    d->Duracion = 2.25 / 86400.0;
    return d;
}

// A printout of `lista` over its whole time with the Duration box and the ticked groups; the
// header callback marks each page start with the text "HEADER" at size 5, as the real header
// leaves a small font behind.
struct Impreso {
    LienzoGrabador lienzo{W, H, 10, 2};
    ListaRegistros lista;
    RejillaImpresa rejilla;

    Impreso(bool duracion, std::array<bool, charts::kGruposRejilla> grupos) {
        lumetra::test::App();  // the printout shows the hourglass
        rejilla.registros = &lista;
        rejilla.inicio = T(0);
        rejilla.fin = T(59);
        rejilla.duracion = duracion;
        rejilla.grupos = grupos;
        // The frequency is shown on the Voltage and Amps page; channel 0 holds events.
        rejilla.contexto.vista.Paneles[kPanelTension].Visible[0] = true;
        rejilla.contexto.vista.EventosCanales[0] = true;
        for (int c = 0; c < charts::kColumnasRejilla; ++c) {
            rejilla.cabeceras[static_cast<std::size_t>(c)] = QStringLiteral(" H%1 ").arg(c);
        }
    }
    void Imprime() {
        ImprimeRejilla(lienzo, rejilla, [](Lienzo& c) {
            c.FijaTamanoFuente(5);
            c.Texto(0, 0, QStringLiteral("HEADER"));
            return 0;
        });
    }
    std::vector<Operacion> TextosEn(int y) const {
        std::vector<Operacion> r;
        for (const Operacion& o : lienzo.De(Operacion::Texto)) {
            if (o.b == y) r.push_back(o);
        }
        return r;
    }
};

constexpr std::array<bool, 5> kTodos{true, true, true, true, true};

}  // namespace

TEST(ImpresionRejilla, ColumnWidthAndFontByTickedGroups) {
    const struct {
        int k;
        bool duracion;
        ColumnasRejilla esperado;
    } casos[] = {
        {0, false, {220, 8}}, {3, true, {220, 8}},  {4, false, {183, 7}},
        {4, true, {183, 7}},  {5, false, {165, 6}}, {5, true, {157, 6}},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ColumnasDe(W, caso.k, caso.duracion), caso.esperado) << "k=" << caso.k << " BD=" << caso.duracion;
    }
}

TEST(ImpresionRejilla, HeadingsAndRowsStandInTheirColumnsWithEveryBoxTicked) {
    Impreso p(true, kTodos);
    p.lista.push_back(RegistroFrecuencia(T(9, 250)));
    p.lista.push_back(Hueco(T(10), 0));
    p.Imprime();

    // Headings one eighth down: date, function, duration, then the groups from 862 in steps of 157.
    const int yCab = H / 8;
    const auto cab = p.TextosEn(yCab);
    ASSERT_EQ(cab.size(), 18u);
    const int xCab[] = {78, 392, 627};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cab[static_cast<std::size_t>(i)].a, xCab[i]) << "heading " << i;
        EXPECT_EQ(cab[static_cast<std::size_t>(i)].texto, QStringLiteral("H%1").arg(i)) << "trimmed heading " << i;
    }
    for (int i = 3; i < 18; ++i) {
        EXPECT_EQ(cab[static_cast<std::size_t>(i)].a, 862 + 157 * (i - 3)) << "heading " << i;
        EXPECT_EQ(cab[static_cast<std::size_t>(i)].texto, QStringLiteral(" H%1 ").arg(i)) << "group heading kept whole";
        EXPECT_EQ(cab[static_cast<std::size_t>(i)].puntos, 6);
    }
    // The rule under the headings, at 1.3 h below them (h = 60 at size 6).
    const auto lineas = p.lienzo.De(Operacion::Linea);
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_EQ(lineas[0].a, 82);
    EXPECT_EQ(lineas[0].c, 3217);
    EXPECT_EQ(lineas[0].b, yCab + 78);

    // A measured-value row: time, label, first group at 863.
    const int y0 = yCab + 96;
    const auto fila = p.TextosEn(y0);
    ASSERT_EQ(fila.size(), 5u);
    EXPECT_EQ(fila[0].a, 78);
    EXPECT_EQ(fila[0].texto, "05/03/2024 14:07:09 250ms");
    EXPECT_EQ(fila[1].a, 392);
    EXPECT_EQ(fila[2].a, 863);
    EXPECT_EQ(fila[3].a, 863 + 157);
    EXPECT_EQ(fila[4].a, 863 + 314);

    // An event row: the duration at 627 and the dip's group 0 from 862 (its minimum).
    const auto evento = p.TextosEn(y0 + 60);
    ASSERT_EQ(evento.size(), 4u);
    EXPECT_EQ(evento[0].texto, "05/03/2024 14:07:10 0ms");
    EXPECT_EQ(evento[2].a, 627);
    EXPECT_EQ(evento[2].texto, "0m. 2s. 250ms.");
    EXPECT_EQ(evento[3].a, 862);
}

TEST(ImpresionRejilla, PagesBreakAtNinetySixPercentOfTheHeight) {
    // 34 rows of 60 units from 414 fill a page: the 34th leaves y = 2454 >= 0.96 H = 2448.
    const struct {
        int registros;
        int paginasNuevas;
        int cabeceras;
    } casos[] = {{1, 0, 1}, {33, 0, 1}, {34, 1, 1}, {35, 1, 2}, {70, 2, 3}};
    for (const auto& caso : casos) {
        Impreso p(true, kTodos);
        for (int i = 0; i < caso.registros; ++i) p.lista.push_back(RegistroFrecuencia(T(0, i)));
        p.Imprime();
        EXPECT_EQ(static_cast<int>(p.lienzo.De(Operacion::Pagina).size()), caso.paginasNuevas)
            << caso.registros << " records";
        EXPECT_EQ(static_cast<int>(p.lienzo.Textos().count("HEADER")), caso.cabeceras) << caso.registros << " records";
        for (const Operacion& o : p.lienzo.De(Operacion::Texto)) {
            EXPECT_LT(o.b, 2448) << caso.registros << " records: no row starts below 96 %";
        }
    }
}

TEST(ImpresionRejilla, RowPitchFollowsThePageFontNotAnEarlierJob) {
    Impreso p(false, {true, false, false, false, false});
    p.lienzo.FijaTamanoFuente(6);  // an earlier all-groups printout left size 6
    p.lista.push_back(RegistroFrecuencia(T(1)));
    p.lista.push_back(RegistroFrecuencia(T(2)));
    p.Imprime();
    std::vector<int> ys;
    for (const Operacion& o : p.lienzo.De(Operacion::Texto)) {
        if (o.texto.startsWith("05/03")) ys.push_back(o.b);
    }
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_EQ(ys[1] - ys[0], 80) << "size 8 rows need an 80-unit pitch";
}

TEST(ImpresionRejilla, NothingOrOnlyThePageFrameWhereNoRowIsPrinted) {
    {
        Impreso p(true, kTodos);
        p.lista.push_back(RegistroFrecuencia(T(0) - 1));  // before the span
        p.Imprime();
        EXPECT_TRUE(p.lienzo.ops.empty()) << "no record in the span draws nothing, not even a header";
    }
    {
        // A dip on a channel a damaged file gave (9) prints no row, but the page is started.
        Impreso p(true, kTodos);
        p.lista.push_back(Hueco(T(3), 9));
        p.Imprime();
        EXPECT_EQ(p.lienzo.Textos().count("HEADER"), 1);
        EXPECT_EQ(p.TextosEn(H / 8 + 96).size(), 0u);
    }
}

// The rows keep the size of their column width where a time stamp fits two columns and a value
// one; on a narrower page the size shrinks until they fit, never below 4 points.
TEST(ImpresionRejilla, RowFontShrinksOnlyWhereTheColumnsAreTooNarrow) {
    const QString tiempo = QStringLiteral("28/12/2028 18:58:58 888ms");  // 25 characters: 50 units per point
    const struct {
        int ancho, k;
        int puntos;
    } casos[] = {
        {3300, 5, 6},  // c = 157: 300 units at 6 points fit 314
        {3300, 3, 8},  // c = 220: 400 fit 440
        {2480, 5, 4},  // c = 118: 236 take 4 points
        {2600, 5, 4},  // c = 123: 250 at 5 points do not fit 246
        {3000, 5, 5},  // c = 142: 250 fit 284
        {1000, 5, 4},  // nothing fits: the least legible size
    };
    for (const auto& caso : casos) {
        LienzoGrabador lienzo(caso.ancho, 2000, 10, 2);
        EXPECT_EQ(PuntosQueCaben(lienzo, ColumnasDe(caso.ancho, caso.k, true), tiempo), caso.puntos)
            << "W=" << caso.ancho << " k=" << caso.k;
    }
}

namespace {

// A canvas that counts the texts it measures and draws since the drawing's last step.
class LienzoContado : public LienzoGrabador {
public:
    LienzoContado() : LienzoGrabador(W, H, 10, 2) {}
    int AnchoTexto(const QString& texto) override {
        ++desdePaso;
        return LienzoGrabador::AnchoTexto(texto);
    }
    void Texto(int x, int y, const QString& texto) override {
        ++desdePaso;
        LienzoGrabador::Texto(x, y, texto);
    }
    int desdePaso = 0;
};

}  // namespace

// The paper check's drawing of a span whose rows print in thousands of shapes (each value one, two
// or three digits before the point) asks for a step at least every two pages of rows' texts: from
// the rows' size found for the shapes to the row of each shape drawn, no stretch answers nothing.
TEST(ImpresionRejilla, PaperCheckAsksForAStepAtEveryStretchOfItsShapes) {
    lumetra::test::App();  // the printout shows the hourglass
    constexpr int kFormas = 3000;
    constexpr int kTextosPorTramo = 2 * 64 * 16;
    constexpr float kValores[] = {1.5f, 15.5f, 155.5f};
    ListaRegistros lista;
    for (int i = 0; i < kFormas; ++i) {
        auto& m = AgregaRegistro<::Medida>(lista, T(0) + i / 86400.0);
        int digitos = i;
        for (std::size_t c = 0; c < 4; ++c) {
            m.Presente[c] = true;
            for (float* valor : {&m.Minimo[c], &m.Medio[c], &m.Maximo[c]}) {
                *valor = kValores[digitos % 3];
                digitos /= 3;
            }
        }
    }
    RejillaImpresa rejilla;
    rejilla.registros = &lista;
    rejilla.inicio = lista.front()->Tiempo;
    rejilla.fin = lista.back()->Tiempo;
    rejilla.duracion = true;
    rejilla.grupos = kTodos;
    rejilla.contexto.vista.NumMedidaV = 1;
    rejilla.muestra = true;
    rejilla.formas = std::make_shared<FormasRejilla>(BuscaFormasRejilla(rejilla));
    ASSERT_EQ(rejilla.formas->filas.size(), std::size_t{kFormas});

    LienzoContado lienzo;
    int mayor = 0, pasos = 0;
    {
        const PasosDeDibujo paso([&] {
            mayor = std::max(mayor, lienzo.desdePaso);
            lienzo.desdePaso = 0;
            ++pasos;
            return true;
        });
        ImprimeRejilla(lienzo, rejilla, [](Lienzo&) { return 0; });
    }
    mayor = std::max(mayor, lienzo.desdePaso);
    EXPECT_GT(pasos, kFormas / 64);
    EXPECT_LE(mayor, kTextosPorTramo) << "texts measured or drawn without a step between them";
}
