#pragma once
// The printer canvas the page routines draw on, in device units of the page as the class library's
// printer canvas worked: a text is placed by its top-left corner, the job counts its own pages,
// and the font name and size outlive a job (the next job starts with what the last one left).
// `LienzoPainter` draws on a printer or PDF writer through QPainter; tests use a recording canvas.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "TextMeasures.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace lumetra::plot {
class Chart;
struct ChartLayout;
}

namespace lumetra::informe {

struct TextoMedido;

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
    // A chart as it looks at `logico` (1000 units wide), stretched into the rectangle; a canvas
    // that prints may draw it smaller, so that its texts keep a legible size.
    virtual void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) = 0;
    // True while the page being drawn is passed over (a measure that weighs other pages): nothing
    // drawn on it counts, so a page routine may leave out its long parts (a chart's records).
    virtual bool PaginaPasada() const { return false; }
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

// The steps inside a long drawing, between its pages: a page routine asks PasoDeDibujo() before
// each long part of a page (a data window's page drawn for it, a chart's records gathered, a
// stretch of rows). The work that draws (a job, or the paper check before it) sets the step with
// PasosDeDibujo: there it lets events in and shows its progress; a Cancel there throws
// ImpresionCancelada. Without a work that set one, a step does nothing.
using PasoDibujo = std::function<bool()>;
void PasoDeDibujo();
// Sets `paso` as the drawings' step while it lives, and then gives back the one before.
class PasosDeDibujo {
public:
    explicit PasosDeDibujo(PasoDibujo paso);
    ~PasosDeDibujo();
    PasosDeDibujo(const PasosDeDibujo&) = delete;
    PasosDeDibujo& operator=(const PasosDeDibujo&) = delete;

private:
    PasoDibujo anterior_;
};

// The canvas over an open painter on a paint device (printer, PDF writer, measuring device).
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
    QString NombreFuente() const override { return fuente_.nombre; }
    void FijaTamanoFuente(int puntos) override;
    int TamanoFuente() const override { return fuente_.puntos; }
    int AltoTexto(const QString& texto) override;
    int AnchoTexto(const QString& texto) override;
    void Texto(int x, int y, const QString& texto) override;

    void FijaGrosorLapiz(int grosor) override;
    void Marco(int izquierda, int arriba, int derecha, int abajo) override;
    void Linea(int x0, int y0, int x1, int y1) override;
    void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) override;
    void Imagen(const QRect& destino, const QImage& imagen) override;
    void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) override;
    // The chart sizes drawn to weigh how legibly they print.
    long long TamanosDibujados() const { return tamanosDibujados_; }

protected:
    // Over a device that is not paged, with a font of its own: `pasaPagina` starts the next page.
    LienzoPainter(QPainter& painter, QPaintDevice& dispositivo, FuenteLienzo& fuente,
                  std::function<void()> pasaPagina);
    // The size at which a chart asked at `logico` is drawn into `destino`: `logico`, or where
    // stretching it there would print a text of the chart under its legible size, the size nearest
    // it in proportion at which its smallest text prints legibly. `textos`, where given, receives
    // the texts the chart prints at that size, as drawn at the rectangle's size from (0, 0), and
    // `disposicion` the layout it prints with.
    QSize LogicoLegible(const QRect& destino, plot::Chart& grafico, QSize logico,
                        std::vector<TextoMedido>* textos = nullptr, plot::ChartLayout* disposicion = nullptr) const;
    // The chart drawn at `logico` into the rectangle.
    void PintaGrafico(const QRect& destino, plot::Chart& grafico, QSize logico);
    // The ascent of the font, where Texto() places a text's base line.
    virtual int Ascenso();
    // Draws a text from a point on its base line.
    virtual void DibujaTexto(QPainter& painter, QPoint punto, const QString& texto);
    // The size the last chart was drawn at.
    QSize UltimoLogico() const { return ultimoLogico_; }
    void FijaUltimoLogico(QSize logico) { ultimoLogico_ = logico; }

    friend class LienzoComprobado;

private:
    QFont Fuente() const;
    // The painter takes the font set last only where a text is drawn: a page's sizes come and go
    // while it measures its texts.
    void AplicaFuente();
    void PonFuentePendiente();

    QPainter& painter_;
    QPaintDevice& dispositivo_;
    FuenteLienzo& fuente_;
    std::function<void()> pasaPagina_;
    int pagina_ = 1;
    int grosor_ = 0;
    std::optional<FuenteLienzo> fuentePendiente_;
    AvancePaginas avance_;
    QSize ultimoLogico_;
    mutable long long tamanosDibujados_ = 0;
};

