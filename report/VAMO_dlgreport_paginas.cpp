// The page layout of every printed page (cells, header, logo, page break, chart placement) and the
// page printers of the Summary and of the chart pages.

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "BusyCursor.h"
#include "Chart.h"
#include "ChartLayout.h"
#include "Dialogs.h"
#include "GraficosPanel.h"
#include "RecorteTexto.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// A line of capitals, digits and letters with ascenders and descenders: its height is the line's.
const QString kMuestra = QStringLiteral("ABJLpqlf0123");
const QString kNombreMuestra = QStringLiteral("Hola, este es un nombre");

int Trunc(double v) { return static_cast<int>(v); }

QRect ARect(const Rectangulo& r) { return QRect(QPoint(r.izquierda, r.arriba), QPoint(r.derecha - 1, r.abajo - 1)); }

QString ParteFichero(const QString& ruta) {
    const qsizetype barra = std::max(ruta.lastIndexOf('/'), ruta.lastIndexOf('\\'));
    return barra < 0 ? ruta : ruta.mid(barra + 1);
}

QString Texto(const std::string& s) { return QString::fromStdString(s); }

// The chart panel of each chart page that prints through ImprimeHojaGraficos.
constexpr std::pair<int, int> kPanelesDeHojas[] = {
    {kHojaTension, kPanelTension},     {kHojaArmonicos, kPanelArmonicos}, {kHojaPotencia, kPanelPotencia},
    {kHojaFlicker, kPanelFlicker},     {kHojaDistorsion, kPanelDistorsion}, {kHojaPerfiles, kPanelPerfiles},
    {kHojaEnergia, kPanelEnergia},     {kHojaMainsSignaling, kPanelMains}, {kHojaArmonicosW, kPanelArmonicosW},
};

plot::Chart* GraficoDe(VentanaInforme& v, const char* nombre) {
    QWidget* w = v.Widget();
    return w != nullptr ? w->findChild<plot::Chart*>(nombre) : nullptr;
}

QString EtiquetaDe(VentanaInforme& v, const char* nombre) {
    QWidget* w = v.Widget();
    const auto* etiqueta = w != nullptr ? w->findChild<QLabel*>(nombre) : nullptr;
    return etiqueta != nullptr ? etiqueta->text() : QString();
}

}  // namespace

// ---- page layout ---------------------------------------------------------------------------------

