// The handlers of a chart panel's charts, offscreen, against a recording link: the rectangle zoom
// drag, the cursors' read-out, keys and double click, and the Vertical Scale dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <set>
#include <string>

#include "AjusteEjes.h"
#include "ChartLayout.h"
#include "Dialogs.h"
#include "GraficosPanel.h"
#include "LecturaCursor.h"
#include "LocaleFormats.h"
#include "VAMO_dlggraficos.h"
#include "ZoomArrastre.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using namespace lumetra::charts;
using lumetra::plot::AxisSide;
using lumetra::plot::Chart;

namespace {

using lumetra::test::App;

// Base time of the stairs, in TDateTime days: the hourly points run from kDia to kDia + 1.
constexpr double kDia = 46000.0;

// Records what the handlers ask of the windows.
struct EnlaceDePrueba : EnlacePanel {
    // Answers that the handlers read: zoomMas for whether zoom in is possible, cursores for both
    // cursor checks, and histograma for whether the view is a histogram.
    bool zoomMas = true, cursores = false, histograma = false;
    GraficosPanel* panel = nullptr;
    // The page that PanelCursores reports. kHojaPerfiles instead makes the read-out write minutes
    // and seconds.
    int pagina = kHojaTension;
    // Each span that a drag asked to zoom to, in bottom-axis values.
    std::vector<std::pair<double, double>> zooms;
    // Each value passed to MarcaVerCursores, in order, so a drag can be seen switching the cursors
    // off and then on.
    std::vector<bool> marcaCursores;
    // How many times each window call was made.
    int refrescos = 0, verCursores = 0, redibujos = 0;
    // What the last HabilitaEscalas call enabled for the left and right scales.
    bool escalaIzq = false, escalaDer = false;

    bool ZoomMasHabilitado() const override { return zoomMas; }
    bool CursoresMarcados() const override { return cursores; }
    bool VerCursoresMarcado() const override { return cursores; }
    bool VistaHistograma() const override { return histograma; }
    // Also stores the value in cursores. After the panel switches the cursors off, both checks
    // answer false until it switches them on again.
    void MarcaVerCursores(bool on) override {
        marcaCursores.push_back(on);
        cursores = on;
    }
    void RefrescaVentanaActiva() override { ++refrescos; }
    void VerCursores() override { ++verCursores; }
    void AplicaZoomArrastre(double x0, double x1) override { zooms.emplace_back(x0, x1); }
    void ApagaCursoresOtrasVentanas() override {}
    // Gives the page through p. A null panel is how a page without cursors is modelled.
    GraficosPanel* PanelCursores(int& p) override {
        p = pagina;
        return panel;
    }
    // Ignores the time and gives a fixed text for each flag, so the expected read-outs begin with
    // "Time: t" or "Time: ms".
    QString LineaTiempo(double, bool minutosSegundos) const override { return minutosSegundos ? "Time: ms" : "Time: t"; }
    // Plain number text, so the stair value 203 reads "203".
    QString TextoValor(double valor) const override { return QString::number(valor); }
    void HabilitaEscalas(bool izquierda, bool derecha) override {
        escalaIzq = izquierda;
        escalaDer = derecha;
    }
    void RedibujaGraficos() override { ++redibujos; }
};

// A panel of a sheet with charts in the given slots, each with a day of hourly stairs.
class PanelTest : public testing::Test {
protected:
    // Links panel and link both ways: the panel calls the link, and the link hands the panel back
    // from PanelCursores.
    void SetUp() override {
        App();
        hoja.resize(800, 600);
        panel.Enlace = &enlace;
        enlace.panel = &panel;
    }
    // Marks each slot in the state, creates its chart on the sheet and gives it one stair line
    // whose value at hour h is 200 + 10 * slot + h, so slot 1 at three hours holds 213. The left
    // axis is fixed at 0..300.
    void Crea(std::initializer_list<int> ranuras) {
        for (int s : ranuras) {
            estado.MarcaSlot(s);
            panel.CreaGrafico(s, &hoja);
            plot::ChartSeries* serie = panel.Graficos[s]->addSeries(plot::SeriesKind::Line);
            serie->setTitle(QString("Slot%1 Avg").arg(s));
            serie->setStairs(true);
            for (int h = 0; h <= 24; ++h) serie->add(kDia + h / 24.0, 200 + s * 10 + h);
            panel.Graficos[s]->leftAxis().setMinMax(0, 300);
        }
        // Lays the charts out on the 800 by 600 sheet and recomputes their layout, so that
        // valueToPixel and plotRect below use the laid-out plot area.
        panel.AjustaTamano(hoja.width(), hoja.height(), 0);
        for (Chart* g : panel.GraficosVisibles()) g->recalcLayout();
    }
    // Pixel of time t on the bottom axis, truncated to whole pixels.
    int Px(Chart* g, double t) const { return static_cast<int>(g->valueToPixel(AxisSide::Bottom, t)); }

