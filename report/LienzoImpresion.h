#pragma once
// The printer canvas the page routines draw on, in device units of the page as the class library's
// printer canvas worked: a text is placed by its top-left corner, the job counts its own pages,
// and the font name and size outlive a job (the next job starts with what the last one left).
// `LienzoPainter` draws on a printer or PDF writer through QPainter; tests use a recording canvas.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace lumetra::plot {
class Chart;
}

namespace lumetra::informe {

class Lienzo {
public:
    virtual ~Lienzo() = default;

    // The page in device units while the job is open.
    virtual int Ancho() const = 0;
    virtual int Alto() const = 0;
    // 1 on the first page of the job.
    virtual int NumeroPagina() const = 0;
    virtual void NuevaPagina() = 0;

    virtual void FijaFuente(const QString& nombre) = 0;
    virtual QString NombreFuente() const = 0;
    virtual void FijaTamanoFuente(int puntos) = 0;
    virtual int TamanoFuente() const = 0;
    // Height (ascent plus descent) and advance of a text in the current font, in device units.
    virtual int AltoTexto(const QString& texto) = 0;
    virtual int AnchoTexto(const QString& texto) = 0;
    // The text with its top-left corner at (x, y).
    virtual void Texto(int x, int y, const QString& texto) = 0;

    // Width 0 is the thinnest line the device draws.
    virtual void FijaGrosorLapiz(int grosor) = 0;
    // The outline of a rectangle with the current pen, not filled.
    virtual void Marco(int izquierda, int arriba, int derecha, int abajo) = 0;
    virtual void Linea(int x0, int y0, int x1, int y1) = 0;
    // A solid white rectangle without an outline.
    virtual void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) = 0;
    // A picture stretched into the rectangle.
    virtual void Imagen(const QRect& destino, const QImage& imagen) = 0;
    // A chart as it looks at `logico` (1000 units wide), stretched into the rectangle.
    virtual void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) = 0;
};

// The font the printer canvas keeps between jobs: "Arial" at size 10 until something changes it.
struct FuenteLienzo {
    QString nombre = QStringLiteral("Arial");
    int puntos = 10;
};
FuenteLienzo& FuenteImpresora();

// Told the pages a job has written at each of its page steps; false stops the job there.
using AvancePaginas = std::function<bool(int escritas)>;

// What the page step of a stopped job throws, so that every page routine ends at once; the job
// that set the step catches it.
struct ImpresionCancelada {};

// The canvas over an open painter on a paged device (printer, PDF writer).
class LienzoPainter : public Lienzo {
public:
    // Takes the process-wide font; the painter must be active on `dispositivo`.
    LienzoPainter(QPainter& painter, QPagedPaintDevice& dispositivo);

    int Ancho() const override;
    int Alto() const override;
    int NumeroPagina() const override { return pagina_; }
    // Asks the step set by FijaAvance before the next page: a refusal throws ImpresionCancelada.
    void NuevaPagina() override;
    void FijaAvance(AvancePaginas avance) { avance_ = std::move(avance); }

    void FijaFuente(const QString& nombre) override;
    QString NombreFuente() const override { return FuenteImpresora().nombre; }
    void FijaTamanoFuente(int puntos) override;
    int TamanoFuente() const override { return FuenteImpresora().puntos; }
    int AltoTexto(const QString& texto) override;
    int AnchoTexto(const QString& texto) override;
    void Texto(int x, int y, const QString& texto) override;

    void FijaGrosorLapiz(int grosor) override;
    void Marco(int izquierda, int arriba, int derecha, int abajo) override;
    void Linea(int x0, int y0, int x1, int y1) override;
    void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) override;
    void Imagen(const QRect& destino, const QImage& imagen) override;
    void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) override;

private:
    QFont Fuente() const;
    void AplicaFuente();

    QPainter& painter_;
    QPagedPaintDevice& dispositivo_;
    int pagina_ = 1;
    int grosor_ = 0;
    AvancePaginas avance_;
};

// A canvas that draws nothing, over a paper of the given size in millimetres, that measures texts
// as a printer of `ppp` dots per inch does: a page's layout is tried on a paper before a job opens.
// Its font is its own, starting as the printer's.
inline constexpr int kPuntosPorPulgadaMedida = 300;
class LienzoMedida : public Lienzo {
public:
    explicit LienzoMedida(QSizeF milimetros, int ppp = kPuntosPorPulgadaMedida);

    int Ancho() const override { return ancho_; }
    int Alto() const override { return alto_; }
    int NumeroPagina() const override { return 1; }
    void NuevaPagina() override {}

    void FijaFuente(const QString& nombre) override { fuente_.nombre = nombre; }
    QString NombreFuente() const override { return fuente_.nombre; }
    void FijaTamanoFuente(int puntos) override;
    int TamanoFuente() const override { return fuente_.puntos; }
    int AltoTexto(const QString& texto) override;
    int AnchoTexto(const QString& texto) override;
    void Texto(int, int, const QString&) override {}

    void FijaGrosorLapiz(int) override {}
    void Marco(int, int, int, int) override {}
    void Linea(int, int, int, int) override {}
    void RellenaBlanco(int, int, int, int) override {}
    void Imagen(const QRect&, const QImage&) override {}
    void Grafico(const QRect&, plot::Chart&, QSize) override {}

private:
    QFont Fuente() const;

    int ancho_, alto_;
    QImage dispositivo_;  // one pixel at the resolution, for the font metrics
    FuenteLienzo fuente_;
};

}  // namespace lumetra::informe
