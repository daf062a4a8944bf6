// A chart's texts on paper, printed through the job's canvas (the printer's drawing measured as it
// goes) into a PDF file and read back word by word: the measuring canvas calls two texts over each
// other exactly where the PDF's word boxes show them so, and a chart's title keeps clear of its
// scale numbers whatever the title's length, alignment and fonts and the chart's size.
// Named cases beside cases drawn from a fixed seed (LUMETRA_RANDOM_CASES asks for more).

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <string>

#include "Chart.h"
#include "LienzoImpresion.h"
#include "PalabrasPdf.h"
#include "fixtures/RandomCases.h"
#include "ui/UiTestApp.h"

using namespace lumetra;
using lumetra::test::Caja;
using lumetra::test::PaginaCajas;

namespace {

// A page printed into a PDF file: its words as the PDF reader boxes them, and the overlaps the
// measuring canvas found on it.
struct Impreso {
    PaginaCajas pagina;
    QStringList solapes;
};

// Draws with `dibuja` on a job's canvas over a PDF file of `mm` at `ppp`.
Impreso Imprime(const QString& fichero, QSizeF mm, int ppp, const std::function<void(informe::Lienzo&)>& dibuja) {
    Impreso impreso;
    {
        QPdfWriter pdf(fichero);
        pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(ppp);
        QPainter painter(&pdf);
        informe::LienzoPainter impresora(painter, pdf);
        informe::LienzoComprobado lienzo(impresora, QSize(pdf.width(), pdf.height()), ppp);
        lienzo.FijaFuente("Arial");
        dibuja(lienzo);
        for (const QString& falta : lienzo.Medida().Faltas()) {
            if (falta.contains("\" over \"")) impreso.solapes << falta;
        }
    }
    const QList<PaginaCajas> paginas = test::PaginasDePdf(fichero);
    if (!paginas.isEmpty()) impreso.pagina = paginas.front();
    return impreso;
}

// How much of the lower box's height two words share, where they share more than a sliver across.
double Comun(const Caja& a, const Caja& b) {
    const double ancho = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const double alto = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    return ancho > 0.1 ? alto / std::min(a.yMax - a.yMin, b.yMax - b.yMin) : 0;
}

class TextosEnPapelTest : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }
    QString Fichero() { return dir_.filePath(QStringLiteral("pagina-%1.pdf").arg(++n_)); }

private:
    QTemporaryDir dir_;
    int n_ = 0;
};

}  // namespace

// Two words, one a fraction of its height under the other (from over each other to a line apart),
// in sizes from 4 to 16 points on a printer of 300 or 600 dpi: the canvas finds them over each
// other exactly where the PDF's word boxes share more than a fifth of the lower one's height. Near
// that fifth (within a fiftieth) either verdict stands: the device rounds positions to its pixels.
TEST_F(TextosEnPapelTest, TheCanvasCallsTwoTextsOverEachOtherWhereThePdfShowsThemSo) {
    std::mt19937 azar(641);
    const auto entre = [&azar](double a, double b) { return std::uniform_real_distribution<double>(a, b)(azar); };
    const int casos = test::RandomCases(40);
    for (int i = 0; i < casos; ++i) {
        const int arriba = static_cast<int>(entre(4, 16)), abajo = static_cast<int>(entre(4, 16));
        const double bajada = entre(0, 1.2);
        const int ppp = i % 2 == 0 ? 300 : 600;
        SCOPED_TRACE(std::to_string(arriba) + " pt over " + std::to_string(abajo) + " pt, " + std::to_string(bajada) +
                     " of a line lower, at " + std::to_string(ppp) + " dpi");
        const Impreso impreso = Imprime(Fichero(), QSizeF(100, 60), ppp, [&](informe::Lienzo& c) {
            c.FijaTamanoFuente(arriba);
            const int y = c.Alto() / 4, alto = c.AltoTexto(QStringLiteral("Power"));
            c.Texto(c.Ancho() / 4, y, QStringLiteral("Power"));
            c.FijaTamanoFuente(abajo);
            c.Texto(c.Ancho() / 4 + c.AnchoTexto(QStringLiteral("Po")), y + static_cast<int>(bajada * alto), QStringLiteral("246"));
        });
        ASSERT_EQ(impreso.pagina.palabras.size(), 2);
        const double comun = Comun(impreso.pagina.palabras[0], impreso.pagina.palabras[1]);
        if (std::abs(comun - 0.2) < 0.02) continue;
        EXPECT_EQ(!impreso.solapes.isEmpty(), comun > 0.2)
            << "the PDF's boxes share " << comun << " of a line; the canvas found " << impreso.solapes.join("; ").toStdString();
    }
}

