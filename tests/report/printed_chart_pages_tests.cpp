// A chart page printed with the Print command to a PDF file, rendered at 200 dpi and looked at as a
// picture: every axis number is printed whole, and the charts stand below the page's header box.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

#include "Impresora.h"
#include "MuestraImpresa.h"
#include "PalabrasPdf.h"

using namespace lumetra;

namespace {

const QString kNombre = QStringLiteral("sample-week.kvd");
constexpr int kPuntosPorPulgada = 200;

QByteArray Ejecuta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput();
}

// A word of the PDF file with its box in pixels of the 200 dpi picture.
struct Palabra {
    QString texto;
    QRectF caja;
};

std::vector<Palabra> Palabras(const QString& pdf) {
    const double escala = kPuntosPorPulgada / 72.0;
    std::vector<Palabra> palabras;
    for (const test::PaginaCajas& pagina : test::PaginasDePdf(pdf)) {
        for (const test::Caja& c : pagina.palabras) {
            const QRectF caja = c.Rect();
            palabras.push_back({c.texto, QRectF(caja.topLeft() * escala, caja.bottomRight() * escala)});
        }
    }
    return palabras;
}

bool Tinta(QRgb c) { return qGray(c) < 128; }

// The ink of the picture inside `zona` (clipped to the picture); empty without ink.
QRect CajaTinta(const QImage& imagen, const QRect& zona) {
    const QRect z = zona & imagen.rect();
    QRect tinta;
    for (int y = z.top(); y <= z.bottom(); ++y) {
        for (int x = z.left(); x <= z.right(); ++x) {
            if (Tinta(imagen.pixel(x, y))) tinta |= QRect(x, y, 1, 1);
        }
    }
    return tinta;
}

// The ink of the text in the printer's font at `puntos`, drawn alone at the printer's resolution
// and measured in pixels of the 200 dpi picture.
QSizeF TintaDeTexto(const QString& texto, int puntos) {
    const int ppp = informe::Impresora().resolution();
    QImage imagen(puntos * ppp / 72 * texto.size(), 3 * puntos * ppp / 72, QImage::Format_RGB32);
    imagen.setDotsPerMeterX(qRound(ppp / 0.0254));
    imagen.setDotsPerMeterY(qRound(ppp / 0.0254));
    imagen.fill(Qt::white);
    {
        QPainter p(&imagen);
        QFont fuente("Arial");
        fuente.setPointSize(puntos);
        p.setFont(QFont(fuente, &imagen));
        p.setPen(Qt::black);
        p.drawText(QPoint(puntos, 2 * puntos * ppp / 72), texto);
    }
    return QSizeF(CajaTinta(imagen, imagen.rect()).size()) * kPuntosPorPulgada / ppp;
}

// The chart page's picture with the words that pdftotext finds on it.
struct PaginaImpresa {
    QImage imagen;
    std::vector<Palabra> palabras;
};

class PrintedChartPageTest : public test::MuestraImpresaTest {
protected:
    // The page printed by File > Print on `papel`, answering the print dialog with the PDF file.
    std::optional<PaginaImpresa> Imprime(int hoja, QPageSize::PageSizeId papel) {
        ventana->HojaPestanyas->setCurrentIndex(hoja);
        QApplication::processEvents();
        informe::FijaRespuestaImpresion([this, papel](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPageSize(QPageSize(papel));
            return true;
        });
        QFile::remove(pdf);
        vp->FilePrintClick();
        const QString base = dir.filePath(QStringLiteral("page-%1").arg(static_cast<int>(papel)));
        Ejecuta("pdftoppm", {"-r", QString::number(kPuntosPorPulgada), "-png", "-singlefile", pdf, base});
        PaginaImpresa pagina{QImage(base + ".png"), Palabras(pdf)};
        if (pagina.imagen.isNull() || pagina.palabras.empty()) return std::nullopt;
        return pagina;
    }
};

// The ink of an axis number, relative to the top of its word box.
struct TintaNumero {
    QString texto;
    QRectF caja;
    double arriba, abajo;
};

