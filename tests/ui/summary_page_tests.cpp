// The Summary sheet: the texts of the hidden store and of the visible grids, and the conversion
// of file texts at the widgets.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QTableWidget>

#include "CeldasCortadas.h"
#include "UiTestApp.h"
#include "SummaryPage.h"
#include "TextoFichero.h"

using namespace lumetra;

namespace {

TEST(SummaryTextsTest, VersionIntervalAndSensitivity) {
    // TextoVersion shows the last two digits as a two-digit beta number and leaves them out when
    // zero, so 2905 gives "2.9 beta 05" and 2900 gives "2.9".
    const std::pair<int, const char*> versiones[] = {{2920, "2.9 beta 20"}, {2900, "2.9"}, {2905, "2.9 beta 05"},
                                                     {3100, "3.1"}, {7, "7."}};
    for (const auto& [version, texto] : versiones) EXPECT_EQ(TextoVersion(version), texto) << version;
    // Intervals are in days: 10/1440 of a day is ten minutes and 0.5/86400 is half a second, shown
    // as 500ms.
    EXPECT_EQ(TextoIntervalo(10.0 / 1440), "0h 10m 0s 0ms");
    EXPECT_EQ(TextoIntervalo(0.5 / 86400), "0h 0m 0s 500ms");
    EXPECT_EQ(TextoSensibilidad(184), "10V");
    EXPECT_EQ(TextoSensibilidad(100), "2V");
    EXPECT_EQ(TextoSensibilidad(290), "20V");
    // Only certain codes have a sensitivity text; 185 has none and gives an empty string.
    EXPECT_EQ(TextoSensibilidad(185), "");
}

DatosSumario M640Datos() {
    DatosSumario d;
    d.cfg.Tipo = 'F';
    d.cfg.Topol = 4;
    d.cfg.PeriodoIntegracion = 10.0 / 1440;
    d.hayRegistros = true;
    d.primero = 46000.0;           // midnight: the date alone
    // Six and a half days after the first record, so the last one falls at noon and shows
    // "15/12/2025 12:00:00" against the first's date alone.
    d.ultimo = 46006.5;
    d.contadores.NumMedidaA = 7;   // counted when there are no voltage RMS records
    d.contadores.NumMedidaDCA = 3;
    d.contadores.NumEspectroV = 2;
    d.contadores.NumEspectroA = 5;
    d.contadores.NumDip = 4;
    d.Version = 2920;
    // The model and serial texts are those of an unidentified unit; the model shown follows
    // cfg.Tipo, and the blank serial number shows as "N/A".
    d.Modelo = "X" + QString(17, ' ');  // the unknown identity as an Info record carries it
    d.NumeroSerie = QString(12, ' ');
    d.Firmware = "1.07";
    return d;
}

TEST(SummaryCellsTest, M640RecordingFillsTheStore) {
    TablaSumario t;
    // The store is read as (column, row): columns 0 and 3 hold labels, with their values in
    // columns 1 and 4, and column 2 holds the model and topology.
    ASSERT_TRUE(RellenaCeldasSumario(M640Datos(), TextosSumario{}, t));
    const std::pair<std::pair<int, int>, const char*> celdas[] = {
        {{0, 0}, "First recording"},      {{0, 4}, "Number of DC recordings"},
        {{1, 0}, "09/12/2025"},           {{1, 1}, "15/12/2025 12:00:00"},
        {{1, 2}, "0h 10m 0s 0ms"},        {{1, 3}, "7"},
        {{1, 4}, "3"},                    {{1, 6}, "7"},
        {{1, 7}, "4"},                    {{1, 14}, "0"},
        {{2, 0}, "ZAVIK M640"},           {{2, 1}, "3-element delta mode"},
        {{3, 0}, "Lumetra Version"},      {{4, 0}, "2.9 beta 20"},
        {{4, 1}, "ZAVIK M640"},           {{4, 2}, "N/A"},
        {{4, 3}, "1.07"},                 {{0, 15}, ""},
    };
    for (const auto& [celda, texto] : celdas) {
        EXPECT_EQ(t(celda.first, celda.second), texto) << celda.first << "," << celda.second;
    }
}

TEST(SummaryCellsTest, EmptyRecordingWritesOnlyTheModel) {
    DatosSumario d = M640Datos();
    d.hayRegistros = false;
    TablaSumario t;
    // With no records the function returns false and writes only the model cell; labels and
    // topology stay empty.
    EXPECT_FALSE(RellenaCeldasSumario(d, TextosSumario{}, t));
    EXPECT_EQ(t(2, 0), "ZAVIK M640");
    EXPECT_EQ(t(0, 0), "");
    EXPECT_EQ(t(2, 1), "");
}

TEST(SummaryCellsTest, UnknownInstrumentAndNoVersion) {
    DatosSumario d = M640Datos();
    // An unknown type gives "N/A" for the model and version 0 gives "N/A" too, while topology 12
    // has no text and a first time of 0 leaves the first date empty.
    d.cfg.Tipo = '?';
    d.cfg.Topol = 12;
    d.Version = 0;
    d.primero = 0;
    TablaSumario t;
    RellenaCeldasSumario(d, TextosSumario{}, t);
    EXPECT_EQ(t(4, 1), "N/A");
    EXPECT_EQ(t(4, 0), "N/A");
    EXPECT_EQ(t(2, 1), "");
    EXPECT_EQ(t(1, 0), "");
}

TEST(SummaryPageTest, RQM620ShowsItsSettings) {
    test::App();
    HojaSumario hoja;
    DatosSumario d = M640Datos();
    // Type '1' brings up the RQM620 box, whose texts come from cfg.Dip and cfg.Umbral: 184 gives
    // "10V" as in TextoSensibilidad.
    d.cfg.Tipo = '1';
    d.cfg.Dip[0] = 207;
    d.cfg.Pico[0] = 253;
    d.cfg.Umbral[0] = 184;
    d.contadores.NumSinMedidas = 2;
    hoja.RellenaSumario(d, TextosSumario{});
    EXPECT_FALSE(hoja.GBSetupM620->isHidden());
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 1, 3), "N/A");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaM620, 1, 0), "207V");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaM620, 0, 2), "Transient Sensitivity");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaM620, 1, 2), "10V");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 0, 16), "Number of intervals without measurements");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 1, 16), "2");
    EXPECT_EQ(hoja.RejillaSumario(2, 1), "Dip Threshold = 207V");
    for (const QTableWidget* rejilla : {hoja.RejillaInstInfo, hoja.RejillaFileSumm, hoja.RejillaM620}) {
        EXPECT_EQ(test::CeldasCortadas(*rejilla, rejilla->rowCount()), "") << rejilla->objectName().toStdString();
    }
    EXPECT_GE(hoja.RejillaFileSumm->columnWidth(1), 200) << "the set widths stay the least";
    hoja.resize(1000, 700);
    hoja.show();
    QApplication::processEvents();
    const QTableWidget& archivo = *hoja.RejillaFileSumm;
    // Once shown at 1000 by 700, the grid's viewport must reach at least to the right edge of
    // column 1.
    EXPECT_GE(archivo.viewport()->width(), archivo.columnViewportPosition(1) + archivo.columnWidth(1))
        << "the page gives the grid room for its columns";

    HojaSumario deshabilitado;
    // With Umbral 300 the third entry reads as disabled and its value cell stays empty.
    d.cfg.Umbral[0] = 300;
    deshabilitado.RellenaSumario(d, TextosSumario{});
    EXPECT_EQ(HojaSumario::Celda(deshabilitado.RejillaM620, 0, 2), "Transients Recording Disabled");
    EXPECT_EQ(HojaSumario::Celda(deshabilitado.RejillaM620, 1, 2), "");
}

