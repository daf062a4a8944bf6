#include "LienzoImpresion.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QTextItem>

#include <algorithm>
#include <bit>
#include <span>
#include <utility>
#include <climits>
#include <limits>
#include <optional>
#include <vector>
#include <cmath>

#include "Chart.h"
#include "ChartLayout.h"
#include "Dialogs.h"
#include "GeometriaInforme.h"

namespace lumetra::informe {

FuenteLienzo& FuenteImpresora() {
    static FuenteLienzo fuente;
    return fuente;
}

LienzoPainter::LienzoPainter(QPainter& painter, QPagedPaintDevice& dispositivo)
    : LienzoPainter(painter, dispositivo, FuenteImpresora(), [&dispositivo] { dispositivo.newPage(); }) {}

LienzoPainter::LienzoPainter(QPainter& painter, QPaintDevice& dispositivo, FuenteLienzo& fuente,
                             std::function<void()> pasaPagina)
    : painter_(painter), dispositivo_(dispositivo), fuente_(fuente), pasaPagina_(std::move(pasaPagina)) {
    painter_.resetTransform();
    AplicaFuente();
    FijaGrosorLapiz(0);
    painter_.setBrush(Qt::NoBrush);
}

int LienzoPainter::Ancho() const { return dispositivo_.width(); }
int LienzoPainter::Alto() const { return dispositivo_.height(); }

void LienzoPainter::NuevaPagina() {
    if (avance_ && !avance_(pagina_)) throw ImpresionCancelada{};
    pasaPagina_();
    ++pagina_;
    painter_.resetTransform();
}

QFont LienzoPainter::Fuente() const {
    QFont fuente(fuente_.nombre);
    fuente.setPointSize(fuente_.puntos);
    return fuente;
}

void LienzoPainter::AplicaFuente() { fuentePendiente_ = fuente_; }

void LienzoPainter::PonFuentePendiente() {
    if (!fuentePendiente_) return;
    QFont fuente(fuentePendiente_->nombre);
    fuente.setPointSize(fuentePendiente_->puntos);
    painter_.setFont(QFont(fuente, &dispositivo_));
    fuentePendiente_.reset();
}

void LienzoPainter::FijaFuente(const QString& nombre) {
    fuente_.nombre = nombre;
    AplicaFuente();
}

void LienzoPainter::FijaTamanoFuente(int puntos) {
    if (puntos <= 0) return;
    fuente_.puntos = puntos;
    AplicaFuente();
}

int LienzoPainter::AltoTexto(const QString&) { return QFontMetrics(Fuente(), &dispositivo_).height(); }

int LienzoPainter::AnchoTexto(const QString& texto) {
    return QFontMetrics(Fuente(), &dispositivo_).horizontalAdvance(texto);
}

void LienzoPainter::Texto(int x, int y, const QString& texto) {
    PonFuentePendiente();
    painter_.setPen(QPen(Qt::black));
    DibujaTexto(painter_, QPoint(x, y + Ascenso()), texto);
}

int LienzoPainter::Ascenso() { return QFontMetrics(Fuente(), &dispositivo_).ascent(); }

void LienzoPainter::DibujaTexto(QPainter& painter, QPoint punto, const QString& texto) { painter.drawText(punto, texto); }

void LienzoPainter::FijaGrosorLapiz(int grosor) { grosor_ = grosor < 0 ? 0 : grosor; }

void LienzoPainter::Marco(int izquierda, int arriba, int derecha, int abajo) {
    painter_.setPen(QPen(Qt::black, grosor_));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1)));
}

void LienzoPainter::Linea(int x0, int y0, int x1, int y1) {
    painter_.setPen(QPen(Qt::black, grosor_));
    painter_.drawLine(x0, y0, x1, y1);
}

void LienzoPainter::RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) {
    painter_.fillRect(QRect(QPoint(izquierda, arriba), QPoint(derecha - 1, abajo - 1)), Qt::white);
}

void LienzoPainter::Imagen(const QRect& destino, const QImage& imagen) { painter_.drawImage(destino, imagen); }

void LienzoPainter::Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    PintaGrafico(destino, grafico, LogicoLegible(destino, grafico, logico));
}

void LienzoPainter::PintaGrafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    ultimoLogico_ = logico;
    painter_.save();
    grafico.render(painter_, QRectF(destino), QSizeF(logico));
    painter_.restore();
}

}  // namespace lumetra::informe

// ---- the measuring canvas -----------------------------------------------------------------------

