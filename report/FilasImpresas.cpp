/*
 * Turns one recorded measurement or event into the rows of a printed report, each row a list of
 * texts paired with the x at which they print. FilasImpresasDe makes a fresh Filas per record, and
 * Filas::De picks a builder from the record's class character and its dynamic type. Each builder
 * writes its rows through a Fila: the label first, then a step past the optional Duration column,
 * then groups of three columns (minimum, mean, maximum) for the ticked channel groups, all in
 * multiples of the column width c. Whether a value prints also depends on the view's panel flags
 * and exponents and on the device type character. DuracionImpresa and TiempoImpreso format
 * durations and timestamps for these rows.
 */
#include "FilasImpresas.h"

#include <cmath>


namespace lumetra::informe {

namespace {

using charts::TextosFilas;

// Truncates toward zero, so fractional positions such as 1.5 * c lose their fraction.
int Trunc(double v) { return static_cast<int>(v); }

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// One row being written: texts at a moving x, in the column width of the printout.
class Fila {
public:
    // The label starts two and a half columns in, with integer halving: c = 100 gives 250, and c =
    // 101 gives 50 + 202 = 252.
    explicit Fila(const ColumnasImpresas& col) : col_(col), c_(col.c), etiqueta_(col.c / 2 + 2 * col.c) {}

    int c() const { return c_; }
    bool Grupo(int g) const { return col_.grupos[U(g)]; }

    void Etiqueta(std::string texto) {
        x_ = etiqueta_;
        Pon(x_, std::move(texto));
    }
    // The measured-value rows print nothing in the Duration column; `mitad` columns (in halves
    // of c) are skipped without it, `conDuracion` columns with it.
    void PasoMedida(double mitad = 1.5, int conDuracion = 3) {
        // With c = 100 the first group starts at 250 + 300 = 550 with a Duration column and at 250
        // + 150 = 400 without. PF5's 2.5 and 4 shift both cases by one column.
        x_ = col_.duracion ? etiqueta_ + conDuracion * c_ : Trunc(etiqueta_ + mitad * c_);
    }
    // The event rows print their duration, then move on by `avance` columns from there.
    void PasoEvento(const std::string& duracion, double avance) {
        if (col_.duracion) {
            // Etiqueta left x_ at the label, so without a Duration column the step starts there.
            // With c = 100 and the column, the duration prints at 400, a dip then moves 1.5
            // columns to 550 (the first group's minimum column) and a swell 3.5 columns to 750
            // (its maximum column).
            x_ = Trunc(etiqueta_ + 1.5 * c_);
            Pon(x_, duracion);
        }
        x_ = Trunc(x_ + avance * c_);
    }
    void Avanza(int columnas) { x_ += columnas * c_; }
    // A group of three columns; an empty text leaves its column empty.
    void Tres(std::string min, std::string medio, std::string max) {
        Pon(x_, std::move(min));
        Pon(x_ + c_, std::move(medio));
        Pon(x_ + 2 * c_, std::move(max));
        x_ += 3 * c_;
    }
    void Vacio() { x_ += 3 * c_; }
    // A group that prints one text in its mean column.
    void Medio(std::string texto) {
        x_ += c_;
        Pon(x_, std::move(texto));
        x_ += 2 * c_;
    }
    void Pon(int x, std::string texto) {
        // Empty texts are dropped while callers still advance x, which is how a group leaves a
        // column blank.
        if (!texto.empty()) textos_.push_back({x, std::move(texto)});
    }
    int x() const { return x_; }
    // Moves the texts out, so a Fila gives its row once.
    FilaImpresa Toma() { return std::move(textos_); }

private:
    const ColumnasImpresas& col_;
    int c_;
    int etiqueta_;
    int x_ = 0;
    FilaImpresa textos_;
};

// Collects the rows of one record in filas_, which De moves out at the end. Each Filas therefore
// serves a single record, as FilasImpresasDe uses it.
class Filas {
public:
    Filas(const ContextoImpreso& ctx, const ColumnasImpresas& col) : ctx_(ctx), col_(col) {}

