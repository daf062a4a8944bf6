// File > Print's paper check over pages, papers, languages and recordings: where the paper is
// refused, the message names a paper on which the page prints, and the same shape 1 mm smaller both
// ways is refused; where a paper is taken, every paper at least as large both ways is taken; and
// each command shows at most one message, a logo the program does not read included.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Impresora.h"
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
        QFile::remove(pdf);
        informe->CBLogotipo->setChecked(logotipo);
        informe->FicheroLogotipo = logotipo ? QStringLiteral("logo-wide.png") : QString();
        informe->LogotipoImpreso = false;
        ventana->HojaPestanyas->setCurrentIndex(hoja);
        QApplication::processEvents();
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
        vp->FilePrintClick();
        Orden orden;
        orden.impresa = QFile::exists(pdf);
        for (std::size_t i = antes; i < dialogs.Messages().size(); ++i) orden.avisos << dialogs.Messages()[i].texto;
        return orden;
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

// Papers at least as large both ways as `papel`: a few millimetres more, and much more.
std::vector<Papel> Mayores(const Papel& papel, std::mt19937& azar) {
    std::uniform_int_distribution<int> poco(0, 12), mucho(20, 150);
    const QSizeF& m = papel.mm;
    return {{m + QSizeF(poco(azar), poco(azar)), papel.apaisado}, {m + QSizeF(mucho(azar), mucho(azar)), !papel.apaisado}};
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

// Random cases from a fixed seed (more through LUMETRA_RANDOM_CASES): a page of either recording,
// in a language of the catalogues or English, on a paper of random size, a square or a standard
// paper, laid either way, the logo ticked or not.
TEST_F(BusquedaPapelTest, GeneratedCases) {
    std::vector<const char*> idiomas(test::kCatalogueLanguages.begin(), test::kCatalogueLanguages.end());
    idiomas.push_back("C");
    const int hojas[] = {kHojaTension, kHojaEstadisticas, kHojaDips, kHojaArmonicos, kHojaPotencia,
                         kHojaEnergia, kHojaFrecuencia, kHojaFlicker, kHojaSumario};
    const QPageSize::PageSizeId estandar[] = {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::A6,
                                              QPageSize::A7, QPageSize::Letter, QPageSize::Legal, QPageSize::B5,
                                              QPageSize::B6, QPageSize::C5E, QPageSize::DLE, QPageSize::Comm10E};
    std::mt19937 azar(20261216);
    std::uniform_int_distribution<int> lado(50, 200), tipo(0, 2), moneda(0, 1);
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

