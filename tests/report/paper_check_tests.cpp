// The paper check of a long printout: the report's pages are weighed one by one as the job draws
// them into its draft, each against its own texts, so a long recording's report starts printing at
// once and costs in proportion to its pages; a page found illegible stops the job before anything
// is written. The Spreadsheet is weighed on a row of each shape it prints, so every later page
// prints inside what was measured.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ImpresionRejilla.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "KvdFile.h"
#include "LienzoImpresion.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"
#include "ProgresoImpresion.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"
#include "fixtures/TimeLimit.h"
#include "CarpetaTemporalPropia.h"
#include "Chart.h"
#include "RegistroDiezMinutos.h"

using namespace lumetra;

namespace {

using test::CarpetaTemporalPropia;

const QByteArray kAnterior = "%PDF an earlier printout";

QByteArray Lee(const QString& fichero) {
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- the job that weighs its pages as it draws them ------------------------------------------

// Three pages of a line each; on those where `pasa` holds (the page's number, the canvas), also a
// line from the middle that passes the frame on narrow papers.
std::function<void(informe::Lienzo&)> TresPaginas(std::function<bool(int, const informe::Lienzo&)> pasa) {
    return [pasa = std::move(pasa)](informe::Lienzo& c) {
        c.FijaFuente("Arial");
        c.FijaTamanoFuente(10);
        for (int n = 1; n <= 3; ++n) {
            if (n > 1) c.NuevaPagina();
            c.Texto(c.Ancho() / 10, c.Alto() / 10, QStringLiteral("Page %1").arg(n));
            if (pasa(n, c)) c.Texto(c.Ancho() / 2, c.Alto() / 2, QStringLiteral("A line long enough to pass the frame"));
        }
    };
}

// The sample's window and report dialog, or a recording's of the test's own in their place (Abre).
class ComprobacionTest : public test::MuestraImpresaTest {};

class TrabajoComprobadoTest : public ComprobacionTest {};

// A page found illegible on the user's paper, first, in the middle or last of the job: the job stops
// at that page (no later page is drawn), the earlier file keeps its bytes, no draft is left, the
// user is told once, naming a least paper on which the whole job prints.
TEST_F(TrabajoComprobadoTest, APageFoundIllegibleStopsTheJobBeforeAnythingIsWritten) {
    constexpr int kPaginas = 6;
    for (const int mala : {1, 3, kPaginas}) {
        SCOPED_TRACE("illegible page " + std::to_string(mala));
        const CarpetaTemporalPropia temporal;
        int dibujadas = 0;
        // The pages: a line of text each; page `mala` a line from the middle that passes the
        // frame on narrow papers.
        const auto paginas = [&dibujadas, mala](informe::Lienzo& c) {
            c.FijaFuente("Arial");
            c.FijaTamanoFuente(10);
            for (int n = 1; n <= kPaginas; ++n) {
                if (n > 1) c.NuevaPagina();
                if (dynamic_cast<informe::LienzoComprobado*>(&c) != nullptr) dibujadas = n;  // the job's own
                c.Texto(c.Ancho() / 10, c.Alto() / 10, QStringLiteral("Page %1").arg(n));
                if (n == mala) c.Texto(c.Ancho() / 2, c.Alto() / 2, QStringLiteral("A line long enough to pass the frame"));
            }
        };
        const informe::PaginasLegibles legibles = [&paginas](QSizeF mm, const informe::PaginasAPesar& cuales) {
            return informe::PrimeraIlegible(mm, paginas, cuales);
        };
        {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kAnterior);
        }
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        impresora.setPageOrientation(QPageLayout::Portrait);
        ASSERT_NE(legibles(QSizeF(80, 120), {}), 0) << "the paper must be refused";
        const std::size_t avisos = dialogs.Messages().size();
        informe::TrabajoImpresion trabajo(impresora, vp.get(), {{}, false, legibles});
        ASSERT_TRUE(trabajo.Abierto()) << "weighed as it is drawn, the job begins at once";
        EXPECT_FALSE(trabajo.Imprime(paginas));
        EXPECT_TRUE(trabajo.PapelRechazado());
        EXPECT_EQ(dibujadas, mala) << "no page after the illegible one is drawn";
        EXPECT_EQ(Lee(pdf), kAnterior);
        EXPECT_TRUE(temporal.Ficheros().isEmpty()) << temporal.Ficheros().join(", ").toStdString();
        ASSERT_EQ(dialogs.Messages().size(), avisos + 1);
        const QString aviso = dialogs.Messages().back().texto;
        EXPECT_TRUE(aviso.contains("at least")) << aviso.toStdString();
        const informe::MinimoPapel minimo = informe::MenorPapel([&](QSizeF mm) { return legibles(mm, {}) == 0; }, false);
        EXPECT_EQ(informe::MenorPapelDePaginas(legibles, false, mala), minimo);
        EXPECT_EQ(legibles(QSizeF(minimo.ancho, minimo.alto), {}), 0);
    }
}

// Pages whose own layout prints illegibly on a long strip (a line past the frame there), on a
// strip at least as large both ways as the least paper: File > Print's check takes the paper and
// its job lays the pages out on the least paper, in the middle of the page; the report's job,
// which weighs its pages as it draws them, starts again from its first page laid out so. Nothing
// is told, and the printout is written.
TEST_F(TrabajoComprobadoTest, APageAsLargeAsTheLeastPaperPrintsThePagesLaidOutOnItInItsMiddle) {
    // A strip's own layout passes the frame.
    const auto paginas = TresPaginas([](int, const informe::Lienzo& c) { return c.Alto() > 2 * c.Ancho(); });
    const auto legible = [&paginas](QSizeF mm) { return informe::ImprimeLegible(mm, paginas); };
    const informe::PaginasLegibles legibles = [&paginas](QSizeF mm, const informe::PaginasAPesar& cuales) {
        return informe::PrimeraIlegible(mm, paginas, cuales);
    };
    const QSizeF tira(100, 300);
    ASSERT_FALSE(legible(tira)) << "the strip's own layout must be illegible";
    const informe::MinimoPapel minimo = informe::MenorPapel(legible, false);
    ASSERT_TRUE(minimo.ancho <= tira.width() && minimo.alto <= tira.height());
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(QPageSize(tira, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    impresora.setPageOrientation(QPageLayout::Portrait);
    const std::size_t avisos = dialogs.Messages().size();
    for (const bool informe : {false, true}) {
        SCOPED_TRACE(informe ? "the report's job" : "File > Print's check, then its job");
        QFile::remove(pdf);
        if (!informe) {
            EXPECT_FALSE(informe::RechazoDelPapel(impresora, {legible}).has_value());
        }
        informe::TrabajoImpresion trabajo(impresora, vp.get(), informe ? informe::PruebaPapel{{}, false, legibles}
                                                                         : informe::PruebaPapel{});
        ASSERT_TRUE(trabajo.Abierto());
        if (!informe) {
            // Laid out on the least paper: its size in the job's device units.
            const double puntosPorMm = trabajo.Canvas().Ancho() / minimo.ancho;
            EXPECT_NEAR(trabajo.Canvas().Alto() / puntosPorMm, minimo.alto, 0.5);
            EXPECT_LT(trabajo.Canvas().Ancho(), impresora.width() * minimo.ancho / tira.width() + 2);
        }
        EXPECT_TRUE(trabajo.Imprime(paginas));
        EXPECT_FALSE(trabajo.PapelRechazado());
        const QList<test::PaginaCajas> impresas = test::PaginasDePdf(pdf);
        ASSERT_EQ(impresas.size(), 3);
        for (const test::PaginaCajas& pagina : impresas) {
            QStringList palabras;
            for (const test::Caja& c : pagina.palabras) palabras << c.texto;
            EXPECT_FALSE(palabras.contains("frame")) << palabras.join(' ').toStdString();
            // The least paper's page stands in the middle: its first line a tenth of its height
            // below its top, a margin lower than on the strip's own page.
            ASSERT_FALSE(pagina.palabras.isEmpty());
            EXPECT_GT(pagina.palabras.front().yMin, pagina.alto * ((1 - minimo.alto / tira.height()) / 2));
        }
    }
    EXPECT_EQ(dialogs.Messages().size(), avisos) << "nothing is told";
}

// While the job searches for the least paper, its progress says so instead of the pages printed.
TEST_F(TrabajoComprobadoTest, TheSearchsProgressSaysItLooksForAPaperThatFits) {
    informe::ProgresoImpresion::FijaTiempos({0, 0});  // the progress shows at once
    const auto tiempos = qScopeGuard([] { informe::ProgresoImpresion::FijaTiempos({}); });
    const auto paginas = TresPaginas([](int n, const informe::Lienzo&) { return n == 3; });
    QStringList rotulos;  // the progress's labels while the search weighs papers
    bool buscando = false;
    const informe::PaginasLegibles legibles = [&](QSizeF mm, const informe::PaginasAPesar& cuales) {
        if (buscando) {
            auto* progreso = vp->findChild<QProgressDialog*>(QStringLiteral("ProgresoImpresion"));
            rotulos << (progreso != nullptr ? progreso->labelText() : QStringLiteral("no progress"));
        }
        return informe::PrimeraIlegible(mm, paginas, cuales);
    };
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    impresora.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    impresora.setPageOrientation(QPageLayout::Portrait);
    informe::TrabajoImpresion trabajo(impresora, vp.get(), {{}, false, legibles});
    ASSERT_TRUE(trabajo.Abierto());
    buscando = true;
    EXPECT_FALSE(trabajo.Imprime(paginas));
    ASSERT_FALSE(rotulos.isEmpty());
    for (const QString& rotulo : rotulos) EXPECT_EQ(rotulo.toStdString(), "Looking for a paper that fits the pages\u2026");
}

// The least paper of a long job's pages, searched from the page the job found illegible: pages
// that need papers of their own (a threshold each), thousands of them. The search weighs each
// paper once on each set of pages, and a few dozen pages per paper, however late the illegible
// page: drawing every page up to it again for each paper took minutes from a late page of a year's
// report by hour. The paper it names is confirmed on the whole job: a page anywhere in it that
// needs more is taken into the search, so that the paper named prints every page.
// The last pages of a drawing, asked by their count: the drawing is counted first, every page
// passed over, then weighed on its first pages, those listed and its last ones, up to the first
// that does not print. Named cases, and random ones from a fixed seed.
TEST_F(ComprobacionTest, TheLastPagesAreWeighedOnceTheDrawingIsCounted) {
    struct Caso {
        int paginas, mala, primeras, ultimas;  // `mala`: the page that does not print, 0 for none
        std::vector<int> sueltas;
    };
    std::vector<Caso> casos = {
        {9, 9, 0, 1, {}}, {9, 8, 0, 2, {}}, {9, 7, 0, 2, {}}, {9, 2, 2, 2, {}}, {9, 5, 0, 2, {5}},
        {9, 0, 3, 3, {}}, {1, 1, 0, 4, {}}, {3, 2, 0, 9, {}}, {9, 9, 9, 3, {}},
    };
    std::mt19937 azar(85);
    for (int i = test::RandomCases(40); i > 0; --i) {
        const int paginas = std::uniform_int_distribution(1, 30)(azar);
        Caso c{paginas, std::uniform_int_distribution(0, paginas)(azar), std::uniform_int_distribution(0, 4)(azar),
               std::uniform_int_distribution(1, 6)(azar), {}};
        if (azar() % 2 == 0) c.sueltas.push_back(std::uniform_int_distribution(1, paginas)(azar));
        casos.push_back(c);
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.paginas) + " pages, page " + std::to_string(c.mala) + " illegible, first " +
                     std::to_string(c.primeras) + ", last " + std::to_string(c.ultimas));
        const auto pesada = [&c](int p) {
            return p <= c.primeras || std::ranges::count(c.sueltas, p) > 0 || p > c.paginas - c.ultimas;
        };
        std::vector<int> dibujadas;  // the pages drawn weighed, in the order drawn
        const auto paginas = [&](informe::Lienzo& l) {
            l.FijaFuente("Arial");
            l.FijaTamanoFuente(10);
            for (int n = 1; n <= c.paginas; ++n) {
                if (n > 1) l.NuevaPagina();
                if (!l.PaginaPasada()) dibujadas.push_back(n);
                const QString texto = n == c.mala ? QStringLiteral("A line long enough to pass the frame") : QStringLiteral("Page");
                l.Texto(l.Ancho() / 2, l.Alto() / 10, texto);
            }
        };
        const int primera = informe::PrimeraIlegible(QSizeF(80, 120), paginas, {c.primeras, c.sueltas, c.ultimas});
        EXPECT_EQ(primera, c.mala > 0 && pesada(c.mala) ? c.mala : 0);
        std::vector<int> esperadas;
        for (int p = 1; p <= c.paginas && (primera == 0 || p <= primera); ++p) {
            if (pesada(p)) esperadas.push_back(p);
        }
        EXPECT_EQ(dibujadas, esperadas);
    }
}

TEST(MenorPapelDePaginasTest, TheSearchWeighsAFewDozenPagesPerPaper) {
    constexpr int kPaginas = 5000;
    const struct {
        const char* caso;
        int hasta;                                  // the first page illegible on the user's paper
        std::vector<std::pair<int, QSizeF>> necesitan;  // pages that need more than 60 x 80 mm
        QSizeF menor;                               // the paper their search must name at least
        int enteras;  // the most passes over the whole job: one, and one per needing page weighed late
    } casos[] = {
        {"the first page", 1, {{1, {100, 140}}}, {100, 140}, 1},
        {"the first page, a later one among those confirmed wider", 1, {{1, {100, 140}}, {20, {130, 100}}}, {130, 140}, 2},
        {"the tenth page", 10, {{10, {90, 150}}}, {90, 150}, 1},
        {"the 3000th page", 3000, {{3000, {90, 150}}}, {90, 150}, 1},
        {"the 3000th page, one among the first confirmed taller", 3000, {{3000, {90, 150}}, {40, {70, 190}}}, {90, 190}, 2},
        {"the 4999th page, the first wider", 4999, {{4999, {90, 150}}, {1, {120, 100}}}, {120, 150}, 1},
        {"the tenth page, a page far after it taller", 10, {{10, {90, 150}}, {4000, {80, 170}}}, {90, 170}, 2},
        {"the first page, the last page wider", 1, {{1, {100, 140}}, {kPaginas, {140, 100}}}, {140, 140}, 1},
        {"the tenth page, one of the last taller and the last wider", 10,
         {{10, {90, 150}}, {kPaginas - 3, {80, 170}}, {kPaginas, {140, 100}}}, {140, 170}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        long pesadas = 0;  // pages weighed by the search, the whole job's confirmations left out
        int enteras = 0;   // confirmations on the whole job
        std::map<std::tuple<double, double, int, std::vector<int>, int>, int> pesos;  // the drawings of each paper and pages
        const informe::PaginasLegibles paginas = [&](QSizeF mm, const informe::PaginasAPesar& cuales) {
            ++pesos[{mm.width(), mm.height(), cuales.primeras, cuales.sueltas, cuales.ultimas}];
            enteras += cuales.Todas() ? 1 : 0;
            for (int p = 1; p <= kPaginas; ++p) {
                if (!cuales.Contiene(p) && p <= kPaginas - cuales.ultimas) continue;
                pesadas += cuales.Todas() ? 0 : 1;
                QSizeF necesita(60, 80);
                for (const auto& [pagina, tamano] : c.necesitan) {
                    if (pagina == p) necesita = tamano;
                }
                if (mm.width() < necesita.width() || mm.height() < necesita.height()) return p;
            }
            return 0;
        };
        const informe::MinimoPapel m = informe::MenorPapelDePaginas(paginas, false, c.hasta);
        for (const auto& [papel, veces] : pesos) {
            EXPECT_EQ(veces, 1) << std::get<0>(papel) << " x " << std::get<1>(papel) << " mm, " << std::get<2>(papel) << " pages";
        }
        EXPECT_GE(m.ancho, c.menor.width());
        EXPECT_GE(m.alto, c.menor.height());
        // Some fifty papers tried, each on a few dozen pages at most: a small share of the job's
        // pages; the whole job weighed once, once more per page found late that the search had
        // not weighed (its first pages, the refused one, its last pages).
        EXPECT_LT(pesadas, kPaginas / 4) << "pages weighed";
        EXPECT_LE(enteras, c.enteras) << "confirmations on the whole job";
        EXPECT_EQ(paginas(QSizeF(m.ancho, m.alto), {}), 0) << "the paper named prints the whole job";
    }
}

// ---- the report of a long recording ---------------------------------------------------------

class InformeLargoTest : public ComprobacionTest {};

// The data window as the report reads it, counting the times its title is asked: the same number
// in each drawing of the report.
class VentanaContada : public InformeVentana {
public:
    using InformeVentana::InformeVentana;
    QString Titulo() const override {
        ++dibujos;
        return InformeVentana::Titulo();
    }
    mutable int dibujos = 0;
};

// The report of 20 days by hour (480 groups, hundreds of pages): its pages are weighed as the job
// draws them, each against its own texts, so the report is drawn once, the job handles events from
// its first pages and ends within minutes. Drawn whole on a measuring canvas before the job, with
// each white strip weighed against every text measured before it, a year's check alone ran for
// over ten minutes.
TEST_F(InformeLargoTest, ALongRecordingsReportByHourPrintsWithinMinutes) {
    QTemporaryDir carpeta;
    const std::string ruta = test::GrabaRegistroDiezMinutos(carpeta.path(), 20);
    ASSERT_FALSE(ruta.empty());
    Abre(ruta);
    ASSERT_NE(ventana, nullptr);
    informe::FijaRespuestaImpresion([this](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    VentanaContada fuente(*ventana);
    informe->FormShow(fuente);
    informe->SelIntervalo->setCurrentIndex(5);  // an hour
    int porDibujo = 0;
    {
        informe::LienzoMedida una(QSizeF(210, 297));
        una.ConservaPaginas(false);
        fuente.dibujos = 0;
        una.FijaFuente("Arial");
        informe->EscribeInforme(una, fuente);
        porDibujo = fuente.dibujos;
    }
    ASSERT_GT(porDibujo, 0);
    fuente.dibujos = 0;
    bool abiertoAlPrimerEvento = false;
    bool visto = false;
    QTimer::singleShot(0, [&] {
        visto = true;
        abiertoAlPrimerEvento = informe::Imprimiendo();
    });
    const test::TimeLimit plazo(600);
    informe->BotonInformeOKClick();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(abiertoAlPrimerEvento) << "the first events are handled between the job's pages";
    EXPECT_EQ(fuente.dibujos, porDibujo) << "the report is drawn once, by the job";
    EXPECT_EQ(informe->result(), QDialog::Accepted);
    EXPECT_GT(QFile(pdf).size(), 0);
}

// Two measured texts alike: the same text, page, size, box (to rounding) and flags.
bool Iguales(const informe::TextoMedido& x, const informe::TextoMedido& y) {
    const auto cerca = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
               std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6;
    };
    return x.texto == y.texto && x.pagina == y.pagina && x.puntos == y.puntos && cerca(x.caja, y.caja) &&
           x.enGrafico == y.enGrafico && x.cortado == y.cortado;
}

std::string Describe(const informe::TextoMedido& t) {
    return QStringLiteral("page %1 \"%2\" %3 pt at (%4, %5, %6 x %7)%8%9")
        .arg(t.pagina).arg(t.texto).arg(t.puntos).arg(t.caja.left()).arg(t.caja.top()).arg(t.caja.width())
        .arg(t.caja.height()).arg(t.enGrafico ? " in a chart" : "").arg(t.cortado ? " cut" : "").toStdString();
}

// ---- the Spreadsheet's later, wider rows ----------------------------------------------------

class RejillaAnchaTest : public ComprobacionTest {};

// A recording whose later rows print wider (energy counters in higher units, two-digit hours,
// larger reactive powers) printed by File > Print from its Spreadsheet page on papers around its
// least paper and on random ones: where the paper is accepted, no two words overlap on any page.
TEST_F(RejillaAnchaTest, EveryPageOfAnAcceptedPaperPrintsInsideWhatWasMeasured) {
    QTemporaryDir carpeta;
    const std::string ruta = test::GrabaRegistroDiezMinutos(carpeta.path(), 2);
    ASSERT_FALSE(ruta.empty());
    Abre(ruta);
    ASSERT_NE(ventana, nullptr);
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    InformeVentana fuente(*ventana);
    const informe::MinimoPapel menor = informe::MenorPapel(informe->PruebaPagina(fuente, kHojaRejilla).legible, true);
    std::vector<QSizeF> papeles{{menor.ancho, menor.alto}, {164, 116}, {170, 120}, {210, 148}, {297, 210}};
    std::mt19937 azar(64);
    std::uniform_real_distribution<double> anchos(120, 320);
    for (int i = 0; i < test::RandomCases(3); ++i) {
        const double ancho = std::round(anchos(azar));
        papeles.emplace_back(ancho, std::round(std::uniform_real_distribution<double>(80, ancho)(azar)));
    }
    for (const QSizeF& papel : papeles) {
        const std::string que = std::to_string(papel.width()) + " x " + std::to_string(papel.height()) + " mm";
        SCOPED_TRACE(que);
        informe::FijaRespuestaImpresion([this, papel](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(papel.transposed(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            p.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        QFile::remove(pdf);
        const std::size_t avisos = dialogs.Messages().size();
        vp->FilePrintClick();
        if (dialogs.Messages().size() > avisos) {
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        const QList<test::PaginaCajas> paginas = test::PaginasDePdf(pdf);
        ASSERT_GT(paginas.size(), 2);
        for (qsizetype n = 0; n < paginas.size(); ++n) {
            const QStringList solapes = test::Solapes(paginas[n], [](const test::Caja&, const test::Caja&) { return false; });
            EXPECT_TRUE(solapes.isEmpty()) << "page " << n + 1 << ": " << solapes.mid(0, 6).join(", ").toStdString();
        }
    }
}

// Ten-minute records of voltages and reactive powers over a day from midnight: the powers print
// in one digit until noon and in six from then on, so the rows of the afternoon print wider.
std::string GrabaSalto(const QString& carpeta) {
    ListaRegistros registros;
    for (int i = 0; i < 144; ++i) {
        const TDateTime t = 46000.0 + i * (10.0 / 1440);
        auto& m = AgregaRegistro<Medida>(registros, t);
        auto& p = AgregaRegistro<PReactiva>(registros, t);
        for (int c = 0; c < 4; ++c) {
            m.Presente[c] = p.Presente[c] = true;
            m.Minimo[c] = m.Medio[c] = m.Maximo[c] = 230;
            p.Minimo[c] = p.Medio[c] = p.Maximo[c] = i < 72 ? 1.5f : 123456789.125f;
        }
    }
    Configuration cfg;
    cfg.PeriodoIntegracion = 10.0 / 1440;
    cfg.Tipo = 'F';
    const std::string ruta = QDir(carpeta).filePath("salto.kvd").toStdString();
    return GrabaFicheroKVD(ruta.c_str(), registros, {}, &cfg) ? ruta : std::string();
}

// What a job draws of the Spreadsheet's first `paginas` pages on a paper at `ppp`, given the shapes
// a check left (or none).
std::vector<informe::TextoMedido> DibujaRejilla(informe::RejillaImpresa r, QSizeF mm, int ppp,
                                                std::shared_ptr<informe::FormasRejilla> formas, int paginas) {
    r.muestra = false;
    r.formas = std::move(formas);
    informe::LienzoMedida c(QSize(static_cast<int>(mm.width() / 25.4 * ppp), static_cast<int>(mm.height() / 25.4 * ppp)), ppp);
    c.FijaAvance([paginas](int escritas) { return escritas < paginas; });
    try {
        informe::ImprimeRejilla(c, r, [](informe::Lienzo& l) { return l.Alto() / 10; });
    } catch (const informe::ImpresionCancelada&) {
    }
    return c.Medido().textos;
}

// The job that follows the paper check takes the rows of each shape from the records the check found
// them in, at its own device's columns: it prints what a job that reads the whole span prints (the
// same font size, texts and places), over papers at and around the recording's least paper and
// random ones, the column groups and Duration ticked or not, spans cut anywhere, the job's device at
// another resolution than the check's; a job of another span or groups than the check's reads its own.
TEST_F(RejillaAnchaTest, TheJobAfterTheCheckPrintsAsIfItReadTheWholeSpan) {
    QTemporaryDir carpeta;
    const std::string ruta = GrabaSalto(carpeta.path());
    ASSERT_FALSE(ruta.empty());
    Abre(ruta);
    ASSERT_NE(ventana, nullptr);
    const informe::RejillaImpresa toda = InformeVentana(*ventana).DatosRejilla();
    ASSERT_NE(toda.registros, nullptr);
    struct Caso {
        std::string que;
        QSizeF mm;
        std::array<bool, charts::kGruposRejilla> grupos;
        bool duracion;
        double desde, hasta;  // the span, as shares of the recording's
        int ppp;
        bool otraPrueba;  // the check drew another span and groups
    };
    const std::array<bool, charts::kGruposRejilla> todos{true, true, true, true, true}, l1{true, false, false, false, false};
    std::vector<Caso> casos = {
        {"A4 across, the whole span", {297, 210}, toda.grupos, toda.duracion, 0, 1, 1200, false},
        {"164 x 116, the whole span", {164, 116}, toda.grupos, toda.duracion, 0, 1, 1200, false},
        {"164 x 116, every group and Duration", {164, 116}, todos, true, 0, 1, 600, false},
        {"A5 across, L1, the second day", {210, 148}, l1, false, 0.5, 1, 1200, false},
        {"A5 across, the first hours", {210, 148}, toda.grupos, toda.duracion, 0, 0.05, 300, false},
        {"A4 across, after a check of another span", {297, 210}, toda.grupos, toda.duracion, 0.6, 1, 1200, true},
        {"A5 across, after a check of another span", {210, 148}, l1, false, 0.6, 1, 1200, true},
        {"250 x 180, after a check of another span", {250, 180}, toda.grupos, false, 0.6, 1, 1200, true},
        {"190 x 130, after a check of another span", {190, 130}, l1, true, 0.6, 1, 1200, true},
        {"224 x 160, after a check of another span", {224, 160}, toda.grupos, false, 0.6, 1, 1200, true},
        {"268 x 190, after a check of another span", {268, 190}, toda.grupos, false, 0.6, 1, 1200, true},
        {"224 x 160, the whole span", {224, 160}, toda.grupos, false, 0, 1, 1200, false},
        {"268 x 190, the whole span", {268, 190}, toda.grupos, false, 0, 1, 600, false},
    };
    std::mt19937 azar(643);
    std::uniform_real_distribution<double> lado(120, 320), parte(0, 1);
    std::bernoulli_distribution moneda;
    for (int i = test::RandomCases(6); i > 0; --i) {
        const double ancho = std::round(lado(azar));
        const double a = parte(azar), b = parte(azar);
        std::array<bool, charts::kGruposRejilla> g{};
        for (bool& x : g) x = moneda(azar);
        casos.push_back({"random " + std::to_string(i), {ancho, std::round(std::uniform_real_distribution<double>(80, ancho)(azar))}, g,
                         moneda(azar), std::min(a, b), std::max(a, b), moneda(azar) ? 600 : 1200, moneda(azar)});
    }
    const double inicio = toda.registros->front()->Tiempo, largo = toda.registros->back()->Tiempo - inicio;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que + ": " + std::to_string(caso.mm.width()) + " x " + std::to_string(caso.mm.height()) + " mm");
        informe::RejillaImpresa r = toda;
        r.grupos = caso.grupos;
        r.duracion = caso.duracion;
        r.inicio = inicio + caso.desde * largo;
        r.fin = inicio + caso.hasta * largo;
        // The check, as File > Print draws it on the measuring canvas.
        informe::RejillaImpresa prueba = r;
        if (caso.otraPrueba) {
            prueba.grupos = l1;
            prueba.inicio = inicio;
            prueba.fin = inicio + 0.3 * largo;
        }
        prueba.muestra = true;
        prueba.formas = std::make_shared<informe::FormasRejilla>();
        {
            informe::LienzoMedida c(caso.mm);
            informe::ImprimeRejilla(c, prueba, [](informe::Lienzo& l) { return l.Alto() / 10; });
        }
        const auto tomado = DibujaRejilla(r, caso.mm, caso.ppp, prueba.formas, 3);
        const auto leido = DibujaRejilla(r, caso.mm, caso.ppp, nullptr, 3);
        if (r.fin - r.inicio > 0.01) {
            EXPECT_TRUE(prueba.formas->halladas);
            EXPECT_FALSE(leido.empty());
        }
        const auto [i, j] = std::mismatch(leido.begin(), leido.end(), tomado.begin(), tomado.end(), Iguales);
        if (i != leido.end() || j != tomado.end()) {
            ADD_FAILURE() << "text " << (i - leido.begin()) << " read from the span: " << (i != leido.end() ? Describe(*i) : "none")
                          << "; from the check's shapes: " << (j != tomado.end() ? Describe(*j) : "none");
        }
    }
}

}  // namespace

// ---- the measure of a chart taken from its size's search --------------------------------------

class RegistroGraficoTest : public ComprobacionTest {
protected:
    void TearDown() override {
        informe::MideGraficosDeNuevo(false);
        ComprobacionTest::TearDown();
    }

    using Paginas = std::function<void(informe::Lienzo&)>;
    struct Tipo {
        const char* caso;
        Paginas paginas;
        int maximo;  // pages drawn
    };
    // Each page kind with charts, its first two pages drawn on their own.
    std::vector<Tipo> PaginasConGraficos(InformeVentana& fuente) {
        const auto pagina = [&](int hoja) -> Paginas {
            return [&, hoja](informe::Lienzo& c) {
                c.FijaFuente("Arial");
                informe->ImprimePagina(c, fuente, hoja);
            };
        };
        return {
            {"Voltage and Amps", pagina(kHojaTension), 2},
            {"Statistics", pagina(kHojaEstadisticas), 2},
            {"Dips", pagina(kHojaDips), 2},
            {"Harmonics", pagina(kHojaArmonicos), 2},
            {"Frequency", pagina(kHojaFrecuencia), 2},
            {"Power", pagina(kHojaPotencia), 2},
            {"Flicker", pagina(kHojaFlicker), 2},
            {"Energy", pagina(kHojaEnergia), 2},
            {"Power harmonics", pagina(kHojaArmonicosW), 2},
        };
    }
};

// What a measuring canvas records of `paginas` on a paper (its first `maximo` pages), with each chart
// drawn again on the page or taken from the search that chose its size.
struct Registro {
    informe::Medida medida;
    QStringList faltas;
};
Registro Mide(QSizeF mm, const std::function<void(informe::Lienzo&)>& paginas, int maximo, bool deNuevo) {
    informe::MideGraficosDeNuevo(deNuevo);
    informe::LienzoMedida c(mm);
    c.FijaAvance([maximo](int escritas) { return escritas < maximo; });
    try {
        paginas(c);
    } catch (const informe::ImpresionCancelada&) {
    }
    informe::MideGraficosDeNuevo(false);
    return {c.Medido(), c.Faltas()};
}

// The same texts, charts and faults; the first text that differs is told.
void EsperaIgual(const Registro& a, const Registro& b) {
    EXPECT_EQ(a.faltas, b.faltas);
    const auto& x = a.medida.textos;
    const auto& y = b.medida.textos;
    EXPECT_EQ(x.size(), y.size());
    const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end(), Iguales);
    if (i != x.end() || j != y.end()) {
        ADD_FAILURE() << "text " << (i - x.begin()) << " drawn again: " << (i != x.end() ? Describe(*i) : "none")
                      << "; taken: " << (j != y.end() ? Describe(*j) : "none");
    }
    ASSERT_EQ(a.medida.graficos.size(), b.medida.graficos.size());
    for (std::size_t k = 0; k < a.medida.graficos.size(); ++k) {
        EXPECT_EQ(a.medida.graficos[k].destino, b.medida.graficos[k].destino);
        EXPECT_DOUBLE_EQ(a.medida.graficos[k].altoPlot, b.medida.graficos[k].altoPlot);
        EXPECT_EQ(a.medida.graficos[k].numerosEscala, b.medida.graficos[k].numerosEscala);
    }
}

// What a measuring canvas records of `paginas` on a paper weighed on the pages `cuales`, the others
// passed over.
Registro MidePaginas(QSizeF mm, const std::function<void(informe::Lienzo&)>& paginas, const informe::PaginasAPesar& cuales) {
    informe::LienzoMedida c(mm);
    c.PasaPagina(!cuales.Contiene(1));
    c.FijaAvance([&](int escritas) {
        c.PasaPagina(!cuales.Contiene(escritas + 1));
        return escritas < cuales.Ultima();
    });
    try {
        paginas(c);
    } catch (const informe::ImpresionCancelada&) {
    }
    return {c.Medido(), c.Faltas()};
}

// The records of `r` on the pages `cuales`.
Registro DePaginas(const Registro& r, const informe::PaginasAPesar& cuales) {
    Registro de;
    std::ranges::copy_if(r.medida.textos, std::back_inserter(de.medida.textos), [&](const auto& t) { return cuales.Contiene(t.pagina); });
    std::ranges::copy_if(r.medida.graficos, std::back_inserter(de.medida.graficos), [&](const auto& g) { return cuales.Contiene(g.pagina); });
    for (const QString& falta : r.faltas) {
        if (cuales.Contiene(falta.section(u' ', 1, 1).chopped(1).toInt())) de.faltas << falta;
    }
    return de;
}

// The report weighed on a few of its pages, those between passed over, as a search from a late
// page weighs it: each page weighed records the same texts, charts and faults as in the whole
// drawing, by day and by hour with every family, transients, profiles and the last pages'
// statistics, dips and waveform, on papers that take, shrink or refuse the pages, and on random
// papers from a fixed seed.
TEST_F(RegistroGraficoTest, APageWeighedAmongPagesPassedOverMeasuresAsInTheWholeDrawing) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    const auto paginas = [&](informe::Lienzo& c) {
        c.FijaFuente("Arial");
        informe->EscribeInforme(c, fuente);
    };
    std::vector<QSizeF> papeles = {{210, 297}, {100, 150}, {60, 80}};
    std::mt19937 azar(76);
    std::uniform_real_distribution<double> lado(50, 300);
    for (int i = test::RandomCases(2); i > 0; --i) papeles.emplace_back(lado(azar), lado(azar));
    for (const int intervalo : {1, 5}) {  // a day, an hour
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(intervalo);
        // Every family, so that a group's charts begin in the middle of a page.
        for (QCheckBox* caja : {informe->CBVoltsAmps, informe->CBArmonicos, informe->CBFreqUnb, informe->CBUnbalance,
                                informe->CBFlicker, informe->CBPotencia, informe->CBEnergia, informe->CBMainsSign,
                                informe->CBArmPotencia, informe->CBTransit, informe->CBEventProf, informe->CBWaveform,
                                informe->CBStatistics, informe->CBDipsSwells}) {
            caja->setChecked(true);
        }
        for (const QSizeF& mm : papeles) {
            SCOPED_TRACE("groups " + std::to_string(intervalo) + " on " + std::to_string(mm.width()) + " x " +
                         std::to_string(mm.height()) + " mm");
            const Registro entero = MidePaginas(mm, paginas, {std::numeric_limits<int>::max()});
            const int ultima = std::ranges::max(entero.medida.textos, {}, &informe::TextoMedido::pagina).pagina;
            ASSERT_GT(ultima, 33);
            const informe::PaginasAPesar pesadas{0, {3, 8, 17, 31, ultima - 1, ultima}};
            const Registro sueltas = MidePaginas(mm, paginas, pesadas);
            EXPECT_FALSE(sueltas.medida.textos.empty());
            EsperaIgual(DePaginas(entero, pesadas), sueltas);
        }
    }
}

// The measure takes a chart's texts from the search that chose the chart's size instead of drawing
// it once more: the same texts, sizes, boxes and faults as the chart drawn again on the page, for
// every page kind with charts and the report, on named papers that take them, papers that shrink or
// refuse them, and random papers from a fixed seed; and the same least paper named.
TEST_F(RegistroGraficoTest, TheSearchsRecordIsTheChartDrawnAgain) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    std::vector<Tipo> tipos = {
        {"the report", [&](informe::Lienzo& c) { c.FijaFuente("Arial"); informe->EscribeInforme(c, fuente); }, 16},
        {"Summary", [&](informe::Lienzo& c) { c.FijaFuente("Arial"); informe->ImprimePagina(c, fuente, kHojaSumario); }, 2},
    };
    std::ranges::move(PaginasConGraficos(fuente), std::back_inserter(tipos));
    std::vector<QSizeF> papeles = {{210, 297}, {297, 210}, {210, 148}, {100, 150}, {150, 100}, {60, 80}, {55, 292}, {500, 200}};
    std::mt19937 azar(640);
    std::uniform_real_distribution<double> lado(50, 500);
    for (int i = test::RandomCases(6); i > 0; --i) papeles.emplace_back(lado(azar), lado(azar));
    std::ptrdiff_t textosEnGraficos = 0;
    for (const auto& t : tipos) {
        for (const QSizeF& mm : papeles) {
            SCOPED_TRACE(std::string(t.caso) + " on " + std::to_string(mm.width()) + " x " + std::to_string(mm.height()) + " mm");
            const Registro deNuevo = Mide(mm, t.paginas, t.maximo, true);
            const Registro tomado = Mide(mm, t.paginas, t.maximo, false);
            textosEnGraficos += std::count_if(tomado.medida.textos.begin(), tomado.medida.textos.end(),
                                              [](const informe::TextoMedido& x) { return x.enGrafico; });
            EsperaIgual(deNuevo, tomado);
        }
    }
    EXPECT_GT(textosEnGraficos, 1000) << "the charts' texts are measured";
    // The least paper named, searched with charts drawn again and with charts taken.
    for (const int hoja : {kHojaTension, kHojaPotencia}) {
        SCOPED_TRACE("least paper of page " + std::to_string(hoja));
        const auto legible = informe->PruebaPagina(fuente, hoja).legible;
        informe::MideGraficosDeNuevo(true);
        const informe::MinimoPapel deNuevo = informe::MenorPapel(legible, true);
        informe::MideGraficosDeNuevo(false);
        EXPECT_EQ(informe::MenorPapel(legible, true), deNuevo);
    }
}

// ---- the chart texts a measuring canvas keeps ---------------------------------------------------

namespace {

// Two measured texts exactly alike, bit for bit.
bool Exactos(const informe::TextoMedido& x, const informe::TextoMedido& y) {
    const auto igual = [](const QRectF& a, const QRectF& b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    return x.texto == y.texto && x.pagina == y.pagina && x.puntos == y.puntos && igual(x.caja, y.caja) &&
           igual(x.impresa, y.impresa) && x.enGrafico == y.enGrafico && x.cortado == y.cortado && x.trazo == y.trazo;
}

// The same records, exactly.
void EsperaExacto(std::span<const informe::TextoMedido> x, std::span<const informe::TextoMedido> y) {
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(Exactos(x[i], y[i])) << Describe(x[i]) << " / " << Describe(y[i]);
}

// What a measuring canvas records of `paginas` (its first `maximo` pages), taking the texts drawn
// again as before from those it kept, or measuring each afresh; and the texts it drew.
struct RegistroGuardado {
    Registro registro;
    long long pesados = 0;
};
RegistroGuardado MideGuardando(QSizeF mm, const std::function<void(informe::Lienzo&)>& paginas, int maximo, bool afresco) {
    informe::MideSinGuardarTextos(afresco);
    const auto guardando = qScopeGuard([] { informe::MideSinGuardarTextos(false); });
    informe::LienzoMedida c(mm);
    c.FijaAvance([maximo](int escritas) { return escritas < maximo; });
    try {
        paginas(c);
    } catch (const informe::ImpresionCancelada&) {
    }
    return {{c.Medido(), c.Faltas()}, c.TextosPesados()};
}

// A chart of a line with a title, axis titles, a legend and fixed ranges, as the report's are.
void GraficoBase(plot::Chart& g) {
    g.reset();
    plot::ChartSeries* s = g.addSeries(plot::SeriesKind::Line);
    s->setTitle(QStringLiteral("V1"));
    for (int i = 0; i <= 60; ++i) s->add(i / 10.0, 230 + 5 * std::sin(i / 7.0));
    g.editLook().titleLines = {QStringLiteral("Voltage. 17/12/2026 10:00 - 11:00")};
    g.editLegend().visible = true;
    g.leftAxis().editStyle().title = QStringLiteral("Volts");
    g.bottomAxis().editStyle().title = QStringLiteral("Hours");
    g.leftAxis().setMinMax(200, 260);
    g.bottomAxis().setMinMax(0, 6);
}

}  // namespace

// A measuring canvas takes a text drawn again as before (a chart's or the page's) from those it kept,
// and leaves undrawn the chart sizes whose layout shows them illegible: the pages of every kind with
// charts and the report by day and by hour record exactly what they record with every text measured
// afresh and every size drawn, on papers that take, shrink or refuse them, and random papers from a
// fixed seed; the kept texts spare most of the drawing.
TEST_F(RegistroGraficoTest, TextsTakenFromThoseKeptRecordWhatTheyRecordMeasuredAfresh) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    const auto porGrupos = [&](int intervalo) -> Paginas {
        return [&, intervalo](informe::Lienzo& c) {
            informe->FormShow(fuente);
            informe->SelIntervalo->setCurrentIndex(intervalo);
            c.FijaFuente("Arial");
            informe->EscribeInforme(c, fuente);
        };
    };
    std::vector<Tipo> tipos = {{"the report by day", porGrupos(1), 24}, {"the report by hour", porGrupos(5), 24}};
    std::ranges::move(PaginasConGraficos(fuente), std::back_inserter(tipos));
    std::vector<QSizeF> papeles = {{210, 297}, {297, 210}, {100, 150}, {85, 121}, {60, 80}, {55, 292}, {500, 200}};
    std::mt19937 azar(85);
    std::uniform_real_distribution<double> lado(50, 500);
    for (int i = test::RandomCases(4); i > 0; --i) papeles.emplace_back(lado(azar), lado(azar));
    long long pesados = 0, afresco = 0;
    for (const auto& t : tipos) {
        for (const QSizeF& mm : papeles) {
            SCOPED_TRACE(std::string(t.caso) + " on " + std::to_string(mm.width()) + " x " + std::to_string(mm.height()) + " mm");
            const RegistroGuardado medido = MideGuardando(mm, t.paginas, t.maximo, true);
            const RegistroGuardado guardado = MideGuardando(mm, t.paginas, t.maximo, false);
            EXPECT_EQ(guardado.registro.faltas, medido.registro.faltas);
            EsperaExacto(guardado.registro.medida.textos, medido.registro.medida.textos);
            EsperaIgual(medido.registro, guardado.registro);
            pesados += guardado.pesados;
            afresco += medido.pesados;
        }
    }
    EXPECT_LT(2 * pesados, afresco) << "the kept texts spare most of the drawing";
}

// A chart that differs from one drawn before in any one of the inputs of its texts records exactly
// what it records on a canvas that drew nothing before, and the texts it changes are drawn anew;
// drawn again unchanged, or moved on the page, it takes every text from those kept.
TEST_F(RegistroGraficoTest, AChartDifferingInOneInputOfItsTextsIsWeighedAnew) {
    const QRect celda(100, 200, 2400, 1100);
    const QSize logico(1000, 460);
    using Cambio = std::function<void(plot::Chart&, QRect&, QSize&)>;
    const struct {
        const char* entrada;
        Cambio cambia;
        bool nuevos;  // some text is drawn anew
    } casos[] = {
        {"nothing", [](plot::Chart&, QRect&, QSize&) {}, false},
        {"the cell's place on the page", [](plot::Chart&, QRect& c, QSize&) { c.translate(37, 410); }, false},
        {"the points", [](plot::Chart& g, QRect&, QSize&) { g.series(0)->add(6, 250); }, false},
        {"the title's text", [](plot::Chart& g, QRect&, QSize&) { g.editLook().titleLines = {QStringLiteral("Voltage. 18/12/2026 10:00 - 11:00")}; }, true},
        {"a second title line", [](plot::Chart& g, QRect&, QSize&) { g.editLook().titleLines << QStringLiteral("L1"); }, true},
        {"the title's size", [](plot::Chart& g, QRect&, QSize&) { g.editLook().titleFont.setPointSize(9); }, true},
        {"the title's alignment", [](plot::Chart& g, QRect&, QSize&) { g.editLook().titleAlignment = Qt::AlignRight; }, true},
        {"the scale's range", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().setMinMax(0, 400); }, true},
        {"the time range", [](plot::Chart& g, QRect&, QSize&) { g.bottomAxis().setMinMax(0.5, 6.5); }, true},
        {"the scale's step", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().editStyle().increment = 5; }, true},
        {"the scale's format", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().editStyle().valueFormat = QStringLiteral("0.00"); }, true},
        {"the decimal separator", [](plot::Chart& g, QRect&, QSize&) {
             g.leftAxis().editStyle().valueFormat = QStringLiteral("0.0");
             g.editLook().decimalSeparator = QStringLiteral(",");
         }, true},
        {"the scale's font", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().editStyle().labelFont.setFamily(QStringLiteral("DejaVu Serif")); }, true},
        {"the scale's weight", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().editStyle().labelFont.setBold(true); }, true},
        {"the scale's size", [](plot::Chart& g, QRect&, QSize&) { g.bottomAxis().editStyle().labelFont.setPointSize(12); }, true},
        {"the axis title", [](plot::Chart& g, QRect&, QSize&) { g.leftAxis().editStyle().title = QStringLiteral("Volts (V)"); }, true},
        {"an axis title longer than its plot", [](plot::Chart& g, QRect&, QSize&) {
             g.leftAxis().editStyle().title = QStringLiteral("Voltage between the phase and the neutral, ten-minute values");
         }, true},
        {"the legend's entry", [](plot::Chart& g, QRect&, QSize&) { g.series(0)->setTitle(QStringLiteral("V2")); }, true},
        {"the legend's font", [](plot::Chart& g, QRect&, QSize&) { g.editLegend().font.setItalic(true); }, true},
        {"a point with its mark", [](plot::Chart& g, QRect&, QSize&) {
             plot::ChartSeries* p = g.addSeries(plot::SeriesKind::Point);
             p->add(3, 240);
             plot::MarksLook marca;
             marca.visible = true;
             p->setMarks(marca);
         }, true},
        {"the cell's size", [](plot::Chart&, QRect& c, QSize&) { c.setWidth(2800); }, true},
        {"the cell's height", [](plot::Chart&, QRect& c, QSize&) { c.setHeight(1300); }, true},
        {"the picture's size", [](plot::Chart&, QRect&, QSize& l) { l = QSize(1000, 700); }, true},
        {"a cell too small for the texts", [](plot::Chart&, QRect& c, QSize&) { c.setSize(QSize(150, 70)); }, true},
    };
    plot::Chart grafico;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        // Drawn after the chart as it was, on a canvas that kept its texts, and alone on another.
        informe::LienzoMedida antes(QSizeF(210, 297));
        GraficoBase(grafico);
        antes.Grafico(celda, grafico, logico);
        const std::size_t primero = antes.Medido().textos.size();
        const long long pesados = antes.TextosPesados();
        ASSERT_GT(primero, 5u);
        QRect c = celda;
        QSize l = logico;
        caso.cambia(grafico, c, l);
        antes.Grafico(c, grafico, l);
        informe::LienzoMedida sola(QSizeF(210, 297));
        sola.Grafico(c, grafico, l);
        const auto& textos = antes.Medido().textos;
        EsperaExacto(std::span(textos).subspan(primero), sola.Medido().textos);
        ASSERT_EQ(antes.Medido().graficos.size(), 2u);
        ASSERT_EQ(sola.Medido().graficos.size(), 1u);
        EXPECT_EQ(antes.Medido().graficos[1].altoPlot, sola.Medido().graficos[0].altoPlot);
        EXPECT_EQ(antes.Medido().graficos[1].numerosEscala, sola.Medido().graficos[0].numerosEscala);
        EXPECT_EQ(antes.Medido().graficos[1].destino, sola.Medido().graficos[0].destino);
        EXPECT_EQ(antes.TextosPesados() > pesados, caso.nuevos);
    }
}