TEST(SummaryPageTest, VisibleGridsCopyTheStoreWithABlankRow) {
    test::App();
    HojaSumario hoja;
    hoja.RellenaSumario(M640Datos(), TextosSumario{});
    EXPECT_TRUE(hoja.GBSetupM620->isHidden());
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 1, 0), "ZAVIK M640");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 1, 3), "3-element delta mode");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 0, 4), " ");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 1, 5), "2.9 beta 20");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 0, 2), "Recording interval");
    // The file grid puts a blank label at place 3, so the store's entries from there on show one
    // place later: the RMS count at store (1, 3) is here at (1, 4).
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 0, 3), " ");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 0, 4), "Number of RMS recordings");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 1, 4), "7");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 0, 15), "Number of rapid voltage changes");
}

TEST(SummaryPageTest, KorvatRecordingShowsTheSettingsOfItsTwoChannels) {
    test::App();
    DatosSumario d = M640Datos();
    d.cfg.Tipo = 'H';
    d.cfg.Topol = 0;
    d.cfg.CanalOn = {true, false};
    d.cfg.Dip[0] = 150;
    d.cfg.Dip[1] = 151;
    d.cfg.Pico[0] = 260;
    d.cfg.Pico[1] = 261;
    d.cfg.Umbral[0] = 5;
    d.cfg.Umbral[1] = 6;
    d.cfg.Interrupciones[0] = true;
    HojaSumario hoja;
    hoja.RellenaSumario(d, TextosSumario{});
    // Type 'H' shows the two-channel box; each channel's texts fill both its grid column and the
    // store column kColumnaCanalesKorvat plus the channel, one row per setting.
    ASSERT_FALSE(hoja.GBSetupKorvat->isHidden());
    // Only channel 1 is on and has interruptions set, so only its last row has a text.
    const char* esperado[kFilasCanalesKorvat][2] = {
        {"Channel 1 (On)", "Channel 2 (Off)"},
        {"Dip threshold = 150", "Dip threshold = 151"},
        {"Swell threshold = 260", "Swell threshold = 261"},
        {"Threshold = 5", "Threshold = 6"},
        {"Interruption Recording", ""},
    };
    for (int fila = 0; fila < kFilasCanalesKorvat; ++fila) {
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(HojaSumario::Celda(hoja.RejillaKorvat, n, fila), esperado[fila][n]) << "row " << fila << " channel " << n + 1;
            EXPECT_EQ(hoja.RejillaSumario(kColumnaCanalesKorvat + n, fila), esperado[fila][n]);
        }
    }
    // The texts the other readers take stay where they were.
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaInstInfo, 1, 3), "Wye mode");
    // Topology 0 reads "Wye mode", and the store's version label at (3, 0) is not taken by the
    // channel columns.
    EXPECT_EQ(hoja.RejillaSumario(3, 0), "Lumetra Version");

    HojaSumario otra;
    otra.RellenaSumario(M640Datos(), TextosSumario{});
    EXPECT_TRUE(otra.GBSetupKorvat->isHidden());
}

