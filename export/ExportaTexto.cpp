/*
 * Writes the text export in one pass over the records. Escritor gathers the cells of the records
 * that share a time stamp into per-box buffers, or per-order buffers for boxes with orders, and
 * Fila writes them in column order as one row, filling unfilled boxes with empty cells.
 * EscribeExportacion uses the next record's time to decide whether the current record closes a
 * row, and writes event lines instead when the Events box is checked. The selection rule fixed at
 * construction narrows which boxes make a row and which rows are written.
 */
#include "ExportaTexto.h"

#include <string_view>
#include <vector>

#include "FormatoExportar.h"

namespace lumetra::exportar {
namespace {

// Indexes of the boxes that the flicker and single-phase THD selection rules test.
constexpr int kCajaPst = 28, kCajaPlt = 29, kCajaTHDV = 35, kCajaArmonicosV = 38;

// The one or two boxes that take the cells of each record kind.
struct CajasDeClase {
    // -1 marks an unused slot; a kind that no box takes keeps both, and Exportable is then false.
    int cajas[2] = {-1, -1};
};

// Indexed by the kind as unsigned char, so every char value has a slot; the first box of a kind
// fills slot 0 and the next one slot 1, in box order.
std::array<CajasDeClase, 256> TablaCajasDeClase() {
    std::array<CajasDeClase, 256> tabla{};
    for (int caja = 0; caja < kCajaEventos; ++caja) {
        CajasDeClase& c = tabla[static_cast<unsigned char>(Caja(caja).clase)];
        c.cajas[c.cajas[0] < 0 ? 0 : 1] = caja;
    }
    return tabla;
}

// Which rule decides when a row is written.
enum class Seleccion { Flicker, THDMonofasico, General };

// Flicker needs Pst or Plt checked and nothing else, the Events box included; single-phase THD
// further needs configuration type '1'. Pst and THDV checked together give General.
Seleccion TipoSeleccion(const Exportacion& e) {
    Marcadas otras = e.marcadas;
    otras.reset(kCajaPst);
    otras.reset(kCajaPlt);
    if ((e.marcadas[kCajaPst] || e.marcadas[kCajaPlt]) && otras.none()) return Seleccion::Flicker;
    otras = e.marcadas;
    otras.reset(kCajaTHDV);
    otras.reset(kCajaArmonicosV);
    if (e.cfg.Tipo == '1' && (e.marcadas[kCajaTHDV] || e.marcadas[kCajaArmonicosV]) && otras.none())
        return Seleccion::THDMonofasico;
    return Seleccion::General;
}

class Escritor {
public:
    // Per box it precomputes the listed channels, the empty-cell count and the order range; each
    // order buffer list is sized to the range's end, so an order n indexes it directly.
    Escritor(Salida& salida, const Exportacion& e)
        : salida_(salida), out_(salida.texto()), e_(e), porClase_(TablaCajasDeClase()), seleccion_(TipoSeleccion(e)) {
        for (int caja = 0; caja < kCajaEventos; ++caja) {
            const auto i = static_cast<std::size_t>(caja);
            canales_[i] = CanalesCaja(caja, e);
            celdas_[i] = CeldasPorBloque(caja, e);
            rangos_[i] = OrdenesCaja(caja, e.cfg.Tipo, e.marcadas);
            if (Caja(caja).ordenes != Ordenes::Ninguna) ordenes_[i].resize(static_cast<std::size_t>(rangos_[i].fin));
        }
        // cajasFila_ sets the column order of a row; the two narrow selections use only their own
        // two boxes.
        switch (seleccion_) {
            case Seleccion::Flicker: cajasFila_ = {kCajaPst, kCajaPlt}; break;
            case Seleccion::THDMonofasico: cajasFila_ = {kCajaTHDV, kCajaArmonicosV}; break;
            case Seleccion::General:
                for (int caja = 0; caja < kCajaEventos; ++caja) cajasFila_.push_back(caja);
                break;
        }
    }

    void Cabecera() {
        EscribeCabecera(out_, e_);
        salida_.Pieza();
    }

