// The data window's Spreadsheet page: the grid of record rows, its six column-group boxes, its
// scroll bar of record indices, and the wheel and keys of the grid.

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "BarraHoja.h"
#include "FilasRejilla.h"
#include "RejillaDatos.h"
#include "Translation.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

constexpr int kFilasRejilla = 60;  // the header row and 59 data rows
// The grid is built with this many rows, 59, since the header row is the table's horizontal header
// and not a grid row; FilasVisiblesRejilla never reports more than this.
constexpr int kFilasDatos = kFilasRejilla - 1;
// Fixed height in pixels of every data row; the vertical header is set to Fixed so rows keep it.
constexpr int kAltoFila = 16;
// Width of each column of the five phase groups, which is every column from index 3 on.
constexpr int kAnchoGrupo = 80;
// Widths of the three leading columns, by column index: 160, 158 and 100 pixels for the Date,
// Function and Duration headers PreparaRejilla writes.
constexpr int kAnchos[] = {160, 158, 100};
// RellenaRejilla puts the current cell in this column when it is asked for column 0.
constexpr int kUltimaColumna = kColumnasRejilla - 1;

// A null label gives an empty string, so a missing caption becomes an empty row caption.
std::string S(const QLabel* label) { return label != nullptr ? label->text().toStdString() : std::string(); }

// The captions of the rows, as the string table holds them now.
TextosFilas TextosFilasDe(const TVP& vp, const QString& factorPotencia, const QString& dFactorPotencia) {
    // Starts from the default captions of TextosFilas; each pair below overwrites one of them with
    // its label's current text, so a null label leaves an empty caption rather than the default.
    TextosFilas t;
    // Pointer-to-member pairs: each entry names the TextosFilas field and the string-table label
    // whose text goes into it.
    const std::pair<std::string TextosFilas::*, const QLabel*> pares[] = {
        {&TextosFilas::Tension, vp.CadenaTension},
        {&TextosFilas::Corriente, vp.CadenaCorriente},
        {&TextosFilas::TensionHalf, vp.CadenaTensionHalf},
        {&TextosFilas::CorrienteHalf, vp.CadenaCorrienteHalf},
        {&TextosFilas::TensionPico, vp.CadenaTensionPico},
        {&TextosFilas::CorrientePico, vp.CadenaCorrientePico},
        {&TextosFilas::TensionFundam, vp.CadenaTensionFundam},
        {&TextosFilas::CorrienteFundam, vp.CadenaCorrienteFundam},
        {&TextosFilas::CrestFactor, vp.CadenaCrestFactor},
        {&TextosFilas::TensionDC, vp.CadenaTensionDC},
        {&TextosFilas::CorrienteDC, vp.CadenaCorrienteDC},
        {&TextosFilas::PActiva, vp.CadenaPActiva},
        {&TextosFilas::PReactiva, vp.CadenaPReactiva},
        {&TextosFilas::SPower, vp.CadenaSPower},
        {&TextosFilas::DPotencia, vp.CadenaDPotencia},
        {&TextosFilas::EActiva, vp.CadenaEActiva},
        {&TextosFilas::EReactiva, vp.CadenaEReactiva},
        {&TextosFilas::EAparente, vp.CadenaEAparente},
        {&TextosFilas::Signaling, vp.CadenaSignaling},
        {&TextosFilas::KFactorA, vp.CadenaKFactorA},
        {&TextosFilas::KFactorW, vp.CadenaKFactorW},
        {&TextosFilas::PowHarmPhase, vp.LabelPowHarmPhase},
        {&TextosFilas::Pst, vp.CadenaPst},
        {&TextosFilas::Plt, vp.CadenaPlt},
        {&TextosFilas::Pst1min, vp.CadenaPst1min},
        {&TextosFilas::PF5, vp.CadenaPF5},
        {&TextosFilas::Frecuencia, vp.CadenaFrecuencia},
        {&TextosFilas::Desequilibrio, vp.CadenaDesequilibrio},
        {&TextosFilas::Vn, vp.CadenaVn},
        {&TextosFilas::An, vp.CadenaAn},
        {&TextosFilas::Vpos, vp.CadenaVpos},
        {&TextosFilas::Vneg, vp.CadenaVneg},
        {&TextosFilas::Vzero, vp.CadenaVzero},
        {&TextosFilas::Apos, vp.CadenaApos},
        {&TextosFilas::Aneg, vp.CadenaAneg},
        {&TextosFilas::Azero, vp.CadenaAzero},
        {&TextosFilas::Dip, vp.CadenaDip},
        {&TextosFilas::Swell, vp.CadenaSwell},
        {&TextosFilas::LowCurrent, vp.CadenaLowCurrent},
        {&TextosFilas::HighCurrent, vp.CadenaHighCurrent},
        {&TextosFilas::RapidVoltageChange, vp.CadenaRapidVoltageChange},
        {&TextosFilas::Interruption, vp.CadenaInterruption},
        {&TextosFilas::NoMeasurements, vp.CadenaNoMeasurements},
        {&TextosFilas::Transient, vp.CadenaTransient},
        {&TextosFilas::CosPhi, vp.CadenaCosPhi},
        {&TextosFilas::Mains1V, vp.Cadena1V3s},
        {&TextosFilas::Mains2V, vp.Cadena2V3s},
        {&TextosFilas::Mains1, vp.CadenaMains1},
        {&TextosFilas::Mains2, vp.CadenaMains2},
    };
    for (const auto& [campo, label] : pares) t.*campo = S(label);
    // The power factor captions come from the Power page's boxes; an empty text, as when the box
    // is not found, keeps the default caption.
    if (!factorPotencia.isEmpty()) t.FactorPotencia = factorPotencia.toStdString();
    if (!dFactorPotencia.isEmpty()) t.DFactorPotencia = dFactorPotencia.toStdString();
    // The unbalance and sequence rows read as the check boxes of the Frequency/Unbalance page.
    static const TextosFilas ingles;
    for (std::size_t i = 0; i < kClasesDesequilibrio.size(); ++i) {
        const char clase = kClasesDesequilibrio[i];
        // A class with no joined label yields an empty string here instead of an empty optional.
        const QString compuesto = QString::fromStdString(EtiquetaDesequilibrioUnida(t, clase).value_or(""));
        const QString enIngles = QString::fromStdString(EtiquetaDesequilibrioUnida(ingles, clase).value_or(""));
        // Each result is stored at the same index as its class in kClasesDesequilibrio.
        t.EtiquetasDesequilibrio[i] = TraduceCompuesto(enIngles, compuesto).toStdString();
    }
    return t;
}