namespace {

// The height of a picture 1000 units wide below which a chart's axes leave its plot flat.
constexpr int kAltoLogicoMinimo = 0;

Rectangulo DentroDelMarco(Lienzo& c) { return informe::DentroDelMarco(c.Ancho(), c.Alto()); }

// A chart's rectangle that stays inside the frame's lines, its bottom above where cells end (at
// 97 % of the page), with room for the white strips under it and on its right.
Rectangulo SobreElMarco(Rectangulo r, Lienzo& c) {
    const Rectangulo dentro = DentroDelMarco(c);
    r.abajo = std::min(r.abajo, std::min(Trunc(0.97 * c.Alto()), dentro.abajo - kAlcanceBordes));
    r.izquierda = std::max(r.izquierda, dentro.izquierda);
    r.derecha = std::min(r.derecha, dentro.derecha - kAlcanceBordes);
    return r;
}

// The y below the header: three boxes of a line at size 5 and one at size 10, and 3 % of the page.
int BajoCabecera(int h5, int h10, int H) { return Trunc(3 * (h5 + h10) + 0.03 * H); }

int BajoCabecera(Lienzo& c) {
    c.FijaTamanoFuente(10);
    const int h10 = c.AltoTexto(kMuestra);
    c.FijaTamanoFuente(5);
    return BajoCabecera(c.AltoTexto(kMuestra), h10, c.Alto());
}

// The gap the title keeps from the frame and from the header's boxes: two blanks at size 9.
int HuecoTitulo(Lienzo& c) {
    c.FijaTamanoFuente(9);
    return c.AnchoTexto(QStringLiteral("  "));
}

// The title at size 9 centred on the page; where it would reach the header's boxes (that start at
// `cajas`) it moves left, where it would reach the logo (that ends at `desde`) right, and where the
// room between is too short it shrinks, down to the least legible size, and is cut short with an
// ellipsis.
void ImprimeTitulo(Lienzo& c, const QString& titulo, int desde, int cajas, int y) {
    if (titulo.isEmpty()) return;
    const int W = c.Ancho();
    const int hueco = HuecoTitulo(c);
    const int izquierda = desde + hueco;
    const int derecha = cajas - hueco;
    int puntos = 9;
    while (puntos > kPuntosLegibles && c.AnchoTexto(titulo) > derecha - izquierda) c.FijaTamanoFuente(--puntos);
    const QString texto = Recorta(c, titulo, derecha - izquierda);
    const int ancho = c.AnchoTexto(texto);
    const int x = std::max(izquierda, std::min(Trunc(0.5 * W - 0.5 * ancho), derecha - ancho));
    c.Texto(x, y, texto);
    c.FijaTamanoFuente(9);
}

// The room the title keeps at least: its width at the least legible size and its gaps; none
// without a title.
int SitioTitulo(Lienzo& c, const QString& titulo) {
    const int hueco = HuecoTitulo(c);
    if (titulo.isEmpty()) return hueco;
    c.FijaTamanoFuente(kPuntosLegibles);
    const int ancho = c.AnchoTexto(titulo);
    c.FijaTamanoFuente(9);
    return ancho + 2 * hueco;
}

// The width the header's boxes are made for: a long name's at size 10, a short name's that of a
// sample name. A long name's boxes stop inside the frame, right of the logo (that ends at `desde`)
// and, where the page has a title, leave it room at the least legible size while they keep a short
// name's width: the name is then cut.
int AnchoCajas(Lienzo& c, const QString& nombre, const QString& titulo, int desde) {
    c.FijaTamanoFuente(10);
    const int muestra = c.AnchoTexto(kNombreMuestra);
    if (nombre.size() < 20) return muestra;
    const int ancho = c.AnchoTexto(nombre);
    const int W = c.Ancho();
    const int hueco = HuecoTitulo(c);
    const int marco = desde + hueco;
    int limite = marco;
    if (!titulo.isEmpty()) {
        c.FijaTamanoFuente(kPuntosLegibles);
        limite = std::max(marco, std::min(marco + c.AnchoTexto(titulo) + hueco, Trunc(0.98 * W - 1.11 * muestra)));
    }
    c.FijaTamanoFuente(10);
    const int maximo = static_cast<int>(std::floor((0.98 * W - limite) / 1.11));
    return std::min(ancho, std::max(muestra, maximo));
}

}  // namespace

int TDlgInforme::AlturaCabecera(Lienzo& c) {
    const int puntos = c.TamanoFuente();
    const int y = BajoCabecera(c);
    c.FijaTamanoFuente(puntos);
    return y;
}

int TDlgInforme::ImprimeCabecera(Lienzo& c, const QString& titulo, const QString& fichero) {
    const int W = c.Ancho();
    const int H = c.Alto();
    const int D = Trunc(std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H));
    c.FijaTamanoFuente(10);
    c.FijaGrosorLapiz(D / 1000);
    const int h10 = c.AltoTexto(kMuestra);
    const int muestra = c.AnchoTexto(kNombreMuestra);
    const QString nombre = ParteFichero(fichero);
    c.FijaTamanoFuente(5);
    const int h5 = c.AltoTexto(kMuestra);

    // The logo takes the header's left end, as high as the three boxes, as wide as its picture
    // there up to the room that a short name's boxes and the title at the least legible size leave;
    // the boxes and the title stand right of it.
    std::optional<QImage> logotipo;
    Rectangulo marcoLogotipo{Trunc(0.02 * W), Trunc(0.02 * H), Trunc(0.02 * W), Trunc(0.02 * H) + 3 * (h5 + h10)};
    if (CBLogotipo->isChecked() && !LogotipoImpreso) {
        // A logo that cannot be read ends the job with the flag still clear, so the next job tries
        // the logo the user chooses then.
        logotipo = LeeLogotipo();
        LogotipoImpreso = true;
    }
    if (logotipo) {
        const int sitio = Trunc(0.98 * W - 1.11 * muestra) - SitioTitulo(c, titulo) - marcoLogotipo.izquierda;
        const int natural = AnchoLogotipo(marcoLogotipo.Alto(), logotipo->width(), logotipo->height(), W);
        marcoLogotipo.derecha += std::min(natural, std::max(sitio, marcoLogotipo.Alto() / 4));
    }
    const int s = AnchoCajas(c, nombre, titulo, marcoLogotipo.derecha);

    const int x = Trunc(0.98 * W - 1.1 * s);
    // A name cut to its box keeps its start and its extension.
    c.FijaTamanoFuente(9);
    const QString nombreImpreso = Recorta(c, nombre, Trunc(0.98 * W) - x - c.AnchoTexto(QStringLiteral(" ")), Recorte::Fichero);
    const double y0 = 0.021 * H;
    const struct {
        QString texto;
        int puntos;
        double y;
    } textos[] = {
        {CadenaNombreFichero->text(), 5, y0 + 2 * h10 + 2 * h5},
        {nombreImpreso, 9, y0 + 2 * h10 + 3 * h5},
        {CadenaFecha->text(), 5, y0},
        {FechaDeLaImpresion(), 9, y0 + h5},
        {Traduce("Page ") + QString::number(c.NumeroPagina()), 9, y0 + h10 + 2 * h5},
    };
    for (const auto& t : textos) {
        c.FijaTamanoFuente(t.puntos);
        c.Texto(x, Trunc(t.y), t.texto);
    }

    const int x1 = Trunc(0.98 * W - 1.11 * s);
    const int x2 = Trunc(0.98 * W);
    for (int caja = 0; caja < 3; ++caja) {
        c.Marco(x1, Trunc(0.02 * H + caja * (h5 + h10)), x2, Trunc(0.02 * H + (caja + 1) * (h5 + h10)));
    }
    ImprimeTitulo(c, titulo, marcoLogotipo.derecha, x1, Trunc(0.06 * H));
    if (logotipo) ImprimeLogotipo(c, *logotipo, marcoLogotipo);
    c.FijaGrosorLapiz(D / 500);
    c.Marco(Trunc(0.02 * W), Trunc(0.02 * H), Trunc(0.98 * W), Trunc(0.98 * H));
    return BajoCabecera(h5, h10, H);
}

