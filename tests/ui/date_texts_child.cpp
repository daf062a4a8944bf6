// A program for the tests of the dates the program writes in the language it speaks. It starts as
// the program does, in the locale its environment names, and writes one line each:
//
//   language <the language of the program's texts>
//   date <value> | <"ddddd"> | <"c"> | <"dddddd"> | <"tt">: <n> random time stamps from <seed>, written
//       with the main window's formats
//   from <value> <text>, to <value> <text>: the first day of the report's From box, the last of its To box
//   first <value> <text>, last <value> <text>: the Summary's first and last recording
//   window, spreadsheet, interval, printed, export: the window's first day selector, the
//       Spreadsheet's first row, the report's span of the recording, the printed Spreadsheet's and
//       the exported file's first time, each "<key> <text>"
//   (these with a <recording> only; <value> is the time stamp the text writes)
//   chooser <text>: the Date Modified of a file changed on <chooser time>, as the file choosers
//       list it
//
// Usage: date_texts_child <seed> <n> [<recording> [<chooser time>]]

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <random>
#include <string>

#include "Dialogs.h"
#include "FilasImpresas.h"
#include "FormatoExportar.h"
#include "Fuentes.h"
#include "InformeVentana.h"
#include "Startup.h"
#include "SummaryPage.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

void Di(const QString& clave, const QString& texto) { std::printf("%s %s\n", qPrintable(clave), texto.toUtf8().constData()); }

QString Texto(const char* patron, TDateTime t, const FormatSettings& f) {
    return QString::fromStdString(FormatoFecha(patron, t, f));
}

void Fechas(const FormatSettings& f, unsigned semilla, int n) {
    std::mt19937 azar(semilla);
    const TDateTime desde = *EncodeDate(1990, 1, 1), hasta = *EncodeDate(2099, 12, 31);
    for (int i = 0; i < n; ++i) {
        const TDateTime t = desde + std::uniform_real_distribution<double>(0, hasta - desde)(azar);
        const QStringList textos{QString::number(t, 'g', 17), Texto("ddddd", t, f), Texto("c", t, f),
                                 Texto("dddddd", t, f), Texto("tt", t, f)};
        Di("date", textos.join(" | "));
    }
}

void Ventana(TVP& vp, ScriptedDialogs& dialogos, const QString& grabacion) {
    dialogos.QueueFile(grabacion);
    vp.FileOpenClick();
    TVen1* ventana = vp.VentanaDatosActiva();
    if (ventana == nullptr) {
        Di("error", "the recording did not open");
        return;
    }
    TDlgInforme informe(nullptr, &vp);
    informe.Formatos = vp.Formatos;  // as the Report command gives them
    InformeVentana fuente(*ventana);
    informe.FormShow(fuente);
    const auto dia = [](const QComboBox* dias, int i) {
        return QString::number(dias->itemData(i).toDouble(), 'g', 17) + ' ' + dias->itemText(i);
    };
    Di("from", dia(informe.SelDiaInic, 0));
    Di("to", dia(informe.SelDiaFin, informe.SelDiaFin->count() - 1));
    const auto momento = [&](TDateTime t, int fila) {
        return QString::number(t, 'g', 17) + ' ' + HojaSumario::Celda(ventana->Summary->RejillaFileSumm, 1, fila);
    };
    Di("first", momento(fuente.Registros().front()->Tiempo, 0));
    Di("last", momento(fuente.Registros().back()->Tiempo, 1));
    const TDateTime primero = fuente.Registros().front()->Tiempo;
    Di("window", vp.SelectorDiaInic->itemText(0));
    ventana->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    const auto primeraFila = [ventana] {
        const QTableWidgetItem* celda = ventana->Rejilla->item(0, 0);
        return celda != nullptr ? celda->text() : QString();
    };
    for (int vuelta = 0; vuelta < 2000 && primeraFila().isEmpty(); ++vuelta) QApplication::processEvents(QEventLoop::AllEvents, 5);
    Di("spreadsheet", primeraFila());
    Di("interval", informe.TextoIntervalo(primero, fuente.Registros().back()->Tiempo));
    Di("printed", QString::fromStdString(informe::TiempoImpreso(primero, vp.Formatos)));
    std::string exportado;
    exportar::AnadeTiempo(exportado, primero, vp.Formatos);
    Di("export", QString::fromStdString(exportado).replace('\t', ' '));
    ventana->Modificado = false;
}

// The Date Modified column of a chooser listing one file changed at `cambio`.
void Selector(const QDateTime& cambio) {
    QTemporaryDir carpeta;
    QFile fichero(carpeta.filePath("week.kvd"));
    if (!fichero.open(QIODevice::WriteOnly) || !fichero.setFileTime(cambio, QFileDevice::FileModificationTime)) return;
    fichero.close();
    const std::unique_ptr<QFileDialog> selector = CreateFileChooser(nullptr, FileRequest{});
    selector->setDirectory(carpeta.path());
    selector->show();
    const auto* lista = selector->findChild<QTreeView*>("treeView");
    for (int vuelta = 0; lista != nullptr && vuelta < 2000; ++vuelta) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QModelIndex raiz = lista->rootIndex();
        if (lista->model()->rowCount(raiz) == 1) {
            Di("chooser", lista->model()->index(0, 3, raiz).data().toString());
            return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    LumetraApplication app(argc, argv);
    SustituyeFuentesArial();
    InicializaTraduccion(QStringLiteral(LUMETRA_LOCALE_DIR));
    const QStringList a = QApplication::arguments();
    if (a.size() < 3) {
        std::fputs("usage: date_texts_child <seed> <n> [<recording> [<chooser time>]]\n", stderr);
        return 64;
    }
    ScriptedDialogs dialogos;
    TVP vp;
    vp.resize(1200, 800);
    vp.show();
    Di("language", IdiomaDelPrograma());
    Fechas(vp.Formatos, a[1].toUInt(), a[2].toInt());
    if (a.size() > 3) Ventana(vp, dialogos, a[3]);
    if (a.size() > 4) Selector(QDateTime::fromString(a[4], Qt::ISODate));
    std::fflush(stdout);
    return 0;
}