    std::vector<FilaImpresa> De(const BaseEvent& r);

private:
    const EstadoPanel& Panel(int p) const { return ctx_.vista.Paneles[U(p)]; }
    bool Muestra(int p, int canal) const { return Panel(p).Visible[U(canal)]; }
    int Exponente(int p, int tabla, int canal) const { return Panel(p).Exponente[U(tabla)][U(canal)]; }
    const TextosFilas& T() const { return ctx_.textos; }

    std::string Numero(double v) const { return FormatoNumero("0.###", v, ctx_.formatos); }
    std::string Escalado(double v, int e, const std::string& unidad) const {
        return charts::TextoEscalado(v, e, unidad, ctx_.formatos);
    }

    Fila Nueva(std::string etiqueta) const {
        Fila f(col_);
        f.Etiqueta(std::move(etiqueta));
        return f;
    }
    // Builders end here even when no group printed, so such a row holds only its label, and for
    // events the duration.
    void Termina(Fila& f) { filas_.push_back(f.Toma()); }

    void FilasMedida(const Medida& m);
    void FilasDistorsion(const Medida& m);
    void FilaDistorsionW(const Medida& m);
    void FilaFasesYTotal(const Medida& m);
    void FilaFrecuencia(const Desequilibrio& d);
    void FilaDesequilibrio(const Desequilibrio& d, const std::string& etiqueta);
    void FilaFlicker(const Pst& p, const std::string& etiqueta);
    void FilaMains(const Medida& m, const std::string& etiqueta);
    void FilaFactorK(const Medida& m);
    void FilaFaseArmonicosW(const Espectro& e);
    void FilaTransitorio();
    void FilaEvento(const BaseEvent& r, TDateTime duracion, int canal, const float* valor);
    void FilaSinMedidas(TDateTime duracion);