const QString& TDlgInforme::FechaDeLaImpresion() {
    if (!FechaImpresa) FechaImpresa = Texto(FormatoFecha("ddddd", Hoy ? Hoy() : 0.0, Formatos));
    return *FechaImpresa;
}

std::optional<QImage> TDlgInforme::LeeLogotipo() {
    if (TipoDeLogotipo(FicheroLogotipo.toStdString()) == TipoLogotipo::Invalido) {
        AvisoDePagina(this, CadenaPrincipal("LabelInvFileExt", "Invalid file extension"));
        return std::nullopt;
    }
    // A FIFO would keep the reader waiting for a writer for good: only a regular file is opened.
    const QFileInfo tipo(FicheroLogotipo);
    if (tipo.exists() && !tipo.isFile()) {
        const QString texto = tipo.isDir() ? Traduce("The logo %1 cannot be read: it is a folder")
                                           : Traduce("The logo %1 cannot be read: it is not a regular file");
        throw std::runtime_error(texto.arg(FicheroLogotipo).toStdString());
    }
    QImageReader lector(FicheroLogotipo);
    const QImage imagen = lector.read();
    if (imagen.isNull()) {
        throw std::runtime_error(
            Traduce("The logo %1 cannot be read: %2").arg(FicheroLogotipo, lector.errorString()).toStdString());
    }
    if (imagen.width() <= 0 || imagen.height() <= 0) return std::nullopt;
    return imagen;
}

void TDlgInforme::ImprimeLogotipo(Lienzo& c, const QImage& imagen, const Rectangulo& marco) {
    const int W = c.Ancho();
    const int H = c.Alto();
    if (marco.Ancho() <= 0) return;
    c.Marco(marco.izquierda, marco.arriba, marco.derecha, marco.abajo);
    const Rectangulo dentro{Trunc(marco.izquierda + 0.005 * W), Trunc(marco.arriba + 0.005 * H),
                            Trunc(marco.izquierda + 0.98 * marco.Ancho()), Trunc(marco.arriba + 0.98 * marco.Alto())};
    const Rectangulo destino = EnProporcion(dentro, imagen.width(), imagen.height());
    if (destino.Ancho() <= 0 || destino.Alto() <= 0) return;
    c.Imagen(ARect(destino), imagen.convertToFormat(QImage::Format_RGB888));
}

int TDlgInforme::CompruebaSaltoPagina(Lienzo& c, int cuenta, const QString& fichero) {
    // Each chart of the report gathers its records after this: a step of the drawing.
    PasoDeDibujo();
    if (cuenta != 3) return cuenta;
    ImprimeCabecera(c, QString(), fichero);
    c.NuevaPagina();
    return 0;
}

