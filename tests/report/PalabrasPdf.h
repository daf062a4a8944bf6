#pragma once
// The words of a printed PDF file as `pdftotext -bbox` reads them, page by page, each with its box
// in points from the page's top-left corner, and the checks that a printed page keeps its words
// legible: none over another, none past the page's frame, none over the header's boxes.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace lumetra::test {

struct Caja {
    QString texto;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool Cruza(const Caja& o) const { return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax; }
    QRectF Rect() const { return QRectF(QPointF(xMin, yMin), QPointF(xMax, yMax)); }
};

struct PaginaCajas {
    double ancho = 0, alto = 0;
    QList<Caja> palabras;
};

// The pages of `pdftotext -bbox` output; ligatures and entities as the text has them.
inline QList<PaginaCajas> PaginasConCajas(const QString& html) {
    const QRegularExpression marca(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PaginaCajas> paginas;
    for (auto it = marca.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            paginas.append({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
            continue;
        }
        if (paginas.isEmpty()) continue;
        QString texto = m.captured(7);
        texto.replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl").replace("&amp;", "&").replace("&lt;", "<");
        texto.replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
        paginas.back().palabras.append(
            {texto, m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return paginas;
}

// The pages of a PDF file (pages `primera` to `ultima`, 1-based, every page when 0).
inline QList<PaginaCajas> PaginasDePdf(const QString& pdf, int primera = 0, int ultima = 0) {
    QStringList argumentos{"-bbox"};
    if (primera > 0) argumentos << "-f" << QString::number(primera);
    if (ultima > 0) argumentos << "-l" << QString::number(ultima);
    argumentos << pdf << "-";
    QProcess p;
    p.start("pdftotext", argumentos);
    if (!p.waitForFinished(60000)) return {};
    return PaginasConCajas(QString::fromUtf8(p.readAllStandardOutput()));
}

// Where the words of `texto` stand one after another on the page: the index of the first, or -1.
inline qsizetype BuscaTexto(const PaginaCajas& pagina, const QString& texto) {
    const QStringList buscadas = texto.split(' ', Qt::SkipEmptyParts);
    const QList<Caja>& p = pagina.palabras;
    for (qsizetype i = 0; !buscadas.isEmpty() && i + buscadas.size() <= p.size(); ++i) {
        bool igual = true;
        for (qsizetype k = 0; igual && k < buscadas.size(); ++k) igual = p[i + k].texto == buscadas[k];
        if (igual) return i;
    }
    return -1;
}

// The words of the page grouped by line (the same top), in line order.
inline QList<QList<Caja>> Lineas(const PaginaCajas& pagina) {
    QList<QList<Caja>> lineas;
    for (const Caja& c : pagina.palabras) {
        if (lineas.isEmpty() || lineas.back().back().yMin != c.yMin) lineas.append(QList<Caja>());
        lineas.back().append(c);
    }
    return lineas;
}

// Each pair of words of the page that print one over the other. A word's box reaches from its
// font's ascent to its descent, and its top fifth holds no ink but accents: boxes of lines set
// close together may meet there. Pairs that `consentido` accepts are left out.
inline QStringList Solapes(const PaginaCajas& pagina,
                           const std::function<bool(const Caja&, const Caja&)>& consentido = {}) {
    QStringList solapes;
    const QList<Caja>& p = pagina.palabras;
    for (qsizetype i = 0; i < p.size(); ++i) {
        for (qsizetype j = i + 1; j < p.size(); ++j) {
            const double ancho = std::min(p[i].xMax, p[j].xMax) - std::max(p[i].xMin, p[j].xMin);
            const double alto = std::min(p[i].yMax, p[j].yMax) - std::max(p[i].yMin, p[j].yMin);
            const double menor = std::min(p[i].yMax - p[i].yMin, p[j].yMax - p[j].yMin);
            if (consentido && consentido(p[i], p[j])) continue;
            if (ancho > 0.1 && alto > 0.2 * menor) solapes << "\"" + p[i].texto + "\" over \"" + p[j].texto + "\"";
        }
    }
    return solapes;
}

// The words of the page that pass the frame drawn at 2 % and 98 % of its width and height.
inline QStringList FueraDelMarco(const PaginaCajas& pagina) {
    const QRectF marco(QPointF(0.02 * pagina.ancho, 0.02 * pagina.alto), QPointF(0.98 * pagina.ancho, 0.98 * pagina.alto));
    QStringList fuera;
    for (const Caja& c : pagina.palabras) {
        if (!marco.contains(c.Rect())) fuera << "\"" + c.texto + "\"";
    }
    return fuera;
}

// The header's boxes as their words show them: from the left of "Date:", where every text of the
// boxes starts, to the page's right, and down to the foot of the file name `nombre`. Empty when
// the page has no header.
inline QRectF ZonaCabecera(const PaginaCajas& pagina, const QString& fecha, const QString& nombre) {
    const qsizetype f = BuscaTexto(pagina, fecha);
    const qsizetype n = BuscaTexto(pagina, nombre);
    if (f < 0 || n < 0) return {};
    const Caja& etiqueta = pagina.palabras[f];
    return QRectF(QPointF(etiqueta.xMin - 0.5, 0), QPointF(pagina.ancho, pagina.palabras[n].yMax));
}

// The words that lie over the header's boxes: any word that reaches into them but the header's own,
// each of which is whole inside them on a line that starts at the boxes' text column.
inline QStringList SobreCabecera(const PaginaCajas& pagina, const QRectF& zona) {
    QStringList sobre;
    if (zona.isEmpty()) return sobre;
    for (const QList<Caja>& linea : Lineas(pagina)) {
        const bool propia = std::abs(linea.front().xMin - (zona.left() + 0.5)) < 0.5;
        for (const Caja& c : linea) {
            if (!c.Rect().intersects(zona)) continue;
            if (!propia || !zona.contains(c.Rect())) sobre << "\"" + c.texto + "\"";
        }
    }
    return sobre;
}

}  // namespace lumetra::test