    // Declared first because members are built in declaration order, so the application exists
    // before hoja does.
    QApplication& app = App();  // before any widget
    QWidget hoja;
    EstadoPanel estado;
    // Built after estado, which it takes and which is declared before it.
    GraficosPanel panel{estado};
    EnlaceDePrueba enlace;
};

TEST_F(PanelTest, DragZoomsToTheDraggedSpan) {
    Crea({0, 1});
    Chart* g = panel.Graficos[0];
    // Series count before the press. The press adds the zoom rectangle as one more series.
    const int series = g->seriesCount();
    // Press a quarter of the day in, at a y of 10 pixels.
    panel.GraficoMouseDown(g, Qt::LeftButton, Px(g, kDia + 0.25), 10);
    EXPECT_TRUE(panel.ArrastreIniciado);
    EXPECT_EQ(g->seriesCount(), series + 1);
    EXPECT_FALSE(g->series(series)->isActive());  // not drawn before the mouse moves
    // Dragged beyond the right end: the rectangle stops at the bottom axis's maximum.
    panel.GraficoMouseMove(g, true, g->plotRect().right() + 50, 10);
    EXPECT_TRUE(panel.ArrastreMovido);
    EXPECT_TRUE(g->series(series)->isActive());
    panel.GraficoMouseUp(g, Qt::LeftButton);
    ASSERT_EQ(enlace.zooms.size(), 1u);
    // Allowed off by ten minutes, as pixel positions are whole numbers.
    EXPECT_NEAR(enlace.zooms[0].first, kDia + 0.25, 1.0 / 24 / 60 * 10);
    // The end is clamped to the axis maximum rather than taken from the pixel beyond the plot.
    EXPECT_DOUBLE_EQ(enlace.zooms[0].second, g->bottomAxis().maximum());
    EXPECT_FALSE(panel.ArrastreIniciado || panel.ArrastreMovido);
    EXPECT_EQ(g->seriesCount(), series);  // the rectangle is gone
}

// Each press below leaves no drag started and PrimerClic set, whatever it was before.
TEST_F(PanelTest, PressesThatStartNoZoom) {
    Crea({0});
    Chart* g = panel.Graficos[0];
    const int x = Px(g, kDia + 0.5);
    struct Caso {
        const char* nombre;
        bool primerClic, zoomMas;
        Qt::MouseButton boton;
        int x;
    };
    const Caso casos[] = {
        {"first press after the popup only re-arms", false, true, Qt::LeftButton, x},
        {"zoom in impossible", true, false, Qt::LeftButton, x},
        {"middle button", true, true, Qt::MiddleButton, x},
        {"left of the plot", true, true, Qt::LeftButton, g->plotRect().left() - 5},
    };
    for (const Caso& c : casos) {
        // With PrimerClic false, the press only sets it back to true.
        panel.PrimerClic = c.primerClic;
        enlace.zoomMas = c.zoomMas;
        // Cleared before each press so that a drag left from the case before cannot make a case
        // pass.
        panel.ArrastreIniciado = false;
        panel.GraficoMouseDown(g, c.boton, c.x, 10);
        EXPECT_FALSE(panel.ArrastreIniciado) << c.nombre;
        EXPECT_TRUE(panel.PrimerClic) << c.nombre;
    }
    // A release without a move changes nothing.
    enlace.zoomMas = true;
    // A press and release with no move between them must not ask for a zoom.
    panel.GraficoMouseDown(g, Qt::LeftButton, x, 10);
    panel.GraficoMouseUp(g, Qt::LeftButton);
    EXPECT_TRUE(enlace.zooms.empty());
}

TEST_F(PanelTest, DragSwitchesTheCursorsOffAndOnAgain) {
    Crea({0});
    Chart* g = panel.Graficos[0];
    // Cursors shown when the drag begins.
    enlace.cursores = true;
    panel.GraficoMouseDown(g, Qt::LeftButton, Px(g, kDia + 0.2), 10);
    // The first move switches the cursors off through the link and draws no rectangle yet.
    panel.GraficoMouseMove(g, true, Px(g, kDia + 0.4), 10);
    EXPECT_EQ(enlace.marcaCursores, std::vector<bool>{false});
    EXPECT_TRUE(panel.CursoresApagados);
    EXPECT_FALSE(panel.ArrastreMovido);  // that move drew nothing
    // A second move at the same point draws it, so the release below has a drag to zoom.
    panel.GraficoMouseMove(g, true, Px(g, kDia + 0.4), 10);
    panel.GraficoMouseUp(g, Qt::LeftButton);
    EXPECT_EQ(enlace.zooms.size(), 1u);
    // The release zooms, switches the cursors back on and refreshes the active window once.
    EXPECT_EQ(enlace.marcaCursores, (std::vector<bool>{false, true}));
    EXPECT_EQ(enlace.refrescos, 1);
    EXPECT_FALSE(panel.CursoresApagados);
}

TEST_F(PanelTest, ReadOutOnEveryShownChart) {
    Crea({0, 1, 2});
    // Chart 2 is hidden and must get no read-out.
    estado.Visible[2] = false;
    Chart* g0 = panel.Graficos[0];
    // A "Dip" marker on chart 0. Marker titles are left out of the read-out, so chart 0 reads only
    // its stair line.
    plot::ChartSeries* dip = g0->addSeries(plot::SeriesKind::Point);
    dip->setTitle("Dip");
    dip->add(kDia + 0.5, 100);
    // Chart 1 gets a series of its own times: it is looked up by its own points.
    plot::ChartSeries* corta = panel.Graficos[1]->addSeries(plot::SeriesKind::Line);
    corta->setTitle("Short");
    corta->setStairs(true);
    // One point at 0.1 day, 2.4 hours, so at the cursor's three hours this stair still holds 7.
    corta->add(kDia + 0.1, 7);
    // Three hours in, exactly on the stair point h = 3, so slot 0 reads 203 and slot 1 reads 213.
    const double x = kDia + 3.0 / 24;
    // Moves the cursor on chart 0. Every shown chart gets its cursor and a read-out.
    panel.CursorSnapChange(g0, x);
    // The read-out is added as the last series of a chart.
    auto lectura = [](Chart* g) { return g->series(g->seriesCount() - 1); };
    ASSERT_EQ(lectura(g0)->title(), "Marca");
    // "\r" separates the time line from one line per series that is read.
    EXPECT_EQ(lectura(g0)->label(0), "Time: t\rSlot0 Avg 203");
    EXPECT_EQ(lectura(panel.Graficos[1])->label(0), "Time: t\rSlot1 Avg 213\rShort 7");
    EXPECT_NE(lectura(panel.Graficos[2])->title(), "Marca");  // hidden chart
    // Chart 1's cursor follows the one moved on chart 0.
    EXPECT_DOUBLE_EQ(panel.Graficos[1]->cursorTool().xValue(), x);
    // Cursor in the left half: the box stands a quarter of the span in from the right.
    const plot::ChartAxis& abajo = g0->bottomAxis();
    // x at three hours lies in the left half of the span, so the box's x is max − span / 4. An
    // axis from kDia to kDia + 1 would give kDia + 0.75.
    EXPECT_DOUBLE_EQ(lectura(g0)->x(0), abajo.maximum() - (abajo.maximum() - abajo.minimum()) * 0.25);
    // Again: one read-out per chart, and the profiles page writes minutes and seconds.
    enlace.pagina = kHojaPerfiles;
    panel.CursorSnapChange(g0, x);
    int marcas = 0;
    for (int i = 0; i < g0->seriesCount(); ++i) marcas += g0->series(i)->title() == "Marca";
    // The second call replaces the read-out rather than adding another.
    EXPECT_EQ(marcas, 1);
    EXPECT_TRUE(lectura(g0)->label(0).startsWith("Time: ms\r"));
    // A page without cursors does nothing.
    enlace.panel = nullptr;
    // PanelCursores now gives null, so the move must leave the cursor where it was.
    panel.CursorSnapChange(g0, x + 0.1);
    EXPECT_DOUBLE_EQ(g0->cursorTool().xValue(), x);
}

// Title and power flag against whether the read-out leaves the series out. Empty, read-out and
// marker titles are always left out; "ignorar1" is left out only when the power flag is set.
TEST(LecturaCursor, SeriesLeftOut) {
    struct Caso {
        const char* titulo;
        bool potencia, omitida;
    };
    const Caso casos[] = {{"", false, true},           {"Marca", false, true},  {"Dip", false, true},
                          {"Swell", false, true},      {"Trans", false, true},  {"VRT_Cross", false, true},
                          {"VRT_DiagCross", false, true}, {"ignorar1", true, true}, {"ignorar1", false, false},
                          {"L1 Avg", true, false}};
    for (const Caso& c : casos) EXPECT_EQ(SerieOmitidaEnLectura(c.titulo, c.potencia), c.omitida) << c.titulo;
}

TEST_F(PanelTest, ArrowKeysAndDoubleClick) {
    Crea({0, 1});
    // Every shown cursor starts at kDia, the first stair point; the stair ends at kDia + 1.
    for (Chart* g : panel.GraficosVisibles()) g->cursorTool().setXValue(kDia);
    panel.GraficoKeyDown(panel.Graficos[0], Qt::Key_Right);
    EXPECT_DOUBLE_EQ(panel.Graficos[1]->cursorTool().xValue(), kDia);  // cursors off: keys do nothing
    enlace.cursores = true;
    // Keys pressed in turn on chart 0, each with the x that every shown chart's cursor must then
    // hold.
    const std::pair<int, double> teclas[] = {{Qt::Key_Right, kDia + 1}, {Qt::Key_A, kDia + 1}, {Qt::Key_Left, kDia}};
    for (const auto& [tecla, x] : teclas) {
        panel.GraficoKeyDown(panel.Graficos[0], tecla);
        for (Chart* g : panel.GraficosVisibles()) EXPECT_DOUBLE_EQ(g->cursorTool().xValue(), x) << tecla;
    }
    // In the histogram view a double click does not open the cursors.
    enlace.histograma = true;
    panel.GraficoDblClick(panel.Graficos[0]);
    EXPECT_EQ(enlace.verCursores, 0);
    enlace.histograma = false;
    panel.GraficoDblClick(panel.Graficos[0]);
    EXPECT_EQ(enlace.verCursores, 1);
}

// ---- the Vertical Scale dialog -------------------------------------------------------------------

class EscalaTest : public PanelTest {
protected:
    // Slot 3 is left without a chart, which the group-of-four test relies on.
    void SetUp() override {
        PanelTest::SetUp();
        Crea({0, 1, 2, 4, 5, 6, 7});
    }
    // The dialog on the chart's left axis, set to 0..300, in manual with the two limits typed.
    void TecleaLimites(Chart& grafico, const QString& inf, const QString& sup) {
        grafico.leftAxis().setMinMax(0, 300);
        dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
        dialogo.EscalaManual->click();
        dialogo.EscalaInf->setText(inf);
        dialogo.EscalaSup->setText(sup);
    }
    TDialogoGraficos dialogo;
    // Records the message boxes instead of showing them. Messages() is what each test counts.
    ScriptedDialogs dialogos;
};

TEST_F(EscalaTest, LeavingAnEditChecksBothValues) {
    dialogo.Prepara(&panel, panel.Graficos[0], AxisSide::Left, false);
    dialogo.EscalaManual->click();
    // The axis limits as the dialog writes them: the texts an edit must show once put back.
    const QString minimo = dialogo.Texto(panel.Graficos[0]->leftAxis().minimum());
    const QString maximo = dialogo.Texto(panel.Graficos[0]->leftAxis().maximum());
    const QString kMin = "Minimum value: Invalid format. (Use ##.###)";
    const QString kMax = "Maximum value: Invalid format. (Use ##.###)";
    const QString kOrden = "Maximum must be higher than minimum";
    struct Caso {
        const char* inf;
        const char* sup;
        // True when the From edit is left, else the to edit.
        bool dejaInf;
        QString mensaje;  // empty: accepted
        bool restauraInf;  // the edit put back to the axis limit
    };
    // The message names the edit whose text is not a number, whichever edit was left.
    const Caso casos[] = {
        {"10", "10", true, kOrden, true},   {"10", "10", false, kOrden, false},
        {"abc", "50", true, kMin, true},    {"abc", "50", false, kMin, true},
        {"10", "x", true, kMax, false},     {"10", "x", false, kMax, false},
        {"abc", "x", false, kMax, false},   {"-5.5", "12", true, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inf) + " " + c.sup + (c.dejaInf ? " leaving From" : " leaving to"));
        // Messages are counted before each case, so each refused case must add exactly one.
        const std::size_t antes = dialogos.Messages().size();
        dialogo.EscalaInf->setText(c.inf);
        dialogo.EscalaSup->setText(c.sup);
        if (c.dejaInf) dialogo.EscalaInfExit();
        else dialogo.EscalaSupExit();
        if (c.mensaje.isEmpty()) {
            EXPECT_EQ(dialogos.Messages().size(), antes);
            continue;
        }
        ASSERT_EQ(dialogos.Messages().size(), antes + 1);
        EXPECT_EQ(dialogos.Messages().back().texto.toStdString(), c.mensaje.toStdString());
        EXPECT_EQ(dialogos.Messages().back().titulo, "Vertical Scale");
        // Only one edit is put back. "10" and "10" left from From restores From; left from to, it
        // restores to. The other edit keeps its text.
        const QString inf = c.restauraInf ? minimo : QString(c.inf);
        const QString sup = c.restauraInf ? QString(c.sup) : maximo;
        EXPECT_EQ(dialogo.EscalaInf->text().toStdString(), inf.toStdString());
        EXPECT_EQ(dialogo.EscalaSup->text().toStdString(), sup.toStdString());
    }
}