TEST(SummaryPageTest, GridsTakeNoInputButKeepTheNormalTextColour) {
    test::App();
    HojaSumario hoja;
    hoja.RellenaSumario(M640Datos(), TextosSumario{});
    for (QTableWidget* rejilla : {hoja.RejillaInstInfo, hoja.RejillaFileSumm, hoja.RejillaM620, hoja.RejillaKorvat}) {
        SCOPED_TRACE(rejilla->objectName().toStdString());
        // The grids stay enabled, since a disabled one would grey its text, and instead refuse
        // input through their focus, selection, edit and mouse settings.
        EXPECT_TRUE(rejilla->isEnabled()) << "a disabled grid greys its texts";
        EXPECT_EQ(rejilla->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(rejilla->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_EQ(rejilla->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(rejilla->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks pass through";
    }
    // The text of a cell is drawn darker than the palette's greyed text colour.
    QTableWidget* rejilla = hoja.RejillaInstInfo;
    hoja.resize(1000, 700);
    hoja.show();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return rejilla->viewport()->width() > 200; }));
    // gris is the grey level of the palette's disabled text; the active text must be more than 40
    // levels darker, or the pixel check could not tell them apart.
    const int gris = qGray(rejilla->palette().color(QPalette::Disabled, QPalette::Text).rgb());
    ASSERT_LT(qGray(rejilla->palette().color(QPalette::Active, QPalette::Text).rgb()), gris - 40);
    QImage imagen(rejilla->viewport()->size(), QImage::Format_RGB32);
    rejilla->viewport()->render(&imagen);
    // The first cell, shrunk by 2 pixels on each side and clipped to the rendered image, must be
    // wider than 50 pixels to hold text.
    const QRect celda = rejilla->visualItemRect(rejilla->item(0, 0)).adjusted(2, 2, -2, -2) & imagen.rect();
    ASSERT_GT(celda.width(), 50);
    int masOscuro = 255;
    for (int y = celda.top(); y <= celda.bottom(); ++y)
        for (int x = celda.left(); x <= celda.right(); ++x) masOscuro = std::min(masOscuro, qGray(imagen.pixel(x, y)));
    // The darkest pixel in the cell must beat that same 40-level margin, so the text is drawn in
    // the normal colour, not greyed.
    EXPECT_LT(masOscuro, gris - 40) << "the darkest pixel of \"Model number\" is " << masOscuro;
}

TEST(SummaryPageTest, DatesFollowTheFormatSettingsPassedIn) {
    test::App();
    FormatSettings formatos;
    formatos.dateTime.dateSeparator = '.';
    formatos.dateTime.shortDateFormat = "dd.mm.yy";
    formatos.dateTime.longTimeFormat = "h:nn:ss ampm";
    HojaSumario hoja;
    // With these formats the first date shows as "09.12.25" and the last time, at noon, as
    // "12:00:00 PM" after the date.
    hoja.RellenaSumario(M640Datos(), TextosSumario{}, formatos);
    EXPECT_EQ(hoja.RejillaSumario(1, 0), "09.12.25");
    EXPECT_EQ(HojaSumario::Celda(hoja.RejillaFileSumm, 1, 1), "15.12.25 12:00:00 PM");
}

TEST(FileTextTest, Windows1252RoundTrip) {
    // The bytes are Windows-1252: 0xE9 is é, 0x80 the euro sign and 0x93/0x94 curly quotes, while
    // unassigned 0x81 becomes U+0081; every byte survives the round trip.
    const std::string bytes = "Caf\xE9 \x80 \x93quoted\x94 \x81";
    const QString texto = DesdeTextoFichero(bytes);
    EXPECT_EQ(texto, QString::fromUtf8("Café € “quoted” \u0081"));
    EXPECT_EQ(ATextoFichero(texto), bytes);
    // A character outside the code page is written as "?".
    EXPECT_EQ(ATextoFichero(QString::fromUtf8("Ω")), "?");
}

}  // namespace