namespace lumetra::informe {

namespace {

// The scale of lengths under a transform (its rotation left aside).
double Escala(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

// How much of a text item's descent holds no ink: all of it for digits and capitals, little for
// words with g, p, q, y, in the item's own units.
double SinTintaAbajo(const QTextItem& item) {
    const QFontMetricsF fm(item.font());
    const double tinta = std::clamp(fm.tightBoundingRect(item.text()).bottom(), 0.0, fm.descent());
    return fm.descent() > 0 ? item.descent() * (1 - tinta / fm.descent()) : 0;
}

// A paint engine that draws nothing and records each text as it would print: its size in points,
// its box on the page and whether the clip it was drawn in cuts it.
class MotorMedida : public QPaintEngine {
public:
    MotorMedida(Medida& medida, int ppp) : QPaintEngine(QPaintEngine::AllFeatures), medida_(medida), ppp_(ppp) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    // Shapes record nothing: none is turned into a path first.
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    // The painter's state a text item is weighed by.
    struct Estado {
        QTransform t;
        bool recorta = false;
        QRectF clip;  // where it clips, as the painter gives it
    };
    static Estado EstadoDe(const QPainter& painter) {
        const bool recorta = painter.hasClipping();
        return {painter.combinedTransform(), recorta, recorta ? painter.clipBoundingRect() : QRectF()};
    }

    // The texts that drawing weighs, with the painter's state each was weighed by.
    std::pair<std::vector<TextoMedido>, std::vector<Estado>> Registra(const std::function<void()>& dibuja) {
        const std::size_t antes = medida_.textos.size();
        std::vector<Estado> vistos;
        vistos_ = &vistos;
        dibuja();
        vistos_ = nullptr;
        std::vector<TextoMedido> textos(medida_.textos.begin() + static_cast<std::ptrdiff_t>(antes), medida_.textos.end());
        return {std::move(textos), std::move(vistos)};
    }
    // Records texts as drawTextItem records them, weighed before in the same painter's state.
    void Anota(const std::vector<TextoMedido>& textos) {
        for (TextoMedido t : textos) {
            t.pagina = medida_.pagina;
            t.enGrafico = medida_.dentroGrafico;
            t.trazo = medida_.trazo;
            medida_.textos.push_back(std::move(t));
        }
    }
    int PuntosPorPulgada() const { return ppp_; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QString texto = item.text().trimmed();
        if (texto.isEmpty()) return;
        if (vistos_ != nullptr) vistos_->push_back(EstadoDe(*painter()));
        const QTransform t = painter()->combinedTransform();
        const QFont f = item.font();
        const double pixeles = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * ppp_ / 72.0;
        const QRectF caja = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        bool cortado = false;
        QRectF impresa = caja;
        if (painter()->hasClipping()) {
            const QRectF clip = t.mapRect(painter()->clipBoundingRect());
            // The top fifth of a line holds no ink but accents; its descent holds the tails of
            // g, p, q, y: a text is whole only with its ink below the line inside the clip too (a
            // pixel spared for the clip's rounding). A text wholly outside it is left off, which
            // counts as cut (a legend's last entry below a small chart).
            const QRectF dentro = clip.adjusted(-1, -0.2 * caja.height(), 1, 1);
            cortado = !dentro.contains(caja) && !dentro.contains(caja.adjusted(0, 0, 0, -SinTintaAbajo(item) * Escala(t)));
            impresa &= clip;
        }
        medida_.textos.push_back({medida_.pagina, texto, pixeles * Escala(t) * 72.0 / ppp_, caja, medida_.dentroGrafico,
                                  cortado, medida_.trazo, impresa});
    }

private:
    Medida& medida_;
    int ppp_;
    std::vector<Estado>* vistos_ = nullptr;
};

// Exactly the same numbers, bit for bit.
bool Iguales(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }
bool Iguales(const QTransform& a, const QTransform& b) {
    return Iguales(a.m11(), b.m11()) && Iguales(a.m12(), b.m12()) && Iguales(a.m13(), b.m13()) &&
           Iguales(a.m21(), b.m21()) && Iguales(a.m22(), b.m22()) && Iguales(a.m23(), b.m23()) &&
           Iguales(a.m31(), b.m31()) && Iguales(a.m32(), b.m32()) && Iguales(a.m33(), b.m33());
}
bool Iguales(const QRectF& a, const QRectF& b) {
    return Iguales(a.x(), b.x()) && Iguales(a.y(), b.y()) && Iguales(a.width(), b.width()) && Iguales(a.height(), b.height());
}
bool Iguales(const MotorMedida::Estado& a, const MotorMedida::Estado& b) {
    return Iguales(a.t, b.t) && a.recorta == b.recorta && Iguales(a.clip, b.clip);
}

}  // namespace

// What a chart's text drawn on a measuring device records depends on the painter's font, the
// rectangle, the alignment and the text (how the painter lays it out), the device's resolution,
// and the painter's transform and clip as the measure reads them while the text is drawn. Where
// the measure read them as they stood when the text was drawn (the painter did not clip the text
// to its rectangle on its own), a text drawn again with all of those the same records the same:
// it is taken from what was kept.
struct TextosGuardados::Clave {
    int fuente = 0;  // the painter's font, by its number
    bool enPunto = false;  // drawn from a point on its base line, not in a rectangle
    int alineacion = 0;
    QString texto;
    QRectF rectangulo;
    MotorMedida::Estado estado;
    int ppp = 0;
    bool operator==(const Clave& o) const {
        return fuente == o.fuente && enPunto == o.enPunto && alineacion == o.alineacion && texto == o.texto && Iguales(rectangulo, o.rectangulo) &&
               Iguales(estado, o.estado) && ppp == o.ppp;
    }
};

size_t qHash(const TextosGuardados::Clave& k, size_t semilla) noexcept {
    const QTransform& t = k.estado.t;
    return qHashMulti(semilla, k.fuente, k.enPunto, k.alineacion, k.texto, k.rectangulo.x(), k.rectangulo.y(), k.rectangulo.width(),
                      k.rectangulo.height(), t.m11(), t.m22(), t.m31(), t.m32(), k.ppp);
}

namespace {

bool& SinGuardarTextos() {
    static bool sinGuardar = false;
    return sinGuardar;
}

}  // namespace

void MideSinGuardarTextos(bool sinGuardar) { SinGuardarTextos() = sinGuardar; }

TextosGuardados::TextosGuardados() = default;

int TextosGuardados::NumeroDe(const QFont& fuente) {
    // The painter keeps its font for the texts of a part of the chart: the last one is asked first.
    if (ultima_ && ultima_->first == fuente) return ultima_->second;
    auto it = fuentes_.constFind(fuente);
    if (it == fuentes_.cend()) it = fuentes_.insert(fuente, static_cast<int>(fuentes_.size()));
    ultima_.emplace(fuente, *it);
    return *it;
}
TextosGuardados::~TextosGuardados() = default;

void TextosGuardados::drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    Dibuja(painter, false, rect, flags, text, [&] { painter.drawText(rect, flags, text); });
}

void TextosGuardados::DibujaEn(QPainter& painter, QPoint punto, const QString& texto) {
    Dibuja(painter, true, QRectF(punto, QSizeF()), 0, texto, [&] { painter.drawText(punto, texto); });
}

void TextosGuardados::Dibuja(QPainter& painter, bool enPunto, const QRectF& rect, int flags, const QString& text,
                             const std::function<void()>& dibuja) {
    auto* motor = dynamic_cast<MotorMedida*>(painter.paintEngine());
    if (motor == nullptr || SinGuardarTextos()) {
        pesados_ += motor != nullptr;
        dibuja();
        return;
    }
    Clave clave{NumeroDe(painter.font()), enPunto, flags, text, rect, MotorMedida::EstadoDe(painter), motor->PuntosPorPulgada()};
    if (const auto it = guardados_.constFind(clave); it != guardados_.cend()) {
        motor->Anota(*it);
        return;
    }
    ++pesados_;
    auto [textos, vistos] = motor->Registra(dibuja);
    const bool comoEstaba = std::ranges::all_of(vistos, [&clave](const MotorMedida::Estado& e) { return Iguales(e, clave.estado); });
    if (!comoEstaba) return;
    constexpr qsizetype kMasTextos = 50000;
    if (guardados_.size() >= kMasTextos) guardados_.clear();
    guardados_.insert(std::move(clave), std::move(textos));
}

class DispositivoMedida : public QPaintDevice {
public:
    DispositivoMedida(QSizeF milimetros, int ppp, Medida& medida)
        : DispositivoMedida(QSize(static_cast<int>(milimetros.width() / 25.4 * ppp),
                                  static_cast<int>(milimetros.height() / 25.4 * ppp)),
                            ppp, medida) {}
    DispositivoMedida(QSize pixeles, int ppp, Medida& medida)
        : ancho_(pixeles.width()), alto_(pixeles.height()), ppp_(ppp), motor_(medida, ppp) {}
    ~DispositivoMedida() override = default;
    QPaintEngine* paintEngine() const override { return &motor_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return ancho_;
            case PdmHeight: return alto_;
            case PdmWidthMM: return static_cast<int>(ancho_ * 25.4 / ppp_);
            case PdmHeightMM: return static_cast<int>(alto_ * 25.4 / ppp_);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return ppp_;
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }

private:
    int ancho_, alto_, ppp_;
    mutable MotorMedida motor_;
};

namespace {

// A chart's scale number or time label: digits and what separates them (a line's end may follow).
bool EsNumero(const QString& texto) {
    const QStringView linea = texto.endsWith(u'\n') ? QStringView(texto).chopped(1) : QStringView(texto);
    return !linea.isEmpty() && std::ranges::all_of(linea, [](QChar c) {
        return (c >= u'0' && c <= u'9') || QStringView(u"-+.,:/ %").contains(c);
    });
}

// The least size at which a text of a chart's picture (`enGrafico`) or of the page is legible.
double PuntosLegibles(const QString& texto, bool enGrafico) {
    return enGrafico && EsNumero(texto) ? kPuntosNumeroLegible : kPuntosTextoLegible;
}

// Two texts' boxes (each from its font's ascent to its descent, as a PDF reader boxes its words) on
// a device of `ppp` print over each other: they share more than a sliver across (a tenth of a
// point) and more than a fifth of the lower box's height. The top fifth of a line holds no ink but
// accents: lines set close together may meet there. The one rule for the page's texts and a
// chart's.
bool SeCubren(const QRectF& a, const QRectF& b, int ppp) {
    const QRectF comun = a & b;
    return comun.width() > 0.1 * ppp / 72 && comun.height() > 0.2 * std::min(a.height(), b.height());
}

// Tells `cubre` each pair of the texts printed over each other (of one page: a box's top above the
// other's bottom), until it answers false. Sorts the texts by page and top; a box whose top is not a
// number covers nothing.
template <class Cubre>
void TextosQueSeCubren(std::vector<const TextoMedido*>& textos, int ppp, Cubre cubre) {
    std::erase_if(textos, [](const TextoMedido* t) { return std::isnan(t->caja.top()); });
    std::sort(textos.begin(), textos.end(), [](const TextoMedido* a, const TextoMedido* b) {
        return std::pair(a->pagina, a->caja.top()) < std::pair(b->pagina, b->caja.top());
    });
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const TextoMedido& a = *textos[i];
        for (std::size_t j = i + 1; j < textos.size(); ++j) {
            const TextoMedido& b = *textos[j];
            if (b.pagina != a.pagina || b.caja.top() >= a.caja.bottom()) break;
            if (SeCubren(a.caja, b.caja, ppp) && !cubre(a, b)) return;
        }
    }
}

}  // namespace