// Tab from a bad From: the message box takes the focus from the "to" edit, which must not raise
// a second message of its own.
TEST_F(EscalaTest, ABadTextLeftByTabGivesOneMessage) {
    dialogo.Prepara(&panel, panel.Graficos[0], AxisSide::Left, false);
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return dialogo.isActiveWindow(); }));
    dialogo.EscalaManual->click();
    QStringList mensajes;
    // The answerer moves the focus to Cancel as a real message box would, taking it from the to
    // edit while the message is open.
    SetMessageAnswerer([&](QWidget*, const MessageRequest& r) {
        mensajes << r.texto;
        dialogo.BotonCancelarDlgGraf->setFocus();  // as the box takes the focus
        return MessageAnswer::Ok;
    });
    dialogo.EscalaInf->setFocus();
    dialogo.EscalaInf->selectAll();
    dialogo.EscalaInf->insert("abc");
    // Moving to the to edit is what makes From's exit check run.
    dialogo.EscalaSup->setFocus();
    QApplication::processEvents();
    // Exactly one message, so the to edit losing focus during the box raised none.
    EXPECT_EQ(mensajes.join(" | ").toStdString(), "Minimum value: Invalid format. (Use ##.###)");
    EXPECT_EQ(dialogo.EscalaInf->text(), dialogo.Texto(panel.Graficos[0]->leftAxis().minimum()));
    dialogo.hide();
}