// The measure takes each chart's texts from the search that chose its size, which drew it at that
// size already; `deNuevo` draws the chart again on the measured page instead, so that tests can
// show that both record the same.
void MideGraficosDeNuevo(bool deNuevo);
// A measuring canvas keeps the texts it weighs (its charts' and its pages'), and their measures, and
// takes a text drawn again as before from them, leaves undrawn a chart's size whose layout alone
// shows it illegible and draws a chart's texts without its shapes; `sinGuardar` measures every text
// afresh and draws every size weighed whole instead, so that tests can show that both record the same.
void MideSinGuardarTextos(bool sinGuardar);

// What a page drawn on the measuring canvas shows, in device units of its page: each text with
// the size it prints at, each chart with its plot and scale numbers, each white fill.
struct TextoMedido {
    int pagina = 1;
    QString texto;
    double puntos = 0;
    QRectF caja;
    bool enGrafico = false;  // drawn inside a chart's picture
    bool cortado = false;    // part of it, descenders included, lies outside the clip it was drawn in
    int trazo = 0;           // the page's text it is part of (a text in two scripts prints in two parts)
    QRectF impresa;          // the part of `caja` inside the clip it was drawn in
};
struct GraficoMedido {
    int pagina = 1;
    QRectF destino;
    double altoPlot = 0;
    int numerosEscala = -1;  // the fewest scale numbers of a shown vertical axis; -1 without one
};
struct BlancoMedido {
    int pagina = 1;
    QRectF caja;
    std::size_t textosAntes = 0;  // texts drawn before it, which it may cover
};
// A picture (the logo): no text may lie under it.
struct ImagenMedida {
    int pagina = 1;
    QRectF caja;
};
struct Medida {
    std::vector<TextoMedido> textos;
    std::vector<GraficoMedido> graficos;
    std::vector<BlancoMedido> blancos;
    std::vector<ImagenMedida> imagenes;
    bool dentroGrafico = false;
    int pagina = 1;
    int trazo = 0;  // the page's texts drawn so far
};

// The least legible sizes of printed texts, in points: a chart's numbers may be a little smaller.
inline constexpr double kPuntosTextoLegible = 4;
inline constexpr double kPuntosNumeroLegible = 3.5;
// A chart's plot is legible at this height, in millimetres, with at least this many scale numbers.
inline constexpr double kAltoPlotLegible = 5;
inline constexpr int kNumerosEscalaLegibles = 2;

// The pages laid out on a smaller page, of `pixeles`, and placed in the middle of the canvas's own:
// what the page routines draw goes to the canvas, moved by the margin between the two.
class LienzoColocado : public Lienzo {
public:
    LienzoColocado(Lienzo& lienzo, QSize pixeles);

    int Ancho() const override { return pixeles_.width(); }
    int Alto() const override { return pixeles_.height(); }
    int NumeroPagina() const override { return lienzo_.NumeroPagina(); }
    void NuevaPagina() override { lienzo_.NuevaPagina(); }

    void FijaFuente(const QString& nombre) override { lienzo_.FijaFuente(nombre); }
    QString NombreFuente() const override { return lienzo_.NombreFuente(); }
    void FijaTamanoFuente(int puntos) override { lienzo_.FijaTamanoFuente(puntos); }
    int TamanoFuente() const override { return lienzo_.TamanoFuente(); }
    int AltoTexto(const QString& texto) override { return lienzo_.AltoTexto(texto); }
    int AnchoTexto(const QString& texto) override { return lienzo_.AnchoTexto(texto); }
    void Texto(int x, int y, const QString& texto) override;

    void FijaGrosorLapiz(int grosor) override { lienzo_.FijaGrosorLapiz(grosor); }
    void Marco(int izquierda, int arriba, int derecha, int abajo) override;
    void Linea(int x0, int y0, int x1, int y1) override;
    void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) override;
    void Imagen(const QRect& destino, const QImage& imagen) override;
    void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) override;
    bool PaginaPasada() const override { return lienzo_.PaginaPasada(); }

private:
    Lienzo& lienzo_;
    QSize pixeles_;
    int dx_, dy_;
};