    const ContextoImpreso& ctx_;
    const ColumnasImpresas& col_;
    std::vector<FilaImpresa> filas_;
};

// ---- the two-row kinds ---------------------------------------------------------------------------

struct DosFilasDe {
    char clase;
    const std::int32_t ContadoresRegistros::*numV;
    const std::int32_t ContadoresRegistros::*numA;
    const char* prefijo[2];  // "V " and "A " before the crest factor caption
    const std::string TextosFilas::*etiqueta[2];
    int tabla;           // exponent table of the Voltage and Amps panel
    bool unidadCanal;    // "V"/"A" of the channel, else the record's unit
};

// Looked up by class character; a class missing here falls through to the later branches of De.
constexpr DosFilasDe kDosFilas[] = {
    {'M', &ContadoresRegistros::NumMedidaV, &ContadoresRegistros::NumMedidaA, {"", ""},
     {&TextosFilas::Tension, &TextosFilas::Corriente}, 0, true},
    {'Q', &ContadoresRegistros::NumMedidaPeakV, &ContadoresRegistros::NumMedidaPeakA, {"", ""},
     {&TextosFilas::TensionPico, &TextosFilas::CorrientePico}, 1, true},
    {'G', &ContadoresRegistros::NumMedidaHalfCycleV, &ContadoresRegistros::NumMedidaHalfCycleA, {"", ""},
     {&TextosFilas::TensionHalf, &TextosFilas::CorrienteHalf}, 2, true},
    {'J', &ContadoresRegistros::NumMedidaCrestFactorV, &ContadoresRegistros::NumMedidaCrestFactorA, {"V ", "A "},
     {&TextosFilas::CrestFactor, &TextosFilas::CrestFactor}, 0, false},
    {'m', &ContadoresRegistros::NumMedidaDCV, &ContadoresRegistros::NumMedidaDCA, {"", ""},
     {&TextosFilas::TensionDC, &TextosFilas::CorrienteDC}, 0, true},
    {'d', &ContadoresRegistros::NumMedidaFundV, &ContadoresRegistros::NumMedidaFundA, {"", ""},
     {&TextosFilas::TensionFundam, &TextosFilas::CorrienteFundam}, 4, true},
};

const DosFilasDe* DosFilasDeClase(char clase) {
    for (const DosFilasDe& d : kDosFilas) {
        if (d.clase == clase) return &d;
    }
    return nullptr;
}

void Filas::FilasMedida(const Medida& m) {
    // Dereferenced unchecked: De only calls this after DosFilasDeClase found the class.
    const DosFilasDe& d = *DosFilasDeClase(m.Clase);
    const bool mitad = m.Clase == 'G';
    for (int fila = 0; fila < 2; ++fila) {
        // Row 0 is the voltages on channels 0 to 3, row 1 the currents on 4 to 7; a row whose view
        // counter is zero is left out.
        if (ctx_.vista.*(fila == 0 ? d.numV : d.numA) == 0) continue;
        Fila f = Nueva(d.prefijo[fila] + T().*d.etiqueta[fila]);
        f.PasoMedida();
        for (int g = 0; g < 4; ++g) {
            const int canal = g + 4 * fila;
            bool marcado = f.Grupo(g);
            // Half-cycle values: the second voltage stands under the neutral box too, and an
            // RQM620's currents keep the places of its wiring.
            if (mitad && fila == 0 && g == 1) marcado = marcado || (f.Grupo(3) && !f.Grupo(1));
            // On an RQM620 (type '1') the fourth current never prints, and the second and third
            // current jump 6 and 3 columns right of where the groups before them end.
            if (mitad && fila == 1 && ctx_.tipo == '1') {
                if (g == 3) continue;
                if (marcado) f.Avanza(g == 1 ? 6 : g == 2 ? 3 : 0);
            }
            if (!marcado) continue;
            // An absent channel still takes its three columns, so the groups after it stay under
            // their headings.
            if (!m.Presente[U(canal)]) {
                f.Vacio();
                continue;
            }
            // Every two-row kind takes its exponent from the Voltage and Amps panel, in the table
            // the class names; the crest factor uses the record's unit instead of the channel's.
            const int e = Exponente(kPanelTension, d.tabla, canal);
            const std::string unidad = d.unidadCanal ? m.UnidadesCanal(canal) : m.Unidades();
            f.Tres(Escalado(m.Minimo[U(canal)], e, unidad), Escalado(m.Medio[U(canal)], e, unidad),
                   Escalado(m.Maximo[U(canal)], e, unidad));
        }
        Termina(f);
    }
}

// ---- the one-row kinds ---------------------------------------------------------------------------

void Filas::FilasDistorsion(const Medida& m) {
    const std::string unidad = m.Unidades();
    for (int fila = 0; fila < 2; ++fila) {
        const bool tension = fila == 0;
        if ((tension ? ctx_.vista.NumDistorsionV : ctx_.vista.NumDistorsionA) == 0) continue;
        Fila f = Nueva(tension ? "THD V" : "THD A");
        f.PasoMedida();
        // An RQM620 records only the mean of its voltage distortion.
        const bool soloMedio = tension && ctx_.tipo == '1';
        for (int g = 0; g < 4; ++g) {
            const int canal = g + 4 * fila;
            // Unticked, hidden or absent groups are skipped without moving x, so the next printed
            // group takes their place.
            if (!f.Grupo(g) || !Muestra(kPanelDistorsion, canal) || !m.Presente[U(canal)]) continue;
            const std::string medio = Numero(m.Medio[U(canal)]) + unidad;
            if (soloMedio) {
                // Empty minimum and maximum texts leave those columns blank while the mean keeps
                // its place.
                f.Tres({}, medio, {});
            } else {
                f.Tres(Numero(m.Minimo[U(canal)]) + unidad, medio, Numero(m.Maximo[U(canal)]) + unidad);
            }
        }
        Termina(f);
    }
}

void Filas::FilaDistorsionW(const Medida& m) {
    const std::string unidad = m.Unidades();
    Fila f = Nueva("THD W");
    f.PasoMedida();
    for (int g = 0; g < 4; ++g) {
        // Power distortion channels 0 to 3 line up with groups 0 to 3.
        if (!f.Grupo(g) || !Muestra(kPanelDistorsionW, g) || !m.Presente[U(g)]) continue;
        f.Tres(Numero(m.Minimo[U(g)]) + unidad, Numero(m.Medio[U(g)]) + unidad, Numero(m.Maximo[U(g)]) + unidad);
    }
    Termina(f);
}

// Powers, power factors and energies: the phases and the total (channel 3) in one row.
struct FasesYTotalDe {
    char clase;
    const std::string TextosFilas::*etiqueta;
    int panel;
    bool escalado;  // scaled with a prefix and the unit, else the plain number
};

constexpr FasesYTotalDe kFasesYTotal[] = {
    {'W', &TextosFilas::PActiva, kPanelPotencia, true},
    {'V', &TextosFilas::PReactiva, kPanelPotencia, true},
    {'C', &TextosFilas::SPower, kPanelPotencia, true},
    {'e', &TextosFilas::DPotencia, kPanelPotencia, true},
    {'1', &TextosFilas::FactorPotencia, kPanelPotencia, false},
    {'2', &TextosFilas::DFactorPotencia, kPanelPotencia, false},
    {'3', &TextosFilas::CosPhi, kPanelPotencia, false},
    {'w', &TextosFilas::EActiva, kPanelEnergia, true},
    {'8', &TextosFilas::EAparente, kPanelEnergia, true},
    {'v', &TextosFilas::EReactiva, kPanelEnergia, true},
};

const FasesYTotalDe* FasesYTotalDeClase(char clase) {
    for (const FasesYTotalDe& d : kFasesYTotal) {
        if (d.clase == clase) return &d;
    }
    return nullptr;
}

void Filas::FilaFasesYTotal(const Medida& m) {
    // Dereferenced unchecked: De only calls this after FasesYTotalDeClase found the class.
    const FasesYTotalDe& d = *FasesYTotalDeClase(m.Clase);
    Fila f = Nueva(T().*d.etiqueta);
    f.PasoMedida();
    // Energy counters: an M640 or G6x keeps only the mean, a Q58 only the maximum.
    const bool energia = d.panel == kPanelEnergia;
    const bool conMin = !energia || (ctx_.tipo != 'F' && ctx_.tipo != '4' && ctx_.tipo != '3');
    const bool conMedio = !energia || ctx_.tipo != '3';
    const bool conMax = !energia || (ctx_.tipo != 'F' && ctx_.tipo != '4');
    // Channel 3 carries the total and prints when either the neutral box or the total box is
    // ticked.
    const bool neutro = f.Grupo(3), total = f.Grupo(4);
    for (int g = 0; g < 4; ++g) {
        const bool deseado = g < 3 ? f.Grupo(g) : (neutro || total);
        if (!deseado) continue;
        if (g == 3 && neutro && total) f.Avanza(3);  // the total under the Total headings
        // An absent or hidden channel takes no columns, though the total's three-column move above
        // has already been made.
        if (!m.Presente[U(g)] || !Muestra(d.panel, g)) continue;
        const int e = Exponente(d.panel, 0, g);
        // A value the device does not keep becomes an empty text, so Tres leaves that column blank
        // but still moves on. Power and power factor rows always print all three.
        const auto texto = [&](double v, bool con) {
            if (!con) return std::string();
            return d.escalado ? Escalado(v, e, m.Unidades()) : Numero(v);
        };
        f.Tres(texto(m.Minimo[U(g)], conMin), texto(m.Medio[U(g)], conMedio), texto(m.Maximo[U(g)], conMax));
    }
    Termina(f);
}

void Filas::FilaFrecuencia(const Desequilibrio& d) {
    Fila f = Nueva(T().Frecuencia);
    f.PasoMedida();
    // Frequency is a single value per record, so only Presente[0] is checked and the same three
    // numbers may print twice.
    const bool hay = d.Presente[0];
    const std::string u = d.Unidades();
    const auto tres = [&] { f.Tres(Numero(d.Minimo) + u, Numero(d.Medio) + u, Numero(d.Maximo) + u); };
    if (f.Grupo(0) && hay && (Muestra(kPanelTension, 0) || Muestra(kPanelPotencia, 0))) tres();
    // A Q58 also shows its frequency under the Total headings.
    if (ctx_.tipo == '3' && f.Grupo(4) && hay && Muestra(kPanelTension, 4)) tres();
    Termina(f);
}

void Filas::FilaDesequilibrio(const Desequilibrio& d, const std::string& etiqueta) {
    Fila f = Nueva(etiqueta);
    f.PasoMedida();
    // The values stand in the Total group's place, whether that box is ticked or not.
    for (int g = 0; g < 4; ++g) {
        if (f.Grupo(g)) f.Avanza(3);
    }
    // Unbalance is one value, shown when either the Voltage and Amps or the Power panel shows
    // channel 0.
    if (d.Presente[0] && (Muestra(kPanelTension, 0) || Muestra(kPanelPotencia, 0))) {
        const std::string u = d.Unidades();
        f.Tres(Numero(d.Minimo) + u, Numero(d.Medio) + u, Numero(d.Maximo) + u);
    }
    Termina(f);
}

void Filas::FilaFlicker(const Pst& p, const std::string& etiqueta) {
    Fila f = Nueva(etiqueta);
    // PF5 stands one column further right: in the maximum column of each group.
    if (p.Clase == '5') {
        f.PasoMedida(2.5, 4);
    } else {
        f.PasoMedida();
    }
    for (int g = 0; g < kGruposImpresos; ++g) {
        // Each printed group puts its value in its second column; unticked, absent or hidden
        // groups take no columns.
        if (f.Grupo(g) && p.Presente[U(g)] && Muestra(kPanelFlicker, g)) f.Medio(Numero(p.Valor[U(g)]));
    }
    Termina(f);
}

void Filas::FilaMains(const Medida& m, const std::string& etiqueta) {
    Fila f = Nueva(T().Signaling + " " + etiqueta);
    f.PasoMedida();
    for (int g = 0; g < 4; ++g) {
        if (!f.Grupo(g)) continue;
        // A ticked group hidden on the Mains panel takes no columns, while an absent one keeps its
        // three.
        if (Muestra(kPanelMains, g)) {
            if (m.Presente[U(g)]) {
                const int e = Exponente(kPanelMains, 0, g);
                const std::string u = m.Unidades();
                f.Tres(Escalado(m.Minimo[U(g)], e, u), Escalado(m.Medio[U(g)], e, u), Escalado(m.Maximo[U(g)], e, u));
            } else {
                f.Vacio();
            }
        }
        // After the third phase three columns are skipped whether ticked or not, so channel 3
        // prints one group further right.
        if (g == 2) f.Avanza(3);
    }
    Termina(f);
}

void Filas::FilaFactorK(const Medida& m) {
    // Class '4' prints the currents, channels 4 to 7 of the Harmonics panel; the other class De
    // sends here, '6', uses channels 0 to 3 of the Harmonics W panel.
    const bool corrientes = m.Clase == '4';
    Fila f = Nueva(corrientes ? T().KFactorA : T().KFactorW);
    f.PasoMedida();
    const int panel = corrientes ? kPanelArmonicos : kPanelArmonicosW;
    for (int g = 0; g < 4; ++g) {
        const int canal = corrientes ? g + 4 : g;
        if (f.Grupo(g) && m.Presente[U(canal)] && Muestra(panel, canal)) {
            const int e = Exponente(panel, 0, canal);
            const std::string u = m.Unidades();
            f.Tres(Escalado(m.Minimo[U(canal)], e, u), Escalado(m.Medio[U(canal)], e, u),
                   Escalado(m.Maximo[U(canal)], e, u));
        }
        // Only the Harmonics W row leaves a three-column gap before channel 3, as the Mains row
        // does.
        if (!corrientes && g == 2) f.Avanza(3);
    }
    Termina(f);
}

void Filas::FilaFaseArmonicosW(const Espectro& e) {
    Fila f = Nueva(T().PowHarmPhase);
    f.PasoMedida();
    for (int g = 0; g < 4; ++g) {
        const auto& serie = e.Valores[U(g)];
        // Element 1 of each group's series is printed, so a series shorter than two takes no
        // columns.
        if (f.Grupo(g) && e.Presente[U(g)] && Muestra(kPanelArmonicosW, g) && serie.size() >= 2) {
            f.Medio(Numero(serie[1]));
        }
    }
    Termina(f);
}

void Filas::FilaTransitorio() {
    Fila f = Nueva(T().Transient);
    f.PasoMedida();
    // A marker under every ticked group whose channel has data on the Voltage and Amps page.
    for (int g = 0; g < kGruposImpresos; ++g) {
        if (!f.Grupo(g)) continue;
        if (Panel(kPanelTension).ConDatos[U(g)]) {
            // The marker is the Transient caption itself, printed in the group's mean column.
            f.Medio(T().Transient);
        } else {
            f.Vacio();
        }
    }
    Termina(f);
}

// Dips, swells ('P') and interruptions ('I', no value): the group follows the channels that
// hold events, not the group boxes.
void Filas::FilaEvento(const BaseEvent& r, TDateTime duracion, int canal, const float* valor) {
    // A channel from a damaged file has no event channel flag and no group.
    if (canal < 0 || canal >= kNumCanales) return;
    const FlagsCanal& eventos = ctx_.vista.EventosCanales;
    // A record on a channel without an event flag gives no row at all.
    if (!eventos[U(canal)]) return;
    const char clase = r.Clase;
    const bool corriente = canal >= 4;
    std::string etiqueta = T().Interruption;
    if (clase == 'D') etiqueta = corriente ? T().LowCurrent : T().Dip;
    if (clase == 'P') etiqueta = corriente ? T().HighCurrent : T().Swell;
    Fila f = Nueva(std::move(etiqueta));
    f.PasoEvento(DuracionImpresa(duracion), clase == 'P' ? 3.5 : 1.5);
    // The group is counted from earlier channels that hold events: with flags on channels 0, 2 and
    // 5, a channel 5 event moves 2 × 3 columns right.
    for (int anterior = 0; anterior < canal; ++anterior) {
        if (eventos[U(anterior)]) f.Avanza(3);
    }
    if (valor != nullptr) {
        // The value and the channel's unit form one text at the position reached, the minimum
        // column for dips and the maximum for swells.
        f.Pon(f.x(), Numero(*valor) + " " + r.UnidadesCanal(canal));
    } else {
        // Interruptions carry no value, so zeros fill one column each: six for type '1', three
        // otherwise.
        const int ceros = ctx_.tipo == '1' ? 6 : 3;
        for (int i = 0; i < ceros; ++i) f.Pon(f.x() + i * f.c(), "0");
    }
    Termina(f);
}

void Filas::FilaSinMedidas(TDateTime duracion) {
    Fila f = Nueva(T().NoMeasurements);
    // An advance of 0 leaves the row with only its caption and, with a Duration column, the
    // duration.
    f.PasoEvento(DuracionImpresa(duracion), 0);
    Termina(f);
}

// The member pointer serves De both as the test for the class and as the caption; other classes
// give nullptr.
const std::string TextosFilas::*EtiquetaFlicker(char clase) {
    switch (clase) {
        case 'K': return &TextosFilas::Pst;
        case 'L': return &TextosFilas::Plt;
        case 'k': return &TextosFilas::Pst1min;
        case '5': return &TextosFilas::PF5;
        default: return nullptr;
    }
}

const std::string TextosFilas::*EtiquetaMains(char clase) {
    switch (clase) {
        case 'O': return &TextosFilas::Mains1V;
        case 'o': return &TextosFilas::Mains2V;
        case 'N': return &TextosFilas::Mains1;
        case 'n': return &TextosFilas::Mains2;
        default: return nullptr;
    }
}

template <class T>
const T* Como(const BaseEvent& r) {
    // Gives nullptr for a record of another type, which De uses to check the type beside the class
    // character.
    return dynamic_cast<const T*>(&r);
}

// Branches are tried in order and the first match wins, so a class character that fits two kinds
// goes to the earlier branch whose cast succeeds. A record matching none gives an empty vector.
std::vector<FilaImpresa> Filas::De(const BaseEvent& r) {
    const char clase = r.Clase;
    const auto* m = Como<Medida>(r);
    const auto* d = Como<Desequilibrio>(r);
    if (m != nullptr && DosFilasDeClase(clase) != nullptr) {
        FilasMedida(*m);
    } else if (m != nullptr && (clase == 'H' || clase == 'h')) {
        clase == 'H' ? FilasDistorsion(*m) : FilaDistorsionW(*m);
    } else if (m != nullptr && FasesYTotalDeClase(clase) != nullptr) {
        FilaFasesYTotal(*m);
    } else if (d != nullptr && clase == 'F') {
        FilaFrecuencia(*d);
    } else if (const auto etiqueta = charts::EtiquetaDesequilibrio(T(), clase); d != nullptr && etiqueta) {
        FilaDesequilibrio(*d, *etiqueta);
    } else if (const auto etiqueta = EtiquetaFlicker(clase); etiqueta != nullptr && Como<Pst>(r) != nullptr) {
        FilaFlicker(*Como<Pst>(r), T().*etiqueta);
    } else if (const auto etiqueta = EtiquetaMains(clase); m != nullptr && etiqueta != nullptr) {
        FilaMains(*m, T().*etiqueta);
    } else if (m != nullptr && (clase == '4' || clase == '6')) {
        FilaFactorK(*m);
    } else if (const auto* e = Como<Espectro>(r); e != nullptr && clase == 'c') {
        FilaFaseArmonicosW(*e);
    } else if (clase == 'T' && Como<Transitorio>(r) != nullptr) {
        FilaTransitorio();
    } else if (const auto* dip = Como<Dip>(r); dip != nullptr && (clase == 'D' || clase == 'P')) {
        FilaEvento(r, dip->Duracion, dip->Canal, &dip->Valor);
    } else if (const auto* i = Como<Interrupcion>(r); i != nullptr && clase == 'I') {
        FilaEvento(r, i->Duracion, i->Canal, nullptr);
    } else if (i != nullptr && clase == 'j') {
        FilaSinMedidas(i->Duracion);
    }
    return std::move(filas_);
}

}  // namespace

std::vector<FilaImpresa> FilasImpresasDe(const BaseEvent& registro, const ContextoImpreso& ctx,
                                         const ColumnasImpresas& col) {
    // A temporary Filas per record keeps filas_ from carrying rows over between records.
    return Filas(ctx, col).De(registro);
}

std::string DuracionImpresa(TDateTime duracion) {
    // Negative, infinite or NaN durations, and any DecodeDateTime cannot split, print as zero.
    const auto partes = std::isfinite(duracion) && duracion >= 0 ? DecodeDateTime(duracion) : std::nullopt;
    if (!partes) return "0m. 0s. 0ms.";
    const auto& t = partes->time;
    const auto n = [](int v) { return std::to_string(v); };
    // From one hour up the milliseconds drop and the text keeps a trailing space: 1 h 2 min 3 s
    // gives "1h. 2m. 3s. ", while 2 min 3.045 s gives "2m. 3s. 45ms.".
    if (t.hour > 0) return n(t.hour) + "h. " + n(t.minute) + "m. " + n(t.second) + "s. ";
    return n(t.minute) + "m. " + n(t.second) + "s. " + n(t.millisecond) + "ms.";
}

std::string TiempoImpreso(TDateTime t, const FormatSettings& formatos) {
    // The date formatting and the milliseconds come from the same rounding to the millisecond.
    const auto partes = DecodeDateTime(t);
    // An undecodable time prints as an empty string; otherwise the date and time, a space, then
    // the milliseconds in the settings' milliseconds pattern.
    if (!partes) return {};
    return FormatoFecha("dd/mm/yyyy h:nn:ss", t, formatos) + " " +
           FormatDuration(formatos.dateTime.millisecondsPattern, {double(partes->time.millisecond)}, formatos.dateTime);
}

}  // namespace lumetra::informe
