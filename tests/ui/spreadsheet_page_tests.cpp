// The Spreadsheet and Statistics pages of a data window, offscreen, on the sample recording: the
// grid's headers and rows, its scroll bar, wheel and keys, the group boxes, and the histogram
// and labels of the statistics.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QWheelEvent>

#include <QTemporaryDir>

#include "CeldasCortadas.h"
#include "Dialogs.h"
#include "FilasRejilla.h"
#include "KvdFile.h"
#include "MainWindowTest.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

class SpreadsheetPageTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        v = Abre(kSample);
        ASSERT_NE(v, nullptr);
    }
    QString Celda(int fila, int columna) const { return v->Rejilla->item(fila, columna)->text(); }
    void Rueda(int delta) {
        QWheelEvent e(QPointF(50, 50), v->Rejilla->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->Rejilla->viewport(), &e);
    }
    void Tecla(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(v->Rejilla, &e);
    }

    // `registros` saved to a file and opened in a maximized window on the Spreadsheet page.
    TVen1* AbreEnRejilla(const ListaRegistros& registros, const QString& nombre) {
        Configuration cfg;
        cfg.Tipo = 'F';
        const QString fichero = dir.filePath(nombre);
        if (!GrabaFicheroKVD(fichero.toStdString().c_str(), registros, {}, &cfg)) return nullptr;
        TVen1* w = Abre(fichero);
        if (w == nullptr || w == v) return nullptr;
        w->showMaximized();
        w->HojaPestanyas->setCurrentIndex(kHojaRejilla);
        QApplication::processEvents();
        return w;
    }

    QTemporaryDir dir;
    TVen1* v = nullptr;
};

TEST_F(SpreadsheetPageTest, GridShowsTheRecordsFromTheScrollPosition) {
    v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    const int filas = v->FilasVisiblesRejilla();
    ASSERT_GT(filas, 5);
    const int total = static_cast<int>(v->Registros.size());
    // The sample's records take one row or none: the last position leaves at most a screenful.
    EXPECT_GE(v->BarraRejilla->maximum(), total - filas);
    EXPECT_LT(v->BarraRejilla->maximum(), total);
    EXPECT_EQ(v->BarraRejilla->value(), 0);

    const QStringList cabeceras{"Date", "Function", "Duration", "L1 Min", "L1 Avg", "L1 Max"};
    for (int c = 0; c < cabeceras.size(); ++c) EXPECT_EQ(v->Rejilla->horizontalHeaderItem(c)->text(), cabeceras[c]);
    EXPECT_EQ(v->Rejilla->horizontalHeaderItem(17)->text(), "Total Max");
    EXPECT_EQ(v->CheckPhase1->text(), "L1");

    // Row 0 is the first record; its time text is the list's first time.
    const std::string tiempo = charts::TextoTiempoRejilla(v->Registros.front()->Tiempo, vp->Formatos);
    EXPECT_EQ(Celda(0, 0).toStdString(), tiempo);
    EXPECT_FALSE(Celda(0, 1).isEmpty());
    EXPECT_EQ(v->Rejilla->currentColumn(), 17);

    // The wheel and the Down key move one record; the span starts at the record in the first row.
    const TDateTime intervalo = v->Intervalo;
    v->Intervalo = intervalo / 10;
    Rueda(-120);
    EXPECT_EQ(v->BarraRejilla->value(), 1);
    EXPECT_EQ(v->Inicio, v->Registros[1]->Tiempo);
    EXPECT_EQ(Celda(0, 0).toStdString(), charts::TextoTiempoRejilla(v->Registros[1]->Tiempo, vp->Formatos));
    Tecla(Qt::Key_Down);
    EXPECT_EQ(v->BarraRejilla->value(), 2);
    Tecla(Qt::Key_Up);
    Rueda(120);
    EXPECT_EQ(v->BarraRejilla->value(), 0);
    Rueda(120);  // at the top: nothing moves
    EXPECT_EQ(v->BarraRejilla->value(), 0);
    EXPECT_EQ(v->Inicio, v->Registros[0]->Tiempo);

    // The last position shows the end of the recording.
    v->BarraRejillaScroll(v->BarraRejilla->maximum());
    EXPECT_EQ(v->Fin, v->Registros.back()->Tiempo);
    EXPECT_DOUBLE_EQ(v->Inicio, v->Fin - v->Intervalo);

    // A group box hides its columns and keeps their texts.
    const QString avg = Celda(0, 13);
    v->CheckNeutral->click();
    for (int c = 12; c <= 14; ++c) EXPECT_TRUE(v->Rejilla->isColumnHidden(c)) << c;
    EXPECT_EQ(Celda(0, 13), avg);
    v->CheckNeutral->click();
    EXPECT_FALSE(v->Rejilla->isColumnHidden(13));
}