QString TDlgInforme::TextoIntervalo(TDateTime desde, TDateTime hasta) const {
    const auto fechaHora = [this](TDateTime t) {
        return Texto(FormatoFecha("ddddd", t, Formatos)) + ' ' + Texto(FormatoFecha("tt", t, Formatos));
    };
    return CadenaPrincipal("CadenaFrom", "From ") + fechaHora(desde) + CadenaPrincipal("CadenaTo", " to ") +
           fechaHora(hasta);
}

void TDlgInforme::BorraBordes(Lienzo& c, int izquierda, int arriba, int derecha, int abajo) {
    const int b = kAlcanceBordes;
    // On a small paper a cell's edge lies closer to the page's frame than the strips reach: they
    // stop inside the frame's line.
    const Rectangulo dentro = DentroDelMarco(c);
    c.RellenaBlanco(izquierda, abajo - b, derecha, std::min(abajo + b, dentro.abajo));
    c.RellenaBlanco(derecha - b, arriba, std::min(derecha + b, dentro.derecha), abajo);
}

void TDlgInforme::ColocaGrafico(Lienzo& c, plot::Chart& grafico, const Rectangulo& celda, int mh) {
    ColocaGrafico(c, grafico, celda, DentroDeBordes(celda), mh);
}

namespace {

// A picture 1000 units wide and `mh` high, or, where that is flatter than a chart's axes and
// title take, as high as they take and as much wider: its texts then print smaller, not its plot.
QSize TamanoLogico(int mh) {
    if (mh >= kAltoLogicoMinimo) return QSize(1000, mh);
    return QSize(1000 * kAltoLogicoMinimo / mh, kAltoLogicoMinimo);
}

}  // namespace

void TDlgInforme::ColocaGrafico(Lienzo& c, plot::Chart& grafico, const Rectangulo& celda, const Rectangulo& dibujo,
                                int mh) {
    if (mh <= 0 || dibujo.Ancho() <= 0 || dibujo.Alto() <= 0) return;
    c.Grafico(ARect(dibujo), grafico, TamanoLogico(mh));
    BorraBordes(c, celda.izquierda, celda.arriba, celda.derecha, celda.abajo);
}

// ---- the Summary ---------------------------------------------------------------------------------

