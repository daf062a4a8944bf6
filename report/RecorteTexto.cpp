#include "RecorteTexto.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace lumetra::informe {

namespace {

const QChar kPuntos(0x2026);

// The longest extension a file name keeps after its cut: longer endings are part of the name.
constexpr qsizetype kExtensionMaxima = 8;

// The positions where the text may be cut, after each character as the reader sees it.
std::vector<qsizetype> Cortes(const QString& texto) {
    std::vector<qsizetype> cortes;
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    for (qsizetype p = limites.toNextBoundary(); p > 0; p = limites.toNextBoundary()) cortes.push_back(p);
    return cortes;
}

// The longest start of `texto` followed by `fin` that is at most `ancho` wide; empty where `fin`
// alone is wider. Halving assumes a longer start is never narrower.
QString InicioCon(Lienzo& c, const QString& texto, const QString& fin, int ancho) {
    if (c.AnchoTexto(fin) > ancho) return {};
    const std::vector<qsizetype> cortes = Cortes(texto);
    std::size_t cabe = 0, noCabe = cortes.size() + 1;  // counts of characters kept
    while (noCabe - cabe > 1) {
        const std::size_t medio = (cabe + noCabe) / 2;
        (c.AnchoTexto(texto.left(cortes[medio - 1]) + fin) <= ancho ? cabe : noCabe) = medio;
    }
    return (cabe == 0 ? QString() : texto.left(cortes[cabe - 1])) + fin;
}

// The extension of a file name with its dot, where the name has one short enough to keep.
QString Extension(const QString& nombre) {
    const qsizetype punto = nombre.lastIndexOf('.');
    if (punto <= 0 || nombre.size() - punto > kExtensionMaxima + 1) return {};
    return nombre.mid(punto);
}

}  // namespace

QString Recorta(Lienzo& c, const QString& texto, int ancho, Recorte como) {
    if (c.AnchoTexto(texto) <= ancho) return texto;
    if (como == Recorte::Fichero) {
        const QString extension = Extension(texto);
        if (!extension.isEmpty()) {
            const QString raiz = texto.chopped(extension.size());
            const QString corto = InicioCon(c, raiz, kPuntos + extension, ancho);
            // The name's start matters more than its extension: the extension only where the
            // start keeps a character.
            if (corto.size() > 1 + extension.size()) return corto;
        }
    }
    return InicioCon(c, texto, QString(kPuntos), ancho);
}

}  // namespace lumetra::informe
