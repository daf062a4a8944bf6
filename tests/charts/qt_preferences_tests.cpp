/*
 * Tests the chart trace-colour preferences dialog against the settings file it reads and writes.
 * The fixture points each test at an empty configuration directory, and colour-chooser answers
 * come from ScriptedDialogs. A typical test runs PrimerArranque to store the defaults, then edits
 * keys under "2.9.2/Color/" with Guarda or Borra. It then builds a TDialPreferences over a
 * TablaColores and checks three things: the table entries, the stored values, and the colour
 * painted on each button. It covers the first run, the form layout, row captions, missing keys,
 * Cancel, Default with OK, chooser answers and the masking of stored high bytes.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>

#include "Dialogs.h"
#include "QtColor.h"
#include "Settings.h"
#include "VAMO_dlgpreferences.h"
#include "platform/QtTestApp.h"

using namespace lumetra;
using lumetra::test::App;

namespace {

// Settings key of one colour entry. Entries are indexed row * 3 + column, so row ColorPF with
// column ColorMax (1) is entry ColorPF * 3 + 1, stored as "ColorPF1".
QString Nombre(int indice) { return QString::fromStdString(NombreValorColor(indice)); }

// Each test starts without settings; colour choosers are answered from a script.
class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(config.isValid());
        // All settings of the test go to this fresh directory. The assertion above stops the test
        // before this line if the directory could not be made.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // Runs the program's first start: the dialog stores the default colours.
    void PrimerArranque() {
        // Constructing the dialog is enough: over an empty settings file, construction writes
        // every colour key. The table and dialog are discarded at once.
        TablaColores tabla;
        TDialPreferences primero(tabla);
    }

    // Opens the file anew on each call, so it sees what the dialog wrote. An absent key gives an
    // invalid QVariant, which the missing-value test relies on.
    static QVariant Guardado(const QString& nombre) {
        return QSettings(SettingsFilePath(), QSettings::IniFormat).value("2.9.2/Color/" + nombre);
    }
    static void Guarda(const QString& nombre, qulonglong valor) {
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // to the file before any dialog built afterwards reads it.
        QSettings(SettingsFilePath(), QSettings::IniFormat).setValue("2.9.2/Color/" + nombre, valor);
    }
    static void Borra(const QString& nombre) {
        QSettings(SettingsFilePath(), QSettings::IniFormat).remove("2.9.2/Color/" + nombre);
    }

    static QToolButton* Boton(const TDialPreferences& dlg, const QString& nombre) {
        // Null when the entry has no button; button names are "B" followed by the entry's key.
        return dlg.findChild<QToolButton*>(nombre);
    }
    // The colour a button paints, read from its picture.
    static TColor ColorMostrado(const QToolButton* boton) {
        // Reads the centre pixel of a 9x9 rendering of the icon. TColorDe keeps red in the low
        // byte: QColor(0x01, 0x02, 0x03) becomes 0x030201.
        return TColorDe(boton->icon().pixmap(QSize(9, 9)).toImage().pixelColor(4, 4));
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir config;
    // Holds the queued chooser answers and records each request, with the colour the chooser
    // opened on.
    ScriptedDialogs dialogos;
};

TEST_F(PreferencesTest, FirstRunStoresTheDefaultsAndTheEmptyEntriesAsBlack) {
    TablaColores tabla;
    TDialPreferences dlg(tabla);

    QSettings file(SettingsFilePath(), QSettings::IniFormat);
    file.beginGroup("2.9.2/Color");
    // All kColores entries are stored, including those without a button.
    EXPECT_EQ(file.childKeys().size(), kColores);
    const struct {
        const char* nombre;
        TColor valor;
    } casos[] = {{"ColorTension1", 0x0000ff}, {"ColorPst1", 0}, {"ColorEAct1", 0x0000ff},
                 {"ColorEAct0", 0}, {"ColorMS21", 0xc0c0c0}, {"ColorEventProf2", 0}};
    for (const auto& c : casos) {
        EXPECT_EQ(file.value(c.nombre).toULongLong(), c.valor) << c.nombre;
    }
    for (int i = 0; i < kColores; ++i) {
        // Entries without a button are written as 0, black; the others get their default, both in
        // the file and in the table.
        const TColor esperado = TieneBotonColor(i) ? ColorPorDefecto(i) : 0;
        EXPECT_EQ(file.value(Nombre(i)).toULongLong(), esperado) << Nombre(i).toStdString();
        EXPECT_EQ(tabla.Entrada(i), esperado) << Nombre(i).toStdString();
        if (TieneBotonColor(i)) {
            EXPECT_EQ(ColorMostrado(dlg.BColor[i]), esperado) << Nombre(i).toStdString();
        }
    }
    // Building the dialog opens no colour chooser.
    EXPECT_TRUE(dialogos.ColorRequests().empty());
}

TEST_F(PreferencesTest, FormHasItsGroupsRowsAndButtons) {
    TablaColores tabla;
    TDialPreferences dlg(tabla);
    EXPECT_EQ(dlg.objectName(), "DialPreferences");
    EXPECT_EQ(dlg.windowTitle(), "Preferences");
    EXPECT_EQ(dlg.size(), QSize(922, 457));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(dlg.GroupBoxTraceColor, nullptr);
    EXPECT_EQ(dlg.GroupBoxTraceColor->title(), "Trace Colours");

    // Group, caption, rows, headings left to right.
    const struct {
        const char* nombre;
        const char* titulo;
        int primera, ultima;
        QStringList encabezados;
    } grupos[] = {
        {"RMSTab", "Voltage and Amps", ColorTension, ColorFCresta, {"Min", "Avg", "Max"}},
        {"FrecUnbalTab", "Frequency/Unbalance", ColorFrecuencia, ColorUnbAzero,
         {"Min", "Avg", "Max"}},
        {"GroupBox1", "Power", ColorPAct, ColorCosPhi, {"Min", "Avg", "Max"}},
        {"MainsSignalingTab", "Mains Signaling", ColorMS1V3s, ColorMS2, {"Min", "Avg", "Max"}},
        {"FlickerTab", "Flicker", ColorPst, ColorPF5, {}},
        {"EnergyTab", "Energy", ColorEAct, ColorEApar, {"Max"}},
        {"EventProfilesTab", "Event Profiles", ColorEventProf, ColorEventProf,
         {"Min", "Avg", "Max"}},
    };
    // Shown so that labels, buttons and the window frame have their final geometry before
    // positions are compared.
    dlg.show();
    int botones = 0;
    for (const auto& g : grupos) {
        SCOPED_TRACE(g.nombre);
        auto* caja = dlg.GroupBoxTraceColor->findChild<QGroupBox*>(g.nombre);
        ASSERT_NE(caja, nullptr);
        EXPECT_EQ(caja->title(), g.titulo);
        // Keying by x orders the headings left to right; two labels at the same x would keep only
        // the last.
        QMap<int, QLabel*> encabezados;  // by x, left to right
        for (QLabel* label : caja->findChildren<QLabel*>()) {
            // Row captions are named LabelColor...; every other label in a group is a column
            // heading.
            if (!label->objectName().startsWith("LabelColor")) encabezados[label->x()] = label;
        }
        QStringList textos;
        for (const QLabel* label : encabezados) textos.append(label->text());
        EXPECT_EQ(textos, g.encabezados);
        for (int fila = g.primera; fila <= g.ultima; ++fila) {
            EXPECT_EQ(dlg.LabelColor[fila]->parent(), caja) << fila;
            for (int n = 0; n < 3; ++n) {
                const QString nombre = "B" + Nombre(fila * 3 + n);
                QToolButton* boton = Boton(dlg, nombre);
                // A button exists exactly for the entries TieneBotonColor accepts; rows can have
                // fewer than three.
                EXPECT_EQ(boton != nullptr, TieneBotonColor(fila * 3 + n)) << nombre.toStdString();
                if (!boton) continue;
                ++botones;
                EXPECT_EQ(boton->parent(), caja) << nombre.toStdString();
                EXPECT_EQ(boton->size(), QSize(13, 13)) << nombre.toStdString();
                EXPECT_EQ(boton, dlg.BColor[fila * 3 + n]);
                // The Flicker group has no headings, so its buttons are not aligned to any.
                if (encabezados.isEmpty()) continue;
                // Under its heading: Min n = 0, Avg n = 2, Max n = 1.
                const QString titulo = n == ColorMin ? "Min" : n == ColorAvg ? "Avg" : "Max";
                const QLabel* encabezado = nullptr;
                for (const QLabel* label : encabezados) {
                    if (label->text() == titulo) encabezado = label;
                }
                ASSERT_NE(encabezado, nullptr) << nombre.toStdString();
                // A button's centre must lie within one pixel of its heading's centre.
                EXPECT_LE(std::abs(encabezado->geometry().center().x() -
                                   boton->geometry().center().x()),
                          1)
                    << nombre.toStdString();
            }
        }
    }
    // Total number of buttons across all groups.
    EXPECT_EQ(botones, 79);

    QList<QPushButton*> abajo = {dlg.BotonColorDefault, dlg.BotonColorOK, dlg.BotonColorCancel};
    const QStringList nombres = {"BotonColorDefault", "BotonColorOK", "BotonColorCancel"};
    const QStringList textos = {"Default", "OK", "Cancel"};
    for (int i = 0; i < abajo.size(); ++i) {
        ASSERT_NE(abajo[i], nullptr);
        EXPECT_EQ(abajo[i]->objectName(), nombres[i]);
        EXPECT_EQ(abajo[i]->text(), textos[i]);
        EXPECT_EQ(abajo[i]->parent(), dlg.GroupBoxTraceColor);
        if (i > 0) {
            // The bottom buttons must run left to right in this order.
            EXPECT_LT(abajo[i - 1]->x(), abajo[i]->x()) << nombres[i].toStdString();
        }
    }
    // Centred on the screen, within the window frame that is unknown before the first showing.
    const QPoint desvio = dlg.frameGeometry().center() - dlg.screen()->availableGeometry().center();
    // Up to 4 pixels of offset are accepted in x and y together.
    EXPECT_LE(desvio.manhattanLength(), 4) << desvio.x() << ", " << desvio.y();
}

TEST_F(PreferencesTest, RowLabelsTakeTheMainWindowTexts) {
    PrimerArranque();
    const QMap<QString, QString> cadenas = {{"CadenaTension", "Tensión"},
                                            {"CadenaDesequilibrio", "Desequilibrio"},
                                            {"CadenaVn", "Vn"},
                                            {"CadenaMainsPreferences", "Señales "},
                                            {"CadenaMains1", "1%"},
                                            {"CadenaSPower", "Potencia aparente"}};
    TablaColores tabla;
    // The third argument looks up a main-window text by name. Names not in the map give a null
    // QString, and those rows keep their English caption.
    TDialPreferences dlg(tabla, nullptr, [&](const QString& nombre) {
        return cadenas.value(nombre);  // null for the others
    });
    const struct {
        const char* etiqueta;
        QString texto;
    } casos[] = {
        {"LabelColorTension", "Tensión"},
        {"LabelColorEventProf", "Tensión"},
        {"LabelColorDesequilibrioVn", "Desequilibrio Vn"},
        {"LabelColorMS1", "Señales 1%"},
        {"LabelColorPAppar", "Potencia aparente"},
        {"LabelColorFCresta", "Crest Factor     "},
        // The main window does not give these texts: the English captions stay.
        {"LabelColorDesequilibrioAn", "Unbalance An"},
        {"LabelColorMS2V3s", "Mains Signaling 2V3s"},
        {"LabelColorDPotencia", "Distortion Power"},
    };
    for (const auto& c : casos) {
        auto* label = dlg.findChild<QLabel*>(c.etiqueta);
        ASSERT_NE(label, nullptr) << c.etiqueta;
        EXPECT_EQ(label->text(), c.texto) << c.etiqueta;
    }
}

TEST_F(PreferencesTest, MissingValueLeavesItsEntryAndIsWrittenAgainAtOk) {
    PrimerArranque();
    // The Max entry of ColorPF is removed from the file and its Min entry changed, after the
    // defaults were stored.
    Borra("ColorPF1");
    Guarda("ColorPF0", 0x123456);

    TablaColores blanca;
    // Over a blank table, the missing key leaves the entry at 0 and its button shows 0, while the
    // changed key is loaded.
    TDialPreferences arranque(blanca);
    EXPECT_EQ(blanca(ColorPF, ColorMax), 0u);
    EXPECT_EQ(ColorMostrado(Boton(arranque, "BColorPF1")), 0u);
    EXPECT_EQ(blanca(ColorPF, ColorMin), 0x123456u);

    TablaColores tabla;
    tabla(ColorPF, ColorMax) = 0x0a0b0c;
    TDialPreferences dlg(tabla);
    // An entry the caller had already set survives when its key is missing.
    EXPECT_EQ(tabla(ColorPF, ColorMax), 0x0a0b0cu);
    EXPECT_EQ(dlg.ColorBoton(ColorPF * 3 + ColorMax), 0x0a0b0cu);
    // Construction does not write the missing key back; only OK does, with the button's colour.
    EXPECT_FALSE(Guardado("ColorPF1").isValid());

    dlg.BotonColorOK->click();
    EXPECT_EQ(Guardado("ColorPF1").toULongLong(), 0x0a0b0cu);
    EXPECT_EQ(Guardado("ColorPF0").toULongLong(), 0x123456u);
}

TEST_F(PreferencesTest, CancelDropsChosenAndDefaultColours) {
    PrimerArranque();
    Guarda("ColorPAct2", 0x654321);
    TablaColores tabla;
    TDialPreferences dlg(tabla);
    dlg.show();

    dialogos.QueueColor(QColor(0x01, 0x02, 0x03));
    Boton(dlg, "BColorTension1")->click();
    // The queued answer is taken by this chooser: QColor(1, 2, 3) shows as 0x030201.
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorTension1")), 0x030201u);
    dlg.BotonColorDefault->click();
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorPAct2")), ColorPorDefecto(ColorPAct * 3 + ColorAvg));
    // Neither the chosen colour nor the defaults reach the table before OK.
    EXPECT_EQ(tabla(ColorTension, ColorMax), 0x0000ffu);
    EXPECT_EQ(tabla(ColorPAct, ColorAvg), 0x654321u);

    // Cancel hides the dialog and leaves both the table and the file as they were.
    dlg.BotonColorCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(tabla(ColorTension, ColorMax), 0x0000ffu);
    EXPECT_EQ(tabla(ColorPAct, ColorAvg), 0x654321u);
    EXPECT_EQ(Guardado("ColorTension1").toULongLong(), 0x0000ffu);
    EXPECT_EQ(Guardado("ColorPAct2").toULongLong(), 0x654321u);

    // The next showing reloads the stored colours, including a change made meanwhile.
    Guarda("ColorTension2", 0x00aa00);
    // Showing again reloads the buttons and the table from the file, not from the last session.
    dlg.show();
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorTension1")), 0x0000ffu);
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorPAct2")), 0x654321u);
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorTension2")), 0x00aa00u);
    EXPECT_EQ(tabla(ColorTension, ColorAvg), 0x00aa00u);
}

TEST_F(PreferencesTest, DefaultThenOkRestoresOnlyTheEntriesWithButtons) {
    PrimerArranque();
    constexpr TColor kGuardado = 0x112233;
    // Every key, with or without a button, is set to one known value first.
    for (int i = 0; i < kColores; ++i) Guarda(Nombre(i), kGuardado);
    TablaColores tabla;
    TDialPreferences dlg(tabla);
    dlg.show();
    dlg.BotonColorDefault->click();
    dlg.BotonColorOK->click();
    EXPECT_FALSE(dlg.isVisible());

    for (int i = 0; i < kColores; ++i) {
        // Default restores only entries with buttons; the others keep 0x112233 in the table and
        // the file.
        const TColor esperado = TieneBotonColor(i) ? ColorPorDefecto(i) : kGuardado;
        EXPECT_EQ(tabla.Entrada(i), esperado) << Nombre(i).toStdString();
        EXPECT_EQ(Guardado(Nombre(i)).toULongLong(), esperado) << Nombre(i).toStdString();
    }
}

TEST_F(PreferencesTest, ChooserOpensWithItsLastColourAndCancellingItKeepsTheButton) {
    PrimerArranque();
    TablaColores tabla;
    TDialPreferences dlg(tabla);
    dlg.show();

    // Answers are taken in order: a colour, a cancelled chooser, then an invalid colour that
    // counts as cancelled.
    dialogos.QueueColor(QColor(0x12, 0x34, 0x56));
    dialogos.QueueColor(std::nullopt);
    dialogos.QueueColor(QColor());  // no valid colour: taken as cancelled
    Boton(dlg, "BColorPAct2")->click();
    Boton(dlg, "BColorPAct0")->click();
    Boton(dlg, "BColorPst0")->click();

    ASSERT_EQ(dialogos.ColorRequests().size(), 3u);
    // The first chooser opens on black. Later ones open on the last colour chosen, even after a
    // cancelled chooser.
    EXPECT_EQ(dialogos.ColorRequests()[0].color, QColor(Qt::black));
    EXPECT_EQ(dialogos.ColorRequests()[1].color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialogos.ColorRequests()[2].color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorPAct2")), 0x563412u);
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorPAct0")), ColorPorDefecto(ColorPAct * 3 + ColorMin));
    EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorPst0")), ColorPorDefecto(ColorPst * 3 + ColorMin));
    // The table keeps the default until OK.
    EXPECT_EQ(tabla(ColorPAct, ColorAvg), ColorPorDefecto(ColorPAct * 3 + ColorAvg));

    dlg.BotonColorOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(tabla(ColorPAct, ColorAvg), 0x563412u);
    EXPECT_EQ(Guardado("ColorPAct2").toULongLong(), 0x563412u);
}

TEST_F(PreferencesTest, HighBytesOfAStoredColourAreCleared) {
    const struct {
        qulonglong guardado;
        TColor color;
    } casos[] = {{0xFF0000FFull, 0x0000ff}, {0x80000005ull, 0x000005}, {0x1FFFFFFFull, 0xffffff},
                 {0x00abcdefull, 0xabcdef}};
    PrimerArranque();
    for (const auto& c : casos) {
        SCOPED_TRACE(QString::number(c.guardado, 16).toStdString());
        Guarda("ColorTension0", c.guardado);
        TablaColores tabla;
        // A new table and dialog for each case, so each loads the value just stored.
        TDialPreferences dlg(tabla);
        EXPECT_EQ(tabla(ColorTension, ColorMin), c.color);
        EXPECT_EQ(ColorMostrado(Boton(dlg, "BColorTension0")), c.color);
        dlg.BotonColorOK->click();
        // OK writes the masked value back in place of the stored one.
        EXPECT_EQ(Guardado("ColorTension0").toULongLong(), c.color);
    }
}

}  // namespace
