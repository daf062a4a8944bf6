#include "ImpresionRejilla.h"

#include <algorithm>
#include <cmath>

#include "BusyCursor.h"
#include "FormatSettings.h"
#include "GeometriaInforme.h"

namespace lumetra::informe {

namespace {

int Trunc(double v) { return static_cast<int>(v); }

class Impresion {
public:
    Impresion(Lienzo& c, const RejillaImpresa& r, const std::function<int(Lienzo&)>& cabecera)
        : c_(c), r_(r), cabecera_(cabecera) {
        int k = 0;
        for (bool b : r.grupos) k += b ? 1 : 0;
        const ColumnasRejilla columnas = ColumnasDe(c.Ancho(), k, r.duracion);
        columnas_ = {columnas.ancho, r.duracion, r.grupos};
        puntos_ = PuntosQueCaben(c, columnas, MuestraTiempo(r.contexto.formatos));
        // The row pitch is measured in the rows' own font, so an earlier job's size cannot make
        // rows overlap.
        c_.FijaTamanoFuente(puntos_);
        h_ = c_.AltoTexto(QStringLiteral("1lfgjpAZ"));
    }

    void Registro(const BaseEvent& registro) {
        if (y_ == 0) InicioPagina();
        const std::vector<FilaImpresa> filas = FilasImpresasDe(registro, r_.contexto, columnas_);
        // Rows that would reach the page's frame go to the next page.
        if (y_ > inicioFilas_ && y_ + static_cast<int>(filas.size()) * h_ > DentroDelMarco(c_.Ancho(), c_.Alto()).abajo) {
            c_.NuevaPagina();
            y_ = 0;
            InicioPagina();
        }
        if (!filas.empty()) {
            const QString tiempo = QString::fromStdString(TiempoImpreso(registro.Tiempo, r_.contexto.formatos));
            for (const FilaImpresa& fila : filas) Fila(fila, tiempo);
        }
        if (y_ >= 0.96 * c_.Alto()) {
            c_.NuevaPagina();
            y_ = 0;
        }
    }

private:
    int c() const { return columnas_.c; }

    void InicioPagina() {
        const int bajoCabecera = cabecera_(c_);
        c_.FijaTamanoFuente(puntos_);
        y_ = std::max(c_.Alto() / 8, bajoCabecera);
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
        inicioFilas_ = y_;
    }

    void Fila(const FilaImpresa& fila, const QString& tiempo) {
        c_.Texto(c() / 2, y_, tiempo);
        for (const TextoImpreso& t : fila) c_.Texto(t.x, y_, QString::fromStdString(t.texto));
        y_ += h_;
    }

    Lienzo& c_;
    const RejillaImpresa& r_;
    const std::function<int(Lienzo&)>& cabecera_;
    ColumnasImpresas columnas_;
    int puntos_ = 0;
    int h_ = 0;
    int y_ = 0;
    int inicioFilas_ = 0;  // the top of the page's first row
};

}  // namespace

ColumnasRejilla ColumnasDe(int W, int k, bool duracion) {
    const int columnas = ColumnasPorPagina(k, duracion);
    return {W / columnas, k <= 3 ? 8 : k == 4 ? 7 : 6};
}

QString MuestraTiempo(const FormatSettings& formatos) {
    // Every digit is as wide as any other in the printers' fonts; the hour has two.
    const TDateTime t = *EncodeDate(2028, 12, 28) + *EncodeTime(18, 58, 58, 888);
    return QString::fromStdString(TiempoImpreso(t, formatos));
}

int PuntosQueCaben(Lienzo& c, const ColumnasRejilla& columnas, const QString& tiempo) {
    for (int p = columnas.puntos; p > kPuntosLegibles; --p) {
        c.FijaTamanoFuente(p);
        if (c.AnchoTexto(tiempo) < 2 * columnas.ancho && c.AnchoTexto(kMuestraValor) < columnas.ancho) return p;
    }
    return kPuntosLegibles;
}

int ColumnasPorPagina(int k, bool duracion) {
    if (k <= 3) return 15;
    if (k == 4) return 18;
    return duracion ? 21 : 20;
}

void ImprimeRejilla(Lienzo& c, const RejillaImpresa& rejilla, const std::function<int(Lienzo&)>& cabecera) {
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