TEST_F(SpreadsheetPageTest, StatisticsShowTheHistogramAndLabels) {
    v->HojaPestanyas->setCurrentIndex(kHojaEstadisticas);
    QApplication::processEvents();
    ASSERT_EQ(v->Histograma->seriesCount(), 1);
    const plot::ChartSeries* barras = v->Histograma->series(0);
    EXPECT_EQ(barras->kind(), plot::SeriesKind::Bar);
    int muestras = 0;
    for (int i = 0; i < barras->count(); ++i) muestras += static_cast<int>(barras->y(i));
    EXPECT_EQ(muestras, 7 * 24 * 6);  // a week of ten-minute records
    EXPECT_EQ(v->Histograma->leftAxis().style().title, "L1");
    EXPECT_EQ(v->Histograma->bottomAxis().style().title, "Volts Average");
    EXPECT_TRUE(v->MediaMuestral->isVisible());
    EXPECT_TRUE(v->MediaMuestral->text().startsWith(QStringLiteral("\u03bc = ")));
    EXPECT_TRUE(v->DesviacionTipica->text().startsWith(QStringLiteral("\u03c3 = ")));
    EXPECT_TRUE(v->Maximo->text().startsWith("Max = "));
    EXPECT_TRUE(v->Percentil95->text().endsWith(" Volts"));
    EXPECT_TRUE(v->de85a110->text().startsWith("% [85% - 110%] = "));

    // Another channel and another value kind.
    v->SelCanal[4 - 1]->click();
    EXPECT_EQ(v->CanalEstadistica, 3);
    v->SelMaximo->click();
    EXPECT_EQ(v->Histograma->bottomAxis().style().title, "Volts Maximum");
    EXPECT_EQ(v->Histograma->leftAxis().style().title, "N");
}

// Energy rows carry their unit and event rows their milliseconds: the columns widen to show them
// whole, the group boxes still hide and show them, and the widths set for the page stay the least.
TEST_F(SpreadsheetPageTest, NoCellTextIsCut) {
    v->parentWidget()->resize(1280 - 40, 700);
    // A font wider than the one the widths were made for, as where "Arial" falls back to another.
    v->Rejilla->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    QApplication::processEvents();
    const auto primero = [this](std::string_view clases) {
        for (std::size_t i = 0; i < v->Registros.size(); ++i) {
            if (clases.find(v->Registros[i]->Clase) != std::string_view::npos) return static_cast<int>(i);
        }
        return -1;
    };
    for (const char* clases : {"wv8", "DPI"}) {
        const int i = primero(clases);
        ASSERT_GE(i, 0) << clases;
        v->BarraRejillaScroll(std::min(i, v->BarraRejilla->maximum()));
        EXPECT_EQ(test::CeldasCortadas(*v->Rejilla, v->FilasVisiblesRejilla()), "") << clases;
        for (int c = 0; c < v->Rejilla->columnCount(); ++c) {
            EXPECT_GE(v->Rejilla->columnWidth(c), c == 0 ? 160 : c == 1 ? 158 : c == 2 ? 100 : 80) << c;
            EXPECT_GE(v->Rejilla->columnWidth(c), v->Rejilla->horizontalHeader()->sectionSizeHint(c)) << c;
        }
    }
    v->CheckPhase1->click();
    EXPECT_TRUE(v->Rejilla->isColumnHidden(4));
    v->CheckPhase1->click();
    EXPECT_EQ(test::CeldasCortadas(*v->Rejilla, v->FilasVisiblesRejilla()), "");
}

