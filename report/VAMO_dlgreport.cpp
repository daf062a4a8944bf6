// The report dialog: its controls, the choices it prepares from the active data window, the day
// and hour lists and the logo file.

#include "VAMO_dlgreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <bitset>

#include "CaptionRoom.h"
#include "Dialogs.h"
#include "Translation.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// The interval list's captions, one for one with kDuraciones, so that an item's index picks its
// length in days.
const char* const kIntervalos[] = {"1 Week",  "1 Day",      "12 Hours",   "6 Hours",    "3 Hours",  "1 Hour",
                                   "30 minutes", "15 minutes", "10 minutes", "5 minutes", "1 minute"};
constexpr int kIndiceSemana = 0;
constexpr int kIndice12Horas = 2;
// TDateTime counts days, so one minute is 1/1440 of a day; 30 * kMinuto is about 0.0208.
constexpr double kMinuto = 1.0 / 1440.0;
// The room the graphs group keeps inside its edge, and between its left column and its right one.
constexpr int kMargenGrupo = 8;
constexpr int kHuecoColumnas = 12;
// Each entry is the length of the caption at the same index in days: 0.125 is 3 hours and 1.0 /
// 24.0 is 1 hour.
constexpr std::array<TDateTime, 11> kDuraciones{7.0,          1.0,          0.5,         0.25,
                                               0.125,        1.0 / 24.0,   30 * kMinuto, 15 * kMinuto,
                                               10 * kMinuto, 5 * kMinuto,  kMinuto};

// Today as a whole day number; 0.0 where EncodeDate yields no value.
TDateTime HoyDelSistema() {
    const QDate d = QDate::currentDate();
    return EncodeDate(d.year(), d.month(), d.day()).value_or(0.0);
}

// A check box 20 high at (x, y) in `padre`, 150 wide unless told; its object name is what lookups
// by name find.
QCheckBox* Caja(QWidget* padre, const char* nombre, const char* texto, int x, int y, int ancho = 150) {
    auto* caja = new QCheckBox(QString::fromUtf8(texto), padre);
    caja->setObjectName(nombre);
    caja->setGeometry(x, y, ancho, 20);
    return caja;
}

QComboBox* Lista(QWidget* padre, const char* nombre, int x, int y, int ancho) {
    auto* lista = new QComboBox(padre);
    lista->setObjectName(nombre);
    lista->setGeometry(x, y, ancho, 22);
    return lista;
}

// Which record kinds the list holds.
std::bitset<256> ClasesPresentes(const ListaRegistros& registros) {
    // One bit per record class byte; the cast to unsigned char keeps every char in 0..255, and
    // repeated classes set the same bit.
    std::bitset<256> clases;
    for (const auto& r : registros) clases.set(static_cast<unsigned char>(r->Clase));
    return clases;
}

// Whether the recording holds records of any of `kinds`: by the counters of the presentation
// (records with a channel present), or by the list for a kind it does not count.
bool Alguna(const ContadoresRegistros& contadores, const std::bitset<256>& clases, std::string_view kinds) {
    // The first kind found ends the search. Where the counters answer for a kind, their answer
    // decides even when the list holds that kind; only an empty optional falls back to the bitset.
    for (const char k : kinds) {
        const std::optional<bool> contado = HayRegistrosContados(contadores, k);
        if (contado ? *contado : clases.test(static_cast<unsigned char>(k))) return true;
    }
    return false;
}

// A family with records starts ticked and enabled; one without is unticked and greyed, so it
// cannot be chosen.
void Ofrece(QCheckBox* caja, bool hay) {
    caja->setChecked(hay);
    caja->setEnabled(hay);
}

// The item data as int, or `porDefecto` where the list has no current item: an empty hour list
// gives 1 to EleccionActual.
int DatoEntero(const QComboBox* lista, int porDefecto) {
    const QVariant v = lista->currentData();
    return v.isValid() ? v.toInt() : porDefecto;
}

}  // namespace

