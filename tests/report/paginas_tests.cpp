// The page layout and the page printers against a recording canvas with fixed metrics, on a
// US Letter page in landscape at 300 dpi (W = 3300, H = 2550).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "Chart.h"
#include "Dialogs.h"
#include "GraficosPanel.h"
#include "LienzoGrabador.h"
#include "fixtures/TimeLimit.h"
#include "VAMO_dlgreport.h"
#include "platform/QtTestApp.h"
#include "plot/DrawnBars.h"

using namespace lumetra;
using namespace lumetra::informe;
using lumetra::test::LienzoGrabador;
using lumetra::test::Operacion;

namespace {

constexpr int W = 3300;
constexpr int H = 2550;
// Metrics near those of Arial at 300 dpi, per point: the height of a line and a letter's width.
constexpr int kAltoArial = 5;
constexpr int kAnchoArial = 2;

TDateTime A(int dia, int hora, int minuto = 0) { return *EncodeDate(2024, 3, 5 + dia) + *EncodeTime(hora, minuto, 0); }

// A data window with a record list, a Voltage and Amps panel of four charts and the Statistics
// and Rapid Voltage Changes pages' labels and charts.
class VentanaFalsa : public VentanaInforme {
public:
    VentanaFalsa() : panel(vista.Paneles[kPanelTension]) {
        for (int slot = 0; slot < 4; ++slot) {
            panel.ConDatos[slot] = panel.Visible[slot] = true;
            panel.CreaGrafico(slot, &widget);
        }
        for (const char* nombre : {"MediaMuestral", "DesviacionTipica", "Percentil5", "Percentil95", "de85a110",
                                   "de90a110"}) {
            auto* etiqueta = new QLabel(nombre, &widget);
            etiqueta->setObjectName(nombre);
        }
        for (const char* nombre : {"Histograma", "GraficoVRT"}) {
            auto* grafico = new plot::Chart(&widget);
            grafico->setObjectName(nombre);
        }
        for (const auto& [clase, tiempo] : std::initializer_list<std::pair<char, TDateTime>>{
                 {'M', A(0, 10)}, {'D', A(0, 11)}, {'F', A(0, 12)}, {'D', A(1, 9)}}) {
            auto r = std::make_unique<BaseEvent>();
            r->Clase = clase;
            r->Tiempo = tiempo;
            registros.push_back(std::move(r));
        }
        vista.NumEActiva = 7;
        sumario.etiquetaLugar = "Recording location";
        sumario.etiquetaCliente = "Client";
        sumario.etiquetaNotas = "Notes";
        sumario.instrumento = {{"Lumetra Version", "2.9"}, {"Model number", "M640"}};
        sumario.cabeceras = {"First recording", "Last recording", "Recording interval", "Number of RMS recordings",
                             "Number of DC recordings", "Number of frequency recordings",
                             "Number of harmonic recordings", "Number of dips", "Number of swells",
                             "Number of interruptions", "Number of recorded transients",
                             "Number of voltage profiles", "Number of active energy recordings",
                             "Number of reactive energy recordings", "Number of rapid voltage changes"};
    }

    QWidget* Widget() override { return &widget; }
    const ListaRegistros& Registros() const override { return registros; }
    const Configuration& Configuracion() const override { return cfg; }
    const ContadoresRegistros& Contadores() const override { return vista; }
    QString Titulo() const override { return "/data/recordings/sample.kvd"; }
    TDateTime Inicio() const override { return A(0, 10); }
    TDateTime Fin() const override { return A(1, 0); }
    int PaginaActiva() const override { return pagina; }
    QString TituloHoja(int) const override { return "Voltage and Amps"; }
    GraficosPanel* Panel(int numero) override { return numero == kPanelTension ? &panel : nullptr; }
    void AseguraPaginaDibujada(int) override {}
    charts::VentanaGraficos ContextoGraficos() const override {
        return {{registros, true}, cfg, vista, {}, colores, textos};
    }
    charts::ControlesTension ControlesPaginaTension() override { return {}; }
    charts::ControlesFrecuencia ControlesPaginaFrecuencia() override { return {}; }
    charts::ControlesFlicker ControlesPaginaFlicker() override { return {}; }
    charts::ControlesPotencia ControlesPaginaPotencia() override { return {}; }
    charts::ControlesEnergia ControlesPaginaEnergia() override { return {}; }
    charts::ControlesMains ControlesPaginaMains() override { return {}; }
    TextosSumarioImpreso TextosSumario() const override { return sumario; }
    FlagsCanal CanalesTransitorio(int) override { return {}; }
    void CalculaEstadisticas(plot::Chart*, int, TDateTime, TDateTime) override {}
    FlagsCanal CanalesEventos() const override { return eventos; }
    charts::EntornoArmonicos EntornoPaginaArmonicos(bool potencia) override {
        charts::EntornoArmonicos e;
        e.potencia = potencia;
        return e;
    }