// Maps the phase-naming choice to its hidden memo in the string table; a value outside the four
// enumerators falls through the switch to the Euro memo.
const QPlainTextEdit* MemoDe(const TVP& vp, MemoFases memo) {
    switch (memo) {
        case MemoFases::Euro: return vp.Fases_Euro;
        case MemoFases::US: return vp.Fases_US;
        case MemoFases::EuroDelta: return vp.Fases_Euro_Delta;
        case MemoFases::USDelta: return vp.Fases_US_Delta;
    }
    return vp.Fases_Euro;
}

}  // namespace

// Builds the page once: a tool bar of six check boxes that all start checked, a grid of 59 rows,
// and the record scroll bar in a column at its right. PreparaRejilla, PresentaRejilla and
// RellenaRejilla must run after this, since they use the grid, its items and the boxes made here.
void TVen1::CreaPaginaRejilla() {
    ToolBar7 = new BarraHoja(HojaRejilla, "ToolBar7");
    const struct {
        QCheckBox* TVen1::*campo;
        const char* nombre;
        const char* texto;
        int ancho;
    } cajas[] = {
        {&TVen1::CheckDuration, "CheckDuration", "Duration", 135}, {&TVen1::CheckPhase1, "CheckPhase1", "L1", 50},
        {&TVen1::CheckPhase2, "CheckPhase2", "L2", 50},             {&TVen1::CheckPhase3, "CheckPhase3", "L3", 50},
        {&TVen1::CheckNeutral, "CheckNeutral", "N", 50},            {&TVen1::CheckTotal, "CheckTotal", "Total", 100},
    };
    for (const auto& c : cajas) {
        auto* caja = new QCheckBox(c.texto, ToolBar7);
        caja->setObjectName(c.nombre);
        caja->setChecked(true);
        caja->setFixedWidth(c.ancho);
        ToolBar7->Anyade(caja);
        // The box is stored in the TVen1 member named by the table entry, which is how
        // PreparaRejilla and CheckGrupoRejillaClick reach it later.
        this->*c.campo = caja;
        // Only user clicks reach the handler this way; setChecked does not emit clicked, so
        // PreparaRejilla calls the handler itself after changing a box in code.
        connect(caja, &QAbstractButton::clicked, this, [this, caja] { CheckGrupoRejillaClick(caja); });
    }

    // The grid's concrete type is RejillaDatos; other methods cast Rejilla back to it for
    // AjustaFijas and FilasCompletas.
    auto* rejilla = new RejillaDatos(kFilasDatos, kColumnasRejilla, 2, HojaRejilla);
    Rejilla = rejilla;
    Rejilla->setObjectName("Rejilla");
    Rejilla->verticalHeader()->hide();
    Rejilla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Rejilla->verticalHeader()->setDefaultSectionSize(kAltoFila);
    Rejilla->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every cell gets an item up front, so RellenaRejilla can read and compare item text without
    // checking for a null item.
    for (int f = 0; f < kFilasDatos; ++f) {
        for (int c = 0; c < kColumnasRejilla; ++c) Rejilla->setItem(f, c, new QTableWidgetItem);
    }
    // Header items exist for every column, so PreparaRejilla only has to set their text.
    for (int c = 0; c < kColumnasRejilla; ++c) Rejilla->setHorizontalHeaderItem(c, new QTableWidgetItem);
    rejilla->AjustaFijas();
    // The wheel scrolls records, not the view: down moves the scroll bar forward by one record
    // index and up moves it back by one.
    rejilla->Rueda = [this](bool abajo) { abajo ? RejillaMouseWheelDown() : RejillaMouseWheelUp(); };
    rejilla->Tecla = [this](int key) { RejillaKeyDown(key); };
    // On a view change nothing happens before the grid is first presented or while there are no
    // records. Otherwise the scroll range is recomputed for the new count of whole rows, and
    // AseguraPaginaDibujada is asked about the grid page.
    rejilla->VistaCambiada = [this] {
        if (!presentada_ || Registros.empty()) return;
        AjustaRangoRejilla(filasRejillaLayout_);
        AseguraPaginaDibujada(kHojaRejilla);
    };

    // The scroll bar hands over the position it proposes; the handler sets it itself.
    connect(BarraRejilla, &QAbstractSlider::actionTriggered, this, [this](int accion) {
        // actionTriggered arrives before the slider moves, with the proposed position held in
        // sliderPosition; SliderNoAction carries no move and is ignored.
        if (accion != QAbstractSlider::SliderNoAction) BarraRejillaScroll(BarraRejilla->sliderPosition());
    });
    // With a page step of 0, a click in the trough proposes the current value, which
    // BarraRejillaScroll ignores as no move.
    BarraRejilla->setPageStep(0);

    // The scroll bar stretches over its column, with 16 pixels left free below it.
    auto* columna = new QVBoxLayout;
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(BarraRejilla, 1);
    columna->addSpacing(16);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(0);
    cuerpo->addWidget(Rejilla, 1);
    cuerpo->addLayout(columna);
    // The page stacks the tool bar over the body of grid and scroll bar, and the body takes all
    // the spare height.
    auto* hoja = new QVBoxLayout(HojaRejilla);
    hoja->setContentsMargins(0, 0, 0, 0);
    hoja->setSpacing(0);
    hoja->addWidget(ToolBar7);
    hoja->addLayout(cuerpo, 1);
}

