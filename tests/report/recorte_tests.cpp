// The cut of a user's text to its room on the page, in the printer's font: named cases and texts
// of every length drawn at random (LUMETRA_TEXT_CASES asks for more than the suite's few hundred).

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>

#include <random>

#include "LienzoImpresion.h"
#include "RecorteTexto.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

const QChar kPuntos(0x2026);

// A measuring canvas of an A4 page at 300 dpi that counts its measurements.
class LienzoQueCuenta : public LienzoMedida {
public:
    LienzoQueCuenta() : LienzoMedida(QSizeF(210, 297)) { FijaTamanoFuente(9); }
    int AnchoTexto(const QString& texto) override {
        ++medidas;
        return LienzoMedida::AnchoTexto(texto);
    }
    int medidas = 0;
};

bool EsCorte(const QString& texto, qsizetype posicion) {
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    limites.setPosition(posicion);
    return limites.isAtBoundary();
}

// What every cut keeps: the text whole where it fits; else a start of the text cut between two
// characters, "…" and, for a file name, maybe its extension, no wider than the room and the
// longest such start; nothing where "…" alone is wider. A few measurements whatever the length.
void CompruebaRecorte(LienzoQueCuenta& c, const QString& texto, int ancho, Recorte como) {
    c.medidas = 0;
    const QString r = Recorta(c, texto, ancho, como);
    const int medidas = c.medidas;
    const std::string donde = "\"" + texto.left(60).toStdString() + "\" (" + std::to_string(texto.size()) +
                              " units) in " + std::to_string(ancho);
    EXPECT_LE(medidas, 64) << donde;
    if (c.AnchoTexto(texto) <= ancho) {
        EXPECT_EQ(r, texto) << donde;
        return;
    }
    if (c.AnchoTexto(kPuntos) > ancho) {
        EXPECT_EQ(r, QString()) << donde;
        return;
    }
    EXPECT_LE(c.AnchoTexto(r), ancho) << donde << ": \"" << r.toStdString() << "\"";
    const qsizetype puntos = r.lastIndexOf(kPuntos);
    ASSERT_GE(puntos, 0) << donde << ": \"" << r.toStdString() << "\"";
    const QString inicio = r.left(puntos), fin = r.mid(puntos + 1);
    EXPECT_TRUE(texto.startsWith(inicio) && EsCorte(texto, inicio.size())) << donde << ": \"" << r.toStdString() << "\"";
    EXPECT_TRUE(texto.endsWith(fin)) << donde;
    if (como == Recorte::Final) {
        EXPECT_EQ(fin, QString()) << donde;
    }
    // One character more does not fit.
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    limites.setPosition(inicio.size());
    const qsizetype siguiente = limites.toNextBoundary();
    if (siguiente > 0 && siguiente <= texto.size() - fin.size()) {
        EXPECT_GT(c.AnchoTexto(texto.left(siguiente) + kPuntos + fin), ancho) << donde << ": \"" << r.toStdString() << "\"";
    }
}

class RecorteTest : public testing::Test {
protected:
    void SetUp() override { test::App(); }
    LienzoQueCuenta c;
};

}  // namespace

