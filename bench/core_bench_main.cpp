// The start of the benchmarks of the Qt-free libraries: the process keeps the memory it frees as
// the program does at its start.

#include <benchmark/benchmark.h>

#include "ProcessStart.h"

int main(int argc, char** argv) {
    lumetra::PreparaProceso();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