// A canvas over a paper of the given size in millimetres that draws nothing but measures what the
// page routines draw on it, as a printer of `ppp` dots per inch would print it: a page's layout is
// tried on a paper before a job opens. Its font is its own, starting as the printer's.
inline constexpr int kPuntosPorPulgadaMedida = 300;
class DispositivoMedida;
struct BaseLienzoMedida {
    BaseLienzoMedida(QSizeF milimetros, int ppp);
    BaseLienzoMedida(QSize pixeles, int ppp);
    ~BaseLienzoMedida();
    Medida medida;
    std::unique_ptr<DispositivoMedida> dispositivo;
    QPainter painter;
    FuenteLienzo fuente;
};
// The texts a measuring canvas weighs, its charts' and its pages', each kept with all that decides
// what it records, so that a text drawn again as before is taken from what was kept (the same scale
// numbers and axis titles on chart after chart of a long job, the same header on page after page).
// Bounded: past a size it starts over.
class TextosGuardados : public plot::TextDrawing {
public:
    TextosGuardados();
    ~TextosGuardados() override;
    void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text) override;
    // Draws `texto` from `punto` on its base line, as QPainter::drawText(punto, texto) would.
    void DibujaEn(QPainter& painter, QPoint punto, const QString& texto);
    // The texts drawn to be weighed (not taken from what was kept).
    long long Pesados() const { return pesados_; }
    struct Clave;

private:
    int NumeroDe(const QFont& fuente);
    void Dibuja(QPainter& painter, bool enPunto, const QRectF& rect, int flags, const QString& text,
                const std::function<void()>& dibuja);

    QHash<Clave, std::vector<TextoMedido>> guardados_;
    QHash<QFont, int> fuentes_;  // each font the texts were drawn in, numbered (never forgotten: few)
    std::optional<std::pair<QFont, int>> ultima_;
    long long pesados_ = 0;
};
size_t qHash(const TextosGuardados::Clave& k, size_t semilla = 0) noexcept;

class LienzoMedida : private BaseLienzoMedida, public LienzoPainter {
public:
    explicit LienzoMedida(QSizeF milimetros, int ppp = kPuntosPorPulgadaMedida);
    // A canvas of a page of `pixeles` at `ppp`: the measure of a job's own page.
    LienzoMedida(QSize pixeles, int ppp);
    ~LienzoMedida() override;

    // Weighs the page ended before the next begins.
    void NuevaPagina() override;

    void Texto(int x, int y, const QString& texto) override;
    void Marco(int izquierda, int arriba, int derecha, int abajo) override;
    void Linea(int x0, int y0, int x1, int y1) override;
    void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) override;
    void Imagen(const QRect& destino, const QImage& imagen) override;
    void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) override;

    int AltoTexto(const QString& texto) override;
    int AnchoTexto(const QString& texto) override;

    const Medida& Medido() const { return medida; }
    // The texts drawn to be weighed, not taken from those kept.
    long long TextosPesados() const { return textosDibujados_.Pesados(); }
    int PuntosPorPulgada() const { return ppp_; }
    // Passes over the page being drawn (until the next begins) or weighs it.
    void PasaPagina(bool pasada) { pasada_ = pasada; }
    bool PaginaPasada() const override { return pasada_; }
    // What prints illegibly: a text under its legible size, cut, covered (by another text, a
    // white strip or a picture), run into the next text of its line (less than a blank between
    // them, so that they read as one word), a chart's plot too low
    // or with too few scale numbers, anything past the page's frame; empty where the page is legible.
    // Each page is weighed once, when the next begins, against its own texts only.
    QStringList Faltas() const;
    // Whether the records of a page stay in Medido() once it has been weighed (they do unless
    // told): a canvas that only checks a long job keeps no more than a page.
    void ConservaPaginas(bool conserva) { conserva_ = conserva; }

protected:
    int Ascenso() override;
    void DibujaTexto(QPainter& painter, QPoint punto, const QString& texto) override;

private:
    // The height and ascent of the font, measured once for each font and size.
    struct LineasFuente {
        int alto = 0, ascenso = 0;
    };
    LineasFuente Lineas();

    // Weighs the page being drawn, records its faults and, unless kept, forgets its records.
    void CierraPagina();
    // The faults of the records from the given places on, all of one page.
    QStringList FaltasDesde(std::size_t texto, std::size_t blanco, std::size_t grafico, std::size_t imagen) const;

    // The texts' measures a long job repeats, page after page: the page's texts in its fonts, and
    // its charts' texts (the same scale numbers and axis titles on chart after chart).
    struct AnchoEnFuente {
        QString fuente;
        int puntos = 0;
        QString texto;
        bool operator==(const AnchoEnFuente&) const = default;
    };
    friend size_t qHash(const AnchoEnFuente& k, size_t semilla) noexcept { return qHashMulti(semilla, k.fuente, k.puntos, k.texto); }
    QHash<AnchoEnFuente, int> anchos_;
    QHash<std::pair<QString, int>, LineasFuente> lineas_;
    plot::TextMeasureMemo textosGraficos_;
    TextosGuardados textosDibujados_;

    int ppp_;
    bool conserva_ = true;
    bool pasada_ = false;
    QStringList faltas_;  // of the pages weighed
    std::size_t textoPagina_ = 0, blancoPagina_ = 0, graficoPagina_ = 0, imagenPagina_ = 0;  // the open page's first records
};

