#include "ImpresionRejilla.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "BusyCursor.h"
#include "FormatSettings.h"
#include "GeometriaInforme.h"

namespace lumetra::informe {

namespace {

int Trunc(double v) { return static_cast<int>(v); }

// Every text as wide as it prints: each digit as the widest digit.
std::string Forma(std::string texto) {
    for (char& ch : texto) {
        if (ch >= '0' && ch <= '9') ch = '8';
    }
    return texto;
}

// The row's texts in their shape; true where no earlier row had that shape.
bool FormaNueva(FilaImpresa& fila, std::unordered_set<std::string>& vistas) {
    std::string clave;
    for (TextoImpreso& t : fila) {
        t.texto = Forma(std::move(t.texto));
        clave += std::to_string(t.x) + '\x1f' + t.texto + '\x1e';
    }
    return vistas.insert(std::move(clave)).second;
}

// Rows drawn between two steps of the drawing (PasoDeDibujo): about a page of them.
constexpr std::size_t kFilasPorPaso = 64;

// The column width the shapes are searched at: any width keeps the columns apart, so the same
// rows differ in shape at every width.
constexpr int kAnchoFormas = 1000;

class Impresion {
public:
    Impresion(Lienzo& c, const RejillaImpresa& r, const std::function<int(Lienzo&)>& cabecera)
        : c_(c), r_(r), cabecera_(cabecera) {
        int k = 0;
        for (bool b : r.grupos) k += b ? 1 : 0;
        const ColumnasRejilla columnas = ColumnasDe(c.Ancho(), k, r.duracion);
        columnas_ = {columnas.ancho, r.duracion, r.grupos};
        if (Halladas()) {
            FormasDe(*r_.formas);
        } else {
            TomaFormas();
        }
        puntos_ = PuntosQueCaben(c, columnas, MuestraTiempo(r.contexto.formatos), formas_);
        // The row pitch is measured in the rows' own font, so an earlier job's size cannot make
        // rows overlap.
        c_.FijaTamanoFuente(puntos_);
        h_ = c_.AltoTexto(QStringLiteral("1lfgjpAZ"));
    }

    void Registro(const BaseEvent& registro) {
        const std::vector<FilaImpresa> filas = FilasImpresasDe(registro, r_.contexto, columnas_);
        Filas(filas, filas.empty() ? QString() : QString::fromStdString(TiempoImpreso(registro.Tiempo, r_.contexto.formatos)));
    }

    // A row of each shape the span prints, each on the widest time stamp.
    void Muestra() {
        for (std::size_t k = 0; k < formas_.size(); ++k) {
            const FilaImpresa& forma = formas_[k];
            if (k % kFilasPorPaso == 0) PasoDeDibujo();
            Filas({FilaImpresa(forma.begin() + 1, forma.end())}, QString::fromStdString(forma.front().texto));
        }
    }

private:
    int c() const { return columnas_.c; }

    // The rows of each shape the span prints, from a search over the whole span. The check's
    // drawing leaves the shapes for the job.
    void TomaFormas() {
        FormasRejilla halladas = BuscaFormasRejilla(r_, [](std::size_t, std::size_t) {
            PasoDeDibujo();
            return true;
        });
        FormasDe(halladas);
        if (r_.muestra && r_.formas != nullptr) *r_.formas = std::move(halladas);
    }

    // Whether the shapes of this span, groups and records were found before (by the check, or
    // for the command before it).
    bool Halladas() const {
        const FormasRejilla* f = r_.formas.get();
        return f != nullptr && f->halladas && f->registros == r_.registros && f->cuantos == r_.registros->size() &&
               f->inicio == r_.inicio && f->fin == r_.fin && f->columnas.duracion == columnas_.duracion &&
               f->columnas.grupos == columnas_.grupos;
    }

    // The rows of each shape from the records they were found in, at this device's columns, their
    // time stamp first: the widest of the span's.
    void FormasDe(const FormasRejilla& formas) {
        std::unordered_set<std::string> vistas;
        const ListaRegistros& lista = *r_.registros;
        for (std::size_t n = 0; n < formas.filas.size(); ++n) {
            if (n % kFilasPorPaso == 0) PasoDeDibujo();
            const auto [k, i] = formas.filas[n];
            if (k >= lista.size() || lista[k] == nullptr) continue;
            std::vector<FilaImpresa> filas = FilasImpresasDe(*lista[k], r_.contexto, columnas_);
            if (i >= filas.size() || !FormaNueva(filas[i], vistas)) continue;
            filas[i].insert(filas[i].begin(), TextoImpreso{c() / 2, formas.tiempo});
            formas_.push_back(std::move(filas[i]));
        }
    }

