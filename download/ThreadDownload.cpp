/*
 * Implements the handheld download helpers and the two workers. Each constructor starts its thread
 * in the member initialiser list, after every other member exists. The thread stores its result
 * codes with relaxed order and then sets the done flag with release order, so a reader that sees
 * the flag through an acquire load also sees the codes. The download worker asks for the screens
 * only after the log store succeeded.
 */
#include "ThreadDownload.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace lumetra {

std::string NombrePantallaG6x(int n) { return "G6xScreen" + std::to_string(n) + ".bmp"; }

std::vector<std::string> FicherosDescargaG6x() {
    // The three fixed files first, then G6xScreen1.bmp to G6xScreen49.bmp: 52 names in all.
    std::vector<std::string> nombres{kAlmacenG6x, kPantallaG6x, kListaPantallasG6x};
    for (int n = 1; n <= kMaxPantallasG6x; ++n) nombres.push_back(NombrePantallaG6x(n));
    return nombres;
}

std::vector<std::string> IdentificadoresPantallas(std::istream& lista) {
    constexpr std::size_t kLongitudLinea = 99;
    constexpr std::size_t kLongitudIdentificador = 18;
    std::vector<std::string> ids;
    std::string linea;
    // Reading stops at 49 identifiers or at the end of the stream.
    while (ids.size() < static_cast<std::size_t>(kMaxPantallasG6x) && std::getline(lista, linea)) {
        // Each line is cut to 99 characters before "Screen" is looked for, so an occurrence
        // further along does not count.
        linea.resize(std::min(linea.size(), kLongitudLinea));
        if (linea.find("Screen") == std::string::npos) continue;
        std::string id = linea.substr(0, kLongitudIdentificador);
        while (!id.empty() && (id.back() == '\r' || id.back() == '\n')) id.pop_back();
        ids.push_back(id);
    }
    return ids;
}

int PorcentajeG6x(std::int64_t recibidos, std::int64_t tamano) {
    // Adding 1 avoids a division by zero. 0 of 0 gives 0, 500 of 1000 gives 49, and negative or
    // excess counts are held between 0 and 100.
    const std::int64_t divisor = std::max<std::int64_t>(tamano, 0) + 1;
    return static_cast<int>(std::clamp<std::int64_t>(std::max<std::int64_t>(recibidos, 0) * 100 / divisor, 0, 100));
}

ThreadIniciaG6x::ThreadIniciaG6x(InitCommunication* inicia, std::string puerto, std::int32_t baudios)
    : inicia_(inicia), puerto_(std::move(puerto)), baudios_(baudios), hilo_([this] {
          codigo_.store(inicia_(puerto_.c_str(), baudios_, identidad_), std::memory_order_relaxed);
          // The last byte is forced to zero, so Identidad's string stops inside the buffer
          // whatever the library wrote.
          identidad_[kLongitudIdentidad - 1] = '\0';
          terminado_.store(true, std::memory_order_release);
      }) {}

ThreadIniciaG6x::~ThreadIniciaG6x() {
    if (hilo_.joinable()) hilo_.join();
}

// Before the flag is set this gives an empty string, so the buffer is not read while the worker
// may still write it.
std::string ThreadIniciaG6x::Identidad() const { return Terminado() ? std::string(identidad_) : std::string(); }

ThreadDownload::ThreadDownload(const G6xDescargaFunciones& funciones, std::string carpeta)
    : funciones_(funciones), carpeta_(std::move(carpeta)), hilo_([this] { Execute(); }) {}

ThreadDownload::~ThreadDownload() { Espera(); }

void ThreadDownload::Espera() {
    if (hilo_.joinable()) hilo_.join();
}

void ThreadDownload::Execute() {
    const char* carpeta = carpeta_.c_str();
    std::int32_t codigo = kErrorExportG6x;
    // A missing log-store export leaves the code at kErrorExportG6x.
    if (funciones_.getLogStore) codigo = funciones_.getLogStore(carpeta, kAlmacenG6x);
    codigoError_.store(codigo, std::memory_order_relaxed);
    // The screens are extras: a failure there leaves a good log store standing.
    if (codigo == 0) DescargaPantallas();
    terminado_.store(true, std::memory_order_release);
}

void ThreadDownload::DescargaPantallas() {
    if (!funciones_.queryAvailableBMPInfo || !funciones_.queryAllBMP) {
        codigoPantallas_.store(kErrorExportG6x, std::memory_order_relaxed);
        return;
    }
    const char* carpeta = carpeta_.c_str();
    std::int32_t codigo = funciones_.queryAvailableBMPInfo(carpeta, kListaPantallasG6x);
    if (codigo == 0) codigo = funciones_.queryAllBMP(carpeta, kPantallaG6x, "ACTIVE");
    if (codigo != 0) {
        codigoPantallas_.store(codigo, std::memory_order_relaxed);
        return;
    }
    std::ifstream lista(carpeta_ + "/" + kListaPantallasG6x);
    // A list that cannot be opened leaves the screen code at 0 and the screen count at 0.
    if (!lista) {
        std::fputs("Cannot open input file.\n", stderr);
        return;
    }
    const std::vector<std::string> ids = IdentificadoresPantallas(lista);
    std::int32_t fallo = 0;
    // Screen i + 1 is requested with the i-th identifier. Every screen is tried, and only the code
    // of the last failure is kept.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string nombre = NombrePantallaG6x(static_cast<int>(i) + 1);
        const std::int32_t c = funciones_.queryAllBMP(carpeta, nombre.c_str(), ids[i].c_str());
        if (c != 0) fallo = c;
    }
    pantallas_.store(static_cast<int>(ids.size()), std::memory_order_relaxed);
    codigoPantallas_.store(fallo, std::memory_order_relaxed);
}

}  // namespace lumetra