namespace {

// Whether a text of the font, where a chart drawn at `logico` into `destino` of a device of `ppp`
// draws it, prints under the least legible size of any text (a thousandth spared for the rounding).
bool FuenteIlegible(const QFont& fuente, QSizeF destino, QSizeF logico, int ppp) {
    const double puntosPorUnidad =
        std::sqrt(destino.width() / logico.width() * (destino.height() / logico.height())) * 72.0 / ppp;
    const int unidades = plot::LogicalPixelSize(fuente);
    return unidades > 0 && unidades * puntosPorUnidad < 0.999 * kPuntosNumeroLegible;
}

bool ConTexto(const QString& texto) { return !texto.trimmed().isEmpty(); }

// Whether such a drawing surely records a line of the chart's title, in the rectangle the layout
// gives it, in its style's font, under the least legible size.
bool TituloSinDudaIlegible(const plot::Chart& grafico, const QRectF& titulo, QSizeF destino, QSizeF logico, int ppp) {
    const plot::ChartLook& look = grafico.look();
    return !titulo.isEmpty() && FuenteIlegible(look.titleFont, destino, logico, ppp) &&
           std::any_of(look.titleLines.begin(), look.titleLines.end(), ConTexto);
}

// Whether drawing a chart at `logico` into `destino` of a device of `ppp`, laid out as `L`, surely
// records a text under its legible size: a line of its title or a scale number within its axis,
// each drawn in its style's font, whose font prints under the least legible size of any text.
bool TextoSinDudaIlegible(const plot::Chart& grafico, const plot::ChartLayout& L, QSizeF destino, QSizeF logico,
                          int ppp) {
    if (TituloSinDudaIlegible(grafico, L.titleRect, destino, logico, ppp)) return true;
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right, plot::AxisSide::Bottom}) {
        const plot::AxisGeometry& eje = L.axis(lado);
        const plot::AxisStyle& estilo = grafico.axis(lado).style();
        if (!eje.shown || !estilo.labelsVisible || !FuenteIlegible(estilo.labelFont, destino, logico, ppp)) continue;
        const double desde = std::min(eje.p0, eje.p1) - 0.5, hasta = std::max(eje.p0, eje.p1) + 0.5;
        const bool alguno = std::any_of(eje.labels.begin(), eje.labels.end(), [&](const plot::AxisLabel& l) {
            const double px = eje.toPixel(l.value);
            return px >= desde && px <= hasta && ConTexto(QString::fromStdString(l.text));
        });
        if (alguno) return true;
    }
    return false;
}