// The order matters: captions are translated after the controls exist, and HazSitioTextos must
// measure the translated captions. The command-line file opens last, once the dialog is whole.
// `Hoy` reads the system date unless replaced.
TDlgInforme::TDlgInforme(const std::function<void()>& abreFicheroInicial, QWidget* parent)
    : QDialog(parent), Hoy(HoyDelSistema) {
    setObjectName("DlgInforme");
    setWindowTitle("Report Writer Assistant");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(477, 488);
    CreaControles();
    FormCreate();
    HazSitioTextos();
    if (abreFicheroInicial) abreFicheroInicial();
}

void TDlgInforme::FormCreate() { lumetra::TranslateComponent(this); }

// Captions longer than the English ones: the two view lists move right of a widened check box,
// both alike; the right-hand column of check boxes moves left into the free room when its widest
// caption would pass the group's edge; a wider logo check box or button moves the logo row along.
// Where the right-hand column or the logo row still has no room, the dialog grows to the right by
// as much. In English nothing moves.
void TDlgInforme::HazSitioTextos() {
    MakeRoomInRow({CBArmonicos, ComboArmonicos});
    MakeRoomInRow({CBArmPotencia, ComboArmPotencia});
    // Both lists take the further right of the two positions, so that they stay in one column.
    const int xListas = std::max(ComboArmonicos->x(), ComboArmPotencia->x());
    for (QComboBox* lista : {ComboArmonicos, ComboArmPotencia}) lista->move(xListas, lista->y());
    const std::initializer_list<QCheckBox*> derecha{CBDipsSwells, CBStatistics, CBTransit, CBEventProf, CBWaveform};
    int ancho = 0;
    // The column's width is the widest current width or caption width; boxes 150 wide with a
    // 170-unit caption give 170.
    for (const QCheckBox* caja : derecha) ancho = std::max({ancho, caja->width(), CaptionWidth(*caja)});
    // geometry().right() is x + width - 1, hence the + 1: a list at 150, 110 wide, ends at 259, so
    // the column may start at 272.
    const int xMinimo =
        std::max(ComboArmonicos->geometry().right(), ComboArmPotencia->geometry().right()) + 1 + kHuecoColumnas;
    // How far the column at xMinimo overshoots the group's inner edge: with the group 461 wide the
    // edge is 453, and 272 + 170 - 453 = -11, so no growth.
    const int faltaDerecha = xMinimo + ancho - (GroupBox4->width() - kMargenGrupo);
    const int faltaLogo = MakeRoomInRow({CBLogotipo, EditLogotipo, BotonBuscarLogo});
    // Negative shortfalls clamp to 0, so the dialog never shrinks.
    Ensancha(std::max({0, faltaDerecha, faltaLogo}));
    // Read after Ensancha, which may have widened the group.
    const int borde = GroupBox4->width() - kMargenGrupo;
    // The column stays at its x (300) unless it would pass the edge, then moves left to fit, never
    // left of xMinimo: min(300, 453 - 170) = 283, and max(272, 283) = 283.
    const int x = std::max(xMinimo, std::min(CBDipsSwells->x(), borde - ancho));
    // The width is clipped to the room left before the edge.
    for (QCheckBox* caja : derecha) caja->setGeometry(x, caja->y(), std::min(ancho, borde - x), caja->height());
}

// The dialog and its graphs group grow `crece` to the right; the group interval box and the
// buttons keep to the right edge.
void TDlgInforme::Ensancha(int crece) {
    if (crece <= 0) return;
    GroupBox4->resize(GroupBox4->width() + crece, GroupBox4->height());
    // GroupBox3 is a child of GroupBox4, so moving it by `crece` keeps its distance from the
    // widened group's right edge; the buttons move in dialog coordinates.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBox3, BotonInformeOK, Button2}) {
        w->move(w->x() + crece, w->y());
    }
    resize(width() + crece, height());
}