// Whole rows the grid can show now, capped at the 59 rows that exist; for example, a tall window
// fitting 70 rows still yields 59.
int TVen1::FilasVisiblesRejilla() const {
    return std::min(static_cast<RejillaDatos*>(Rejilla)->FilasCompletas(), kFilasDatos);
}

// Formats and row captions come from the main window when vp_ is set; without it the ContextoFilas
// defaults pass on unchanged. ContextoFilasDe then adds what this window and its Configuracion
// supply.
ContextoFilas TVen1::ContextoRejilla() const {
    ContextoFilas base;
    if (vp_ != nullptr) {
        base.formatos = vp_->Formatos;
        // The Power page's own Power Factor and DPF boxes name the power factor rows.
        const auto caption = [this](const char* nombre) {
            // Looks the box up among this window's children by object name; a missing box gives an
            // empty caption, which TextosFilasDe treats as keeping the default.
            const auto* caja = findChild<QAbstractButton*>(QString::fromLatin1(nombre));
            return caja != nullptr ? caja->text() : QString();
        };
        base.textos = TextosFilasDe(*vp_, caption("CheckFactorPotencia"), caption("CheckDFactorPotencia"));
    }
    return ContextoFilasDe(*this, Configuracion, std::move(base));
}

void TVen1::PreparaRejilla() {
    // Defaults used when there is no main window; otherwise each one is replaced from the string
    // table.
    std::array<std::string, 3> cabeceras{"Date", "Function", "Duration"};
    std::array<std::string, kGruposRejilla> fases{"L1", "L2", "L3", "N", "Total"};
    std::string min = "Min", avg = "Avg", max = "Max";
    if (vp_ != nullptr) {
        for (int i = 0; i < 3; ++i) cabeceras[static_cast<std::size_t>(i)] = TVP::Linea(vp_->CabecerasRejilla, i).toStdString();
        const QPlainTextEdit* memo = MemoDe(*vp_, MemoFasesDe(Configuracion));
        // One line per group from the memo that matches the configured phase naming, for example
        // L1, L2, L3, N, Total from the Euro memo.
        for (int g = 0; g < kGruposRejilla; ++g) fases[static_cast<std::size_t>(g)] = TVP::Linea(memo, g).toStdString();
        min = vp_->CadenaMin->text().toStdString();
        avg = vp_->CadenaAvg->text().toStdString();
        max = vp_->CadenaMax->text().toStdString();
    }
    // CabecerasColumnas turns the three leading headers, the five group names and the Min/Avg/Max
    // words into one caption per column.
    const FilaRejilla cabecera = CabecerasColumnas(cabeceras, fases, min, avg, max);
    for (int c = 0; c < kColumnasRejilla; ++c) {
        Rejilla->horizontalHeaderItem(c)->setText(QString::fromStdString(cabecera[static_cast<std::size_t>(c)]));
        // Columns 0 to 2 take their own widths from kAnchos, and every later column takes the
        // group width.
        Rejilla->setColumnWidth(c, c < 3 ? kAnchos[c] : kAnchoGrupo);
    }
    // The Duration box carries the same caption as the Duration column it hides.
    CheckDuration->setText(QString::fromStdString(cabeceras[2]));
    QCheckBox* const grupos[] = {CheckPhase1, CheckPhase2, CheckPhase3, CheckNeutral, CheckTotal};
    for (int g = 0; g < kGruposRejilla; ++g) grupos[g]->setText(QString::fromStdString(fases[static_cast<std::size_t>(g)]));
    // Scrolls the groups back to the leftmost one.
    Rejilla->horizontalScrollBar()->setValue(0);

    // Unchecking a box stands for its click: its columns are hidden.
    const GruposRejilla estado = GruposDesactivados(Configuracion);
    // Only groups the configuration disables are touched, and they are also greyed out; every
    // other group keeps whatever check state it already had.
    for (int g = 0; g < kGruposRejilla; ++g) {
        if (!estado.desactivado[static_cast<std::size_t>(g)]) continue;
        grupos[g]->setChecked(false);
        grupos[g]->setEnabled(false);
        CheckGrupoRejillaClick(grupos[g]);
    }
    // A forced neutral overrides a disabled one: the N box is checked and enabled again and its
    // three columns are shown.
    if (estado.neutroForzado) {
        CheckNeutral->setChecked(true);
        CheckNeutral->setEnabled(true);
        CheckGrupoRejillaClick(CheckNeutral);
    }
    // Re-run after the column widths and hidden columns have changed.
    static_cast<RejillaDatos*>(Rejilla)->AjustaFijas();
}