// The edits write and read numbers with the user's decimal separator; a thousands separator is
// refused like letters, and the format message shows the separator that the edits take.
TEST_F(EscalaTest, EditsUseTheUsersDecimalSeparator) {
    const struct {
        const char* locale;
        const char* muestra;  // 230.5 as the edits show it
        const char* acepta;   // 240.5 typed by the user
        const char* otroSeparador;
        const char* pista;
    } casos[] = {
        {"de_DE", "230,5", "240,5", "240.5", "(Use ##,###)"},
        {"ru_RU", "230,5", "240,5", "240.5", "(Use ##,###)"},
        {"en_US", "230.5", "240.5", "240,5", "(Use ##.###)"},
    };
    Chart& grafico = *panel.Graficos[0];
    for (const auto& c : casos) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(c.locale);
        // The dialog's separator comes from the locale's formats: a comma for de_DE and ru_RU, and
        // a point for en_US, as the table's texts show.
        dialogo.SeparadorDecimal = QString::fromStdString(LeeFormatosLocales(locale).decimalSeparator);
        // A lower limit with a fraction, to see which separator it is written with.
        grafico.leftAxis().setMinMax(230.5, 1000);
        dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
        dialogo.EscalaManual->click();
        EXPECT_EQ(dialogo.EscalaInf->text().toStdString(), c.muestra);
        EXPECT_EQ(dialogo.EscalaSup->text().toStdString(), "1000");

        // 12345 written with the locale's thousands separator, e.g. "12.345" in de_DE.
        const QString miles = QStringLiteral("12") + locale.groupSeparator() + QStringLiteral("345");
        // Four texts refused as From: the other separator, thousands grouping with and without a
        // fraction, and letters.
        const QString malos[] = {c.otroSeparador, miles, miles + locale.decimalPoint() + "5", "abc"};
        for (const QString& malo : malos) {
            SCOPED_TRACE(malo.toStdString());
            const std::size_t antes = dialogos.Messages().size();
            dialogo.EscalaInf->setText(malo);
            dialogo.EscalaInfExit();
            ASSERT_EQ(dialogos.Messages().size(), antes + 1);
            EXPECT_EQ(dialogos.Messages().back().texto.toStdString(),
                      std::string("Minimum value: Invalid format. ") + c.pista);
            EXPECT_EQ(dialogo.EscalaInf->text().toStdString(), c.muestra) << "put back to the axis minimum";
        }
        dialogo.EscalaSup->setText(miles);
        dialogo.EscalaSupExit();
        EXPECT_EQ(dialogos.Messages().back().texto.toStdString(),
                  std::string("Maximum value: Invalid format. ") + c.pista);

        const std::size_t antes = dialogos.Messages().size();
        dialogo.EscalaInf->setText(c.acepta);
        // "1.5e3" with the locale's separator: an exponent is taken, giving 1500.
        dialogo.EscalaSup->setText(QStringLiteral("1") + locale.decimalPoint() + "5e3");
        dialogo.BotonOKClick();
        EXPECT_EQ(dialogos.Messages().size(), antes);
        // MinIzq and MaxIzq of slot 0 hold the limits that OK applied.
        EXPECT_EQ(panel.MinIzq[0], 240.5);
        EXPECT_EQ(panel.MaxIzq[0], 1500);
    }
}