    // A record fills only the checked boxes of its kind.
    void AnadeCeldas(const BaseEvent& r) {
        for (int caja : porClase_[static_cast<unsigned char>(r.Clase)].cajas) {
            if (caja >= 0 && e_.marcadas[static_cast<std::size_t>(caja)]) AnadeCeldasCaja(caja, r);
        }
    }

    // Kinds no box exports (screen pictures, the closing Info record, ...) give no row of their own.
    bool Exportable(char clase) const { return porClase_[static_cast<unsigned char>(clase)].cajas[0] >= 0; }
    void LineaEvento(const BaseEvent& r);
    // Writes the row gathered so far; `conTiempo`: it starts with CR LF and the time text of `t`.
    void Fila(bool conTiempo, TDateTime t);

private:
    std::string& Buffer(int caja) { return buffers_[static_cast<std::size_t>(caja)]; }
    // Value cells take three decimals with the export's decimal separator.
    void Celda(std::string& b, double v) {
        AnadeDecimales(b, v, 3, e_.formatos.decimalSeparator);
        b += '\t';
    }
    static void Vacias(std::string& b, int n) { b.append(static_cast<std::size_t>(n), '\t'); }

    void AnadeCeldasCaja(int caja, const BaseEvent& r);
    void CeldasMedida(int caja, const Medida& m);
    void CeldasEspectro(int caja, const Espectro& s);
    void EscribeCaja(int caja);
    bool HayDatos(int caja) const;