namespace {

using FilaSumario = std::pair<QString, QString>;

// What the summary page says, in its order.
struct ContenidoSumario {
    TextosSumarioImpreso t;
    std::vector<FilaSumario> archivo;  // first and last recording, interval, recorder settings
    std::vector<FilaSumario> cuentas;  // the twelve counts
    std::optional<FilaSumario> sinMedidas;  // intervals without measurements, for instrument letter '1'
    bool korvat = false;
};

// A text of the summary page where it is drawn; it must end before `hasta`: a caption before its
// value's column, a value before the page's frame.
struct TextoColocado {
    int x, y, puntos;
    QString texto;
    int hasta;
    bool delUsuario;  // the location, client and notes as the user wrote them
};

// The first `n` lines of the notes; where lines are left out, the last of the `n` is "…" (the
// only one is cut to end with it).
QStringList NotasPuestas(const QStringList& notas, qsizetype n) {
    if (n >= notas.size()) return notas;
    QStringList puestas = notas.mid(0, n);
    if (n == 1) puestas.back() += QChar(0x2026);
    if (n > 1) puestas.back() = QChar(0x2026);
    return puestas;
}

// The page's texts with the captions at `puntos` and the user's texts a point smaller, from `y`
// down, with the first `lineasNotas` lines of the notes: the lines step by 1.2 times the height of
// their font.
std::vector<TextoColocado> ComponeSumario(Lienzo& c, const ContenidoSumario& k, int y, int puntos,
                                          qsizetype lineasNotas) {
    const int W = c.Ancho();
    const int xEtiqueta = Trunc(0.04 * W);
    const int xTexto = Trunc(0.27 * W);
    const int xValor = Trunc(0.48 * W);
    const int xAjuste = Trunc(0.29 * W);
    const int marco = Trunc(0.98 * W);
    const TextosSumarioImpreso& t = k.t;
    std::vector<TextoColocado> textos;
    const auto pon = [&textos](int x, int yy, int p, const QString& texto, int hasta, bool usuario = false) {
        textos.push_back({x, yy, p, texto, hasta, usuario});
    };

    c.FijaTamanoFuente(puntos);
    const int sEtiqueta = Trunc(1.2 * c.AltoTexto("ABJLpqlf"));
    for (const auto& [etiqueta, texto] : {FilaSumario{t.etiquetaLugar, t.lugar}, FilaSumario{t.etiquetaCliente, t.cliente}}) {
        pon(xEtiqueta, y, puntos, etiqueta, xTexto);
        pon(xTexto, y, puntos - 1, texto, marco, true);
        y += sEtiqueta;
    }
    pon(xEtiqueta, y, puntos, t.etiquetaNotas, xTexto);
    c.FijaTamanoFuente(puntos - 1);
    const int sNotas = Trunc(1.2 * c.AltoTexto("ABJLapqlf"));
    for (const QString& linea : NotasPuestas(t.notas, lineasNotas)) {
        pon(xTexto, y, puntos - 1, linea, marco, true);
        y += sNotas;
    }

    c.FijaTamanoFuente(puntos);
    const int s = Trunc(1.2 * c.AltoTexto("ABJLapqlf"));
    y += 2 * s;
    const auto fila = [&](const FilaSumario& f) {
        pon(xEtiqueta, y, puntos, f.first, xValor);
        pon(xValor, y, puntos, f.second, marco);
        y += s;
    };
    for (const FilaSumario& f : t.instrumento) fila(f);
    y += 2 * s;
    for (const FilaSumario& f : k.archivo) fila(f);
    y += s;
    for (const FilaSumario& f : k.cuentas) fila(f);
    if (k.sinMedidas) {
        y += s;
        fila(*k.sinMedidas);
    }
    y += s;
    if (k.korvat) {
        for (const auto& [etiqueta, valor] : t.ajustesH) {
            y += s;
            pon(xEtiqueta, y, puntos, etiqueta, xAjuste);
            pon(xAjuste, y, puntos, valor, marco);
        }
    }
    return textos;
}

// True when every text (the user's only with `conUsuario`) ends a blank's width before its limit
// and above the page's frame.
bool CabeSumario(Lienzo& c, const std::vector<TextoColocado>& textos, bool conUsuario) {
    const int abajo = Trunc(0.98 * c.Alto());
    for (const TextoColocado& t : textos) {
        if (t.texto.isEmpty() || (t.delUsuario && !conUsuario)) continue;
        c.FijaTamanoFuente(t.puntos);
        if (t.y + c.AltoTexto(t.texto) > abajo) return false;
        if (t.x + c.AnchoTexto(t.texto) + c.AnchoTexto(QStringLiteral(" ")) > t.hasta) return false;
    }
    return true;
}

// The summary is written at 12 points; where that does not fit the page it is written at the
// largest size that fits, down to 5 points (the user's texts a point smaller, at the least legible
// size): with the user's texts whole when they can be, else with the program's rows whole and the
// user's texts cut short, the notes to the lines the page has room for, at least one. Where the
// program's rows and one line of notes do not fit at 5 points they are drawn so all the same: the
// measure of the page finds them past the frame or run into each other, and the paper is refused.
constexpr int kPuntosSumario = 12;
constexpr int kPuntosSumarioMinimo = kPuntosLegibles + 1;

// The size of the page's texts and the lines of notes it shows.
struct MedidaSumario {
    int puntos;
    qsizetype lineasNotas;
};

// The most lines of the notes with which the program's rows fit at `puntos`; -1 where they do not
// fit without notes.
qsizetype LineasQueCaben(Lienzo& c, const ContenidoSumario& k, int y, int puntos) {
    const auto cabe = [&](qsizetype n) { return CabeSumario(c, ComponeSumario(c, k, y, puntos, n), false); };
    qsizetype caben = -1, noCaben = k.t.notas.size() + 1;
    while (noCaben - caben > 1) {
        const qsizetype medio = (caben + noCaben) / 2;
        (cabe(medio) ? caben : noCaben) = medio;
    }
    return caben;
}

MedidaSumario MideSumario(Lienzo& c, const ContenidoSumario& k, int y) {
    const qsizetype todas = k.t.notas.size();
    for (int p = kPuntosSumario; p >= kPuntosSumarioMinimo; --p) {
        if (CabeSumario(c, ComponeSumario(c, k, y, p, todas), true)) return {p, todas};
    }
    for (int p = kPuntosSumario; p >= kPuntosSumarioMinimo; --p) {
        const qsizetype n = LineasQueCaben(c, k, y, p);
        if (n >= std::min<qsizetype>(1, todas)) return {p, n};
    }
    return {kPuntosSumarioMinimo, std::max(std::min<qsizetype>(1, todas), LineasQueCaben(c, k, y, kPuntosSumarioMinimo))};
}

// Records counted between two steps of the drawing.
constexpr int kRegistrosPorPaso = 1 << 16;

// What the summary page of the span from `desde` to `hasta` says.
ContenidoSumario ContenidoDeSumario(VentanaInforme& v, TDateTime desde, TDateTime hasta, const FormatSettings& formatos,
                                    const QString& sinMedidas) {
    ContenidoSumario k;
    k.t = v.TextosSumario();
    const TextosSumarioImpreso& t = k.t;

    const ListaRegistros& r = v.Registros();
    const int n = static_cast<int>(r.size());
    int m = 0;
    while (m < n && r[static_cast<std::size_t>(m)]->Tiempo < desde) ++m;
    int e = n - 1;
    while (e >= 0 && r[static_cast<std::size_t>(e)]->Tiempo > hasta) --e;
    const TDateTime primero = m < n ? r[static_cast<std::size_t>(m)]->Tiempo : desde;
    const TDateTime ultimo = e >= 0 ? r[static_cast<std::size_t>(e)]->Tiempo : hasta;
    // The records of each kind in the span, counted in one pass with the steps of the drawing
    // (a long recording holds millions).
    std::array<int, 256> porClase{};
    for (int i = m; i <= e; ++i) {
        if ((i - m) % kRegistrosPorPaso == 0) PasoDeDibujo();
        ++porClase[static_cast<unsigned char>(r[static_cast<std::size_t>(i)]->Clase)];
    }
    const auto enSpan = [&porClase](char clase) { return porClase[static_cast<unsigned char>(clase)]; };
    const auto cabecera = [&t](int fila) { return fila < t.cabeceras.size() ? t.cabeceras[fila] : QString(); };
    const auto fechaHora = [&formatos](TDateTime tiempo) { return Texto(FormatoFecha("ddddd tt", tiempo, formatos)); };

    const char tipo = v.Configuracion().Tipo;
    k.archivo = {{cabecera(0), fechaHora(primero)}, {cabecera(1), fechaHora(ultimo)}, {cabecera(2), t.intervalo}};
    if (tipo == '1') k.archivo.insert(k.archivo.end(), t.ajustesM620.begin(), t.ajustesM620.end());
    const ContadoresRegistros& cuentas = v.Contadores();
    int rms = cuentas.NumMedidaV != 0 ? cuentas.NumMedidaV : cuentas.NumMedidaA;
    if (cuentas.NumMedidaV == 0 && cuentas.NumMedidaA == 0) {
        rms = cuentas.NumMedidaHalfCycleV != 0 ? cuentas.NumMedidaHalfCycleV : cuentas.NumMedidaHalfCycleA;
    }
    const int valores[] = {rms,
                           cuentas.NumMedidaDCV != 0 ? cuentas.NumMedidaDCV : cuentas.NumMedidaDCA,
                           enSpan('F'),
                           cuentas.NumEspectroV + cuentas.NumEspectroA,
                           enSpan('D'),
                           enSpan('P'),
                           enSpan('I'),
                           enSpan('T'),
                           enSpan('R'),
                           cuentas.NumEActiva,
                           cuentas.NumEReactiva,
                           enSpan('S')};
    for (int i = 0; i < 12; ++i) k.cuentas.emplace_back(cabecera(3 + i), QString::number(valores[i]));
    if (tipo == '1') {
        k.sinMedidas = FilaSumario{sinMedidas, QString::number(cuentas.NumSinMedidas)};
    }
    k.korvat = tipo == 'H';
    return k;
}

}  // namespace