// How legibly a chart drawn at `logico` into `destino` of a device of `ppp` prints: the least
// ratio of the size a text of it prints at to its legible size, and of its plot's height to the
// legible height, 0 where a text is cut or over another; 1 or more where it is legible.
// `medida` receives the chart's texts as drawn, `disposicion` its layout. Where only whether it
// prints legibly is asked (`soloSiLegible`), a size whose layout alone shows it illegible (the plot
// under the legible height, or a text surely drawn under its legible size) is not drawn: nothing,
// and no texts.
std::optional<double> Legibilidad(const QRect& destino, plot::Chart& grafico, QSizeF logico, int ppp, Medida& medida,
                                  plot::ChartLayout& disposicion, bool soloSiLegible) {
    // A title surely printed too small is known before the chart is laid out.
    const bool soloSiLegibleMedido = soloSiLegible && !SinGuardarTextos();
    if (soloSiLegibleMedido && TituloSinDudaIlegible(grafico, plot::TitleRect(grafico, logico), QSizeF(destino.size()), logico, ppp)) {
        return std::nullopt;
    }
    disposicion = grafico.layoutAt(logico);
    const double altoPlot = disposicion.plot.height() * destino.height() / logico.height();
    double menor = altoPlot / (kAltoPlotLegible * ppp / 25.4);
    if (soloSiLegibleMedido && (menor < 1 || TextoSinDudaIlegible(grafico, disposicion, QSizeF(destino.size()), logico, ppp))) {
        return std::nullopt;
    }
    DispositivoMedida dispositivo(destino.size(), ppp, medida);
    {
        QPainter painter(&dispositivo);
        // The texts alone: shapes record nothing. Tests measuring afresh draw the whole picture.
        const QRectF dibujo(QPointF(0, 0), QSizeF(destino.size()));
        if (SinGuardarTextos()) grafico.renderLaidOut(painter, dibujo, logico, disposicion);
        else grafico.renderTextsLaidOut(painter, dibujo, logico, disposicion);
    }
    std::vector<const TextoMedido*> textos;
    for (const TextoMedido& t : medida.textos) {
        menor = std::min(menor, t.cortado ? 0.0 : t.puntos / PuntosLegibles(t.texto, true));
        textos.push_back(&t);
    }
    TextosQueSeCubren(textos, ppp, [&menor](const TextoMedido&, const TextoMedido&) {
        menor = 0;
        return false;
    });
    return menor;
}

// The least ratio of the size a font of the chart's texts prints at to the legible size of its
// texts, where a unit of the chart's picture prints `puntosPorUnidad` points high: the chart's
// scale numbers, its axis titles (as written before a vertical one is fitted to its plot), its
// legend and title. Infinite for a chart without texts.
double FuentesLegibles(const plot::Chart& grafico, double puntosPorUnidad) {
    double menor = std::numeric_limits<double>::infinity();
    const auto pesa = [&](const QFont& fuente, double legible) {
        const int unidades = plot::LogicalPixelSize(fuente);
        if (unidades > 0) menor = std::min(menor, unidades * puntosPorUnidad / legible);
    };
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right, plot::AxisSide::Bottom}) {
        const plot::AxisStyle& eje = grafico.axis(lado).style();
        if (!eje.visible) continue;
        if (eje.labelsVisible) pesa(eje.labelFont, kPuntosNumeroLegible);
        if (!eje.title.trimmed().isEmpty()) pesa(eje.titleFont, kPuntosTextoLegible);
    }
    if (grafico.legend().visible) pesa(grafico.legend().font, kPuntosTextoLegible);
    if (grafico.look().titleVisible && !grafico.look().titleLines.isEmpty()) pesa(grafico.look().titleFont, kPuntosTextoLegible);
    return menor;
}

// The natural logarithms of the least and largest scale of the size asked a chart is searched at.
constexpr double kMenorEscala = -1.1, kMayorEscala = 1.1;

// Drawn larger, the picture's texts print smaller and its plot higher; drawn smaller, the other
// way. Where the size asked is illegible, the chart is drawn at a rung of a ladder fixed in print:
// at rung j the least legible of its fonts prints at kReserva x kPeldano^j times the legible size
// (a twentieth in reserve for the rounding of sizes to whole units and the printer's own font
// sizes), whatever the rectangle. The rung chosen is the highest that prints it legibly (`mide`
// of the size 1 or more), up to the one whose texts are no larger than the size asked prints
// them. A larger rectangle prints the texts of a rung at the same size with more room, and asks
// them no smaller: a chart that prints at a rung in a rectangle prints in every rectangle at least
// as large both ways. Where the lowest rung is illegible, the texts may need what a higher rung
// gives them: a vertical axis title fitted to its plot is written on two lines, larger, along a
// lower plot. Then the lowest rung above it that prints it legibly, down to a third of the size
// asked (as far as the search of the most legible size goes); nothing where none does.
std::optional<QSize> PeldanoLegible(const QRect& destino, const plot::Chart& grafico, QSize logico, int ppp,
                                    const std::function<double(QSizeF)>& mide) {
    const double enFuentes = FuentesLegibles(grafico, static_cast<double>(destino.width()) / logico.width() * 72.0 / ppp);
    if (!std::isfinite(enFuentes) || enFuentes <= 0) return std::nullopt;
    constexpr double kReserva = 1.05, kPeldano = 1.1;
    const auto en = [&](int peldano) {
        const double escala = enFuentes / (kReserva * std::pow(kPeldano, peldano));
        return (QSizeF(logico) * escala).toSize().expandedTo(QSize(1, 1));
    };
    const auto legible = [&](int peldano) { return mide(QSizeF(en(peldano))) >= 1; };
    if (!legible(0)) {
        const auto dentro = [&](int peldano) { return std::log(enFuentes / kReserva) - peldano * std::log(kPeldano) >= kMenorEscala; };
        for (int peldano = 1; dentro(peldano); ++peldano) {
            if (legible(peldano)) return en(peldano);
        }
        return std::nullopt;
    }
    // The rung of the texts the size asked prints (scale 1), at least the lowest.
    const int hasta = std::max(0, static_cast<int>(std::floor(std::log(enFuentes / kReserva) / std::log(kPeldano))));
    int bajo = 0, alto = hasta + 1;  // rung `bajo` prints it legibly; `alto` is past the ladder
    while (alto - bajo > 1) {
        const int medio = (bajo + alto) / 2;
        (legible(medio) ? bajo : alto) = medio;
    }
    return en(bajo);
}

