/*
 * Builds the summary sheet and fills it in two stages. RellenaCeldasSumario writes texts into a
 * TablaSumario, addressed as (column, row), from the recording's configuration, counters and
 * identity strings. HojaSumario::RellenaSumario then copies parts of that table into four
 * read-only grids and shows or hides the type-specific groups. Last, it widens the columns so that
 * no text is cut. The filled table stays in RejillaSumario, where the report adapter reads it back
 * cell by cell. Free helpers turn model codes, version numbers, intervals and sensitivity codes
 * into texts.
 */
#include "SummaryPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "Duraciones.h"
#include "Translation.h"

namespace lumetra {

namespace {

constexpr int kAltoFila = 18;

struct Sensibilidad {
    int codigo;
    int voltios;
};
// Looked up linearly by TextoSensibilidad; a code that is not listed has no text.
constexpr Sensibilidad kSensibilidades[] = {{100, 2},  {111, 3},  {121, 4},  {132, 5},  {142, 6},  {153, 7},  {163, 8},
                                            {174, 9},  {184, 10}, {195, 11}, {206, 12}, {216, 13}, {227, 14}, {237, 15},
                                            {248, 16}, {258, 17}, {269, 18}, {279, 19}, {290, 20}};

// An identity text that the Info record left blank (its first `ancho` characters are blanks) or
// that no identification wrote ("X", padded with blanks when it went through an Info record).
bool SinIdentidad(const QString& texto, int ancho) {
    // Trimmed, so an "X" padded with blanks still matches.
    if (texto.trimmed() == "X") return true;
    // A text shorter than ancho never counts as blank. For example, with ancho 10, ten leading
    // blanks count.
    return texto.size() >= ancho && texto.left(ancho) == QString(ancho, ' ');
}

QString TextoFecha(TDateTime t, const FormatSettings& formatos) {
    // A zero date value is treated as unset and gives an empty text.
    if (t == 0) return {};
    return QString::fromStdString(FormatoFecha("c", t, formatos));
}

// Headers hidden and no scroll bars; the height fits the rows exactly. For example, 7 rows give 7
// × 18 plus twice the frame width.
QTableWidget* Rejilla(QWidget* parent, const char* nombre, int columnas, int filas) {
    auto* rejilla = new QTableWidget(filas, columnas, parent);
    rejilla->setObjectName(nombre);
    rejilla->horizontalHeader()->hide();
    rejilla->verticalHeader()->hide();
    rejilla->verticalHeader()->setDefaultSectionSize(kAltoFila);
    rejilla->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rejilla->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown read-only: no focus, selection, editing or clicks, but the normal text colour (a
    // disabled widget would grey its texts).
    rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rejilla->setSelectionMode(QAbstractItemView::NoSelection);
    rejilla->setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to the widgets underneath.
    rejilla->setAttribute(Qt::WA_TransparentForMouseEvents);
    rejilla->setFixedHeight(filas * kAltoFila + 2 * rejilla->frameWidth());
    return rejilla;
}

void PonCelda(QTableWidget* rejilla, int columna, int fila, const QString& texto) {
    // A cell outside the grid is ignored. Otherwise, a new item replaces any item already there.
    if (fila >= rejilla->rowCount() || columna >= rejilla->columnCount()) return;
    rejilla->setItem(fila, columna, new QTableWidgetItem(texto));
}

// Widens every column to its widest text, keeping the width it has as the least, and asks the
// layout for room up to the last column with text, so that no text of the grid is cut.
void EnsanchaColumnas(QTableWidget* rejilla) {
    // conTexto is the running total at the last column that has text. For example, widths 100, 120
    // and 80, with text only in the first two, ask for 220 plus the frame.
    const int linea = rejilla->showGrid() ? 1 : 0;
    int total = 0, conTexto = 0;
    for (int c = 0; c < rejilla->columnCount(); ++c) {
        int ancho = rejilla->columnWidth(c);
        bool hayTexto = false;
        for (int f = 0; f < rejilla->rowCount(); ++f) {
            const QModelIndex celda = rejilla->model()->index(f, c);
            if (celda.data().toString().trimmed().isEmpty()) continue;
            hayTexto = true;
            ancho = std::max(ancho, rejilla->sizeHintForIndex(celda).width() + linea);
        }
        rejilla->setColumnWidth(c, ancho);
        total += ancho;
        if (hayTexto) conTexto = total;
    }
    rejilla->setMinimumWidth(conTexto + 2 * rejilla->frameWidth());
}

QGroupBox* Grupo(QWidget* parent, const char* nombre, const QString& titulo) {
    auto* grupo = new QGroupBox(titulo, parent);
    grupo->setObjectName(nombre);
    return grupo;
}

}  // namespace

// An unknown type gives an empty text, and the caller then leaves cell (2, 0) as it was.
QString TextoModelo(char tipo) {
    switch (tipo) {
        case '1': return "ZAVIK RQM620";
        case '3': return "ZAVIK Q58";
        case '4': return "ZAVIK G62/G66";
        case 'F': return "ZAVIK M640";
        default: return {};
    }
}

// The first digit becomes the major number. Examples: 213 gives "2.13", 21000 gives "2.10" (the
// two zeros are dropped), and 21030 gives "2.1 beta 030".
QString TextoVersion(int version) {
    QString s = QString::number(version);
    if (s.isEmpty()) return s;
    s.insert(1, '.');
    if (s.size() < 5) return s;
    if (s[3] != '0' || s[4] != '0') {
        s.insert(3, " beta ");
    } else {
        s.remove(3, 2);
    }
    return s;
}

QString TextoIntervalo(TDateTime periodo, const FormatSettings& formatos) {
    // Only the time of day is formatted; the date part of the period is not used. A value that
    // cannot be decoded gives an empty text.
    const auto partes = DecodeDateTime(periodo);
    if (!partes) return {};
    const TimeOfDay& t = partes->time;
    const std::string texto = FormatDuration(PatronDuracion(Duracion::Intervalo),
                                             {double(t.hour), double(t.minute), double(t.second), double(t.millisecond)},
                                             formatos.dateTime);
    return QString::fromStdString(texto);
}

QString TextoSensibilidad(int codigo) {
    for (const Sensibilidad& s : kSensibilidades) {
        if (s.codigo == codigo) return QString::number(s.voltios) + "V";
    }
    return {};
}

namespace {

// The settings of channels 1 and 2 of a KORVAT/H recording.
void RellenaCanalesKorvat(const Configuration& cfg, const TextosSumario& textos, TablaSumario& tabla) {
    // Channels 1 and 2 fill column kColumnaCanalesKorvat and the column after it, rows 0 to 4. Row
    // 4 is empty when interruption recording is off.
    for (int n = 1; n <= 2; ++n) {
        const int columna = kColumnaCanalesKorvat + n - 1;
        const auto k = static_cast<std::size_t>(n - 1);
        tabla(columna, 0) = Traduce("Channel ") + QString::number(n) + (cfg.CanalOn[k] ? " (On)" : " (Off)");
        tabla(columna, 1) = textos.DipThreshold + " = " + QString::number(cfg.Dip[k]);
        tabla(columna, 2) = textos.SwellThreshold + " = " + QString::number(cfg.Pico[k]);
        tabla(columna, 3) = Traduce("Threshold = ") + QString::number(cfg.Umbral[k]);
        tabla(columna, 4) = cfg.Interrupciones[k] ? Traduce("Interruption Recording") : QString();
    }
}

}  // namespace

bool RellenaCeldasSumario(const DatosSumario& datos, const TextosSumario& textos, TablaSumario& tabla,
                          const FormatSettings& formatos) {
    const Configuration& cfg = datos.cfg;
    const ContadoresRegistros& c = datos.contadores;
    const bool rqm620 = cfg.Tipo == '1';
    // Written before the records check, so the model shows even for an empty recording.
    if (const QString modelo = TextoModelo(cfg.Tipo); !modelo.isEmpty()) tabla(2, 0) = modelo;
    // Returns false without records, and RellenaSumario then leaves the grids unchanged.
    if (!datos.hayRegistros) return false;

    // A topology index outside the list is skipped. For type '1', this cell is overwritten below
    // with the dip threshold.
    if (cfg.Topol >= 0 && cfg.Topol < static_cast<int>(textos.Conexiones.size())) {
        tabla(2, 1) = textos.Conexiones[static_cast<std::size_t>(cfg.Topol)];
    }
    for (int fila = 0; fila < 15 && fila < textos.Cabeceras.size(); ++fila) tabla(0, fila) = textos.Cabeceras[fila];

    tabla(1, 0) = TextoFecha(datos.primero, formatos);
    tabla(1, 1) = TextoFecha(datos.ultimo, formatos);
    tabla(1, 2) = TextoIntervalo(cfg.PeriodoIntegracion, formatos);
    // Uses the voltage count, else the current count. Only when both are zero does it fall back to
    // the half-cycle counts; for example, V 0, A 0 and half-cycle V 12 give 12.
    int rms = c.NumMedidaV != 0 ? c.NumMedidaV : c.NumMedidaA;
    if (c.NumMedidaV == 0 && c.NumMedidaA == 0) {
        rms = c.NumMedidaHalfCycleV != 0 ? c.NumMedidaHalfCycleV : c.NumMedidaHalfCycleA;
    }
    const int cuentas[] = {rms,
                           c.NumMedidaDCV != 0 ? c.NumMedidaDCV : c.NumMedidaDCA,
                           c.NumFrecuencia,
                           c.NumEspectroV + c.NumEspectroA,
                           c.NumDip,
                           c.NumPico,
                           c.NumInterrupcion,
                           c.NumTransitorio,
                           c.NumPerfilRMS,
                           c.NumEActiva,
                           c.NumEReactiva,
                           c.NumVRT};
    // The twelve counts fill column 1, rows 3 to 14.
    for (int k = 0; k < static_cast<int>(std::size(cuentas)); ++k) tabla(1, 3 + k) = QString::number(cuentas[k]);

    if (rqm620) {
        // Row 15 is written only for type '1' recordings.
        tabla(0, 15) = textos.IntervWithMeas;
        tabla(1, 15) = QString::number(c.NumSinMedidas);
        tabla(2, 1) = Traduce("Dip Threshold = ") + QString::number(cfg.Dip[0]) + "V";
        tabla(2, 2) = Traduce("Swell Threshold = ") + QString::number(cfg.Pico[0]) + "V";
        // The value 300 gets the disabled text. Any other code is looked up, and an unknown code
        // leaves the cell unchanged.
        if (cfg.Umbral[0] == 300) {
            tabla(2, 3) = Traduce("Transients Recording Disabled");
        } else if (const QString s = TextoSensibilidad(cfg.Umbral[0]); !s.isEmpty()) {
            tabla(2, 3) = s;
        }
    }

    if (cfg.Tipo == 'H') RellenaCanalesKorvat(cfg, textos, tabla);

    tabla(3, 0) = textos.LUVersion;
    tabla(3, 1) = textos.ModelNumber;
    tabla(3, 2) = textos.SerialNumber;
    tabla(3, 3) = textos.FWRevision;
    // A version of 0 shows the not-available text.
    tabla(4, 0) = datos.Version == 0 ? textos.NA : TextoVersion(datos.Version);
    if (!SinIdentidad(datos.Modelo, 18)) {
        tabla(4, 1) = datos.Modelo;
    } else {
        // Without an identity, the model text from (2, 0) stands in, except for type '?', which
        // shows the not-available text.
        tabla(4, 1) = cfg.Tipo == '?' ? textos.NA : tabla(2, 0);
    }
    tabla(4, 2) = SinIdentidad(datos.NumeroSerie, 10) ? textos.NA : datos.NumeroSerie;
    tabla(4, 3) = SinIdentidad(datos.Firmware, 11) ? textos.NA : datos.Firmware;
    return true;
}

HojaSumario::HojaSumario(QWidget* parent) : QWidget(parent) {
    setObjectName("Summary");
    // Two side-by-side columns with equal stretch.
    auto* columnas = new QHBoxLayout(this);
    auto* izquierda = new QVBoxLayout;
    auto* derecha = new QVBoxLayout;
    columnas->addLayout(izquierda, 1);
    columnas->addLayout(derecha, 1);

    GBGeneralInfo = Grupo(this, "GBGeneralInfo", "General Information");
    auto* general = new QGridLayout(GBGeneralInfo);
    Lugar = new QLabel("Recording location", GBGeneralInfo);
    Lugar->setObjectName("Lugar");
    EtiquetaCliente = new QLabel("Client", GBGeneralInfo);
    EtiquetaCliente->setObjectName("EtiquetaCliente");
    Notas = new QLabel("Notes", GBGeneralInfo);
    Notas->setObjectName("Notas");
    LugarMedida = new QLineEdit(GBGeneralInfo);
    LugarMedida->setObjectName("LugarMedida");
    Cliente = new QLineEdit(GBGeneralInfo);
    Cliente->setObjectName("Cliente");
    MemoNotas = new QPlainTextEdit(GBGeneralInfo);
    MemoNotas->setObjectName("MemoNotas");
    general->addWidget(Lugar, 0, 0);
    general->addWidget(LugarMedida, 1, 0);
    general->addWidget(EtiquetaCliente, 2, 0);
    general->addWidget(Cliente, 3, 0);
    general->addWidget(Notas, 4, 0);
    general->addWidget(MemoNotas, 5, 0);
    izquierda->addWidget(GBGeneralInfo, 1);

    GBInstInfo = Grupo(this, "GBInstInfo", "Instrument Information");
    RejillaInstInfo = Rejilla(GBInstInfo, "RejillaInstInfo", 2, 7);
    RejillaInstInfo->setColumnWidth(0, 180);
    RejillaInstInfo->setColumnWidth(1, 239);
    (new QVBoxLayout(GBInstInfo))->addWidget(RejillaInstInfo);
    izquierda->addWidget(GBInstInfo);

    GBFileSummary = Grupo(this, "GBFileSummary", "File Summary");
    RejillaFileSumm = Rejilla(GBFileSummary, "RejillaFileSumm", 3, 18);
    (new QVBoxLayout(GBFileSummary))->addWidget(RejillaFileSumm);
    derecha->addWidget(GBFileSummary);

    GBSetupM620 = Grupo(this, "GBSetupM620", "Zavik RQM620 Settings");
    GBSetupM620->hide();  // shown for RQM620 recordings only
    RejillaM620 = Rejilla(GBSetupM620, "RejillaM620", 3, 4);
    RejillaM620->setColumnWidth(0, 64);
    RejillaM620->setColumnWidth(1, 64);
    RejillaM620->setColumnWidth(2, 214);
    (new QVBoxLayout(GBSetupM620))->addWidget(RejillaM620);
    derecha->addWidget(GBSetupM620);

    GBSetupKorvat = Grupo(this, "GBSetupKorvat", "KORVAT/H Channel Settings");
    RejillaKorvat = Rejilla(GBSetupKorvat, "RejillaKorvat", 2, kFilasCanalesKorvat);
    RejillaKorvat->setColumnWidth(0, 175);
    RejillaKorvat->setColumnWidth(1, 175);
    (new QVBoxLayout(GBSetupKorvat))->addWidget(RejillaKorvat);
    GBSetupKorvat->hide();
    derecha->addWidget(GBSetupKorvat);
    derecha->addStretch(1);
}

// An empty cell gives an empty text. The method is static, so the report adapter can read any of
// the sheet's grids with it.
QString HojaSumario::Celda(const QTableWidget* rejilla, int columna, int fila) {
    const QTableWidgetItem* item = rejilla->item(fila, columna);
    return item != nullptr ? item->text() : QString();
}

void HojaSumario::RellenaSumario(const DatosSumario& datos, const TextosSumario& textos,
                                 const FormatSettings& formatos) {
    TablaSumario& t = RejillaSumario;
    if (!RellenaCeldasSumario(datos, textos, t, formatos)) return;
    const bool rqm620 = datos.cfg.Tipo == '1';

    // The topology shows as not available for type '1', because (2, 1) holds the dip threshold
    // there. Row 4 is a blank spacer that the report adapter skips.
    const QString instInfo[6][2] = {{textos.ModelNumber, t(4, 1)},
                                    {textos.SerialNumber, t(4, 2)},
                                    {textos.FWRevision, t(4, 3)},
                                    {textos.MeasurementTopo, rqm620 ? textos.NA : t(2, 1)},
                                    {" ", " "},
                                    {textos.LUVersion, t(4, 0)}};
    for (int fila = 0; fila < 6; ++fila) {
        PonCelda(RejillaInstInfo, 0, fila, instInfo[fila][0]);
        PonCelda(RejillaInstInfo, 1, fila, instInfo[fila][1]);
    }

    // Resetting the widths first means EnsanchaColumnas grows them from these bases and not from
    // the last recording's widths.
    RejillaFileSumm->setColumnWidth(0, 230);
    RejillaFileSumm->setColumnWidth(1, 200);
    for (int fila = 0; fila < RejillaFileSumm->rowCount(); ++fila) {
        for (int columna = 0; columna < 2; ++columna) {
            // Inserts a blank row at grid row 3: grid rows 0 to 2 take table rows 0 to 2, and
            // every later grid row r takes table row r-1. For example, grid row 4 shows table row
            // 3, the first count.
            const QString texto = fila < 3 ? t(columna, fila) : fila == 3 ? QString(" ") : t(columna, fila - 1);
            PonCelda(RejillaFileSumm, columna, fila, texto);
        }
    }

    if (rqm620) {
        // Same reset as for the file summary grid, before widening.
        RejillaM620->setColumnWidth(0, 175);
        RejillaM620->setColumnWidth(1, 175);
        PonCelda(RejillaM620, 0, 0, textos.DipThreshold);
        PonCelda(RejillaM620, 1, 0, QString::number(datos.cfg.Dip[0]) + "V");
        PonCelda(RejillaM620, 0, 1, textos.SwellThreshold);
        PonCelda(RejillaM620, 1, 1, QString::number(datos.cfg.Pico[0]) + "V");
        if (datos.cfg.Umbral[0] == 300) {
            PonCelda(RejillaM620, 0, 2, textos.TransientsDisabled);
        } else {
            PonCelda(RejillaM620, 0, 2, textos.TransientSensit);
            if (const QString s = TextoSensibilidad(datos.cfg.Umbral[0]); !s.isEmpty()) PonCelda(RejillaM620, 1, 2, s);
        }
        RejillaFileSumm->setFixedHeight(RejillaFileSumm->minimumHeight() + kAltoFila);
        GBFileSummary->setMinimumHeight(GBFileSummary->sizeHint().height());
    }
    // The group is hidden again for any other type, since the sheet is reused between recordings.
    GBSetupM620->setVisible(rqm620);
    // Widens only after all texts are written. The hidden grid is widened too.
    for (QTableWidget* rejilla : {RejillaInstInfo, RejillaFileSumm, RejillaM620}) EnsanchaColumnas(rejilla);

    const bool korvat = datos.cfg.Tipo == 'H';
    // The korvat test in the loop condition skips every row for other types.
    for (int fila = 0; korvat && fila < kFilasCanalesKorvat; ++fila) {
        for (int n = 0; n < 2; ++n) PonCelda(RejillaKorvat, n, fila, t(kColumnaCanalesKorvat + n, fila));
    }
    if (korvat) EnsanchaColumnas(RejillaKorvat);
    GBSetupKorvat->setVisible(korvat);
}

}  // namespace lumetra