// Hides the box's columns when it is unchecked and shows them when it is checked. The Duration box
// owns column 2, and each phase box owns the three adjacent columns starting at
// PrimeraColumnaGrupo of its group.
void TVen1::CheckGrupoRejillaClick(QCheckBox* caja) {
    const QCheckBox* const grupos[] = {CheckPhase1, CheckPhase2, CheckPhase3, CheckNeutral, CheckTotal};
    const bool oculta = !caja->isChecked();
    if (caja == CheckDuration) {
        Rejilla->setColumnHidden(2, oculta);
        return;
    }
    for (int g = 0; g < kGruposRejilla; ++g) {
        // Only the group whose box was clicked changes; a box that matches no group changes
        // nothing.
        if (grupos[g] != caja) continue;
        for (int c = PrimeraColumnaGrupo(g); c < PrimeraColumnaGrupo(g) + 3; ++c) Rejilla->setColumnHidden(c, oculta);
    }
}

// Writes the rows LlenaRejilla builds for the records starting at the scroll bar's value, then
// blanks the rows below them. The column argument picks the current cell's column, and 0 stands
// for the last column.
void TVen1::RellenaRejilla(int column) {
    const int visibles = FilasVisiblesRejilla();
    // The scroll bar's value is the index of the first record shown.
    const LlenadoRejilla llenado = LlenaRejilla(Registros, BarraRejilla->value(), visibles, ContextoRejilla());
    const int filas = Rejilla->rowCount();
    // A cell's text is set only when it differs, so an unchanged cell raises no change
    // notification or repaint.
    const auto escribe = [this](int fila, int c, const std::string& texto) {
        QTableWidgetItem* item = Rejilla->item(fila, c);
        const QString q = QString::fromStdString(texto);
        if (item->text() != q) item->setText(q);
    };
    int f = 0;
    // Built rows are written only up to the grid's row count; any extra rows from LlenaRejilla are
    // dropped.
    for (; f < static_cast<int>(llenado.filas.size()) && f < filas; ++f) {
        for (int c = 0; c < kColumnasRejilla; ++c) escribe(f, c, llenado.filas[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)]);
    }
    // The rows left below, to the one under the last whole row, never past the grid's last row.
    for (; f <= visibles && f < filas; ++f) {
        // For example, with 20 whole rows and 15 built rows, rows 15 to 20 are blanked, row 20
        // being the partly visible one, and rows from 21 on are left as they are.
        for (int c = 0; c < kColumnasRejilla; ++c) escribe(f, c, {});
    }
    // The current cell moves without scrolling the groups sideways: a refill leaves them where the
    // user put them (at first the leftmost group, next to the fixed columns).
    const int fila = std::max(Rejilla->currentRow(), 0);
    const int lateral = Rejilla->horizontalScrollBar()->value();
    // setCurrentCell scrolls the view to make the cell visible; the horizontal offset saved above
    // is put back right after.
    Rejilla->setCurrentCell(fila, column == 0 ? kUltimaColumna : column);
    Rejilla->horizontalScrollBar()->setValue(lateral);
    // Filled on every layout and page change too: the page is drawn from the rows it shows now.
    dibujada_[kHojaRejilla] = EntradasDe(kHojaRejilla);
}