// The size that prints a chart most legibly, searched between a third and three times the size
// asked, `logico`, which prints it `tal` legibly by `mide`: where a size prints it legibly, the
// one nearest the size asked that does (the most legible one may draw its texts so large that they
// reach past the chart's cell). For a chart that prints at no rung of the ladder: a vertical axis
// title fitted to its plot grows with the plot.
QSize MasLegible(QSize logico, double tal, const std::function<double(QSizeF)>& mide) {
    constexpr int kPasos = 8;
    // Each size weighed as it will be drawn, in whole units: a chart only a few units high changes
    // its plot's share with the rounding.
    const auto en = [&](double l) { return QSizeF((QSizeF(logico) * std::exp(l)).toSize().expandedTo(QSize(1, 1))); };
    const auto legibilidad = [&](double l) { return mide(en(l)); };
    double a = kMenorEscala, b = kMayorEscala;
    const double oro = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - oro * (b - a), x2 = a + oro * (b - a);
    double f1 = legibilidad(x1), f2 = legibilidad(x2);
    for (int paso = 0; paso < kPasos; ++paso) {
        if (f1 < f2) {
            a = x1, x1 = x2, f1 = f2;
            x2 = a + oro * (b - a), f2 = legibilidad(x2);
        } else {
            b = x2, x2 = x1, f2 = f1;
            x1 = b - oro * (b - a), f1 = legibilidad(x1);
        }
    }
    double mejor = f1 >= f2 ? x1 : x2;
    if (std::max(f1, f2) <= tal) return logico;
    constexpr double kReserva = 1.05;
    if (std::max(f1, f2) >= kReserva) {
        double cerca = 0;
        for (int paso = 0; paso < kPasos; ++paso) {
            const double medio = (cerca + mejor) / 2;
            (legibilidad(medio) >= kReserva ? mejor : cerca) = medio;
        }
    }
    return en(mejor).toSize().expandedTo(QSize(1, 1));
}

}  // namespace

QSize LienzoPainter::LogicoLegible(const QRect& destino, plot::Chart& grafico, QSize logico,
                                  std::vector<TextoMedido>* textos, plot::ChartLayout* disposicion) const {
    if (logico.isEmpty() || destino.isEmpty()) return logico;
    const int ppp = dispositivo_.logicalDpiY();
    // The texts and layout of each size weighed, where the caller takes those of the size chosen.
    struct Medido {
        QSize logico;
        std::vector<TextoMedido> textos;
        plot::ChartLayout disposicion;
    };
    std::vector<Medido> medidos;
    // How legibly a size prints; nothing where it was not drawn (`soloSiLegible`, illegible). A
    // size not drawn is never chosen.
    const auto pesa = [&](QSizeF l, bool soloSiLegible) {
        Medido m{l.toSize(), {}, {}};
        Medida medida;
        const std::optional<double> legible = Legibilidad(destino, grafico, l, ppp, medida, m.disposicion, soloSiLegible);
        tamanosDibujados_ += legible.has_value();
        m.textos = std::move(medida.textos);
        if (textos != nullptr && legible) medidos.push_back(std::move(m));
        return legible;
    };
    const auto mide = [&](QSizeF l) { return *pesa(l, false); };
    // Exact only from 1 up: what the ladder asks.
    const auto siLegible = [&](QSizeF l) { return pesa(l, true).value_or(0.0); };
    const auto elige = [&](QSize l) {
        if (textos == nullptr) return l;
        auto m = std::find_if(medidos.begin(), medidos.end(), [l](const Medido& e) { return e.logico == l; });
        if (m == medidos.end()) {
            mide(QSizeF(l));
            m = std::prev(medidos.end());
        }
        *textos = std::move(m->textos);
        if (disposicion != nullptr) *disposicion = std::move(m->disposicion);
        return l;
    };
    const std::optional<double> tal = pesa(QSizeF(logico), true);
    if (tal && *tal >= 1) return elige(logico);
    if (const std::optional<QSize> peldano = PeldanoLegible(destino, grafico, logico, ppp, siLegible)) return elige(*peldano);
    return elige(MasLegible(logico, tal ? *tal : mide(QSizeF(logico)), mide));
}

BaseLienzoMedida::BaseLienzoMedida(QSizeF milimetros, int ppp)
    : dispositivo(std::make_unique<DispositivoMedida>(milimetros, ppp, medida)), fuente(FuenteImpresora()) {
    painter.begin(dispositivo.get());
}

BaseLienzoMedida::BaseLienzoMedida(QSize pixeles, int ppp)
    : dispositivo(std::make_unique<DispositivoMedida>(pixeles, ppp, medida)), fuente(FuenteImpresora()) {
    painter.begin(dispositivo.get());
}

BaseLienzoMedida::~BaseLienzoMedida() {
    if (painter.isActive()) painter.end();
}

LienzoMedida::LienzoMedida(QSizeF milimetros, int ppp)
    : BaseLienzoMedida(milimetros, ppp),
      LienzoPainter(painter, *dispositivo, fuente, [this] { ++medida.pagina; }),
      ppp_(ppp) {}

LienzoMedida::LienzoMedida(QSize pixeles, int ppp)
    : BaseLienzoMedida(pixeles, ppp),
      LienzoPainter(painter, *dispositivo, fuente, [this] { ++medida.pagina; }),
      ppp_(ppp) {}

void LienzoMedida::NuevaPagina() {
    CierraPagina();
    LienzoPainter::NuevaPagina();
}

void LienzoMedida::CierraPagina() {
    faltas_ += FaltasDesde(textoPagina_, blancoPagina_, graficoPagina_, imagenPagina_);
    if (!conserva_) {
        medida.textos.clear();
        medida.blancos.clear();
        medida.graficos.clear();
        medida.imagenes.clear();
    }
    textoPagina_ = medida.textos.size();
    blancoPagina_ = medida.blancos.size();
    graficoPagina_ = medida.graficos.size();
    imagenPagina_ = medida.imagenes.size();
}

LienzoMedida::~LienzoMedida() = default;

int LienzoMedida::AnchoTexto(const QString& texto) {
    AnchoEnFuente clave{NombreFuente(), TamanoFuente(), texto};
    if (const auto it = anchos_.constFind(clave); it != anchos_.cend()) return *it;
    constexpr qsizetype kMasAnchos = 20000;
    if (anchos_.size() >= kMasAnchos) anchos_.clear();
    const int ancho = LienzoPainter::AnchoTexto(texto);
    anchos_.insert(std::move(clave), ancho);
    return ancho;
}

void LienzoMedida::Texto(int x, int y, const QString& texto) {
    if (pasada_) return;
    ++medida.trazo;
    LienzoPainter::Texto(x, y, texto);
}

