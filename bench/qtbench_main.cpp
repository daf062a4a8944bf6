// The main function of the benchmark programs that drive the program's windows: they run
// offscreen, under the one QApplication, and keep the memory they free as the program does.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ProcessStart.h"

int main(int argc, char** argv) {
    lumetra::PreparaProceso();  // as the program does at its start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
