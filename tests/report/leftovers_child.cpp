// A program for the tests of what a program leaves in the temporary folder when it ends. Started by
// the tests as a process of its own, in one of two roles:
//
//   leftovers_child cups <status>
//       makes the print tests' server (tests/report/ServidorCups.h) as a test program does, starts
//       it with a queue, writes "server <files in TMPDIR>" and ends with <status> (0 as a passed
//       test program, 1 as a failed one); "fixture <status>" only makes it, as every print test does.
//   leftovers_child print <pdf> <earlier jobs> <pages>
//       starts as the program does, prints <earlier jobs> whole printouts to <pdf>, then one more
//       that stops after <pages> pages, writes "printing" and answers each "ping" line on its
//       input with "pong" until the test ends it with a signal.
//
// It writes "skip <reason>" where its role cannot run on this machine.

#include <QApplication>
#include <QDirIterator>
#include <QPrinter>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Impresora.h"
#include "ProcessStart.h"
#include "ServidorCups.h"

using namespace lumetra;

namespace {

void Di(const std::string& linea) {
    const std::string texto = linea + '\n';
    if (::write(STDOUT_FILENO, texto.data(), texto.size()) < 0) std::_Exit(3);
}

int FicherosEnTemporal() {
    int n = 0;
    for (QDirIterator it(QDir::tempPath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext(); it.next()) {
        ++n;
    }
    return n;
}

int Servidor(bool conCola, int estado) {
    test::ServidorCups& servidor = test::ServidorCups::DelProceso();
    if (conCola && !servidor.AnadeCola("cola")) {
        Di("skip " + servidor.Motivo().toStdString());
        return 0;
    }
    Di("server " + std::to_string(FicherosEnTemporal()));
    return estado;  // the server is stopped and removed at exit, whatever the status
}

// Answers "ping" with "pong" until the input ends: the test's way to see the process still runs.
[[noreturn]] void Responde() {
    std::string linea;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c != '\n') {
            linea += c;
            continue;
        }
        if (linea == "ping") Di("pong");
        linea.clear();
    }
    std::_Exit(2);  // the test went away without a signal
}

void Paginas(informe::Lienzo& lienzo, int paginas) {
    for (int i = 0; i < paginas; ++i) {
        lienzo.Texto(100, 100, QStringLiteral("Page %1").arg(i + 1));
        lienzo.NuevaPagina();
    }
}

int Imprime(const QString& pdf, int anteriores, int paginas) {
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    for (int i = 0; i < anteriores; ++i) {
        informe::TrabajoImpresion trabajo(impresora, nullptr);
        if (!trabajo.Imprime([](informe::Lienzo& l) { Paginas(l, 2); })) {
            Di("skip an earlier printout failed");
            return 0;
        }
    }
    informe::TrabajoImpresion trabajo(impresora, nullptr);
    if (!trabajo.Abierto()) {
        Di("skip the printout did not open");
        return 0;
    }
    trabajo.Imprime([paginas](informe::Lienzo& l) {
        Paginas(l, paginas);
        Di("printing");
        Responde();
    });
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    PreparaProceso();  // as the program does first
    QApplication app(argc, argv);
    const QStringList a = QApplication::arguments();
    if (a.size() == 3 && (a[1] == "cups" || a[1] == "fixture")) return Servidor(a[1] == "cups", a[2].toInt());
    if (a.size() == 5 && a[1] == "print") return Imprime(a[2], a[3].toInt(), a[4].toInt());
    std::fputs("usage: leftovers_child cups|fixture <status> | print <pdf> <earlier jobs> <pages>\n", stderr);
    return 64;
}