void LienzoMedida::DibujaTexto(QPainter& painter, QPoint punto, const QString& texto) {
    textosDibujados_.DibujaEn(painter, punto, texto);
}

LienzoMedida::LineasFuente LienzoMedida::Lineas() {
    const std::pair<QString, int> clave(NombreFuente(), TamanoFuente());
    if (const auto it = lineas_.constFind(clave); it != lineas_.cend()) return *it;
    const LineasFuente l{LienzoPainter::AltoTexto(QString()), LienzoPainter::Ascenso()};
    lineas_.insert(clave, l);
    return l;
}

int LienzoMedida::AltoTexto(const QString&) { return Lineas().alto; }

int LienzoMedida::Ascenso() { return Lineas().ascenso; }

// Lines and frames print no text and cover none: nothing to weigh.
void LienzoMedida::Marco(int, int, int, int) {}

void LienzoMedida::Linea(int, int, int, int) {}

void LienzoMedida::RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) {
    if (pasada_) return;
    medida.blancos.push_back({medida.pagina, QRectF(QPointF(izquierda, arriba), QPointF(derecha, abajo)), medida.textos.size()});
}

void LienzoMedida::Imagen(const QRect& destino, const QImage&) {
    if (pasada_) return;
    medida.imagenes.push_back({medida.pagina, QRectF(destino)});
}

namespace {
bool& GraficosDeNuevo() {
    static bool deNuevo = false;
    return deNuevo;
}
}  // namespace

void MideGraficosDeNuevo(bool deNuevo) { GraficosDeNuevo() = deNuevo; }

void LienzoMedida::Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    if (pasada_ || logico.isEmpty() || destino.isEmpty()) return;
    // The chart's texts measured as before where they were (the same numbers as measured afresh).
    std::optional<plot::TextMeasureMemoInUse> medidas;
    if (!SinGuardarTextos()) medidas.emplace(textosGraficos_);
    const plot::TextDrawingInUse dibujados(textosDibujados_);
    plot::ChartLayout L;
    if (GraficosDeNuevo()) {
        logico = LogicoLegible(destino, grafico, logico);
        medida.dentroGrafico = true;
        PintaGrafico(destino, grafico, logico);
        medida.dentroGrafico = false;
        L = grafico.layoutAt(QSizeF(logico));
    } else {
        // The search drew the chart at the size it chose on a device of the rectangle's size and
        // resolution: its texts, moved to the rectangle's place, are what the page prints.
        std::vector<TextoMedido> textos;
        logico = LogicoLegible(destino, grafico, logico, &textos, &L);
        FijaUltimoLogico(logico);
        for (TextoMedido& t : textos) {
            t.pagina = medida.pagina;
            t.caja.translate(destino.topLeft());
            t.impresa.translate(destino.topLeft());
            t.enGrafico = true;
            medida.textos.push_back(std::move(t));
        }
    }
    GraficoMedido g{medida.pagina, QRectF(destino), L.plot.height() * destino.height() / logico.height(), -1};
    for (const plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right}) {
        const plot::AxisGeometry& eje = L.axis(lado);
        if (!eje.shown || !grafico.axis(lado).style().labelsVisible || eje.labels.empty()) continue;
        const double desde = std::min(eje.p0, eje.p1) - 0.5, hasta = std::max(eje.p0, eje.p1) + 0.5;
        const auto dentro = std::count_if(eje.labels.begin(), eje.labels.end(), [&](const plot::AxisLabel& l) {
            const double px = eje.toPixel(l.value);
            return px >= desde && px <= hasta;
        });
        g.numerosEscala = g.numerosEscala < 0 ? static_cast<int>(dentro) : std::min(g.numerosEscala, static_cast<int>(dentro));
    }
    medida.graficos.push_back(g);
}

namespace {

QString Donde(int pagina, const QString& que) { return QStringLiteral("page %1: %2").arg(QString::number(pagina), que); }

// Two of the page's texts, those inside its charts too, printed over each other.
QStringList TextosSolapados(std::span<const TextoMedido> textos, int ppp) {
    std::vector<const TextoMedido*> propios;
    for (const TextoMedido& t : textos) {
        if (!t.texto.trimmed().isEmpty()) propios.push_back(&t);
    }
    QStringList faltas;
    TextosQueSeCubren(propios, ppp, [&faltas](const TextoMedido& a, const TextoMedido& b) {
        faltas << Donde(a.pagina, QStringLiteral("\"%1\" over \"%2\"").arg(a.texto, b.texto));
        return true;
    });
    return faltas;
}

// Two of the page's own texts on one line with less than a blank between them (a quarter of the
// smaller one's size): a reader takes them for one word ("recordings1008"). The parts of one text
// in two scripts meet by right.
QStringList TextosJuntos(std::span<const TextoMedido> textos, int ppp) {
    std::vector<const TextoMedido*> propios;
    for (const TextoMedido& t : textos) {
        if (!t.enGrafico) propios.push_back(&t);
    }
    std::sort(propios.begin(), propios.end(), [](const TextoMedido* a, const TextoMedido* b) {
        return std::pair(a->pagina, a->caja.left()) < std::pair(b->pagina, b->caja.left());
    });
    QStringList faltas;
    for (std::size_t i = 0; i < propios.size(); ++i) {
        const TextoMedido& a = *propios[i];
        for (std::size_t j = i + 1; j < propios.size(); ++j) {
            const TextoMedido& b = *propios[j];
            if (b.pagina != a.pagina || b.caja.left() > a.caja.right() + 0.25 * a.puntos * ppp / 72.0) break;
            if (a.trazo == b.trazo) continue;
            const double alto = std::min(a.caja.bottom(), b.caja.bottom()) - std::max(a.caja.top(), b.caja.top());
            if (alto < 0.5 * std::min(a.caja.height(), b.caja.height())) continue;
            const double blanco = 0.25 * std::min(a.puntos, b.puntos) * ppp / 72.0;
            const double hueco = b.caja.left() - a.caja.right();
            if (hueco < blanco) {
                faltas << Donde(a.pagina, QStringLiteral("\"%1\" runs into \"%2\"").arg(a.texto, b.texto));
            }
        }
    }
    return faltas;
}

}  // namespace

QStringList LienzoMedida::Faltas() const { return faltas_ + FaltasDesde(textoPagina_, blancoPagina_, graficoPagina_, imagenPagina_); }