void TDlgInforme::ImprimeSumario(Lienzo& c, VentanaInforme& v, TDateTime desde, TDateTime hasta) {
    BusyCursor reloj;
    const ContenidoSumario k = ContenidoDeSumario(v, desde, hasta, Formatos, CadenaPrincipal("CadenaIntervWithMeas", "Number of intervals without measurements"));
    const int y = ImprimeCabecera(c, QString(), v.Titulo());
    const MedidaSumario medida = MideSumario(c, k, y);
    for (const TextoColocado& texto : ComponeSumario(c, k, y, medida.puntos, medida.lineasNotas)) {
        c.FijaTamanoFuente(texto.puntos);
        const int espacio = texto.hasta - texto.x - c.AnchoTexto(QStringLiteral(" "));
        c.Texto(texto.x, texto.y, texto.delUsuario ? Recorta(c, texto.texto, espacio) : texto.texto);
    }
    // The canvas keeps its font for the next job: the page leaves it at 12 points on every paper.
    c.FijaTamanoFuente(kPuntosSumario);
}

// ---- the chart pages -----------------------------------------------------------------------------

QString TDlgInforme::TituloPagina(VentanaInforme& v) const {
    const auto fechaHora = [this](TDateTime t) { return Texto(FormatoFecha("c", t, Formatos)); };
    return v.TituloHoja(v.PaginaActiva()) + ". " + CadenaPrincipal("CadenaFrom", "From ") + fechaHora(v.Inicio()) +
           CadenaPrincipal("CadenaTo", " to ") + fechaHora(v.Fin());
}