// Limits that the axis cannot label in its own number format are refused like the others; the
// limits taken are drawn in a plot of some size, with labels that differ and stay within them.
TEST_F(EscalaTest, LimitsTheAxisCannotLabelAreRefused) {
    struct Caso {
        const char* inf;
        const char* sup;
        bool acepta;
    };
    // Limits must lie within -999999999..999999999 and at least 0.001 apart. 0.0012 to 0.0021 is
    // 0.0009 apart and refused, 0.0012 to 0.0024 is 0.0012 apart and taken, and -1000000000 lies
    // outside.
    const Caso casos[] = {
        {"-1e307", "1e307", false},         {"0", "2400000000000", false}, {"-1000000000", "0", false},
        {"0", "1e-300", false},             {"230", "230.0000001", false}, {"0.0012", "0.0021", false},
        {"-999999999", "999999999", true},  {"230", "230.001", true},      {"999999998.999", "999999999", true},
        {"-0.0005", "0.0005", true},        {"0.0012", "0.0024", true},    {"-5.5", "12", true},
    };
    Chart& grafico = *panel.Graficos[0];
    // Each case is run with both separators.
    for (const char* separador : {".", ","}) {
        dialogo.SeparadorDecimal = separador;
        // Turns the table's point into the separator being tried.
        const auto local = [&](const char* texto) { return QString(texto).replace('.', separador); };
        const QString mensaje =
            local("Minimum and maximum must be between -999999999 and 999999999, at least 0.001 apart");
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.inf) + " to " + c.sup + ", separator " + separador);
            const std::size_t antes = dialogos.Messages().size();
            TecleaLimites(grafico, local(c.inf), local(c.sup));
            // Leaving the to edit checks the pair.
            dialogo.EscalaSupExit();
            if (!c.acepta) {
                ASSERT_EQ(dialogos.Messages().size(), antes + 1);
                EXPECT_EQ(dialogos.Messages().back().texto.toStdString(), mensaje.toStdString());
                EXPECT_EQ(dialogos.Messages().back().titulo, "Vertical Scale");
                EXPECT_EQ(dialogo.EscalaSup->text().toStdString(), "300") << "put back to the axis maximum";
                continue;
            }
            dialogo.BotonOKClick();
            ASSERT_EQ(dialogos.Messages().size(), antes);
            // The expected limits are the texts as the dialog itself reads them.
            const double inf = *dialogo.Numero(local(c.inf)), sup = *dialogo.Numero(local(c.sup));
            EXPECT_EQ(grafico.leftAxis().minimum(), inf);
            EXPECT_EQ(grafico.leftAxis().maximum(), sup);
            // Layout at the chart's own size. The plot must keep more than half the width, and
            // there must be at least two left labels, all different and within the limits.
            const plot::ChartLayout dibujo = plot::ComputeChartLayout(grafico, grafico.size());
            EXPECT_GT(dibujo.plot.width(), grafico.width() / 2);
            EXPECT_GT(dibujo.plot.height(), 0);
            const std::vector<plot::AxisLabel>& etiquetas = dibujo.axis(AxisSide::Left).labels;
            ASSERT_GE(etiquetas.size(), 2u);
            std::set<std::string> textos;
            for (const plot::AxisLabel& e : etiquetas) {
                textos.insert(e.text);
                EXPECT_GE(e.value, inf) << e.text;
                EXPECT_LE(e.value, sup) << e.text;
            }
            EXPECT_EQ(textos.size(), etiquetas.size()) << "labels alike";
            // What the dialog writes for these limits is taken back as it stands.
            dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
            dialogo.EscalaInfExit();
            dialogo.EscalaSupExit();
            EXPECT_EQ(dialogos.Messages().size(), antes);
        }
    }
}