int TVen1::UltimaPosicionRejilla() const {
    // The free function of the same name works it out from the records, the number of whole rows
    // and the row context.
    return lumetra::charts::UltimaPosicionRejilla(Registros, FilasVisiblesRejilla(), ContextoRejilla());
}

// Resets the scroll bar's maximum only when the count of whole rows differs from the one
// remembered in recordadas, which is updated in place. For example, remembered 30 and now 28 gives
// a maximum recomputed for 28 rows.
void TVen1::AjustaRangoRejilla(int& recordadas) {
    const int n = FilasVisiblesRejilla();
    if (n == recordadas) return;
    recordadas = n;
    // The last position shows the last record's rows on the grid's last whole row.
    const QSignalBlocker bloqueo(BarraRejilla);
    BarraRejilla->setMaximum(UltimaPosicionRejilla());
}

// Presents the grid from the start. Headers and hidden columns come first, then a range with value
// 0 set without signals, then rows from record 0 with the current cell in the last column.
void TVen1::PresentaRejilla() {
    PreparaRejilla();
    {
        const QSignalBlocker bloqueo(BarraRejilla);
        BarraRejilla->setRange(0, UltimaPosicionRejilla());
        BarraRejilla->setValue(0);
    }
    RellenaRejilla(0);
}

// Moves the grid to ScrollPos, a record index, and derives the time span Inicio to Fin, of length
// Intervalo, from that record's time.
void TVen1::BarraRejillaScroll(int ScrollPos) {
    const auto total = Registros.size();
    // A recording whose rows all fit the grid scrolls nowhere, an empty one neither.
    if (ScrollPos == BarraRejilla->value() || total == 0 || UltimaPosicionRejilla() == 0) return;
    // A position outside the records, such as -1 from the wheel at the top, keeps the old Inicio;
    // setValue below then clamps the bar to its range.
    if (ScrollPos >= 0 && static_cast<std::size_t>(ScrollPos) < total) Inicio = Registros[static_cast<std::size_t>(ScrollPos)]->Tiempo;
    Fin = Inicio + Intervalo;
    // A span that runs past the last record is pulled back to end on it. With Intervalo 1, Inicio
    // 10 and the last record at 10.5, Fin becomes 10.5 and Inicio becomes 9.5.
    if (const TDateTime ultimo = Registros.back()->Tiempo; Fin > ultimo) {
        Fin = ultimo;
        Inicio = Fin - Intervalo;
    }
    {
        // Blocked so that setting the value notifies no listener.
        const QSignalBlocker bloqueo(BarraRejilla);
        BarraRejilla->setValue(ScrollPos);
    }
    // The day selectors and PosicionaBarraDespl follow the new span before the grid is refilled.
    SincronizaSelectoresDia();
    PosicionaBarraDespl();
    // The other pages show the new span when they are next shown.
    RellenaRejilla(Rejilla->currentColumn());
}

// Moves the records forward by one; RejillaDatos calls this through its Rueda hook.
void TVen1::RejillaMouseWheelDown() {
    BarraRejillaScroll(BarraRejilla->value() + 1);
    // The highlighted row stays where it is while the records move, except on the first row,
    // which the wheel moves down by one.
    if (Rejilla->currentRow() == 0) Rejilla->setCurrentCell(std::min(1, Rejilla->rowCount() - 1), Rejilla->currentColumn());
}

void TVen1::RejillaMouseWheelUp() {
    BarraRejillaScroll(BarraRejilla->value() - 1);
    const int ultima = Rejilla->rowCount() - 1;
    // The mirror of the wheel-down case: on the last row, the highlight moves up by one.
    if (Rejilla->currentRow() == ultima) Rejilla->setCurrentCell(ultima - 1, Rejilla->currentColumn());
}

// Only the Up and Down keys move the records, by one each; other keys do nothing here.
void TVen1::RejillaKeyDown(int key) {
    if (key == Qt::Key_Up) BarraRejillaScroll(BarraRejilla->value() - 1);
    if (key == Qt::Key_Down) BarraRejillaScroll(BarraRejilla->value() + 1);
}