// The charts stacked in one column below the header that ends at `cabecera`. A stacked chart shows
// no time labels below its plot, so its lowest axis number reaches the picture's lower edge: the
// picture keeps clear of the white edge strips, which are to hide edges, not numbers.
void TDlgInforme::ImprimeGraficosEnRejilla(Lienzo& c, const QList<plot::Chart*>& graficos, int cabecera) {
    const int n = static_cast<int>(graficos.size());
    // Without a shown chart the page keeps its header alone.
    if (n == 0) return;
    const int W = c.Ancho();
    const int H = c.Alto();
    const int mh = AlturaMetafile(DentroDeBordes(CeldaBajoCabecera(0, n, W, H, cabecera)));
    for (int i = 0; i < n; ++i) {
        const Rectangulo celda = CeldaBajoCabecera(i, n, W, H, cabecera);
        ColocaGrafico(c, *graficos[i], celda, DentroDeBordes(celda), mh);
    }
}

void TDlgInforme::ImprimeHojaGraficos(Lienzo& c, VentanaInforme& v, int panel) {
    BusyCursor reloj;
    const int cabecera = ImprimeCabecera(c, TituloPagina(v), v.Titulo());
    const GraficosPanel* p = v.Panel(panel);
    if (p == nullptr) return;
    ImprimeGraficosEnRejilla(c, p->GraficosVisibles(), cabecera);
}

void TDlgInforme::ImprimeFrecuencia(Lienzo& c, VentanaInforme& v) {
    BusyCursor reloj;
    const int cabecera = ImprimeCabecera(c, TituloPagina(v), v.Titulo());
    const GraficosPanel* p = v.Panel(kPanelFrecuencia);
    if (p == nullptr) return;
    QList<plot::Chart*> graficos;
    for (int slot = 0; slot < 2; ++slot) {
        if (p->Visible[slot] && p->Graficos[slot] != nullptr) graficos.append(p->Graficos[slot]);
    }
    ImprimeGraficosEnRejilla(c, graficos, cabecera);
}

void TDlgInforme::ImprimeGraficoEnRectangulo(Lienzo& c, plot::Chart* grafico, const Rectangulo& r) {
    // The picture keeps clear of the white edge strips, which are to hide edges, not time labels.
    // The last time label stands centred on the plot's right end: the picture keeps room for its half.
    const Rectangulo dibujo = DentroDeBordes(r);
    if (grafico == nullptr || dibujo.Ancho() <= 0) return;
    const double margen = grafico->look().marginRight;
    const double mitad = AnchoMedido(QStringLiteral("00:00.00"), grafico->bottomAxis().style().labelFont) / 2.0;
    grafico->editLook().marginRight = std::max(margen, mitad / 10.0);
    ColocaGrafico(c, *grafico, r, dibujo, dibujo.Alto() * 1000 / dibujo.Ancho());
    grafico->editLook().marginRight = margen;
}