// A job's canvas that draws each page on the printer and measures it as it goes: the pages are
// weighed one by one as the job draws them, and a page that prints illegibly stops the job before
// the next one is drawn (PaginaIlegible). Texts are measured as the printer canvas measures them.
struct PaginaIlegible {
    int pagina = 1;
};
class LienzoComprobado : public Lienzo {
public:
    // `impresora` draws the job; the measure takes its page's size and resolution.
    LienzoComprobado(LienzoPainter& impresora, QSize pixeles, int ppp);

    int Ancho() const override { return impresora_.Ancho(); }
    int Alto() const override { return impresora_.Alto(); }
    int NumeroPagina() const override { return impresora_.NumeroPagina(); }
    // Throws PaginaIlegible where the page ended prints illegibly, then asks the printer's step.
    void NuevaPagina() override;
    // Throws PaginaIlegible where the last page prints illegibly.
    void Termina();

    void FijaFuente(const QString& nombre) override;
    QString NombreFuente() const override { return impresora_.NombreFuente(); }
    void FijaTamanoFuente(int puntos) override;
    int TamanoFuente() const override { return impresora_.TamanoFuente(); }
    int AltoTexto(const QString& texto) override { return impresora_.AltoTexto(texto); }
    int AnchoTexto(const QString& texto) override { return impresora_.AnchoTexto(texto); }
    void Texto(int x, int y, const QString& texto) override;

    void FijaGrosorLapiz(int grosor) override;
    void Marco(int izquierda, int arriba, int derecha, int abajo) override;
    void Linea(int x0, int y0, int x1, int y1) override;
    void RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) override;
    void Imagen(const QRect& destino, const QImage& imagen) override;
    void Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) override;

    const LienzoMedida& Medida() const { return medida_; }

private:
    void Comprueba() const;

    LienzoPainter& impresora_;
    LienzoMedida medida_;
};

// What a page routine tells the user as it draws (a logo of a kind it does not read): told at once,
// except while the pages are drawn to weigh them on a paper (PrimeraIlegible), which tries them
// silently, and while a job that may still refuse its paper draws them (AvisosRetenidos).
void AvisoDePagina(QWidget* padre, const QString& texto);
// Holds the page routines' messages while it lives: Suelta() tells them, once each; those still
// held when it goes are dropped (the job told the user something else, or nothing).
class AvisosRetenidos {
public:
    AvisosRetenidos();
    ~AvisosRetenidos();
    AvisosRetenidos(const AvisosRetenidos&) = delete;
    AvisosRetenidos& operator=(const AvisosRetenidos&) = delete;
    void Suelta();
};

// The pages of a drawing that are weighed: the first `primeras` (every page when 0 and none listed),
// then those listed in `sueltas` (in ascending order), and the last `ultimas` of the drawing; the
// pages between are passed over.
struct PaginasAPesar {
    int primeras = 0;
    std::vector<int> sueltas = {};
    int ultimas = 0;  // found by passing over every page first; not in Contiene() and Ultima()
    bool Todas() const { return primeras == 0 && sueltas.empty() && ultimas == 0; }
    bool Contiene(int pagina) const;
    // The last page weighed; 0 for every page.
    int Ultima() const { return sueltas.empty() ? primeras : std::max(primeras, sueltas.back()); }
};

// Draws `paginas` on a measuring canvas of a paper of `milimetros` (as the page prints), the first
// `maximoPaginas` pages of it (every page when 0): true when they print legibly. The drawing stops
// at the first page that does not. A Cancel at a step of the drawing (PasosDeDibujo) throws
// ImpresionCancelada out of both.
bool ImprimeLegible(QSizeF milimetros, const std::function<void(Lienzo&)>& paginas, int maximoPaginas = 0);
// The same drawing of the pages `cuales`, the others passed over and none drawn after the last:
// the number of the first page weighed that prints illegibly, 0 when they all print.
int PrimeraIlegible(QSizeF milimetros, const std::function<void(Lienzo&)>& paginas, const PaginasAPesar& cuales = {});

}  // namespace lumetra::informe