// The limits that the axis shows are always taken back, though data may range beyond those that
// can be typed.
TEST_F(EscalaTest, TheAxisLimitsAreTakenBack) {
    Chart& grafico = *panel.Graficos[1];
    // Data beyond the typed range (5e12, -3e15), a flat line at 0.501, and a range under 0.001
    // wide around 230.
    const std::pair<double, double> datos[] = {{0, 5e12}, {-3e15, 1}, {0.501, 0.501}, {230.0004, 230.0012}};
    for (const auto& [bajo, alto] : datos) {
        SCOPED_TRACE(testing::Message() << bajo << " .. " << alto);
        // Automatic, so AjustaEjes chooses the limits from the two points.
        panel.ManualIzq[1] = false;
        grafico.series(0)->clear();
        grafico.series(0)->add(kDia, bajo);
        grafico.series(0)->add(kDia + 1, alto);
        AjustaEjes(grafico, true, true, kMaximoAutomatico, kMinimoAutomatico, &panel, 1);
        dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
        dialogo.EscalaManual->click();
        dialogo.EscalaInfExit();
        dialogo.EscalaSupExit();
        dialogo.BotonOKClick();
        // The streamed text is evaluated only on failure, when a message exists, so front() is
        // valid.
        EXPECT_TRUE(dialogos.Messages().empty()) << dialogos.Messages().front().texto.toStdString();
        // OK on the untouched texts sets the axis to manual without a message.
        EXPECT_TRUE(panel.ManualIzq[1]);
    }
}

