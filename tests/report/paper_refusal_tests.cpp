// A paper too small for a printout is refused with a message that names the least paper: that paper
// prints, whether the user sets its size exactly or types it into a print dialog (which takes a
// named paper within a millimetre or so of the size typed), and the message's sentences read as
// each language joins them.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "SummaryPage.h"
#include "fixtures/RandomCases.h"
#include "ui/Idioma.h"

using namespace lumetra;

namespace {

QPageSize Exacto(QSizeF mm) { return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch); }
// The paper a print dialog sets for a size typed in millimetres.
QPageSize Tecleado(QSizeF mm) { return QPageSize(mm, QPageSize::Millimeter); }

// The least page the English message names ("at least 105 x 150 mm").
std::optional<QSizeF> PapelNombrado(const QString& aviso) {
    const QRegularExpression medida(QStringLiteral("at least ([\\d.]+)\u00a0x\u00a0([\\d.]+)\u00a0mm"));
    const QRegularExpressionMatch m = medida.match(aviso);
    if (!m.hasMatch()) return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The page a printer prints on the paper `papel` laid `orientacion`, in millimetres.
QSizeF PaginaEn(const QPageSize& papel, QPageLayout::Orientation orientacion) {
    return QPageLayout(papel, orientacion, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
}

}  // namespace

// Pages legible from a width and a height on: the least paper named prints set to its size exactly
// and typed into a print dialog, which takes a named paper within a millimetre or so (pages that
// need 105 x 149 mm upright were named 105 x 149, which a print dialog takes as A6, 105 x 148).
// Named thresholds next to named papers, both ways, and random ones from a fixed seed.
TEST(MenorPapelTest, TheLeastPaperNamedPrintsSetExactlyOrTyped) {
    std::vector<QSizeF> umbrales = {{105, 149}, {104.5, 148.2}, {148.5, 210.5}, {176.2, 250.3}, {216, 279.5},
                                    {149, 105}, {210.5, 148.5}, {297.5, 210}, {100, 100}};
    std::mt19937 azar(64);
    std::uniform_real_distribution<double> corto(50, 400), proporcion(1.0, 1.6);
    for (int i = test::RandomCases(300); i > 0; --i) {
        const double c = corto(azar), l = c * proporcion(azar);
        umbrales.push_back(i % 2 == 0 ? QSizeF(c, l) : QSizeF(l, c));
    }
    for (const QSizeF& u : umbrales) {
        SCOPED_TRACE(std::to_string(u.width()) + " x " + std::to_string(u.height()) + " mm");
        const auto legible = [u](QSizeF mm) { return mm.width() >= u.width() && mm.height() >= u.height(); };
        const bool apaisada = u.width() > u.height();
        const informe::MinimoPapel m = informe::MenorPapel(legible, apaisada);
        const QSizeF nombrado(m.ancho, m.alto);
        ASSERT_TRUE(legible(nombrado));
        const QSizeF hoja = apaisada ? nombrado.transposed() : nombrado;
        const auto orientacion = apaisada ? QPageLayout::Landscape : QPageLayout::Portrait;
        for (const QPageSize& puesto : {Exacto(hoja), Tecleado(hoja)}) {
            const QSizeF pagina = PaginaEn(puesto, orientacion);
            EXPECT_TRUE(legible(pagina)) << "named " << m.ancho << " x " << m.alto << ", set as " << puesto.name().toStdString();
        }
    }
}

namespace {

class PapelRechazadoTest : public test::MuestraImpresaTest {
protected:
    using Imprime = std::function<void(informe::Lienzo&)>;

    void TearDown() override {
        MuestraImpresaTest::TearDown();
        test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    }
    // The window made again in a language of the program's catalogues (English for "C").
    void EnIdioma(const char* idioma) {
        MuestraImpresaTest::TearDown();
        const QByteArray lang = QByteArray(idioma) == "C" ? QByteArray("C") : QByteArray(idioma) + ".UTF-8";
        test::StartTranslation(lang.constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
        MuestraImpresaTest::SetUp();
    }

    Imprime Informe() {
        return [this](informe::Lienzo& c) {
            c.FijaFuente("Arial");
            InformeVentana fuente(*ventana);
            informe->EscribeInforme(c, fuente);
        };
    }
    Imprime Pagina(int hoja) {
        return [this, hoja](informe::Lienzo& c) {
            c.FijaFuente("Arial");
            InformeVentana fuente(*ventana);
            informe->ImprimePagina(c, fuente, hoja);
        };
    }

    // The message of the refusal of `papel` laid `orientacion` for the pages of `prueba`; nothing
    // where the paper is taken.
    std::optional<QString> Rechazo(const QPageSize& papel, QPageLayout::Orientation orientacion,
                                   const informe::PruebaPapel& prueba) {
        QPrinter& impresora = informe::Impresora();
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(papel);
        impresora.setPageOrientation(orientacion);
        const std::size_t avisos = dialogs.Messages().size();
        if (informe::PapelAdmitido(impresora, vp.get(), prueba)) return std::nullopt;
        EXPECT_EQ(dialogs.Messages().size(), avisos + 1);
        return dialogs.Messages().back().texto;
    }
};

// The least paper named prints, set to its size exactly or typed: the report on 55 x 292 mm named
// 105 x 149 mm, which a print dialog takes as A6 (105 x 148 mm), refused again with the same words.
TEST_F(PapelRechazadoTest, TheLeastPaperNamedPrintsSetExactlyOrTyped) {
    ASSERT_NE(ventana, nullptr);
    InformeVentana fuente(*ventana);
    const struct {
        const char* caso;
        std::function<informe::PruebaPapel()> prueba;
        QSizeF papel;
        QPageLayout::Orientation orientacion;
    } casos[] = {
        {"the report on 55 x 292 mm upright", [&] { return informe->PruebaInforme(fuente); }, {55, 292}, QPageLayout::Portrait},
        {"the report on 292 x 55 mm across", [&] { return informe->PruebaInforme(fuente); }, {55, 292}, QPageLayout::Landscape},
        {"the report on 60 x 60 mm", [&] { return informe->PruebaInforme(fuente); }, {60, 60}, QPageLayout::Portrait},
        {"the Summary on 40 x 60 mm", [&] { return informe->PruebaPagina(fuente, kHojaSumario); }, {40, 60}, QPageLayout::Portrait},
        {"the Voltage page on 100 x 60 mm across", [&] { return informe->PruebaPagina(fuente, kHojaTension); }, {60, 100},
         QPageLayout::Landscape},
        {"the Dips page on 50 x 50 mm", [&] { return informe->PruebaPagina(fuente, kHojaDips); }, {50, 50},
         QPageLayout::Landscape},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const informe::PruebaPapel prueba = c.prueba();
        const std::optional<QString> aviso = Rechazo(Exacto(c.papel), c.orientacion, prueba);
        ASSERT_TRUE(aviso.has_value()) << "the paper is taken";
        const std::optional<QSizeF> menor = PapelNombrado(*aviso);
        ASSERT_TRUE(menor.has_value()) << aviso->toStdString();
        // The page named as it prints: an upright paper, turned where the page is across.
        const bool apaisada = menor->width() > menor->height();
        const QSizeF hoja = apaisada ? menor->transposed() : *menor;
        const auto orientacion = apaisada ? QPageLayout::Landscape : QPageLayout::Portrait;
        for (const QPageSize& puesto : {Exacto(hoja), Tecleado(hoja)}) {
            const std::optional<QString> otra = Rechazo(puesto, orientacion, prueba);
            EXPECT_FALSE(otra.has_value()) << puesto.name().toStdString() << ": " << otra.value_or("").toStdString();
        }
    }
}

// The Summary's least paper is the same whatever the length of the user's texts: long texts are cut
// to the room the page's own rows leave them (it grew from 68 x 84 mm with short texts to 72 x 84 mm
// with a site and a customer of 120 letters). Notes take a line of their own, at least their start
// and "…": a paper without room for it was named and printed without them.
TEST_F(PapelRechazadoTest, TheSummarysLeastPaperDoesNotGrowWithTheUsersTexts) {
    ASSERT_NE(ventana, nullptr);
    const QString palabras = QStringLiteral("Substation North 11 kV feeder 4, transformer T3 LV side; ");
    const struct {
        const char* caso;
        QString lugar, cliente, notas, nombre;
    } casos[] = {
        {"short texts", "Site", "Customer", "", "sample-week.kvd"},
        {"a site and a customer of 40 letters", palabras.left(40), palabras.left(40), "", "sample-week.kvd"},
        {"a site and a customer of 120 letters", palabras.repeated(3).left(120), palabras.repeated(3).left(120), "",
         "sample-week.kvd"},
        {"a site of 600 letters", palabras.repeated(11).left(600), "", "", "sample-week.kvd"},
        {"a customer of 120 wide letters", "", QString(QChar(0x5730)).repeated(120), "", "sample-week.kvd"},
        {"a site and a customer of 120 wide letters", QString("W").repeated(120), QString("M").repeated(120), "", "sample-week.kvd"},
        {"a site and a customer of 120 letters in one word", QString(palabras).replace(' ', '_').repeated(3).left(120),
         QString(palabras).replace(' ', '_').repeated(3).left(120), "", "sample-week.kvd"},
        {"a site and a customer of 120 letters with notes", palabras.repeated(3).left(120), palabras.repeated(3).left(120),
         "Logger on the main bus bar.\nClamp on L1 turned.", "sample-week.kvd"},
        {"a note line of 120 letters", "", "", palabras.repeated(3).left(120), "sample-week.kvd"},
        {"a name of 255 bytes", "", "", "", palabras.repeated(5).left(251) + ".kvd"},
    };
    // The least papers of short texts without notes and with a note of a word.
    std::optional<informe::MinimoPapel> corto, conNota;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::optional<informe::MinimoPapel>& esperado = c.notas.isEmpty() ? corto : conNota;
        if (!conNota) {
            ventana->setWindowTitle("sample-week.kvd");
            ventana->Summary->LugarMedida->setText("Site");
            ventana->Summary->Cliente->setText("Customer");
            ventana->Summary->MemoNotas->setPlainText("Note");
            InformeVentana fuente(*ventana);
            conNota = informe::MenorPapel(informe->PruebaPagina(fuente, kHojaSumario).legible, false);
        }
        ventana->setWindowTitle(c.nombre);
        ventana->Summary->LugarMedida->setText(c.lugar);
        ventana->Summary->Cliente->setText(c.cliente);
        ventana->Summary->MemoNotas->setPlainText(c.notas);
        InformeVentana fuente(*ventana);
        const informe::MinimoPapel menor = informe::MenorPapel(informe->PruebaPagina(fuente, kHojaSumario).legible, false);
        if (!esperado) esperado = menor;
        EXPECT_EQ(menor.ancho, esperado->ancho);
        EXPECT_EQ(menor.alto, esperado->alto);
    }
}

// The refusal that adds "the paper now set prints it in the other orientation" is one message of the
// catalogue: Chinese joins its sentences after "。" with no space, English with one.
TEST_F(PapelRechazadoTest, TheRefusalJoinsItsSentencesAsTheLanguageWrites) {
    const struct {
        const char* idioma;
        const char* union_;  // the end of the first sentence and the start of the second
    } casos[] = {
        {"C", "mm. The paper now set"},
        {"zh_CN", "\u7684\u7eb8\u5f20\u3002\u5f53"},
        {"zh_TW", "\u7684\u7d19\u5f35\u3002\u76ee"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma);
        EnIdioma(c.idioma);
        ASSERT_NE(ventana, nullptr);
        InformeVentana fuente(*ventana);
        const informe::PruebaPapel prueba = informe->PruebaInforme(fuente);
        ASSERT_TRUE(prueba.girable);
        // A paper the report prints on only turned: the least paper of one shape, laid the other way.
        std::optional<QString> aviso;
        for (const bool apaisada : {false, true}) {
            const informe::MinimoPapel m = informe::MenorPapel(prueba.legible, apaisada);
            const QSizeF hoja = apaisada ? QSizeF(m.alto, m.ancho) : QSizeF(m.ancho, m.alto);
            if (!prueba.legible(QSizeF(m.alto, m.ancho))) {
                aviso = Rechazo(Exacto(hoja), apaisada ? QPageLayout::Portrait : QPageLayout::Landscape, prueba);
                break;
            }
        }
        ASSERT_TRUE(aviso.has_value()) << "no paper the report prints on only turned";
        EXPECT_TRUE(aviso->contains(QString::fromUtf8(c.union_))) << aviso->toStdString();
        EXPECT_FALSE(aviso->contains(QStringLiteral("\u3002 "))) << aviso->toStdString();
    }
}

}  // namespace