namespace {

// A chart of a value axis at the left (and at the right with `derecho`), a time-like axis below
// and the title's lines.
void Prepara(plot::Chart& grafico, const QStringList& titulo, Qt::Alignment alineacion, double puntosTitulo,
             double puntosNumeros, double maximo, bool derecho) {
    grafico.reset();
    plot::ChartLook& look = grafico.editLook();
    look.titleLines = titulo;
    look.titleAlignment = alineacion;
    look.titleFont.setPointSizeF(puntosTitulo);
    look.background = Qt::white;
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right, plot::AxisSide::Bottom}) {
        plot::AxisStyle& s = grafico.axis(lado).editStyle();
        s.visible = true;
        s.labelFont.setPointSizeF(puntosNumeros);
    }
    grafico.leftAxis().editStyle().title = QStringLiteral("%H1L1 (W)");
    for (const bool derecha : {false, derecho}) {
        plot::ChartSeries* s = grafico.addSeries(plot::SeriesKind::Line);
        s->setColor(derecha ? Qt::red : Qt::blue);
        if (derecha) s->setVerticalAxis(plot::VerticalAxis::Right);
        for (int x = 0; x <= 10; ++x) s->add(x, maximo * (0.5 + 0.5 * std::sin(x)));
        if (!derecho) break;
    }
    grafico.leftAxis().setMinMax(0, maximo);
    grafico.rightAxis().setMinMax(0, maximo * 2);
}

// The words of the page that are a chart title's and lie over another word.
QStringList TituloSobreNumeros(const PaginaCajas& pagina, const QStringList& titulo) {
    QStringList palabras;
    for (const QString& linea : titulo) palabras += linea.split(' ', Qt::SkipEmptyParts);
    QStringList sobre;
    for (const Caja& a : pagina.palabras) {
        if (!palabras.contains(a.texto)) continue;
        for (const Caja& b : pagina.palabras) {
            if (!palabras.contains(b.texto) && Comun(a, b) > 0.2) sobre << "\"" + a.texto + "\" over \"" + b.texto + "\"";
        }
    }
    return sobre;
}

struct CasoGrafico {
    std::string que;
    QStringList titulo;
    Qt::Alignment alineacion = Qt::AlignHCenter;
    double puntosTitulo = 7, puntosNumeros = 10;
    double maximo = 6;
    bool derecho = false;
    QSize logico{1000, 250};
    QSizeF mm{100, 60};  // the page; the chart fills its frame
};

}  // namespace