// Enter in an edit checks the limits as leaving it does: a refusal keeps the dialog open with that
// edit put back, and valid limits are applied and close the dialog.
TEST_F(EscalaTest, EnterRefusesOrAppliesTheLimits) {
    Chart& grafico = *panel.Graficos[0];
    const QString kLimites = "Minimum and maximum must be between -999999999 and 999999999, at least 0.001 apart";
    struct Caso {
        const char* inf;
        const char* sup;
        bool enInf;        // Enter in the From edit, else in the to edit
        QString mensaje;   // empty: accepted
    };
    const Caso casos[] = {
        {"10", "abc", false, "Maximum value: Invalid format. (Use ##.###)"},
        {"300", "300", true, "Maximum must be higher than minimum"},
        {"0.0005", "0.0014995", false, kLimites},
        {"-5.5", "250", false, {}},  // last: it closes the dialog
    };
    // Shown and active so that Return reaches the focused edit.
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return dialogo.isActiveWindow(); }));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inf) + " to " + c.sup);
        // Reset for each case so that the put-back edit reads "0" or "300".
        grafico.leftAxis().setMinMax(0, 300);
        dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
        dialogo.EscalaManual->click();
        QLineEdit* edit = c.enInf ? dialogo.EscalaInf : dialogo.EscalaSup;
        // Return goes to this edit. The two texts are set after it has the focus.
        edit->setFocus();
        dialogo.EscalaInf->setText(c.inf);
        dialogo.EscalaSup->setText(c.sup);
        const std::size_t antes = dialogos.Messages().size();
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        if (c.mensaje.isEmpty()) {
            EXPECT_EQ(dialogos.Messages().size(), antes);
            EXPECT_FALSE(dialogo.isVisible());
            EXPECT_EQ(dialogo.result(), QDialog::Accepted);
            EXPECT_EQ(panel.MinIzq[0], -5.5);
            EXPECT_EQ(panel.MaxIzq[0], 250);
            continue;
        }
        ASSERT_EQ(dialogos.Messages().size(), antes + 1);
        EXPECT_EQ(dialogos.Messages().back().texto.toStdString(), c.mensaje.toStdString());
        EXPECT_TRUE(dialogo.isVisible()) << "the dialog stays open";
        // The edit where Return was pressed is the one put back: "300" to "300" with Return in
        // From leaves From at "0".
        EXPECT_EQ(edit->text().toStdString(), c.enInf ? "0" : "300") << "put back to the axis limit";
        // A refusal applies nothing: the axis stays automatic at its old maximum.
        EXPECT_FALSE(panel.ManualIzq[0]);
        EXPECT_EQ(grafico.leftAxis().maximum(), 300);
    }
    dialogo.hide();
}

// Limits are taken only when the dialog writes them back as two texts that it takes again; OK with
// the texts as the dialog wrote them leaves the axis's limits exactly as they are.
TEST_F(EscalaTest, LimitsComeBackAsTheDialogWritesThem) {
    struct Caso {
        const char* inf;
        const char* sup;
        const char* infEscrito;  // as the dialog writes the limits back; empty: refused
        const char* supEscrito;
    };
    // 0.0005 to 0.0014995 lies 0.0009995 apart and is refused. 0.0004 to 0.0014 is taken and
    // written back as "0" and "0.001", yet OK on those texts keeps 0.0004 and 0.0014.
    const Caso casos[] = {
        {"0.0005", "0.0014995", "", ""},
        {"1.0015", "1.0024995", "", ""},
        {"0.0004", "0.0014", "0", "0.001"},
        {"230", "230.001", "230", "230.001"},
    };
    Chart& grafico = *panel.Graficos[0];
    for (const char* locale : {"en_US", "de_DE"}) {
        dialogo.SeparadorDecimal = QString::fromStdString(LeeFormatosLocales(QLocale(locale)).decimalSeparator);
        const auto local = [&](const char* texto) { return QString(texto).replace('.', dialogo.SeparadorDecimal); };
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.inf) + " to " + c.sup + ", " + locale);
            // Cleared so the refused cases can be seen leaving the axis automatic.
            panel.ManualIzq[0] = false;
            const std::size_t antes = dialogos.Messages().size();
            TecleaLimites(grafico, local(c.inf), local(c.sup));
            dialogo.BotonOKClick();
            const double inf = *dialogo.Numero(local(c.inf)), sup = *dialogo.Numero(local(c.sup));
            // An empty written text marks a refused case.
            if (*c.infEscrito == '\0') {
                ASSERT_EQ(dialogos.Messages().size(), antes + 1);
                EXPECT_TRUE(dialogos.Messages().back().texto.startsWith("Minimum and maximum must be between"));
                EXPECT_FALSE(panel.ManualIzq[0]);
                // Such limits, however the axis got them, are kept by OK as the dialog writes them.
                panel.ManualIzq[0] = true;
                panel.MinIzq[0] = inf;
                panel.MaxIzq[0] = sup;
                grafico.leftAxis().setMinMax(inf, sup);
            }
            dialogo.Prepara(&panel, &grafico, AxisSide::Left, false);
            if (*c.infEscrito != '\0') {
                EXPECT_EQ(dialogo.EscalaInf->text(), local(c.infEscrito));
                EXPECT_EQ(dialogo.EscalaSup->text(), local(c.supEscrito));
            }
            const std::size_t mensajes = dialogos.Messages().size();
            dialogo.BotonOKClick();
            // The streamed back() runs only on failure, when a message was added.
            EXPECT_EQ(dialogos.Messages().size(), mensajes) << dialogos.Messages().back().texto.toStdString();
            EXPECT_TRUE(panel.ManualIzq[0]);
            // The panel and the axis keep the typed values exactly, not the rounded texts the
            // dialog showed.
            EXPECT_EQ(panel.MinIzq[0], inf);
            EXPECT_EQ(panel.MaxIzq[0], sup);
            EXPECT_EQ(grafico.leftAxis().minimum(), inf);
            EXPECT_EQ(grafico.leftAxis().maximum(), sup);
        }
    }
}

