#pragma once
// A print canvas with fixed metrics that records every drawing call: a text is 10 units high per
// point of font size and 5 units wide per character and point, unless other metrics are given. A chart is recorded with what it
// shows at the size it is drawn at: titles, axes, labels and legend.

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

#include "Chart.h"
#include "LienzoImpresion.h"

namespace lumetra::test {

// What one axis of a chart shows after a layout.
struct EjeVisto {
    bool visible = false;
    QString titulo;
    QStringList etiquetas;
    double minimo = 0, maximo = 0;
};

// What a chart shows: its title, its three axes and the entries of its legend (none when hidden).
struct GraficoVisto {
    QStringList titulo;
    EjeVisto izquierdo, derecho, abajo;
    QStringList leyenda;
};

// Lays the chart out at `tamano` (its own size when empty) and reads what it shows; the chart
// keeps its size.
inline GraficoVisto LeeGrafico(plot::Chart& grafico, QSize tamano = {}) {
    const QSize propio = grafico.size();
    if (!tamano.isEmpty()) grafico.resize(tamano);
    grafico.recalcLayout();
    const auto eje = [&grafico](plot::AxisSide lado) {
        const plot::ChartAxis& a = grafico.axis(lado);
        EjeVisto e{a.style().visible, a.style().title, {}, a.minimum(), a.maximum()};
        if (a.style().labelsVisible) {
            for (const plot::AxisLabel& l : a.labels()) e.etiquetas << QString::fromStdString(l.text);
        }
        return e;
    };
    GraficoVisto v{grafico.look().titleVisible ? grafico.look().titleLines : QStringList(),
                   eje(plot::AxisSide::Left), eje(plot::AxisSide::Right), eje(plot::AxisSide::Bottom), {}};
    for (int i = 0; grafico.legend().visible && i < grafico.seriesCount(); ++i) {
        if (grafico.series(i)->showInLegend()) v.leyenda << grafico.series(i)->title();
    }
    if (grafico.size() != propio) {
        grafico.resize(propio);
        grafico.recalcLayout();
    }
    return v;
}

inline std::ostream& operator<<(std::ostream& os, const EjeVisto& e) {
    return os << (e.visible ? "" : "hidden ") << '"' << e.titulo.toStdString() << "\" [" << e.minimo << ", " << e.maximo
              << "] " << e.etiquetas.join(" | ").toStdString();
}

struct Operacion {
    enum Tipo { Texto, Marco, Linea, Blanco, Imagen, Grafico, Pagina } tipo = Texto;
    int a = 0, b = 0, c = 0, d = 0;  // x, y (texts); left, top, right, bottom (rectangles)
    QString texto;
    int puntos = 0;   // font size of a text; pen width of a frame
    QString fuente;   // font name of a text
    int logicoAncho = 0, logicoAlto = 0;  // a chart's logical size
    GraficoVisto grafico;                 // what the chart shows at that size
};

inline Operacion Op(Operacion::Tipo tipo, int a = 0, int b = 0, int c = 0, int d = 0) {
    Operacion o;
    o.tipo = tipo;
    o.a = a;
    o.b = b;
    o.c = c;
    o.d = d;
    return o;
}

class LienzoGrabador : public informe::Lienzo {
public:
    LienzoGrabador(int ancho, int alto, int altoPorPunto = 10, int anchoPorPunto = 5)
        : ancho_(ancho), alto_(alto), altoPorPunto_(altoPorPunto), anchoPorPunto_(anchoPorPunto) {}

    int Ancho() const override { return ancho_; }
    int Alto() const override { return alto_; }
    int NumeroPagina() const override { return pagina_; }
    void NuevaPagina() override {
        ++pagina_;
        ops.push_back(Op(Operacion::Pagina));
    }
    void FijaFuente(const QString& nombre) override { fuente_ = nombre; }
    QString NombreFuente() const override { return fuente_; }
    void FijaTamanoFuente(int puntos) override { puntos_ = puntos; }
    int TamanoFuente() const override { return puntos_; }
    int AltoTexto(const QString&) override { return altoPorPunto_ * puntos_; }
    int AnchoTexto(const QString& texto) override { return anchoPorPunto_ * puntos_ * static_cast<int>(texto.size()); }
    void Texto(int x, int y, const QString& texto) override {
        Operacion o = Op(Operacion::Texto, x, y);
        o.texto = texto;
        o.puntos = puntos_;
        o.fuente = fuente_;
        ops.push_back(o);
    }
    void FijaGrosorLapiz(int grosor) override { grosor_ = grosor; }
    void Marco(int l, int t, int r, int b) override {
        Operacion o = Op(Operacion::Marco, l, t, r, b);
        o.puntos = grosor_;
        ops.push_back(o);
    }
    void Linea(int x0, int y0, int x1, int y1) override { ops.push_back(Op(Operacion::Linea, x0, y0, x1, y1)); }
    void RellenaBlanco(int l, int t, int r, int b) override { ops.push_back(Op(Operacion::Blanco, l, t, r, b)); }
    void Imagen(const QRect& d, const QImage&) override {
        ops.push_back(Op(Operacion::Imagen, d.left(), d.top(), d.right() + 1, d.bottom() + 1));
    }
    void Grafico(const QRect& d, plot::Chart& grafico, QSize logico) override {
        Operacion o = Op(Operacion::Grafico, d.left(), d.top(), d.right() + 1, d.bottom() + 1);
        o.logicoAncho = logico.width();
        o.logicoAlto = logico.height();
        o.grafico = LeeGrafico(grafico, logico);
        ops.push_back(o);
        if (alGrafico) alGrafico(grafico, logico);
    }

    std::vector<Operacion> De(Operacion::Tipo tipo) const {
        std::vector<Operacion> r;
        for (const Operacion& o : ops) {
            if (o.tipo == tipo) r.push_back(o);
        }
        return r;
    }
    QStringList Textos() const {
        QStringList r;
        for (const Operacion& o : De(Operacion::Texto)) r << o.texto;
        return r;
    }

    std::vector<Operacion> ops;
    // Called with every chart as it is drawn, at its logical size.
    std::function<void(plot::Chart&, QSize)> alGrafico;

private:
    int ancho_, alto_;
    int altoPorPunto_, anchoPorPunto_;
    int pagina_ = 1;
    QString fuente_ = QStringLiteral("Arial");
    int puntos_ = 10;
    int grosor_ = 0;
};

}  // namespace lumetra::test

// Texts read in test messages.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