// A chart whose axis title is longer than its plot is high, in a cell whose size asked prints its
// texts too small: the title fitted to the plot prints too small at the ladder's lowest rung and
// takes a second line, larger, on the lower plot of a higher one. The chart prints legibly and is
// found in a few drawings (some twenty when the lowest rung's failure sent it to the search of the
// most legible size).
TEST_F(RegistroGraficoTest, AChartWhoseFittedAxisTitleNeedsAHigherRungIsFoundInAFewDrawings) {
    const struct {
        const char* titulo;
        QSize celda;
    } casos[] = {
        {"Spannung und Strom (V/A)", {900, 300}},
        {"Spannung und Strom (V/A)", {1188, 300}},
        {"Symmetrische Komponenten (V/A)", {1188, 360}},
        {"Voltage between the phase and the neutral", {1188, 520}},
        {"Voltage between the phase and the neutral", {1500, 360}},
        {"Symmetrische Komponenten (V/A)", {1500, 441}},
    };
    plot::Chart grafico;
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.titulo) + " in " + std::to_string(caso.celda.width()) + " x " + std::to_string(caso.celda.height()));
        informe::LienzoMedida c(QSizeF(210, 297));
        GraficoBase(grafico);
        grafico.leftAxis().editStyle().title = QString::fromUtf8(caso.titulo);
        c.Grafico(QRect(QPoint(100, 100), caso.celda), grafico, QSize(1000, 371));
        c.NuevaPagina();
        EXPECT_TRUE(c.Faltas().isEmpty()) << c.Faltas().join(QStringLiteral("; ")).toStdString();
        EXPECT_LE(c.TamanosDibujados(), 4);
    }
}