TEST_F(RecorteTest, NamedCases) {
    const QString largo = QStringLiteral("Substation 4 feeder B, three weeks of voltage and current after the retrofit");
    const int ancho = c.AnchoTexto(QStringLiteral("Substation 4 feeder B, three weeks") + kPuntos);
    const int puntos = c.AnchoTexto(kPuntos);
    const struct {
        const char* caso;
        QString texto;
        int ancho;
        Recorte como;
        QString esperado;  // "*" where only the invariants are checked
    } casos[] = {
        {"a text that fits is whole", "sample.kvd", ancho, Recorte::Fichero, "sample.kvd"},
        {"an empty text", "", 0, Recorte::Final, ""},
        {"a room narrower than the ellipsis", largo, puntos - 1, Recorte::Final, ""},
        {"no room", largo, 0, Recorte::Fichero, ""},
        {"a room below nothing", largo, -40, Recorte::Final, ""},
        {"a room of the ellipsis alone", largo, puntos, Recorte::Final, QString(kPuntos)},
        {"a long text keeps its start", largo, ancho, Recorte::Final, QStringLiteral("Substation 4 feeder B, three weeks") + kPuntos},
        {"a file name keeps its extension", largo + ".kvd", ancho, Recorte::Fichero, "*"},
        {"an extension longer than 8 letters is the name's", largo + ".recording", ancho, Recorte::Fichero, "*"},
        {"a name that starts with its dot", "." + largo, ancho, Recorte::Fichero, "*"},
        {"room for the extension but no letter of the start", largo + ".kvd",
         c.AnchoTexto(QString(kPuntos) + ".kvd"), Recorte::Fichero, "*"},
        {"letters with combining accents", QString(300, 'e').replace("e", QStringLiteral("e\u0301")), ancho,
         Recorte::Final, "*"},
        {"surrogate pairs", QString::fromUtf8("\xF0\x9D\x90\x80").repeated(200), ancho, Recorte::Final, "*"},
        {"a line of 2000 letters", QString(2000, 'W'), ancho, Recorte::Final, "*"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        CompruebaRecorte(c, caso.texto, caso.ancho, caso.como);
        if (caso.esperado != "*") {
            EXPECT_EQ(Recorta(c, caso.texto, caso.ancho, caso.como), caso.esperado);
        }
    }
    const QString nombre = Recorta(c, largo + ".kvd", ancho, Recorte::Fichero);
    EXPECT_TRUE(nombre.startsWith("Substation 4") && nombre.endsWith(QString(kPuntos) + ".kvd")) << nombre.toStdString();
    EXPECT_TRUE(Recorta(c, largo + ".recording", ancho, Recorte::Fichero).endsWith(kPuntos));
    const QString sinExtension = Recorta(c, largo + ".kvd", c.AnchoTexto(QString(kPuntos) + ".kvd"), Recorte::Fichero);
    EXPECT_TRUE(sinExtension.startsWith("S") && sinExtension.endsWith(kPuntos)) << sinExtension.toStdString();
}

// Texts of random lengths up to 3000 units from letters of many kinds, in rooms from below
// nothing to wider than most texts, at the sizes the pages print at.
TEST_F(RecorteTest, EveryTextFitsItsRoom) {
    const QStringList letras = {"a", "W", " ", ".", "1", QStringLiteral("\u00e9"), QStringLiteral("e\u0301"),
                                QStringLiteral("\u4e2d"), QStringLiteral("\u0416"), QStringLiteral("\u200b"),
                                QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("\u05d0"), QStringLiteral("\t")};
    const int casos = std::max(300, qEnvironmentVariableIntValue("LUMETRA_TEXT_CASES"));
    std::mt19937 azar(56);
    for (int i = 0; i < casos; ++i) {
        const int longitud = std::uniform_int_distribution<int>(0, 1)(azar) == 0
                                 ? std::uniform_int_distribution<int>(0, 60)(azar)
                                 : std::uniform_int_distribution<int>(0, 3000)(azar);
        QString texto;
        while (texto.size() < longitud) texto += letras[std::uniform_int_distribution<qsizetype>(0, letras.size() - 1)(azar)];
        if (std::uniform_int_distribution<int>(0, 2)(azar) == 0) texto += ".kvd";
        c.FijaTamanoFuente(std::uniform_int_distribution<int>(4, 12)(azar));
        const int ancho = std::uniform_int_distribution<int>(-20, 4000)(azar);
        const Recorte como = std::uniform_int_distribution<int>(0, 1)(azar) == 0 ? Recorte::Final : Recorte::Fichero;
        SCOPED_TRACE("case " + std::to_string(i));
        CompruebaRecorte(c, texto, ancho, como);
    }
}
