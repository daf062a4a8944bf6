// File > Print's paper check over pages, papers, languages and recordings: where the paper is
// refused, the message names a paper on which the page prints, and the same shape 1 mm smaller both
// ways is refused; where a paper is taken, every paper at least as large both ways is taken; and
// each command shows at most one message, a logo the program does not read included.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Impresora.h"
#include "InformeVentana.h"
#include "MuestraImpresa.h"
#include "RegistroDiezMinutos.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "fixtures/RandomCases.h"
#include "ui/Idioma.h"

using namespace lumetra;

namespace {

// A paper as the user sets it: its size as the page prints (across when wider than tall) and, for a
// square one, the orientation it is laid in.
struct Papel {
    QSizeF mm;
    bool apaisado = false;
    std::string Nombre() const {
        return std::to_string(static_cast<int>(mm.width())) + " x " + std::to_string(static_cast<int>(mm.height())) +
               (mm.width() == mm.height() ? (apaisado ? " across" : " upright") : "");
    }
};

// The recordings printed: the sample week, and ten-minute records over two days.
enum class Grabacion { Muestra, DiezMinutos };

struct Caso {
    const char* idioma;
    Grabacion grabacion;
    int hoja;
    Papel papel;
    bool logotipo = false;  // Print Logo ticked with a name the program does not read
    std::string Nombre() const {
        return std::string(idioma) + (grabacion == Grabacion::Muestra ? ", the sample" : ", ten-minute records") +
               ", page " + std::to_string(hoja) + ", " + papel.Nombre() + (logotipo ? ", logo-wide.png" : "");
    }
};

// The least paper a refusal names, its first two numbers in any language ("至少 85 x 85 mm").
std::optional<QSizeF> PapelNombrado(const QString& aviso) {
    static const QRegularExpression medida(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\D{1,8}?(\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch m = medida.match(aviso);
    if (!m.hasMatch()) return std::nullopt;
    const auto numero = [&m](int i) { return m.captured(i).replace(u',', u'.').toDouble(); };
    return QSizeF(numero(1), numero(2));
}

// What a print command did: whether it wrote its printout, and the messages it showed.
struct Orden {
    bool impresa = false;
    QStringList avisos;
};

class BusquedaPapelTest : public test::MuestraImpresaTest {
protected:
    void TearDown() override {
        Cierra();
        MuestraImpresaTest::TearDown();
        test::StartTranslation("C", QStringLiteral(LUMETRA_LOCALE_DIR));
    }

    // The main window in `idioma` on `grabacion`, its report dialog made anew.
    void Prepara(const char* idioma, Grabacion grabacion) {
        if (idioma_ == idioma && grabacion_ == grabacion && ventana != nullptr) return;
        Cierra();
        const QByteArray lang = QByteArray(idioma) == "C" ? QByteArray("C") : QByteArray(idioma) + ".UTF-8";
        test::StartTranslation(lang.constData(), QStringLiteral(LUMETRA_LOCALE_DIR));
        std::string ruta = LUMETRA_SAMPLE;
        if (grabacion == Grabacion::DiezMinutos) {
            if (diezMinutos_.empty()) diezMinutos_ = test::GrabaRegistroDiezMinutos(dir.path(), 2);
            ruta = diezMinutos_;
        }
        Abre(ruta);
        idioma_ = idioma;
        grabacion_ = grabacion;
    }
    void Cierra() {
        if (ventana != nullptr) ventana->Modificado = false;
        informe.reset();
        vp.reset();
        ventana = nullptr;
    }

    // File > Print of `hoja` on `papel`, the print dialog answered with the paper and a PDF file.
    Orden Imprime(int hoja, const Papel& papel, bool logotipo) {
        informe->CBLogotipo->setChecked(logotipo);
        informe->FicheroLogotipo = logotipo ? QStringLiteral("logo-wide.png") : QString();
        informe->LogotipoImpreso = false;
        ventana->HojaPestanyas->setCurrentIndex(hoja);
        QApplication::processEvents();
        return Ordena(papel, [this] { vp->FilePrintClick(); });
    }

    // Print Report of the whole recording in groups of `intervalo` (an item of the dialog's list)
    // on `papel`, the print dialog answered as File > Print's.
    Orden ImprimeInforme(int intervalo, const Papel& papel) {
        InformeVentana fuente(*ventana);
        informe->FormShow(fuente);
        informe->SelIntervalo->setCurrentIndex(intervalo);
        return Ordena(papel, [this] { informe->BotonInformeOKClick(); });
    }

    // Runs a print command whose print dialog is answered with `papel` and a PDF file.
    Orden Ordena(const Papel& papel, const std::function<void()>& orden) {
        QFile::remove(pdf);
        informe::FijaRespuestaImpresion([this, papel](QPrinter& p) {
            const QSizeF derecho = papel.mm.width() > papel.mm.height() ? papel.mm.transposed() : papel.mm;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(derecho, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            const bool apaisado = papel.mm.width() > papel.mm.height() || (papel.mm.width() == papel.mm.height() && papel.apaisado);
            p.setPageOrientation(apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
            return true;
        });
        const std::size_t antes = dialogs.Messages().size();
        orden();
        Orden hecha;
        hecha.impresa = QFile::exists(pdf);
        for (std::size_t i = antes; i < dialogs.Messages().size(); ++i) hecha.avisos << dialogs.Messages()[i].texto;
        return hecha;
    }

    // The paper check's promises for one case: see the file's opening comment. `mayores`: the
    // larger papers tried where the paper is taken.
    void Comprueba(const Caso& c, const std::vector<Papel>& mayores) {
        SCOPED_TRACE(c.Nombre());
        Prepara(c.idioma, c.grabacion);
        ASSERT_NE(ventana, nullptr);
        ventana->HojaPestanyas->setCurrentIndex(c.hoja);
        if (ventana->PaginaActiva() != c.hoja) return;  // a page this recording does not show
        const Orden orden = Imprime(c.hoja, c.papel, c.logotipo);
        EXPECT_LE(orden.avisos.size(), 1) << orden.avisos.join(" | ").toStdString();
        if (orden.impresa) {
            for (const Papel& mayor : mayores) {
                const Orden otra = Imprime(c.hoja, mayor, c.logotipo);
                EXPECT_TRUE(otra.impresa) << mayor.Nombre() << " refused: " << otra.avisos.join(" | ").toStdString();
                EXPECT_LE(otra.avisos.size(), 1) << mayor.Nombre();
            }
            return;
        }
        ASSERT_EQ(orden.avisos.size(), 1) << "a refusal is told";
        const std::optional<QSizeF> nombrado = PapelNombrado(orden.avisos.back());
        ASSERT_TRUE(nombrado.has_value()) << orden.avisos.back().toStdString();
        // A square paper named is laid as the print would lay it: either way.
        for (const bool apaisado : {false, true}) {
            const Papel menor{*nombrado, apaisado};
            const Orden otra = Imprime(c.hoja, menor, c.logotipo);
            EXPECT_TRUE(otra.impresa) << "named " << menor.Nombre() << ": " << otra.avisos.join(" | ").toStdString();
            EXPECT_LE(otra.avisos.size(), 1) << menor.Nombre();
            const Papel pequeno{*nombrado - QSizeF(1, 1), apaisado};
            const Orden refusada = Imprime(c.hoja, pequeno, c.logotipo);
            EXPECT_FALSE(refusada.impresa) << "1 mm less both ways than " << menor.Nombre() << " prints";
            EXPECT_LE(refusada.avisos.size(), 1) << pequeno.Nombre();
            if (nombrado->width() != nombrado->height()) break;
        }
    }

    std::string idioma_;
    Grabacion grabacion_ = Grabacion::Muestra;
    std::string diezMinutos_;
};

// Papers at least as large both ways as `papel`: a few millimetres more, much more, and much wider
// at the same height and much taller at the same width.
std::vector<Papel> Mayores(const Papel& papel, std::mt19937& azar) {
    std::uniform_int_distribution<int> poco(0, 12), mucho(20, 150);
    const QSizeF& m = papel.mm;
    return {{m + QSizeF(poco(azar), poco(azar)), papel.apaisado},
            {m + QSizeF(mucho(azar), mucho(azar)), !papel.apaisado},
            {m + QSizeF(mucho(azar), 0), papel.apaisado},
            {m + QSizeF(0, mucho(azar)), papel.apaisado}};
}

}  // namespace

// The cases the faults were found on: squares named a paper that the page then did not print on
// (the page prints across), Chinese refused 200 x 100 mm where 85 x 85 printed, a logo the program
// does not read told once per step of the search.
TEST_F(BusquedaPapelTest, TheNamedCases) {
    const Caso casos[] = {
        {"C", Grabacion::Muestra, kHojaTension, {{93, 93}}},
        {"C", Grabacion::Muestra, kHojaArmonicos, {{100, 100}}},
        {"ru", Grabacion::Muestra, kHojaArmonicos, {{50, 50}}},
        {"sv", Grabacion::Muestra, kHojaArmonicos, {{110, 110}}},
        {"ro", Grabacion::Muestra, kHojaTension, {{60, 60}}},
        {"fr", Grabacion::Muestra, kHojaDips, {{60, 60}}},
        {"de", Grabacion::Muestra, kHojaEstadisticas, {{60, 60}}},
        {"zh_TW", Grabacion::Muestra, kHojaEnergia, {{200, 100}}},
        {"zh_TW", Grabacion::Muestra, kHojaEnergia, {{100, 200}}},
        {"zh_TW", Grabacion::Muestra, kHojaEnergia, {{85, 85}}},
        {"C", Grabacion::Muestra, kHojaTension, {{62, 77}}, true},
        {"C", Grabacion::Muestra, kHojaSumario, {{62, 77}}, true},
    };
    std::mt19937 azar(76);
    for (const Caso& c : casos) Comprueba(c, Mayores(c.papel, azar));
}

// Papers as high as `papel` and wider, and as wide and taller: a little, half as much again, twice,
// three times and up to 400 mm.
std::vector<Papel> MasAnchasYAltas(const Papel& papel) {
    std::vector<Papel> mayores;
    const QSizeF& m = papel.mm;
    for (const double f : {1.05, 1.5, 2.0, 3.0}) {
        mayores.push_back({QSizeF(std::min(400.0, std::round(f * m.width())), m.height()), papel.apaisado});
        mayores.push_back({QSizeF(m.width(), std::min(400.0, std::round(f * m.height()))), papel.apaisado});
    }
    mayores.push_back({QSizeF(400, m.height()), papel.apaisado});
    mayores.push_back({QSizeF(m.width(), 400), papel.apaisado});
    return mayores;
}

// A page that prints on a paper prints on every paper as high and wider, or as wide and taller,
// however far (strips up to 400 mm): the chart cells of a wide paper at a low height lost their
// legibility. Each case starts from its paper, or, where that is refused, from the paper named.
TEST_F(BusquedaPapelTest, APaperWiderOrTallerThanOneThatPrintsPrints) {
    const struct {
        const char* idioma;
        int hoja;
        QSizeF papel;
    } casos[] = {
        {"C", kHojaTension, {129, 129}},     {"C", kHojaDips, {71, 55}},       {"C", kHojaPerfiles, {66, 66}},
        {"C", kHojaEstadisticas, {58, 50}},  {"C", kHojaFrecuencia, {71, 51}}, {"C", kHojaPotencia, {76, 76}},
        {"ru", kHojaDips, {108, 55}},        {"tr", kHojaTension, {129, 129}}, {"zh_TW", kHojaPerfiles, {66, 66}},
        {"de", kHojaArmonicos, {60, 400}},
    };
    for (const auto& c : casos) {
        Prepara(c.idioma, Grabacion::Muestra);
        ASSERT_NE(ventana, nullptr);
        Papel base{c.papel, c.papel.width() >= c.papel.height()};
        SCOPED_TRACE(std::string(c.idioma) + ", page " + std::to_string(c.hoja) + ", " + base.Nombre());
        const Orden primera = Imprime(c.hoja, base, false);
        if (!primera.impresa) {
            ASSERT_EQ(primera.avisos.size(), 1);
            const std::optional<QSizeF> nombrado = PapelNombrado(primera.avisos.back());
            ASSERT_TRUE(nombrado.has_value());
            base.mm = *nombrado;
            ASSERT_TRUE(Imprime(c.hoja, base, false).impresa) << "the paper named, " << base.Nombre();
        }
        for (const Papel& mayor : MasAnchasYAltas(base)) {
            const Orden otra = Imprime(c.hoja, mayor, false);
            EXPECT_TRUE(otra.impresa) << mayor.Nombre() << " refused after " << base.Nombre() << " printed: "
                                      << otra.avisos.join(" | ").toStdString();
        }
    }
}

// The report by day and by hour: a refusal names a paper that prints the whole report (the search
// weighed its first pages and named a paper a later page did not print on), the same paper 1 mm
// smaller both ways is refused, and a paper at least as large as one that prints it prints it too
// (340 x 88 mm was refused naming 88 x 88 mm). One message a command. The report by hour, a
// hundred pages a printout, runs where LUMETRA_RANDOM_CASES asks for more cases than one.
TEST_F(BusquedaPapelTest, TheReportsNamedPaperPrintsTheWholeReport) {
    constexpr int kDia = 1, kHora = 5;  // items of the group interval list
    struct Caso {
        const char* idioma;
        int intervalo;
        QSizeF papel;  // as the page prints: across where wider than tall
    };
    std::vector<Caso> casos{{"C", kDia, {340, 88}}};
    if (test::RandomCases(1) > 1) casos.insert(casos.end(), {{"C", kHora, {200, 65}}, {"fr", kHora, {112, 112}}});
    for (const Caso& c : casos) {
        Prepara(c.idioma, Grabacion::Muestra);
        ASSERT_NE(ventana, nullptr);
        const Papel papel{c.papel};
        SCOPED_TRACE(std::string(c.idioma) + ", groups " + std::to_string(c.intervalo) + ", " + papel.Nombre());
        const Orden orden = ImprimeInforme(c.intervalo, papel);
        ASSERT_LE(orden.avisos.size(), 1) << orden.avisos.join(" | ").toStdString();
        Papel imprime = papel;
        if (!orden.impresa) {
            ASSERT_EQ(orden.avisos.size(), 1) << "a refusal is told";
            const std::optional<QSizeF> nombrado = PapelNombrado(orden.avisos.back());
            ASSERT_TRUE(nombrado.has_value()) << orden.avisos.back().toStdString();
            EXPECT_FALSE(nombrado->width() <= papel.mm.width() && nombrado->height() <= papel.mm.height())
                << "named a paper inside the one refused: " << orden.avisos.back().toStdString();
            imprime.mm = *nombrado;
            const Orden nombrada = ImprimeInforme(c.intervalo, imprime);
            ASSERT_TRUE(nombrada.impresa) << "named " << imprime.Nombre() << ": " << nombrada.avisos.join(" | ").toStdString();
            EXPECT_TRUE(nombrada.avisos.isEmpty()) << nombrada.avisos.join(" | ").toStdString();
            const Orden menor = ImprimeInforme(c.intervalo, {*nombrado - QSizeF(1, 1)});
            EXPECT_FALSE(menor.impresa) << "1 mm less both ways than " << imprime.Nombre() << " prints";
            EXPECT_LE(menor.avisos.size(), 1);
        }
        for (const QSizeF& mayor : {imprime.mm + QSizeF(0, 80), imprime.mm + QSizeF(60, 0)}) {
            const Orden otra = ImprimeInforme(c.intervalo, {mayor});
            EXPECT_TRUE(otra.impresa) << Papel{mayor}.Nombre() << " refused after " << imprime.Nombre()
                                      << " printed: " << otra.avisos.join(" | ").toStdString();
        }
    }
}

// Random cases from a fixed seed (more through LUMETRA_RANDOM_CASES): a page of either recording,
// in a language of the catalogues or English, on a paper of random size, a square, a strip or a
// standard paper, laid either way, the logo ticked or not; where it prints, larger papers, much
// wider or much taller at the same height or width among them.
TEST_F(BusquedaPapelTest, GeneratedCases) {
    std::vector<const char*> idiomas(test::kCatalogueLanguages.begin(), test::kCatalogueLanguages.end());
    idiomas.push_back("C");
    const int hojas[] = {kHojaTension, kHojaEstadisticas, kHojaDips, kHojaArmonicos, kHojaPotencia,
                         kHojaEnergia, kHojaFrecuencia, kHojaFlicker, kHojaSumario};
    const QPageSize::PageSizeId estandar[] = {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::A6,
                                              QPageSize::A7, QPageSize::Letter, QPageSize::Legal, QPageSize::B5,
                                              QPageSize::B6, QPageSize::C5E, QPageSize::DLE, QPageSize::Comm10E};
    std::mt19937 azar(20261216);
    std::uniform_int_distribution<int> lado(50, 200), tipo(0, 3), moneda(0, 1), corto(50, 80);
    std::vector<Caso> casos;
    for (int i = test::RandomCases(10); i > 0; --i) {
        Caso c{idiomas[azar() % idiomas.size()], moneda(azar) ? Grabacion::Muestra : Grabacion::DiezMinutos,
               hojas[azar() % std::size(hojas)], {}, moneda(azar) == 1 && moneda(azar) == 1};
        switch (tipo(azar)) {
            case 0: c.papel.mm = QSizeF(lado(azar), lado(azar)); break;
            case 1: {
                const int l = lado(azar);
                c.papel.mm = QSizeF(l, l);
                break;
            }
            case 2: {
                // A strip, 400 mm long.
                const int l = corto(azar);
                c.papel.mm = moneda(azar) ? QSizeF(400, l) : QSizeF(l, 400);
                break;
            }
            default: c.papel.mm = QPageSize(estandar[azar() % std::size(estandar)]).size(QPageSize::Millimeter).toSize();
        }
        c.papel.apaisado = moneda(azar) == 1;
        if (c.papel.apaisado && c.papel.mm.width() < c.papel.mm.height()) c.papel.mm.transpose();
        casos.push_back(c);
    }
    // One window per language and recording.
    std::stable_sort(casos.begin(), casos.end(), [](const Caso& a, const Caso& b) {
        return std::tuple(std::string(a.idioma), a.grabacion) < std::tuple(std::string(b.idioma), b.grabacion);
    });
    for (const Caso& c : casos) Comprueba(c, Mayores(c.papel, azar));
}