// The report's charts whose titles met their top scale number (Power Harmonics on a narrow page,
// the Energy chart's second title line, Statistics in Chinese), a left title over the numbers and a
// right one over the right axis' numbers, and charts drawn from a fixed seed: each printed through
// the job's canvas, no word of its title lies over a scale number in the PDF; and where the canvas
// accepts the page, no two words overlap at all.
TEST_F(TextosEnPapelTest, AChartsTitleKeepsClearOfItsScaleNumbersOnPaper) {
    const QString potencia = QStringLiteral("Power Harmonics. From 02/11/2026 00:00:00 to 09/11/2026 00:00:00");
    std::vector<CasoGrafico> casos = {
        {"Power Harmonics, narrow", {potencia}, Qt::AlignHCenter, 7, 10, 6, false, {400, 250}, {100, 80}},
        {"Power Harmonics, 98 mm wide", {potencia}, Qt::AlignHCenter, 7, 10, 6, false, {520, 250}, {98, 60}},
        {"Energy, two title lines",
         {QStringLiteral("Energy. From 02/11/2026 00:00:00 to 09/11/2026 00:00:00"), QStringLiteral("Aggregation interval:10m. 0s.")},
         Qt::AlignHCenter, 7, 10, 240, false, {300, 250}, {100, 80}},
        {"Statistics in Chinese",
         {QString::fromUtf8("统计. 从 02/11/2026 00:00:00 到 09/11/2026 00:00:00")}, Qt::AlignHCenter, 7, 10, 240, false,
         {350, 250}, {148, 70}},
        {"a title at the left", {QStringLiteral("Voltage")}, Qt::AlignLeft, 9, 8, 240, false, {1000, 250}, {200, 60}},
        {"a title at the right over the right axis", {QStringLiteral("Amps")}, Qt::AlignRight, 9, 8, 50, true,
         {1000, 250}, {200, 60}},
    };
    std::mt19937 azar(64);
    const auto entre = [&azar](double a, double b) { return std::uniform_real_distribution<double>(a, b)(azar); };
    const QString palabras[] = {potencia, QStringLiteral("Frequency/Unbalance%"), QStringLiteral("Aggregation interval:10m. 0s."),
                                QString::fromUtf8("统计. 从 02/11/2026 到 09/11/2026"), QStringLiteral("Flicker")};
    const Qt::Alignment alineaciones[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = test::RandomCases(24); i > 0; --i) {
        CasoGrafico c;
        c.que = "random case " + std::to_string(i);
        const int lineas = entre(0, 1) < 0.7 ? 1 : 2;
        for (int l = 0; l < lineas; ++l) c.titulo << palabras[static_cast<int>(entre(0, std::size(palabras)))];
        c.alineacion = alineaciones[static_cast<int>(entre(0, 3))];
        c.puntosTitulo = entre(6, 12);
        c.puntosNumeros = entre(6, 12);
        c.maximo = std::pow(10, entre(-1, 4));
        c.derecho = entre(0, 1) < 0.3;
        c.logico = QSize(static_cast<int>(entre(250, 1200)), static_cast<int>(entre(150, 400)));
        c.mm = QSizeF(entre(80, 300), entre(50, 150));
        casos.push_back(c);
    }
    plot::Chart grafico;
    for (const CasoGrafico& c : casos) {
        SCOPED_TRACE(c.que + ": \"" + c.titulo.join(" / ").toStdString() + "\"");
        Prepara(grafico, c.titulo, c.alineacion, c.puntosTitulo, c.puntosNumeros, c.maximo, c.derecho);
        const Impreso impreso = Imprime(Fichero(), c.mm, 300, [&](informe::Lienzo& lienzo) {
            const int x = lienzo.Ancho() * 3 / 100, y = lienzo.Alto() * 3 / 100;
            lienzo.Grafico(QRect(x, y, lienzo.Ancho() - 2 * x, lienzo.Alto() - 2 * y), grafico, c.logico);
        });
        ASSERT_FALSE(impreso.pagina.palabras.isEmpty());
        const QStringList sobre = TituloSobreNumeros(impreso.pagina, c.titulo);
        EXPECT_TRUE(sobre.isEmpty()) << sobre.mid(0, 6).join(", ").toStdString();
        if (impreso.solapes.isEmpty()) {
            const QStringList solapes = test::Solapes(impreso.pagina);
            EXPECT_TRUE(solapes.isEmpty()) << "accepted, yet " << solapes.mid(0, 6).join(", ").toStdString();
        }
    }
}