QStringList LienzoMedida::FaltasDesde(std::size_t texto, std::size_t blanco, std::size_t grafico, std::size_t imagen) const {
    const std::span<const TextoMedido> textos(medida.textos.begin() + static_cast<std::ptrdiff_t>(texto), medida.textos.end());
    QStringList faltas = TextosSolapados(textos, ppp_) + TextosJuntos(textos, ppp_);
    // Texts and charts stay within the frame's line; white strips leave the line whole. The page
    // routines place things in whole device units, truncated: what they place a fraction of a
    // unit past the line is laid out on the line (a text of another script than its font's, taller
    // by that fraction, would else print on one paper and not on a larger one).
    const QRectF marco =
        QRectF(QPointF(0.02 * Ancho(), 0.02 * Alto()), QPointF(0.98 * Ancho(), 0.98 * Alto())).adjusted(-1, -1, 1, 1);
    const Rectangulo r = DentroDelMarco(Ancho(), Alto());
    const QRectF dentro(QPointF(r.izquierda, r.arriba), QPointF(r.derecha, r.abajo));
    const double mm = ppp_ / 25.4;
    for (const TextoMedido& t : textos) {
        const double legible = PuntosLegibles(t.texto, t.enGrafico);
        if (t.puntos < legible - 0.05)
            faltas << Donde(t.pagina, QStringLiteral("\"%1\" at %2 pt").arg(t.texto, QString::number(t.puntos, 'f', 1)));
        if (t.cortado) faltas << Donde(t.pagina, QStringLiteral("\"%1\" cut").arg(t.texto));
        if (!marco.contains(t.caja)) faltas << Donde(t.pagina, QStringLiteral("\"%1\" past the frame").arg(t.texto));
    }
    for (std::size_t k = blanco; k < medida.blancos.size(); ++k) {
        const BlancoMedido& b = medida.blancos[k];
        if (!dentro.contains(b.caja)) faltas << Donde(b.pagina, QStringLiteral("a white strip over the frame"));
        for (std::size_t i = texto; i < b.textosAntes; ++i) {
            const TextoMedido& t = medida.textos[i];
            // What prints of it below the top fifth, which holds no ink but accents, down to the
            // descenders' tails.
            const QRectF tapado = t.impresa.adjusted(0, 0.2 * t.caja.height(), 0, 0) & b.caja;
            if (t.pagina == b.pagina && tapado.width() > 1 && tapado.height() > 1) {
                faltas << Donde(t.pagina, QStringLiteral("\"%1\" under a white strip").arg(t.texto));
            }
        }
    }
    for (std::size_t k = imagen; k < medida.imagenes.size(); ++k) {
        const ImagenMedida& im = medida.imagenes[k];
        if (!marco.contains(im.caja)) faltas << Donde(im.pagina, QStringLiteral("a picture past the frame"));
        for (const TextoMedido& t : textos) {
            const QRectF bajo = t.caja & im.caja;
            if (t.pagina == im.pagina && bajo.width() > 1 && bajo.height() > 1) {
                faltas << Donde(t.pagina, QStringLiteral("\"%1\" under a picture").arg(t.texto));
            }
        }
    }
    for (std::size_t k = grafico; k < medida.graficos.size(); ++k) {
        const GraficoMedido& g = medida.graficos[k];
        if (!marco.contains(g.destino)) faltas << Donde(g.pagina, QStringLiteral("a chart past the frame"));
        if (g.altoPlot < kAltoPlotLegible * mm) {
            faltas << Donde(g.pagina, QStringLiteral("a plot %1 mm high").arg(g.altoPlot / mm, 0, 'f', 1));
        }
        if (g.numerosEscala >= 0 && g.numerosEscala < kNumerosEscalaLegibles) {
            faltas << Donde(g.pagina, QStringLiteral("a scale of %1 numbers").arg(g.numerosEscala));
        }
    }
    return faltas;
}

namespace {

PasoDibujo& PasoVigente() {
    static PasoDibujo paso;
    return paso;
}

}  // namespace

void PasoDeDibujo() {
    if (PasoVigente() && !PasoVigente()()) throw ImpresionCancelada{};
}

PasosDeDibujo::PasosDeDibujo(PasoDibujo paso) : anterior_(std::exchange(PasoVigente(), std::move(paso))) {}

PasosDeDibujo::~PasosDeDibujo() { PasoVigente() = std::move(anterior_); }

namespace {

// The page routines' messages: told at once (no list), dropped (a list of none, while pages are
// weighed) or held in the list of the job that holds them.
struct Avisos {
    int callados = 0;
    std::optional<std::vector<std::pair<QPointer<QWidget>, QString>>> retenidos;
};
Avisos& AvisosVigentes() {
    static Avisos avisos;
    return avisos;
}

// The page routines draw silently while it lives.
class AvisosCallados {
public:
    AvisosCallados() { ++AvisosVigentes().callados; }
    ~AvisosCallados() { --AvisosVigentes().callados; }
    AvisosCallados(const AvisosCallados&) = delete;
    AvisosCallados& operator=(const AvisosCallados&) = delete;
};

}  // namespace

void AvisoDePagina(QWidget* padre, const QString& texto) {
    Avisos& avisos = AvisosVigentes();
    if (avisos.callados > 0) return;
    if (avisos.retenidos) {
        avisos.retenidos->emplace_back(padre, texto);
        return;
    }
    ShowMessage(padre, texto);
}

AvisosRetenidos::AvisosRetenidos() { AvisosVigentes().retenidos.emplace(); }

AvisosRetenidos::~AvisosRetenidos() { AvisosVigentes().retenidos.reset(); }

void AvisosRetenidos::Suelta() {
    auto retenidos = std::exchange(AvisosVigentes().retenidos, std::nullopt);
    if (!retenidos) return;
    for (const auto& [padre, texto] : *retenidos) ShowMessage(padre, texto);
}

bool PaginasAPesar::Contiene(int pagina) const {
    return Todas() || pagina <= primeras || std::ranges::binary_search(sueltas, pagina);
}

bool ImprimeLegible(QSizeF milimetros, const std::function<void(Lienzo&)>& paginas, int maximoPaginas) {
    return PrimeraIlegible(milimetros, paginas, {maximoPaginas}) == 0;
}

