#include "ImpresionRejilla.h"

#include <cmath>

#include "BusyCursor.h"
#include "FormatSettings.h"

namespace lumetra::informe {

namespace {

int Trunc(double v) { return static_cast<int>(v); }

// The event rows: they carry a duration, and their column groups start after it.
bool EsEvento(char clase) { return clase == 'D' || clase == 'P' || clase == 'I' || clase == 'j'; }

// The duration and the channel of an event record; nullopt-like `valido` false for other kinds.
struct DatosEvento {
    bool valido = false;
    TDateTime duracion = 0;
    int canal = 0;
};
DatosEvento EventoDe(const BaseEvent& r) {
    if (const auto* d = dynamic_cast<const Dip*>(&r)) return {true, d->Duracion, d->Canal};
    if (const auto* i = dynamic_cast<const Interrupcion*>(&r)) return {true, i->Duracion, i->Canal};
    return {};
}

// Kinds the printout has no row for, besides those the grid skips: the rapid voltage changes
// are listed on screen only.
bool SinFilaImpresa(char clase) { return clase == 'S'; }

class Impresion {
public:
    Impresion(Lienzo& c, const RejillaImpresa& r, const std::function<void(Lienzo&)>& cabecera)
        : c_(c), r_(r), cabecera_(cabecera) {
        int k = 0;
        for (bool b : r.grupos) k += b ? 1 : 0;
        columnas_ = ColumnasDe(c.Ancho(), k, r.duracion);
        // The row pitch is measured in the rows' own font, so an earlier job's size cannot make
        // rows overlap.
        c_.FijaTamanoFuente(columnas_.puntos);
        h_ = c_.AltoTexto(QStringLiteral("1lfgjpAZ"));
    }

    void Registro(const BaseEvent& registro) {
        if (y_ == 0) InicioPagina();
        const char clase = registro.Clase;
        if (SinFilaImpresa(clase)) return;
        const DatosEvento evento = EventoDe(registro);
        // A channel from a damaged file would index past the event channel flags.
        if (evento.valido && (evento.canal < 0 || evento.canal >= kNumCanales)) return;
        const charts::FilasRegistro filas = charts::FilasDeRegistro(registro, r_.contexto);
        const QString tiempo = TiempoImpreso(registro.Tiempo, r_.contexto.formatos);
        for (int f = 0; f < filas.numero; ++f) {
            Fila(filas.filas[static_cast<std::size_t>(f)], tiempo, clase, evento);
        }
        if (y_ >= 0.96 * c_.Alto()) {
            c_.NuevaPagina();
            y_ = 0;
        }
    }

private:
    int c() const { return columnas_.ancho; }

    void InicioPagina() {
        cabecera_(c_);
        c_.FijaTamanoFuente(columnas_.puntos);
        y_ = c_.Alto() / 8;
        int x = c() / 2;
        c_.Texto(x, y_, r_.cabeceras[0].trimmed());
        x += 2 * c();
        c_.Texto(x, y_, r_.cabeceras[1].trimmed());
        x = Trunc(x + 1.5 * c());
        if (r_.duracion) {
            c_.Texto(x, y_, r_.cabeceras[2].trimmed());
            x = Trunc(x + 1.5 * c());
        }
        for (int g = 0; g < charts::kGruposRejilla; ++g) {
            if (!r_.grupos[static_cast<std::size_t>(g)]) continue;
            for (int k = 0; k < 3; ++k) {
                c_.Texto(x + k * c(), y_, r_.cabeceras[static_cast<std::size_t>(charts::PrimeraColumnaGrupo(g) + k)]);
            }
            x += 3 * c();
        }
        y_ += h_;
        c_.FijaGrosorLapiz(1);
        y_ = Trunc(y_ + 0.3 * h_);
        c_.Linea(Trunc(0.025 * c_.Ancho()), y_, Trunc(0.975 * c_.Ancho()), y_);
        y_ = Trunc(y_ + 0.3 * h_);
    }

    void Fila(const charts::FilaRejilla& fila, const QString& tiempo, char clase, const DatosEvento& evento) {
        const int etiqueta = c() / 2 + 2 * c();
        c_.Texto(c() / 2, y_, tiempo);
        c_.Texto(etiqueta, y_, QString::fromStdString(fila[1]));
        int x = etiqueta;
        if (EsEvento(clase)) {
            if (r_.duracion) {
                x = Trunc(etiqueta + 1.5 * c());
                c_.Texto(x, y_, DuracionImpresa(evento.duracion));
            }
            x = Trunc(x + (clase == 'P' ? 3.5 : 1.5) * c());
        } else {
            x = r_.duracion ? etiqueta + 3 * c() : Trunc(etiqueta + 1.5 * c());
        }
        for (int g = 0; g < charts::kGruposRejilla; ++g) {
            if (!r_.grupos[static_cast<std::size_t>(g)]) continue;
            for (int k = 0; k < 3; ++k) {
                const std::string& texto = fila[static_cast<std::size_t>(charts::PrimeraColumnaGrupo(g) + k)];
                if (!texto.empty()) c_.Texto(x + k * c(), y_, QString::fromStdString(texto));
            }
            x += 3 * c();
        }
        y_ += h_;
    }

    Lienzo& c_;
    const RejillaImpresa& r_;
    const std::function<void(Lienzo&)>& cabecera_;
    ColumnasRejilla columnas_;
    int h_ = 0;
    int y_ = 0;
};

}  // namespace

ColumnasRejilla ColumnasDe(int W, int k, bool duracion) {
    if (k <= 3) return {W / 15, 8};
    if (k == 4) return {W / 18, 7};
    return {duracion ? W / 21 : W / 20, 6};
}

QString DuracionImpresa(TDateTime duracion) {
    if (!std::isfinite(duracion) || duracion < 0) return QStringLiteral("0m. 0s. 0ms.");
    const auto partes = DecodeDateTime(duracion);
    if (!partes) return QStringLiteral("0m. 0s. 0ms.");
    const auto& t = partes->time;
    if (t.hour > 0) return QStringLiteral("%1h. %2m. %3s. ").arg(t.hour).arg(t.minute).arg(t.second);
    return QStringLiteral("%1m. %2s. %3ms.").arg(t.minute).arg(t.second).arg(t.millisecond);
}

QString TiempoImpreso(TDateTime t, const FormatSettings& formatos) {
    const auto partes = DecodeDateTime(t);
    if (!partes) return {};
    return QString::fromStdString(FormatoFecha("dd/mm/yyyy h:nn:ss", t, formatos)) +
           QStringLiteral(" %1ms").arg(partes->time.millisecond);
}

void ImprimeRejilla(Lienzo& c, const RejillaImpresa& rejilla, const std::function<void(Lienzo&)>& cabecera) {
    if (rejilla.registros == nullptr) return;
    const ListaRegistros& lista = *rejilla.registros;
    BusyCursor reloj;
    std::size_t i = 0;
    while (i < lista.size() && (lista[i] == nullptr || lista[i]->Tiempo < rejilla.inicio)) ++i;
    if (i == lista.size() || lista[i]->Tiempo > rejilla.fin) return;
    Impresion impresion(c, rejilla, cabecera);
    for (; i < lista.size(); ++i) {
        if (lista[i] == nullptr) continue;
        if (lista[i]->Tiempo > rejilla.fin) break;
        impresion.Registro(*lista[i]);
    }
}

}  // namespace lumetra::informe