    void Filas(const std::vector<FilaImpresa>& filas, const QString& tiempo) {
        if (y_ == 0) InicioPagina();
        // Rows that would reach the page's frame go to the next page.
        if (y_ > inicioFilas_ && y_ + static_cast<int>(filas.size()) * h_ > DentroDelMarco(c_.Ancho(), c_.Alto()).abajo) {
            c_.NuevaPagina();
            y_ = 0;
            InicioPagina();
        }
        for (const FilaImpresa& fila : filas) Fila(fila, tiempo);
        if (y_ >= 0.96 * c_.Alto()) {
            c_.NuevaPagina();
            y_ = 0;
        }
    }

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
    std::vector<FilaImpresa> formas_;
};

}  // namespace

FormasRejilla BuscaFormasRejilla(const RejillaImpresa& r, const Avance& avance) {
    FormasRejilla halladas;
    if (r.registros == nullptr) return halladas;
    ColumnasImpresas columnas{kAnchoFormas, r.duracion, r.grupos};
    std::unordered_set<std::string> vistas, tiempos;
    const ListaRegistros& lista = *r.registros;
    TDateTime ultimo = -1;
    for (std::size_t k = 0; k < lista.size(); ++k) {
        if (!Sigue(avance, k, k, lista.size())) return {};
        const BaseEvent* registro = lista[k].get();
        if (registro == nullptr || registro->Tiempo < r.inicio || registro->Tiempo > r.fin) continue;
        std::vector<FilaImpresa> filas = FilasImpresasDe(*registro, r.contexto, columnas);
        if (filas.empty()) continue;
        // Records of a moment share its time stamp.
        if (registro->Tiempo != ultimo) tiempos.insert(Forma(TiempoImpreso(registro->Tiempo, r.contexto.formatos)));
        ultimo = registro->Tiempo;
        for (std::size_t i = 0; i < filas.size(); ++i) {
            if (FormaNueva(filas[i], vistas)) halladas.filas.emplace_back(k, i);
        }
    }
    for (const std::string& t : tiempos) {
        if (t.size() > halladas.tiempo.size() || (t.size() == halladas.tiempo.size() && t > halladas.tiempo)) {
            halladas.tiempo = t;
        }
    }
    halladas.registros = r.registros;
    halladas.cuantos = lista.size();
    halladas.inicio = r.inicio;
    halladas.fin = r.fin;
    halladas.columnas = columnas;
    halladas.halladas = true;
    return halladas;
}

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

int PuntosQueCaben(Lienzo& c, const ColumnasRejilla& columnas, const QString& tiempo,
                   const std::vector<FilaImpresa>& filas) {
    // As the paper check weighs them: a text ends a blank before the next, so that the two read
    // as two words (to a device unit), and stays inside the frame's line.
    const int derecha = static_cast<int>(0.98 * c.Ancho());
    const auto caben = [&] {
        const int blanco = c.AnchoTexto(QStringLiteral(" "));
        for (std::size_t n = 0; n < filas.size(); ++n) {
            if (n % kFilasPorPaso == 0) PasoDeDibujo();
            const FilaImpresa& fila = filas[n];
            for (std::size_t i = 0; i < fila.size(); ++i) {
                const int hasta = i + 1 < fila.size() ? fila[i + 1].x - blanco : derecha;
                if (fila[i].x + c.AnchoTexto(QString::fromStdString(fila[i].texto)) > hasta + 1) return false;
            }
        }
        return true;
    };
    int p = PuntosQueCaben(c, columnas, tiempo);
    for (; p > kPuntosLegibles; --p) {
        c.FijaTamanoFuente(p);
        if (caben()) break;
    }
    return p;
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
    while (i < lista.size() && (lista[i] == nullptr || lista[i]->Tiempo < rejilla.inicio)) {
        if (++i % kPasoAvance == 0) PasoDeDibujo();
    }
    if (i == lista.size() || lista[i]->Tiempo > rejilla.fin) return;
    Impresion impresion(c, rejilla, cabecera);
    for (std::size_t leidos = 0; i < lista.size(); ++i, ++leidos) {
        if (leidos % kFilasPorPaso == 0) PasoDeDibujo();
        if (lista[i] == nullptr) continue;
        if (lista[i]->Tiempo > rejilla.fin || (rejilla.muestra && c.NumeroPagina() > 1)) break;
        impresion.Registro(*lista[i]);
    }
    if (rejilla.muestra) impresion.Muestra();
}

}  // namespace lumetra::informe