    Salida& salida_;
    std::string& out_;
    const Exportacion& e_;
    const std::array<CajasDeClase, 256> porClase_;
    const Seleccion seleccion_;
    std::array<FlagsCanal, kCajaEventos> canales_{};
    std::array<int, kCajaEventos> celdas_{};
    std::array<RangoOrdenes, kCajaEventos> rangos_{};
    std::array<std::string, kCajaEventos> buffers_;
    std::array<std::vector<std::string>, kCajaEventos> ordenes_;
    std::vector<int> cajasFila_;  // the boxes a row is made of, in column order
};

// Medida and Pst cells are appended, so records of the same kind at one time stamp add cells;
// Desequilibrio cells replace the earlier ones.
void Escritor::AnadeCeldasCaja(int caja, const BaseEvent& r) {
    if (const auto* m = dynamic_cast<const Medida*>(&r)) {
        CeldasMedida(caja, *m);
    } else if (const auto* s = dynamic_cast<const Espectro*>(&r)) {
        CeldasEspectro(caja, *s);
    } else if (const auto* p = dynamic_cast<const Pst*>(&r)) {
        std::string& b = Buffer(caja);
        for (int c = 0; c < kNumCanales; ++c) {
            if (!canales_[static_cast<std::size_t>(caja)][static_cast<std::size_t>(c)]) continue;
            if (p->Presente[static_cast<std::size_t>(c)]) Celda(b, p->Valor[static_cast<std::size_t>(c)]);
            else Vacias(b, 1);
        }
    } else if (const auto* d = dynamic_cast<const Desequilibrio*>(&r)) {
        std::string& b = Buffer(caja);  // one value per time stamp: replaces
        b.clear();
        // With the first channel absent, three empty cells keep the minimum, mean and maximum
        // columns.
        if (!d->Presente[0]) return Vacias(b, 3);
        Celda(b, d->Minimo);
        Celda(b, d->Medio);
        Celda(b, d->Maximo);
    }
}

void Escritor::CeldasMedida(int caja, const Medida& m) {
    std::string& b = Buffer(caja);
    if (Caja(caja).panel < 0) b.clear();  // the DC boxes hold one triple: replaces
    const FlagsCanal& canales = canales_[static_cast<std::size_t>(caja)];
    for (std::size_t c = 0; c < kNumCanales; ++c) {
        if (!canales[c]) continue;
        // An absent channel still takes its three columns.
        if (!m.Presente[c]) {
            Vacias(b, 3);
            continue;
        }
        Celda(b, m.Minimo[c]);
        Celda(b, m.Medio[c]);
        Celda(b, m.Maximo[c]);
    }
}

// Each order in the range gets one cell per listed channel in its own buffer; e.g. range 2 to 5
// with two channels listed fills orders 2, 3 and 4 with two cells each, empty where a spectrum
// ends before n.
void Escritor::CeldasEspectro(int caja, const Espectro& s) {
    const auto i = static_cast<std::size_t>(caja);
    const FlagsCanal& canales = canales_[i];
    for (int n = rangos_[i].primero; n < rangos_[i].fin; ++n) {
        std::string& b = ordenes_[i][static_cast<std::size_t>(n)];
        for (std::size_t c = 0; c < kNumCanales; ++c) {
            if (!canales[c]) continue;
            const std::vector<float>& valores = s.Valores[c];
            if (s.Presente[c] && static_cast<std::size_t>(n) < valores.size()) Celda(b, valores[static_cast<std::size_t>(n)]);
            else Vacias(b, 1);
        }
    }
}

// A box has data when checked and any of its buffers holds cells; only the narrow selections ask
// this.
bool Escritor::HayDatos(int caja) const {
    const auto i = static_cast<std::size_t>(caja);
    if (!e_.marcadas[i]) return false;
    if (!buffers_[i].empty()) return true;
    for (const std::string& b : ordenes_[i])
        if (!b.empty()) return true;
    return false;
}

// The box's cells, or empty cells for its columns; then the box is empty again.
void Escritor::EscribeCaja(int caja) {
    const auto i = static_cast<std::size_t>(caja);
    // An unfilled buffer writes celdas_[i] tabs so the row keeps the header's columns; the buffer
    // is emptied after writing.
    const auto escribe = [this, i](std::string& b) {
        if (b.empty()) Vacias(out_, celdas_[i]);
        else out_ += b;
        b.clear();
    };
    if (Caja(caja).ordenes == Ordenes::Ninguna) return escribe(buffers_[i]);
    for (int n = rangos_[i].primero; n < rangos_[i].fin; ++n) escribe(ordenes_[i][static_cast<std::size_t>(n)]);
}

void Escritor::Fila(bool conTiempo, TDateTime t) {
    // A flicker or single-phase THD selection writes only the time stamps of its own records.
    if (seleccion_ != Seleccion::General && !HayDatos(cajasFila_[0]) && !HayDatos(cajasFila_[1])) return;
    if (conTiempo) {
        out_ += "\r\n";
        AnadeTiempo(out_, t, e_.formatos);
    }
    // The tab after the time text; a row without time starts with it as well.
    out_ += '\t';
    for (int caja : cajasFila_)
        if (e_.marcadas[static_cast<std::size_t>(caja)]) EscribeCaja(caja);
    // Every buffer is emptied so no cell carries over to the next time stamp.
    for (std::string& b : buffers_) b.clear();
    for (auto& o : ordenes_)
        for (std::string& b : o) b.clear();
    salida_.Pieza();
}

// One line per event: time, kind text, duration, then a cell for each channel in eventosCanales:
// the record's own channel gets celdaPropia, the others get `otra`, and a transient writes its
// text in each channel it holds.
void Escritor::LineaEvento(const BaseEvent& r) {
    const TextosExportar& x = e_.textos;
    const FlagsCanal& flags = e_.eventosCanales;
    int propio = -1;
    std::string tipo, duracion = "\t", celdaPropia;
    const auto valor = [this](double v) {
        std::string s;
        Celda(s, v);
        return s;
    };
    std::string_view otra = "\t";
    if (const auto* d = dynamic_cast<const Dip*>(&r)) {
        propio = d->Canal;
        const bool pico = r.Clase == 'P';
        // Channel 4 and up picks the current texts; kind 'P' picks the rising one of each pair.
        tipo = propio >= 4 ? (pico ? x.CadenaHighCurrent : x.CadenaLowCurrent) : (pico ? x.CadenaSwell : x.CadenaDip);
        duracion = TextoDuracion(d->Duracion);
        celdaPropia = valor(d->Valor);
        otra = "#\t";
    } else if (const auto* in = dynamic_cast<const Interrupcion*>(&r)) {
        propio = in->Canal;
        const bool sinMedidas = r.Clase == 'j';
        tipo = sinMedidas ? x.CadenaNoMeasurements : x.CadenaInterruption;
        duracion = TextoDuracion(in->Duracion);
        // The own-channel cell is a zero; an interruption under configuration type '1' gets two
        // zero cells.
        celdaPropia = !sinMedidas && e_.cfg.Tipo == '1' ? "0\t0\t" : "0\t";
    } else if (const auto* s = dynamic_cast<const VRT*>(&r)) {
        propio = s->Canal;
        // Rapid voltage changes on channel 4 and up write no line.
        if (propio >= 4) return;
        tipo = x.CadenaRapidVoltageChange;
        celdaPropia = valor(s->Valor);
        otra = "#\t";
    } else if (!dynamic_cast<const Transitorio*>(&r)) {
        return;  // RMS profiles write no line
    }
    // A transient leaves tipo unused and duracion as one empty cell.
    const auto* transitorio = dynamic_cast<const Transitorio*>(&r);
    AnadeTiempo(out_, r.Tiempo, e_.formatos);
    out_ += '\t';
    out_ += transitorio != nullptr ? x.CadenaTransient : tipo;
    out_ += '\t';
    out_ += duracion;
    for (int c = 0; c < kNumCanales; ++c) {
        if (!flags[static_cast<std::size_t>(c)]) continue;
        if (transitorio != nullptr) {
            if (transitorio->Presente[static_cast<std::size_t>(c)]) out_ += x.CadenaTransient;
            out_ += '\t';
        } else {
            out_ += c == propio ? std::string_view(celdaPropia) : otra;
        }
    }
    out_ += "\r\n";
    salida_.Pieza();
}

}  // namespace

bool EsEvento(char clase) { return clase != '\0' && std::string_view("DIPRSTj").find(clase) != std::string_view::npos; }

// Runs the records in list order; the progress callback can stop the export at any record.
bool EscribeExportacion(Salida& salida, const ListaRegistros& registros, TDateTime inicio, TDateTime fin,
                        const Exportacion& e, const Avance& avance) {
    Escritor escritor(salida, e);
    escritor.Cabecera();
    const bool eventos = e.marcadas[kCajaEventos];
    // With Events checked neither time leaves zero, so only the last record closes a row.
    TDateTime tiempoFila = 0, siguiente = 0, tiempoPendiente = 0;
    bool pendiente = false;  // a record of the span added to the row that is not written yet
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (!Sigue(avance, i, i, registros.size())) return false;
        const BaseEvent& r = *registros[i];
        const bool esEvento = EsEvento(r.Clase);
        // Event records never set the row time, so an event between records of one time stamp does
        // not split their row.
        if (!esEvento && !eventos) tiempoFila = r.Tiempo;
        bool cierra = i + 1 == registros.size();
        if (!cierra) {
            const BaseEvent& proximo = *registros[i + 1];
            if (!EsEvento(proximo.Clase) && !eventos) siguiente = proximo.Tiempo;
            // A record closes its row when the next non-event record is later: times 10, 10, 12
            // close after the second record, not the first.
            cierra = siguiente > tiempoFila;
        }
        const bool enSpan = r.Tiempo >= inicio && r.Tiempo <= fin;
        // Event lines are written as they are met, between the rows.
        if (enSpan && esEvento && eventos) escritor.LineaEvento(r);
        if (enSpan && !esEvento && escritor.Exportable(r.Clase)) {
            escritor.AnadeCeldas(r);
            // A pending row only matters without Events checked; its time is that of the last
            // record added.
            pendiente = !eventos;
            tiempoPendiente = r.Tiempo;
        }
        if (!cierra) continue;
        if (eventos) {
            // With Events checked the closing row has no time and is written only when the closing
            // record is in the span.
            if (enSpan) escritor.Fila(false, 0);
        } else if (pendiente) {
            // Also when the closing record lies outside the span: the span's last row is kept.
            escritor.Fila(true, tiempoPendiente);
            pendiente = false;
        }
    }
    // Each row starts with its own CR LF, so nothing follows the last row.
    salida.Termina();
    return true;
}

}  // namespace lumetra::exportar