namespace {

// The number of pages of the drawing on a paper of `milimetros`, every page passed over; 0 where
// what stops the drawing (a logo that cannot be read) leaves it unknown.
int CuentaPaginas(QSizeF milimetros, const std::function<void(Lienzo&)>& paginas) {
    const AvisosCallados callados;
    LienzoMedida c(milimetros);
    c.ConservaPaginas(false);
    c.PasaPagina(true);
    c.FijaAvance([](int) { return true; });
    try {
        paginas(c);
    } catch (const ImpresionCancelada&) {
        throw;
    } catch (const std::exception&) {
        return 0;
    }
    return c.NumeroPagina();
}

}  // namespace

int PrimeraIlegible(QSizeF milimetros, const std::function<void(Lienzo&)>& paginas, const PaginasAPesar& cuales) {
    if (cuales.ultimas > 0) {
        PaginasAPesar contadas{cuales.primeras, cuales.sueltas};
        const int total = CuentaPaginas(milimetros, paginas);
        for (int p = std::max(contadas.primeras + 1, total - cuales.ultimas + 1); p <= total; ++p) {
            if (!std::ranges::binary_search(contadas.sueltas, p)) contadas.sueltas.insert(std::ranges::upper_bound(contadas.sueltas, p), p);
        }
        if (contadas.Todas()) return 0;
        return PrimeraIlegible(milimetros, paginas, contadas);
    }
    const AvisosCallados callados;
    LienzoMedida c(milimetros);
    c.ConservaPaginas(false);
    c.PasaPagina(!cuales.Contiene(1));
    // A page found illegible decides: the pages after it are not drawn.
    int ilegible = 0;
    bool bastan = false;  // the drawing stopped here, not by the user's Cancel
    c.FijaAvance([&c, &ilegible, &bastan, &cuales](int escritas) {
        if (!c.Faltas().isEmpty()) ilegible = escritas;
        bastan = ilegible != 0 || (!cuales.Todas() && escritas >= cuales.Ultima());
        c.PasaPagina(!cuales.Contiene(escritas + 1));
        return !bastan;
    });
    try {
        paginas(c);
    } catch (const ImpresionCancelada&) {
        if (!bastan) throw;
        return ilegible;
    } catch (const std::exception&) {
        return 0;  // what stops the drawing (a logo that cannot be read) stops the job, which tells it
    }
    return c.Faltas().isEmpty() ? 0 : c.NumeroPagina();
}

}  // namespace lumetra::informe

namespace lumetra::informe {

LienzoComprobado::LienzoComprobado(LienzoPainter& impresora, QSize pixeles, int ppp)
    : impresora_(impresora), medida_(pixeles, ppp) {
    medida_.ConservaPaginas(false);
    medida_.FijaFuente(impresora_.NombreFuente());
    medida_.FijaTamanoFuente(impresora_.TamanoFuente());
}

void LienzoComprobado::Comprueba() const {
    if (!medida_.Faltas().isEmpty()) throw PaginaIlegible{impresora_.NumeroPagina()};
}

void LienzoComprobado::NuevaPagina() {
    medida_.NuevaPagina();
    Comprueba();
    impresora_.NuevaPagina();
}

void LienzoComprobado::Termina() { Comprueba(); }

void LienzoComprobado::FijaFuente(const QString& nombre) {
    impresora_.FijaFuente(nombre);
    medida_.FijaFuente(nombre);
}

void LienzoComprobado::FijaTamanoFuente(int puntos) {
    impresora_.FijaTamanoFuente(puntos);
    medida_.FijaTamanoFuente(puntos);
}

void LienzoComprobado::Texto(int x, int y, const QString& texto) {
    impresora_.Texto(x, y, texto);
    medida_.Texto(x, y, texto);
}

void LienzoComprobado::FijaGrosorLapiz(int grosor) {
    impresora_.FijaGrosorLapiz(grosor);
    medida_.FijaGrosorLapiz(grosor);
}

void LienzoComprobado::Marco(int izquierda, int arriba, int derecha, int abajo) {
    impresora_.Marco(izquierda, arriba, derecha, abajo);
    medida_.Marco(izquierda, arriba, derecha, abajo);
}

void LienzoComprobado::Linea(int x0, int y0, int x1, int y1) {
    impresora_.Linea(x0, y0, x1, y1);
    medida_.Linea(x0, y0, x1, y1);
}

void LienzoComprobado::RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) {
    impresora_.RellenaBlanco(izquierda, arriba, derecha, abajo);
    medida_.RellenaBlanco(izquierda, arriba, derecha, abajo);
}

void LienzoComprobado::Imagen(const QRect& destino, const QImage& imagen) {
    impresora_.Imagen(destino, imagen);
    medida_.Imagen(destino, imagen);
}

void LienzoComprobado::Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    if (logico.isEmpty() || destino.isEmpty()) {
        impresora_.Grafico(destino, grafico, logico);
        return;
    }
    // The printer draws the chart at the size the measure chose for it, which the printer's own
    // choice would repeat.
    medida_.Grafico(destino, grafico, logico);
    impresora_.PintaGrafico(destino, grafico, medida_.UltimoLogico());
}

}  // namespace lumetra::informe

namespace lumetra::informe {

LienzoColocado::LienzoColocado(Lienzo& lienzo, QSize pixeles)
    : lienzo_(lienzo), pixeles_(pixeles), dx_((lienzo.Ancho() - pixeles.width()) / 2),
      dy_((lienzo.Alto() - pixeles.height()) / 2) {}

void LienzoColocado::Texto(int x, int y, const QString& texto) { lienzo_.Texto(x + dx_, y + dy_, texto); }

void LienzoColocado::Marco(int izquierda, int arriba, int derecha, int abajo) {
    lienzo_.Marco(izquierda + dx_, arriba + dy_, derecha + dx_, abajo + dy_);
}

void LienzoColocado::Linea(int x0, int y0, int x1, int y1) { lienzo_.Linea(x0 + dx_, y0 + dy_, x1 + dx_, y1 + dy_); }

void LienzoColocado::RellenaBlanco(int izquierda, int arriba, int derecha, int abajo) {
    lienzo_.RellenaBlanco(izquierda + dx_, arriba + dy_, derecha + dx_, abajo + dy_);
}

void LienzoColocado::Imagen(const QRect& destino, const QImage& imagen) {
    lienzo_.Imagen(destino.translated(dx_, dy_), imagen);
}

void LienzoColocado::Grafico(const QRect& destino, plot::Chart& grafico, QSize logico) {
    lienzo_.Grafico(destino.translated(dx_, dy_), grafico, logico);
}

}  // namespace lumetra::informe