TEST_F(EscalaTest, ApplyToAllGraphsTakesTheGroupOfFour) {
    struct Caso {
        int slot;
        FlagsCanal manual;
    };
    // Slot 5 applies to slots 4 to 7. Slot 2 applies to 0 to 2, since slot 3 has no chart.
    const Caso casos[] = {
        {5, {false, false, false, false, true, true, true, true}},
        {2, {true, true, true, false, false, false, false, false}},  // slot 3 has no data
    };
    for (const Caso& c : casos) {
        // Cleared so that each case shows only the slots its own OK set.
        panel.ManualIzq = {};
        dialogo.Prepara(&panel, panel.Graficos[c.slot], AxisSide::Left, false);
        dialogo.EscalaManual->click();
        dialogo.CheckTodosGraficos->setChecked(true);
        dialogo.EscalaInf->setText("10");
        dialogo.EscalaSup->setText("90");
        dialogo.BotonOKClick();
        EXPECT_EQ(panel.ManualIzq, c.manual) << c.slot;
        EXPECT_DOUBLE_EQ(panel.MaxIzq[c.slot], 90) << c.slot;
        EXPECT_DOUBLE_EQ(panel.Graficos[c.slot]->leftAxis().minimum(), 10) << c.slot;
    }
    // One redraw per OK.
    EXPECT_EQ(enlace.redibujos, 2);
}

TEST_F(EscalaTest, ManualAxisOpensWithItsLimitsAndAutomaticClearsBothSides) {
    // Both sides are manual before the dialog opens.
    panel.ManualIzq[1] = panel.ManualDer[1] = true;
    panel.Graficos[1]->leftAxis().setMinMax(-3, 7);
    dialogo.Prepara(&panel, panel.Graficos[1], AxisSide::Left, false);
    EXPECT_FALSE(dialogo.EscalaAutomatica->isChecked());
    EXPECT_TRUE(dialogo.EscalaInf->isEnabled());
    EXPECT_EQ(dialogo.EscalaInf->text(), "-3");
    EXPECT_EQ(dialogo.EscalaSup->text(), "7");
    EXPECT_EQ(dialogo.LabelChannel->text(), "Left Axis");
    // Choosing automatic clears the left side's flag already.
    dialogo.EscalaAutomatica->click();
    EXPECT_FALSE(panel.ManualIzq[1]);  // at once, even if the dialog is cancelled
    dialogo.BotonOKClick();
    // OK clears the right side too.
    EXPECT_FALSE(panel.ManualDer[1]);
}

TEST_F(EscalaTest, OkChecksTheEditsAgain) {
    // On the right axis, with equal limits typed, OK must refuse.
    dialogo.Prepara(&panel, panel.Graficos[0], AxisSide::Right, false);
    dialogo.EscalaManual->click();
    dialogo.EscalaInf->setText("10");
    dialogo.EscalaSup->setText("10");
    dialogo.BotonOKClick();
    ASSERT_EQ(dialogos.Messages().size(), 1u);
    EXPECT_EQ(dialogos.Messages()[0].texto, "Maximum must be higher than minimum");
    // Refused, so the right side stays automatic.
    EXPECT_FALSE(panel.ManualDer[0]);
}

TEST_F(EscalaTest, AxisClickAndRightPress) {
    Chart* g = panel.Graficos[4];
    // A left axis whose title is a single space.
    g->leftAxis().editStyle().title = " ";
    // Should the dialog open after all, it is closed at once rather than waiting for a user.
    QTimer::singleShot(0, &dialogo, &QDialog::reject);
    // A left click on that axis opens no dialog for it.
    panel.GraficoClickAxis(g, AxisSide::Left, Qt::LeftButton, 2, 20);
    EXPECT_TRUE(dialogo.GraficoSeleccionado.isNull());
    // Lets the pending reject run.
    QApplication::processEvents();
    // With the right axis hidden, the right press opens the dialog on chart g with only the left
    // scale enabled.
    g->rightAxis().editStyle().visible = false;
    panel.GraficoMouseDown(g, Qt::RightButton, 20, 20);
    EXPECT_EQ(dialogo.GraficoSeleccionado.data(), g);
    EXPECT_EQ(dialogo.PanelGraficos, &panel);
    EXPECT_TRUE(enlace.escalaIzq);
    EXPECT_FALSE(enlace.escalaDer);
}

}  // namespace