// A recording of power records alone: its grid scrolls through every record.
TEST_F(SpreadsheetPageTest, AnEmptyRecordingDoesNotScrollEvenWithoutAWholeRow) {
    TVen1 vacia(vp.get());
    vacia.Rejilla->resize(200, 10);
    ASSERT_EQ(vacia.FilasVisiblesRejilla(), 0);
    const TDateTime inicio = vacia.Inicio;
    vacia.BarraRejillaScroll(1);
    EXPECT_EQ(vacia.Inicio, inicio);
}

TEST_F(SpreadsheetPageTest, PowerRecordsAloneScrollThroughEveryRecord) {
    ListaRegistros registros;
    for (int i = 0; i < 300; ++i) {
        auto p = std::make_unique<PActiva>();
        p->Tiempo = 46000 + i / 1440.0;
        p->Presente[0] = true;
        p->Medio[0] = 1000.0f + static_cast<float>(i);
        registros.push_back(std::move(p));
    }
    TVen1* w = AbreEnRejilla(registros, "power.kvd");
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->FilasVisiblesRejilla(), 5);
    EXPECT_EQ(w->BarraRejilla->maximum(), 300 - w->FilasVisiblesRejilla());
    w->BarraRejillaScroll(w->BarraRejilla->maximum());
    EXPECT_EQ(w->Rejilla->item(0, 1)->text(), "Active Power");
    EXPECT_EQ(w->Rejilla->item(w->FilasVisiblesRejilla() - 1, 0)->text().toStdString(),
              charts::TextoTiempoRejilla(w->Registros.back()->Tiempo, vp->Formatos));
}

// Records of voltage and current take two rows each. At the scroll bar's end the last record's
// rows stand on the last whole rows, also when there are fewer records than rows but more rows.
TEST_F(SpreadsheetPageTest, TwoRowRecordsScrollToTheLastRow) {
    for (int numero : {30, 300}) {
        ListaRegistros registros;
        for (int i = 0; i < numero; ++i) {
            auto m = std::make_unique<Medida>();
            m->Tiempo = 46000 + i / 1440.0;
            m->Presente[0] = m->Presente[4] = true;
            m->Medio[0] = 230;
            m->Medio[4] = 5;
            registros.push_back(std::move(m));
        }
        TVen1* w = AbreEnRejilla(registros, QString("va%1.kvd").arg(numero));
        ASSERT_NE(w, nullptr) << numero;
        const int filas = w->FilasVisiblesRejilla();
        ASSERT_GT(2 * numero, filas) << numero;
        w->BarraRejillaScroll(w->BarraRejilla->maximum());
        int ultima = filas - 1;
        while (ultima > 0 && w->Rejilla->item(ultima, 0)->text().isEmpty()) --ultima;
        EXPECT_GE(ultima, filas - 2) << numero;
        EXPECT_EQ(w->Rejilla->item(ultima, 0)->text().toStdString(),
                  charts::TextoTiempoRejilla(w->Registros.back()->Tiempo, vp->Formatos))
            << numero;
        EXPECT_EQ(w->Rejilla->item(ultima, 1)->text(), vp->CadenaCorriente->text()) << numero;
        EXPECT_EQ(w->Rejilla->item(ultima - 1, 1)->text(), vp->CadenaTension->text()) << numero;
        EXPECT_TRUE(w->Rejilla->item(filas, 0)->text().isEmpty()) << numero;
    }
}

}  // namespace