// The fixed geometry fits the English captions; HazSitioTextos adjusts it afterwards.
void TDlgInforme::CreaControles() {
    GroupBox1 = new QGroupBox("Initial Date/Time:", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 225, 60);
    SelDiaInic = Lista(GroupBox1, "SelDiaInic", 8, 24, 120);
    SelHoraInic = Lista(GroupBox1, "SelHoraInic", 136, 24, 80);
    GroupBox2 = new QGroupBox("Final Date/Time:", this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(244, 8, 225, 60);
    SelDiaFin = Lista(GroupBox2, "SelDiaFin", 8, 24, 120);
    SelHoraFin = Lista(GroupBox2, "SelHoraFin", 136, 24, 80);

    ImprimirTitulo = Caja(this, "ImprimirTitulo", "Print Summary Page", 8, 76);
    // The summary page is printed unless the user unticks it.
    ImprimirTitulo->setChecked(true);
    CBLogotipo = Caja(this, "CBLogotipo", "Print Logo", 8, 100);
    EditLogotipo = new QLineEdit(this);
    EditLogotipo->setObjectName("EditLogotipo");
    EditLogotipo->setGeometry(160, 100, 200, 22);
    // The logo field and its button wait for CBLogotipo to be ticked.
    EditLogotipo->setEnabled(false);
    BotonBuscarLogo = new QPushButton("Browse logo", this);
    BotonBuscarLogo->setObjectName("BotonBuscarLogo");
    BotonBuscarLogo->setGeometry(368, 100, 100, 24);
    BotonBuscarLogo->setEnabled(false);

    GroupBox4 = new QGroupBox("Print Graphs for:", this);
    GroupBox4->setObjectName("GroupBox4");
    GroupBox4->setGeometry(8, 130, 461, 310);
    GroupBox3 = new QGroupBox("Group Interval", GroupBox4);
    GroupBox3->setObjectName("GroupBox3");
    GroupBox3->setGeometry(240, 236, 213, 66);
    SelIntervalo = Lista(GroupBox3, "SelIntervalo", 8, 20, 150);
    // Added in kIntervalos order, so currentIndex indexes DuracionIntervalo.
    for (const char* texto : kIntervalos) SelIntervalo->addItem(texto);
    ForzarLimites = Caja(GroupBox3, "ForzarLimites", "Force Exact Day/Hour Limit", 8, 44, 200);

    CBVoltsAmps = Caja(GroupBox4, "CBVoltsAmps", "Voltage and Amps", 8, 20);
    // The two view lists stand clear of the longest caption beside them.
    CBArmonicos = Caja(GroupBox4, "CBArmonicos", "Harmonics", 8, 44, 140);
    ComboArmonicos = Lista(GroupBox4, "ComboArmonicos", 150, 44, 110);
    CBFreqUnb = Caja(GroupBox4, "CBFreqUnb", "Frequency/Unbalance%", 8, 68, 170);
    CBUnbalance = Caja(GroupBox4, "CBUnbalance", "Unbalance V/A", 8, 92);
    CBPotencia = Caja(GroupBox4, "CBPotencia", "Power", 8, 116);
    CBFlicker = Caja(GroupBox4, "CBFlicker", "Flicker", 8, 140);
    CBEnergia = Caja(GroupBox4, "CBEnergia", "Energy", 8, 164);
    CBMainsSign = Caja(GroupBox4, "CBMainsSign", "Mains Signaling", 8, 188);
    CBArmPotencia = Caja(GroupBox4, "CBArmPotencia", "Power Harmonics", 8, 212, 140);
    ComboArmPotencia = Lista(GroupBox4, "ComboArmPotencia", 150, 212, 110);
    // The right-hand column starts at x 300; HazSitioTextos may move it left or clip it.
    CBDipsSwells = Caja(GroupBox4, "CBDipsSwells", "Dips and Swells", 300, 20);
    CBStatistics = Caja(GroupBox4, "CBStatistics", "Statistics", 300, 44);
    CBTransit = Caja(GroupBox4, "CBTransit", "Transients", 300, 68);
    CBEventProf = Caja(GroupBox4, "CBEventProf", "Event Profiles", 300, 92);
    CBWaveform = Caja(GroupBox4, "CBWaveform", "Waveforms", 300, 116);
    // English placeholders; MarcaFamilias replaces them with the string table's captions whenever
    // it enables a list.
    for (QComboBox* combo : {ComboArmonicos, ComboArmPotencia}) {
        for (const char* texto : {"Histogram", "Time evolution", "Phase angle"}) combo->addItem(texto);
    }

    BotonInformeOK = new QPushButton("OK", this);
    BotonInformeOK->setObjectName("BotonInformeOK");
    BotonInformeOK->setGeometry(300, 452, 80, 28);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(388, 452, 80, 28);

    CadenaNombreFichero = new QLabel("Filename:", this);
    CadenaNombreFichero->setObjectName("CadenaNombreFichero");
    CadenaNombreFichero->hide();
    CadenaFecha = new QLabel("Date:", this);
    CadenaFecha->setObjectName("CadenaFecha");
    CadenaFecha->hide();
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->hide();

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so code that
    // changes a selection calls the handlers itself, as FormShow and the Change handlers do.
    connect(SelDiaInic, &QComboBox::activated, this, &TDlgInforme::SelDiaInicChange);
    connect(SelDiaFin, &QComboBox::activated, this, &TDlgInforme::SelDiaFinChange);
    connect(SelHoraInic, &QComboBox::activated, this, &TDlgInforme::SelHoraInicChange);
    connect(SelHoraFin, &QComboBox::activated, this, &TDlgInforme::SelHoraFinChange);
    // clicked is not emitted by setChecked, so MarcaFamilias sets the lists' enabled state itself.
    connect(CBLogotipo, &QCheckBox::clicked, this, &TDlgInforme::CBLogotipoClick);
    connect(BotonBuscarLogo, &QPushButton::clicked, this, &TDlgInforme::BotonBuscarLogoClick);
    connect(CBArmonicos, &QCheckBox::clicked, this, &TDlgInforme::CBArmonicosClick);
    connect(CBArmPotencia, &QCheckBox::clicked, this, &TDlgInforme::CBArmPotenciaClick);
    connect(Button2, &QPushButton::clicked, this, &TDlgInforme::Button2Click);
    connect(BotonInformeOK, &QPushButton::clicked, this, &TDlgInforme::BotonInformeOKClick);
}

// findChild searches every descendant of the main window by object name; without a parent or such
// a label the default is returned.
QString TDlgInforme::CadenaPrincipal(const char* nombre, const QString& porDefecto) const {
    const QWidget* principal = parentWidget();
    const auto* etiqueta = principal != nullptr ? principal->findChild<QLabel*>(nombre) : nullptr;
    return etiqueta != nullptr ? etiqueta->text() : porDefecto;
}

int TDlgInforme::Muestra(VentanaInforme& ventana) {
    FormShow(ventana);
    // exec blocks until accept or reject; clearing the pointers afterwards keeps LlenaHoras and
    // the printers from using a window no longer shown.
    const int resultado = exec();
    ventana_ = nullptr;
    registros_ = nullptr;
    return resultado;
}

void TDlgInforme::MarcaFamilias(const ContadoresRegistros& c, const ListaRegistros& registros) {
    // Built once and shared by every Alguna call below.
    const std::bitset<256> k = ClasesPresentes(registros);
    Ofrece(CBVoltsAmps, Alguna(c, k, "MGQmdJ"));
    Ofrece(CBStatistics, Alguna(c, k, "MGQmd"));
    Ofrece(CBTransit, Alguna(c, k, "T"));
    Ofrece(CBArmonicos, Alguna(c, k, "AH4b"));
    Ofrece(CBFreqUnb, Alguna(c, k, "FUx"));
    Ofrece(CBFlicker, Alguna(c, k, "KLk5"));
    Ofrece(CBPotencia, Alguna(c, k, "WVC123"));
    Ofrece(CBEnergia, Alguna(c, k, "wv8"));
    Ofrece(CBMainsSign, Alguna(c, k, "OoNn"));
    Ofrece(CBUnbalance, Alguna(c, k, "YZXyz9"));
    Ofrece(CBWaveform, Alguna(c, k, "7"));
    Ofrece(CBArmPotencia, Alguna(c, k, "ahc"));
    // Event Profiles and Dips and Swells share a single test over the same kinds.
    const bool eventos = Alguna(c, k, "IPD");
    Ofrece(CBEventProf, eventos);
    Ofrece(CBDipsSwells, eventos);

    // A disabled combo box keeps its items.
    const auto llena = [this](QComboBox* combo, bool habilitado, bool histograma, bool fase) {
        combo->setEnabled(habilitado);
        if (!habilitado) return;
        combo->clear();
        if (histograma) {
            combo->addItem(CadenaPrincipal("CadenaHistogram", "Histogram"));
            combo->addItem(CadenaPrincipal("CadenaTimeEvolution", "Time evolution"));
        }
        if (fase) combo->addItem(CadenaPrincipal("CadenaPhaseAngle", "Phase angle"));
        combo->setCurrentIndex(0);
    };
    // A list is enabled only when its family was ticked, which Ofrece did where records exist.
    llena(ComboArmonicos, CBArmonicos->isChecked(), Alguna(c, k, "AH4"), Alguna(c, k, "b"));
    llena(ComboArmPotencia, CBArmPotencia->isChecked(), Alguna(c, k, "ah"), Alguna(c, k, "c"));
}

void TDlgInforme::FormShow(VentanaInforme& ventana) {
    ventana_ = &ventana;
    registros_ = &ventana.Registros();
    LogotipoImpreso = false;
    MarcaFamilias(ventana.Contadores(), ventana.Registros());
    // An integration period over 7 minutes picks the week: 10 minutes is 0.00694 days, above
    // 0.00486, so the week is chosen; otherwise 12 hours.
    SelIntervalo->setCurrentIndex(ventana.Configuracion().PeriodoIntegracion > 7 * kMinuto ? kIndiceSemana
                                                                                            : kIndice12Horas);
    // The copy that EleccionActual and the report writer index.
    DuracionIntervalo = kDuraciones;
    SelDiaInic->clear();
    SelDiaFin->clear();
    SelHoraInic->clear();
    SelHoraFin->clear();
    // Without records the day and hour lists stay empty, so EleccionActual reads day 0 and hour 1.
    if (ventana.Registros().empty()) return;
    // Each day shows in the user's date format and carries its day number as item data for
    // LlenaHoras.
    for (const TDateTime dia : DiasInforme(ventana.Registros())) {
        const QString texto = QString::fromStdString(FormatoFecha("ddddd", dia, Formatos));
        SelDiaInic->addItem(texto, dia);
        SelDiaFin->addItem(texto, dia);
    }
    SelDiaInic->setCurrentIndex(0);
    // The whole recording is selected: first day to last.
    SelDiaFin->setCurrentIndex(SelDiaFin->count() - 1);
    // Fills both hour lists; the indices already agree, so neither handler moves the other day.
    SelDiaInicChange();
    SelDiaFinChange();
}

// The hours of the chosen day, from the records; the start list selects its first hour, the end
// list its last.
void TDlgInforme::LlenaHoras(QComboBox* horas, const QComboBox* dias, bool ultima) {
    horas->clear();
    if (registros_ == nullptr || dias->currentIndex() < 0) return;
    for (const int hora : HorasDelDia(*registros_, dias->currentData().toDouble())) {
        horas->addItem(QString::number(hora) + " h.", hora);
    }
    horas->setCurrentIndex(ultima ? horas->count() - 1 : 0);
}

void TDlgInforme::SelDiaInicChange() {
    SelHoraInic->clear();
    // Keeps the end day from preceding the start day. The recursion stops at once: after the move
    // the indices are equal and the other handler's test fails.
    if (SelDiaFin->currentIndex() < SelDiaInic->currentIndex()) {
        SelDiaFin->setCurrentIndex(SelDiaInic->currentIndex());
        SelDiaFinChange();
    }
    LlenaHoras(SelHoraInic, SelDiaInic, false);
}

void TDlgInforme::SelDiaFinChange() {
    SelHoraFin->clear();
    if (SelDiaFin->currentIndex() < SelDiaInic->currentIndex()) {
        SelDiaInic->setCurrentIndex(SelDiaFin->currentIndex());
        SelDiaInicChange();
    }
    LlenaHoras(SelHoraFin, SelDiaFin, true);
}

void TDlgInforme::SelHoraInicChange() {
    // Only within one day are hours compared, by index, since both lists then hold the same hours:
    // start index 5 and end index 3 raise the end to 5.
    if (SelDiaInic->currentIndex() == SelDiaFin->currentIndex() &&
        SelHoraFin->currentIndex() < SelHoraInic->currentIndex()) {
        SelHoraFin->setCurrentIndex(SelHoraInic->currentIndex());
    }
}

// The same rule either way: an end hour moved before the start is raised back to it.
void TDlgInforme::SelHoraFinChange() { SelHoraInicChange(); }

void TDlgInforme::CBLogotipoClick() {
    EditLogotipo->setEnabled(CBLogotipo->isChecked());
    BotonBuscarLogo->setEnabled(CBLogotipo->isChecked());
}

void TDlgInforme::BotonBuscarLogoClick() {
    FileRequest peticion;
    peticion.kind = FileChooserKind::Open;
    peticion.fichero = FicheroLogotipo;
    // Each extension in both cases; ";;" separates the filter entries.
    peticion.filtro = Traduce("All types") + " (*.bmp *.jpeg *.jpg *.gif *.BMP *.JPEG *.JPG *.GIF);;" +
                      Traduce("Bitmaps") + " (*.bmp *.BMP);;" + Traduce("JPEG Image File") +
                      " (*.jpeg *.jpg *.JPEG *.JPG);;" + Traduce("GIF Image") + " (*.gif *.GIF)";
    // A cancelled chooser keeps the file chosen before.
    if (const std::optional<QString> fichero = ChooseFile(this, peticion)) FicheroLogotipo = *fichero;
    // The field always shows the name kept, new or old.
    EditLogotipo->setText(FicheroLogotipo);
}

void TDlgInforme::CBArmonicosClick() { ComboArmonicos->setEnabled(CBArmonicos->isChecked()); }

void TDlgInforme::CBArmPotenciaClick() { ComboArmPotencia->setEnabled(CBArmPotencia->isChecked()); }

// exec then returns Rejected.
void TDlgInforme::Button2Click() { reject(); }

EleccionSpan TDlgInforme::EleccionActual() const {
    EleccionSpan e;
    e.diaInicio = SelDiaInic->currentData().toDouble();
    e.horaInicio = DatoEntero(SelHoraInic, 1);
    e.diaFin = SelDiaFin->currentData().toDouble();
    e.horaFin = DatoEntero(SelHoraFin, 1);
    const int intervalo = SelIntervalo->currentIndex();
    // An index out of range, such as -1 with nothing selected, gives length 0.
    e.longitud = intervalo >= 0 && intervalo < static_cast<int>(DuracionIntervalo.size())
                     ? DuracionIntervalo[static_cast<std::size_t>(intervalo)]
                     : 0.0;
    e.forzarLimites = ForzarLimites->isChecked();
    // The week flag follows the index alone, not the length.
    e.semana = intervalo == kIndiceSemana;
    return e;
}