void TDlgInforme::ImprimeEstadisticas(Lienzo& c, VentanaInforme& v) {
    BusyCursor reloj;
    const int W = c.Ancho();
    const int H = c.Alto();
    const int m = H / 25;
    const int x = W / 25;
    const int g = H / 120;
    int y = 3 * m;
    // The size is what the canvas's last drawing left. The mean and deviation captions carry mu and
    // sigma as Unicode letters, so they print in the page font as the screen shows them.
    c.FijaFuente("Arial");
    for (const char* nombre : {"MediaMuestral", "DesviacionTipica", "Percentil5", "Percentil95", "de85a110",
                               "de90a110"}) {
        const QString texto = EtiquetaDe(v, nombre);
        c.Texto(x, y, texto);
        y += c.AltoTexto(texto) + g;
    }
    ImprimeGraficoEnRectangulo(c, GraficoDe(v, "Histograma"), SobreElMarco({m, y, W - m, Trunc(y + 2.0 / 3.0 * H)}, c));
}

void TDlgInforme::ImprimeDips(Lienzo& c, VentanaInforme& v) {
    BusyCursor reloj;
    plot::Chart* dips = GraficoDe(v, "GrDips");
    if (dips == nullptr) return;
    const int W = c.Ancho();
    const int H = c.Alto();
    const int arriba = Trunc(0.2 * H);
    const QColor fondo = dips->look().background;
    dips->editLook().background = Qt::white;
    ImprimeGraficoEnRectangulo(c, dips, SobreElMarco({H / 25, arriba, W - H / 25, Trunc(arriba + 2.0 / 3.0 * H)}, c));
    dips->editLook().background = fondo;
}

void TDlgInforme::ImprimeVRT(Lienzo& c, VentanaInforme& v) {
    BusyCursor reloj;
    const int W = c.Ancho();
    const int H = c.Alto();
    const int y = ImprimeCabecera(c, TituloPagina(v), v.Titulo());
    const int arriba = Trunc(1.1 * y);
    ImprimeGraficoEnRectangulo(c, GraficoDe(v, "GraficoVRT"),
                               SobreElMarco({H / 25, arriba, W - H / 25, Trunc(arriba + 5.0 / 6.0 * H)}, c));
}

void TDlgInforme::ImprimeTransitorios(Lienzo& c, VentanaInforme& v) {
    BusyCursor reloj;
    const int W = c.Ancho();
    const int H = c.Alto();
    const int y = ImprimeCabecera(c, QString(), v.Titulo());
    const int arriba = Trunc(1.1 * y);
    const char* nombre = v.PaginaActiva() == kHojaWaveform ? "GrWaveform" : "GrTrans";
    ImprimeGraficoEnRectangulo(c, GraficoDe(v, nombre), SobreElMarco({H / 25, arriba, W - H / 25, Trunc(arriba + 5.0 / 6.0 * H)}, c));
}

void TDlgInforme::ImprimeRejilla(Lienzo& c, VentanaInforme& v) {
    const QString fichero = v.Titulo();
    RejillaImpresa rejilla = v.DatosRejilla();
    rejilla.muestra = MuestraRejilla;
    // The check's shapes go to the one job that follows it.
    if (MuestraRejilla && !FormasDeLaOrden) FormasHalladas = std::make_shared<lumetra::informe::FormasRejilla>();
    rejilla.formas = MuestraRejilla || FormasDeLaOrden ? FormasHalladas : std::move(FormasHalladas);
    lumetra::informe::ImprimeRejilla(c, rejilla, [&](Lienzo& l) { return ImprimeCabecera(l, QString(), fichero); });
}

bool TDlgInforme::ImprimePagina(Lienzo& c, VentanaInforme& v, int pagina) {
    PasoDeDibujo();
    LogotipoImpreso = false;
    FechaImpresa.reset();
    AnchosMedidos.clear();
    v.AseguraPaginaDibujada(pagina);
    for (const auto& [hoja, panel] : kPanelesDeHojas) {
        if (hoja == pagina) {
            ImprimeHojaGraficos(c, v, panel);
            return true;
        }
    }
    switch (pagina) {
        case kHojaSumario: {
            const ListaRegistros& r = v.Registros();
            if (r.empty()) return false;
            ImprimeSumario(c, v, r.front()->Tiempo, r.back()->Tiempo);
            return true;
        }
        case kHojaEstadisticas: ImprimeEstadisticas(c, v); return true;
        case kHojaDips: ImprimeDips(c, v); return true;
        case kHojaTransitorios:
        case kHojaWaveform: ImprimeTransitorios(c, v); return true;
        case kHojaFrecuencia: ImprimeFrecuencia(c, v); return true;
        case kHojaVRT: ImprimeVRT(c, v); return true;
        case kHojaRejilla: ImprimeRejilla(c, v); return true;
        default: return false;
    }
}