    QWidget widget;
    ListaRegistros registros;
    Configuration cfg;
    VistaRegistro vista;
    GraficosPanel panel;
    TablaColores colores;
    charts::TextosGraficos textos;
    TextosSumarioImpreso sumario;
    FlagsCanal eventos{};
    int pagina = kHojaTension;
};

class PaginasTest : public testing::Test {
protected:
    void SetUp() override {
        test::App();
        dlg = std::make_unique<TDlgInforme>(nullptr);
        dlg->Hoy = [] { return *EncodeDate(2024, 3, 9); };
    }
    const Operacion* TextoEn(const QString& texto) const {
        for (const Operacion& o : lienzo.ops) {
            if (o.tipo == Operacion::Texto && o.texto == texto) return &o;
        }
        return nullptr;
    }

    LienzoGrabador lienzo{W, H};
    std::unique_ptr<TDlgInforme> dlg;
};

TEST_F(PaginasTest, HarmonicsFamiliesDrawTheViewTheirListNames) {
    const struct {
        const char* texto;
        charts::VistaArmonicos vista;
    } casos[] = {{"Histogram", charts::VistaArmonicos::Histograma},
                 {"Time evolution", charts::VistaArmonicos::Tiempo},
                 {"Phase angle", charts::VistaArmonicos::Fase},
                 {"", charts::VistaArmonicos::Fase}};
    for (const auto& caso : casos) {
        dlg->ComboArmonicos->clear();
        dlg->ComboArmonicos->addItem(caso.texto);
        EXPECT_EQ(dlg->VistaDeLista(dlg->ComboArmonicos), caso.vista) << "\"" << caso.texto << "\"";
    }
    EXPECT_EQ(dlg->VistaDeLista(nullptr), charts::VistaArmonicos::Fase);
}

TEST_F(PaginasTest, FamiliesFollowTheCountsOfRecordsWithAChannel) {
    VentanaFalsa v;
    // A spectrum that lost its only channel counts for nothing.
    auto espectro = std::make_unique<BaseEvent>();
    espectro->Clase = 'A';
    espectro->Tiempo = A(1, 10);
    v.registros.push_back(std::move(espectro));
    v.vista.NumMedidaV = 1;
    v.vista.NumDip = 2;
    dlg->FormShow(v);
    EXPECT_TRUE(dlg->CBVoltsAmps->isChecked());
    EXPECT_TRUE(dlg->CBDipsSwells->isChecked());
    EXPECT_FALSE(dlg->CBArmonicos->isChecked());
    EXPECT_FALSE(dlg->CBArmonicos->isEnabled());
    EXPECT_FALSE(dlg->ComboArmonicos->isEnabled());
}

TEST_F(PaginasTest, HeaderBoxesTextsTitleAndFrame) {
    // h10 = 100, h5 = 50; a short name gets boxes as wide as the sample name (23 characters).
    const int y = dlg->ImprimeCabecera(lienzo, "Title", "/data/recordings/sample.kvd");
    EXPECT_EQ(y, 526);
    const struct {
        QString texto;
        int x, y, puntos;
    } textos[] = {
        {"Filename:", 1969, 353, 5}, {"sample.kvd", 1969, 403, 9}, {"Date:", 1969, 53, 5},
        {"09/03/2024", 1969, 103, 9}, {"Page 1", 1969, 253, 9},      {"Title", 1537, 153, 9},
    };
    for (const auto& t : textos) {
        const Operacion* o = TextoEn(t.texto);
        ASSERT_NE(o, nullptr) << t.texto.toStdString();
        EXPECT_EQ(o->a, t.x) << t.texto.toStdString();
        EXPECT_EQ(o->b, t.y) << t.texto.toStdString();
        EXPECT_EQ(o->puntos, t.puntos) << t.texto.toStdString();
    }
    const std::vector<Operacion> marcos = lienzo.De(Operacion::Marco);
    ASSERT_EQ(marcos.size(), 4u);
    const int esperados[4][5] = {
        {1957, 51, 3234, 201, 4}, {1957, 201, 3234, 351, 4}, {1957, 351, 3234, 501, 4}, {66, 51, 3234, 2499, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((std::array{marcos[i].a, marcos[i].b, marcos[i].c, marcos[i].d, marcos[i].puntos}),
                  (std::array{esperados[i][0], esperados[i][1], esperados[i][2], esperados[i][3], esperados[i][4]}))
            << "box " << i;
    }
}

TEST_F(PaginasTest, LongFileNamesWidenTheBoxesAndSmallPagesDrawThinLines) {
    dlg->ImprimeCabecera(lienzo, {}, "abcdefghijklmnopqrs");  // 19 characters: the sample's width
    EXPECT_EQ(lienzo.De(Operacion::Marco)[0].a, 1957);
    LienzoGrabador largo(W, H);
    dlg->ImprimeCabecera(largo, {}, "abcdefghijklmnopq.kvd");  // 21: its own width, 1050
    EXPECT_EQ(largo.De(Operacion::Marco)[0].a, 2068);
    LienzoGrabador pequeno(600, 700);
    dlg->ImprimeCabecera(pequeno, {}, "x");
    EXPECT_EQ(pequeno.De(Operacion::Marco)[0].puntos, 0);
}

TEST_F(PaginasTest, PageBreakOnlyAtThreeCellsWithTheHeaderOfTheFullPage) {
    for (int cuenta = 0; cuenta < 3; ++cuenta) {
        EXPECT_EQ(dlg->CompruebaSaltoPagina(lienzo, cuenta, "f.kvd"), cuenta);
        EXPECT_TRUE(lienzo.ops.empty()) << "count " << cuenta;
    }
    EXPECT_EQ(dlg->CompruebaSaltoPagina(lienzo, 3, "f.kvd"), 0);
    EXPECT_EQ(lienzo.NumeroPagina(), 2);
    ASSERT_FALSE(lienzo.ops.empty());
    EXPECT_EQ(lienzo.ops.back().tipo, Operacion::Pagina);
    EXPECT_NE(TextoEn("Page 1"), nullptr);
}

TEST_F(PaginasTest, LogoOncePerDialogShowInItsBox) {
    QTemporaryDir dir;
    const QString fichero = dir.filePath("logo.bmp");
    QImage(30, 10, QImage::Format_RGB32).save(fichero, "BMP");
    dlg->CBLogotipo->setChecked(true);
    dlg->FicheroLogotipo = fichero;
    dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
    // Box 3 (h5 + h10) = 450 high, so 1350 wide; the picture keeps its proportions inside the
    // frame's margins (82, 63, 1389, 492), centred across.
    const std::vector<Operacion> imagenes = lienzo.De(Operacion::Imagen);
    ASSERT_EQ(imagenes.size(), 1u);
    EXPECT_EQ((std::array{imagenes[0].a, imagenes[0].b, imagenes[0].c, imagenes[0].d}), (std::array{92, 63, 1379, 492}));
    const Operacion marco = lienzo.De(Operacion::Marco)[3];
    EXPECT_EQ((std::array{marco.a, marco.b, marco.c, marco.d}), (std::array{66, 51, 1416, 501}));
    EXPECT_TRUE(dlg->LogotipoImpreso);
    dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
    EXPECT_EQ(lienzo.De(Operacion::Imagen).size(), 1u) << "the next header has no logo";
}

TEST_F(PaginasTest, LogoWithAnotherEndingWarnsOnceAndAnUnreadableOneStopsTheJob) {
    ScriptedDialogs dialogs;
    dlg->CBLogotipo->setChecked(true);
    dlg->FicheroLogotipo = "/tmp/logo.Jpg";
    dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
    dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Invalid file extension"});
    EXPECT_TRUE(lienzo.De(Operacion::Imagen).empty());

    QTemporaryDir dir;
    QFile roto(dir.filePath("roto.bmp"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write("not a picture");
    roto.close();
    dlg->LogotipoImpreso = false;
    dlg->FicheroLogotipo = roto.fileName();
    EXPECT_THROW(dlg->ImprimeCabecera(lienzo, {}, "f.kvd"), std::runtime_error);
    // A FIFO or a folder is refused without being opened: a FIFO would wait for a writer for good.
    const QString fifo = dir.filePath("fifo.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    for (const QString& fichero : {fifo, dir.filePath("folder.jpg")}) {
        dlg->FicheroLogotipo = fichero;
        const test::TimeLimit limite(20);
        try {
            dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
            ADD_FAILURE() << fichero.toStdString() << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(" cannot be read: it is "), std::string::npos) << e.what();
        }
    }
    // The next job takes the readable logo the user chose after the error.
    const QString bueno = dir.filePath("bueno.bmp");
    QImage(30, 10, QImage::Format_RGB32).save(bueno, "BMP");
    dlg->FicheroLogotipo = bueno;
    dlg->ImprimeCabecera(lienzo, {}, "f.kvd");
    EXPECT_EQ(lienzo.De(Operacion::Imagen).size(), 1u);
}

// A printout states one date on all its pages, the date it began on, even where the day turns
// while it prints; the next printout states the date it begins on.
TEST_F(PaginasTest, EachPrintoutStatesTheDateItBeganOnOnEveryPage) {
    VentanaFalsa v;
    dlg->FormShow(v);
    dlg->ImprimirTitulo->setChecked(true);
    int dia = 0;
    dlg->Hoy = [&dia] { return *EncodeDate(2024, 3, 9) + dia++; };
    // The text each header writes under its "Date:".
    const auto fechas = [](const LienzoGrabador& l) {
        const QStringList t = l.Textos();
        QStringList r;
        for (qsizetype i = 0; i + 1 < t.size(); ++i) {
            if (t[i] == "Date:") r << t[i + 1];
        }
        return r;
    };
    LienzoGrabador primero(W, H);
    dlg->EscribeInforme(primero, v);
    const QStringList primeras = fechas(primero);
    ASSERT_GT(primeras.size(), 1) << "a header on each of several pages";
    EXPECT_EQ(primeras.filter("09/03/2024").size(), primeras.size()) << primeras.join(", ").toStdString();

    LienzoGrabador segundo(W, H);
    dlg->EscribeInforme(segundo, v);
    const QStringList segundas = fechas(segundo);
    ASSERT_FALSE(segundas.empty());
    EXPECT_EQ(segundas.filter(segundas.front()).size(), segundas.size()) << segundas.join(", ").toStdString();
    EXPECT_NE(segundas.front(), "09/03/2024") << "the next printout reads the date again";

    LienzoGrabador pagina(W, H);
    dlg->ImprimePagina(pagina, v, kHojaTension);
    ASSERT_EQ(fechas(pagina).size(), 1u);
    EXPECT_NE(fechas(pagina).front(), segundas.front());
}

TEST_F(PaginasTest, ChartPagePrintsItsShownChartsInEqualCells) {
    VentanaFalsa v;
    v.panel.Visible[2] = false;
    dlg->ImprimeHojaGraficos(lienzo, v, kPanelTension);
    const std::vector<Operacion> graficos = lienzo.De(Operacion::Grafico);
    ASSERT_EQ(graficos.size(), 3u);
    // The header ends at 526, below 12 % of the page (306): the cells share the chart area from
    // there on, 2024 high, and the last one ends where it does in the report (2482). Each picture
    // stops where the white strips of its cell begin.
    const int celdas[3][4] = {{99, 548, 3191, 1122}, {99, 1222, 3191, 1797}, {99, 1897, 3191, 2472}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((std::array{graficos[i].a, graficos[i].b, graficos[i].c, graficos[i].d}),
                  (std::array{celdas[i][0], celdas[i][1], celdas[i][2], celdas[i][3]}))
            << "cell " << i;
        EXPECT_EQ(graficos[i].logicoAncho, 1000);
        EXPECT_EQ(graficos[i].logicoAlto, 185);
    }
    // The white strips over the first cell's bottom and right edges.
    const std::vector<Operacion> blancos = lienzo.De(Operacion::Blanco);
    ASSERT_GE(blancos.size(), 2u);
    EXPECT_EQ((std::array{blancos[0].a, blancos[0].b, blancos[0].c, blancos[0].d}), (std::array{99, 1122, 3201, 1142}));
    EXPECT_EQ((std::array{blancos[1].a, blancos[1].b, blancos[1].c, blancos[1].d}), (std::array{3191, 548, 3211, 1132}));
    const Operacion* titulo = TextoEn("Voltage and Amps. From 05/03/2024 10:00:00 to 06/03/2024");
    EXPECT_NE(titulo, nullptr) << lienzo.Textos().join(" | ").toStdString();
}

TEST_F(PaginasTest, ChartPageWithoutShownChartsPrintsItsHeaderAlone) {
    VentanaFalsa v;
    v.panel.Visible.fill(false);
    dlg->ImprimeHojaGraficos(lienzo, v, kPanelTension);
    EXPECT_TRUE(lienzo.De(Operacion::Grafico).empty());
    EXPECT_EQ(lienzo.De(Operacion::Marco).size(), 4u);
}

TEST_F(PaginasTest, StatisticsAndRapidVoltageChangesPages) {
    VentanaFalsa v;
    lienzo.FijaTamanoFuente(10);
    dlg->ImprimeEstadisticas(lienzo, v);
    const std::vector<Operacion> textos = lienzo.De(Operacion::Texto);
    ASSERT_EQ(textos.size(), 6u);
    // m = H div 25 = 102, g = H div 120 = 21; lines of 100 at the size the canvas kept.
    EXPECT_EQ(textos[0].b, 306);
    EXPECT_EQ(textos[0].fuente, "Arial") << "mu and sigma are Unicode in the page font";
    EXPECT_EQ(textos[5].b, 306 + 5 * 121);
    EXPECT_TRUE(lienzo.De(Operacion::Marco).empty()) << "no header";
    const Operacion histograma = lienzo.De(Operacion::Grafico).at(0);
    // Two thirds of the page down from the captions would pass the page's frame: the cell stops
    // where the cells do, at 97 % of the page, and the picture keeps clear of the white strips
    // on the cell's right and bottom edges (10 units each).
    EXPECT_EQ((std::array{histograma.a, histograma.b, histograma.c, histograma.d}),
              (std::array{102, 306 + 6 * 121, 3198 - 10, 2473 - 10}));

    LienzoGrabador vrt(W, H);
    v.pagina = kHojaVRT;
    dlg->ImprimeVRT(vrt, v);
    const Operacion grafico = vrt.De(Operacion::Grafico).at(0);
    // Below this canvas's tall header five sixths of the page would reach past it (578 + 2125).
    EXPECT_EQ((std::array{grafico.a, grafico.b, grafico.c, grafico.d}), (std::array{102, 578, 3198 - 10, 2473 - 10}));
}

TEST_F(PaginasTest, SummaryCountsTheSpanAndTheWholeRecording) {
    VentanaFalsa v;
    lienzo = LienzoGrabador(W, H, kAltoArial, kAnchoArial);
    dlg->ImprimeSumario(lienzo, v, A(0, 9), A(0, 23));
    // Header 301, location and client lines of 72, no notes: the instrument two steps below.
    EXPECT_EQ(TextoEn("Notes")->b, 445);
    EXPECT_EQ(TextoEn("Lumetra Version")->b, 445 + 144);
    EXPECT_NE(TextoEn("05/03/2024 10:00:00"), nullptr) << "the first record of the span";
    EXPECT_NE(TextoEn("05/03/2024 12:00:00"), nullptr) << "the last record of the span";
    const QStringList t = lienzo.Textos();
    const auto valor = [&t](const QString& etiqueta) { return t.value(t.indexOf(etiqueta) + 1); };
    EXPECT_EQ(valor("Number of dips"), "1") << "in the span";
    EXPECT_EQ(valor("Number of frequency recordings"), "1");
    EXPECT_EQ(valor("Number of active energy recordings"), "7") << "the whole recording";

    LienzoGrabador despues(W, H);
    dlg->ImprimeSumario(despues, v, A(2, 0), A(3, 0));
    const QStringList t2 = despues.Textos();
    EXPECT_TRUE(t2.contains("07/03/2024 00:00:00")) << "a span after every record prints its start";
    EXPECT_EQ(t2.value(t2.indexOf("Number of dips") + 1), "0");
}

// The summary is written at 12 points where that fits, as on Letter; on smaller paper at the
// largest size at which every caption ends a blank before its value's column and the last row above
// the page's frame. A note too long for any size leaves the program's rows as they fit.
TEST_F(PaginasTest, SummaryShrinksToTheLargestSizeThatFitsThePage) {
    const struct {
        const char* papel;
        int ancho, alto;
        int notas;  // letters of one line of notes
        int puntos;
    } casos[] = {
        {"Letter upright", 2550, 3300, 0, 12},
        {"Letter upright, notes as wide as the page at 9 points", 2550, 3300, 100, 9},
        {"Letter upright, notes that fit no size", 2550, 3300, 2000, 12},
        {"A5 across", 2480, 1748, 0, 10},
        {"A5 upright", 1748, 2480, 0, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.papel);
        VentanaFalsa v;
        if (c.notas > 0) v.sumario.notas = {QString(c.notas, 'n')};
        LienzoGrabador hoja(c.ancho, c.alto, kAltoArial, kAnchoArial);
        dlg->ImprimeSumario(hoja, v, A(0, 9), A(0, 23));
        const std::vector<Operacion> textos = hoja.De(Operacion::Texto);
        const auto etiqueta = std::find_if(textos.begin(), textos.end(), [](const Operacion& o) { return o.texto == "Number of dips"; });
        ASSERT_NE(etiqueta, textos.end());
        EXPECT_EQ(etiqueta->puntos, c.puntos);
        EXPECT_EQ(hoja.De(Operacion::Pagina).size(), 0u) << "no new page";
        for (const QString& cabecera : v.sumario.cabeceras) {
            SCOPED_TRACE(cabecera.toStdString());
            const auto o = std::find_if(textos.begin(), textos.end(), [&](const Operacion& t) { return t.texto == cabecera; });
            ASSERT_NE(o, textos.end());
            const Operacion& valor = *std::next(o);
            EXPECT_EQ(valor.b, o->b);
            EXPECT_LE(o->a + kAnchoArial * o->puntos * (cabecera.size() + 1), valor.a);
            EXPECT_LE(valor.b + kAltoArial * valor.puntos, c.alto * 98 / 100);
        }
    }
}

namespace {

const Operacion* TextoDe(const std::vector<Operacion>& textos, const QString& texto) {
    const auto o = std::find_if(textos.begin(), textos.end(), [&texto](const Operacion& t) { return t.texto == texto; });
    return o != textos.end() ? &*o : nullptr;
}

}  // namespace

// Notes of more lines than the page holds at any size are cut to the lines that fit above the
// program's rows at 12 points, the last of them "…"; the least paper is the same as with a line of
// notes.
TEST_F(PaginasTest, NotesLongerThanThePageAreCutToItsRoom) {
    VentanaFalsa corta;
    corta.sumario.notas = {QStringLiteral("line 1")};
    const MinimoPapel sinNotas = MenorPapel(dlg->PruebaPagina(corta, kHojaSumario).legible, false);
    for (const int lineas : {150, 300}) {
        SCOPED_TRACE(std::to_string(lineas) + " lines");
        VentanaFalsa v;
        for (int i = 1; i <= lineas; ++i) v.sumario.notas << QStringLiteral("line %1").arg(i);
        EXPECT_EQ(MenorPapel(dlg->PruebaPagina(v, kHojaSumario).legible, false), sinNotas);
        LienzoGrabador hoja(2550, 3300, kAltoArial, kAnchoArial);
        dlg->ImprimeSumario(hoja, v, A(0, 9), A(0, 23));
        const std::vector<Operacion> textos = hoja.De(Operacion::Texto);
        std::size_t notas = 0;
        while (TextoDe(textos, QStringLiteral("line %1").arg(notas + 1)) != nullptr) ++notas;
        ASSERT_GE(notas, 2u);
        ASSERT_LT(notas, static_cast<std::size_t>(lineas));
        const Operacion* ultima = TextoDe(textos, QStringLiteral("line %1").arg(notas));
        EXPECT_EQ(std::next(ultima)->texto, QStringLiteral("\u2026")) << "a line that says more lines follow";
        EXPECT_GT(std::next(ultima)->b, ultima->b);
        ASSERT_NE(TextoDe(textos, "Number of dips"), nullptr);
        EXPECT_EQ(TextoDe(textos, "Number of dips")->puntos, 12);
        for (const Operacion& o : textos) EXPECT_LE(o.b + kAltoArial * o.puntos, 3300 * 98 / 100) << o.texto.toStdString();
    }
}

// The report's dips chart draws its rear rows shifted right and up like the page's: at the last
// voltage class and at the first, every count mark stands over its own bar.
TEST_F(PaginasTest, ReportDipsChartPutsEveryCountMarkOverItsOwnBar) {
    VentanaFalsa v;
    v.registros.clear();
    for (const auto& [tiempo, residual] : {std::pair{A(0, 10), 1.0f}, std::pair{A(0, 11), 470.0f}}) {
        Dip& d = AgregaRegistro<Dip>(v.registros, tiempo);
        d.Valor = residual;  // [2,0] and [1000,460]
        d.Duracion = 120.0 / 86400;  // 60s < t
    }
    v.eventos[0] = true;
    v.vista.NumDip = 2;
    dlg->FormShow(v);
    for (QCheckBox* caja : dlg->findChildren<QCheckBox*>()) caja->setChecked(caja == dlg->CBDipsSwells);
    std::vector<test::DrawnBarSeries> dibujado;
    lienzo.alGrafico = [&dibujado](plot::Chart& grafico, QSize logico) {
        dibujado = test::DrawnBars(grafico, logico);
    };
    dlg->EscribeInforme(lienzo, v);
    ASSERT_EQ(lienzo.De(Operacion::Grafico).size(), 1u);
    ASSERT_EQ(dibujado.size(), 7u);
    ASSERT_EQ(dibujado[6].bars.size(), 10u);
    EXPECT_GT(dibujado[6].bars[9].height(), 0) << "the [2,0] bar of the last row";
    EXPECT_TRUE(test::MarksStandOverTheirBars(dibujado));
}

// A recording of one transient, and one whose records all share one time: the span ends at that
// time, no record lies before it, and the report still prints the transients that its summary counts.
TEST_F(PaginasTest, ReportPrintsTheTransientsItsSummaryCountsWhenEveryRecordLiesAtTheSpansEnd) {
    const struct {
        const char* caso;
        std::vector<char> clases;
    } casos[] = {{"a single transient", {'T'}}, {"records that share one time", {'M', 'T', 'D', 'T', 'F'}}};
    for (const auto& c : casos) {
        VentanaFalsa v;
        v.registros.clear();
        for (const char clase : c.clases) {
            std::unique_ptr<BaseEvent> r = CreaRegistro(clase);
            r->Tiempo = A(0, 10);
            if (auto* t = dynamic_cast<Transitorio*>(r.get())) {
                t->Presente[0] = true;
                t->Muestras[0] = {1, -1, 1};
            }
            v.registros.push_back(std::move(r));
        }
        dlg->FormShow(v);
        for (QCheckBox* caja : {dlg->CBVoltsAmps, dlg->CBArmonicos, dlg->CBFreqUnb, dlg->CBUnbalance, dlg->CBPotencia,
                                dlg->CBFlicker, dlg->CBEnergia, dlg->CBMainsSign, dlg->CBArmPotencia, dlg->CBDipsSwells,
                                dlg->CBStatistics, dlg->CBEventProf, dlg->CBWaveform}) {
            caja->setChecked(false);
        }
        dlg->CBTransit->setChecked(true);
        dlg->ImprimirTitulo->setChecked(true);
        LienzoGrabador informe(W, H);
        dlg->EscribeInforme(informe, v);

        const QStringList t = informe.Textos();
        const QString contados = t.value(t.indexOf("Number of recorded transients") + 1);
        const auto transitorios = std::count(c.clases.begin(), c.clases.end(), 'T');
        EXPECT_EQ(contados, QString::number(transitorios)) << c.caso;
        EXPECT_EQ(informe.De(Operacion::Grafico).size(), static_cast<std::size_t>(transitorios))
            << c.caso << ": one chart per transient";
    }
}

}  // namespace