// The axis numbers of the page: the words made of digits, points and colons that stand in a
// column of numbers (right-aligned left of a chart, left-aligned right of it), each with its ink.
std::vector<TintaNumero> NumerosDeEjes(const PaginaImpresa& pagina) {
    const QRegularExpression numero(R"(^-?[0-9][0-9.:]*$)");
    std::vector<const Palabra*> numeros;
    for (const Palabra& p : pagina.palabras) {
        if (numero.match(p.texto).hasMatch()) numeros.push_back(&p);
    }
    const auto enColumna = [&numeros](const Palabra* p) {
        int izquierda = 0, derecha = 0;
        for (const Palabra* o : numeros) {
            izquierda += std::abs(o->caja.left() - p->caja.left()) < 1 ? 1 : 0;
            derecha += std::abs(o->caja.right() - p->caja.right()) < 1 ? 1 : 0;
        }
        return std::max(izquierda, derecha) >= 5;
    };
    std::vector<TintaNumero> tintas;
    for (const Palabra* p : numeros) {
        if (!enColumna(p)) continue;
        // The box's sides are left out: a tick or the axis line may stand next to the number.
        const QRect tinta = CajaTinta(pagina.imagen, p->caja.toAlignedRect().adjusted(1, 0, -1, 0));
        tintas.push_back({p->texto, p->caja, tinta.isEmpty() ? -1.0 : tinta.top() - p->caja.top(),
                          tinta.isEmpty() ? -1.0 : tinta.bottom() + 1 - p->caja.top()});
    }
    return tintas;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The ink of every axis number reaches as high and as low as that of the others: none is cut.
void EsperaNumerosEnteros(const PaginaImpresa& pagina, const char* papel) {
    const std::vector<TintaNumero> numeros = NumerosDeEjes(pagina);
    ASSERT_GE(numeros.size(), 20u) << papel;
    std::vector<double> arribas, abajos;
    for (const TintaNumero& n : numeros) {
        arribas.push_back(n.arriba);
        abajos.push_back(n.abajo);
    }
    const double arriba = Mediana(arribas), abajo = Mediana(abajos);
    for (const TintaNumero& n : numeros) {
        EXPECT_NEAR(n.arriba, arriba, 1.5) << papel << ": the top of \"" << n.texto.toStdString() << "\" at "
                                           << n.caja.top();
        EXPECT_NEAR(n.abajo, abajo, 1.5) << papel << ": the foot of \"" << n.texto.toStdString() << "\" at "
                                         << n.caja.top();
    }
}

// The file name in the header's lowest box is whole, the box's lower side is drawn under it, and
// no word of the charts crosses that side.
void EsperaCabeceraEntera(const PaginaImpresa& pagina, const char* papel) {
    const auto nombre = std::find_if(pagina.palabras.begin(), pagina.palabras.end(),
                                     [](const Palabra& p) { return p.texto == kNombre; });
    ASSERT_NE(nombre, pagina.palabras.end()) << papel;
    const QRect caja = nombre->caja.toAlignedRect();
    const QRect tinta = CajaTinta(pagina.imagen, caja.adjusted(1, -1, 1, 0));
    const QSizeF entera = TintaDeTexto(kNombre, 9);
    EXPECT_NEAR(tinta.width(), entera.width(), 0.04 * entera.width()) << papel << ": the file name's ink";
    EXPECT_NEAR(tinta.height(), entera.height(), 2) << papel << ": the file name's ink";

    // The box's lower side: the first row under the name that is ink all along the name.
    int lado = -1;
    for (int y = tinta.bottom() + 1; y < pagina.imagen.height() && lado < 0; ++y) {
        bool linea = true;
        for (int x = caja.left(); x <= caja.right() && linea; ++x) linea = Tinta(pagina.imagen.pixel(x, y));
        if (linea) lado = y;
    }
    ASSERT_GT(lado, 0) << papel << ": the lower side of the file name's box";
    EXPECT_LT(lado - tinta.bottom(), 2 * tinta.height()) << papel << ": the side stands right under the name";
    for (const Palabra& p : pagina.palabras) {
        if (p.caja.right() < caja.left()) continue;  // left of the box
        EXPECT_FALSE(p.caja.top() < lado && p.caja.bottom() > lado)
            << papel << ": \"" << p.texto.toStdString() << "\" crosses the header box";
    }
}

}  // namespace

TEST_F(PrintedChartPageTest, VoltageAndAmpsPrintsEveryAxisNumberWholeBelowTheHeader) {
    ASSERT_NE(ventana, nullptr);
    const struct {
        QPageSize::PageSizeId papel;
        const char* nombre;
    } papeles[] = {{QPageSize::A4, "A4"}, {QPageSize::A5, "A5"}};
    for (const auto& p : papeles) {
        const std::optional<PaginaImpresa> pagina = Imprime(kHojaTension, p.papel);
        ASSERT_TRUE(pagina.has_value()) << p.nombre;
        ASSERT_GT(pagina->imagen.width(), pagina->imagen.height()) << p.nombre << " across";
        EsperaNumerosEnteros(*pagina, p.nombre);
        EsperaCabeceraEntera(*pagina, p.nombre);
    }
}

