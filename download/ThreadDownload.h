#pragma once
// The worker of a handheld-analyser download: it asks the handheld-analyser library for the log
// store, the list of stored screens, the screen shown now and every stored screen, each written
// as a file into the download folder. It runs on a thread of its own, started by the constructor
// and joined by the destructor. The GUI thread shares with it only atomics: the done flag
// (published last, with release order) and the result codes, read after the flag.

#include <atomic>
#include <cstdint>
#include <istream>
#include <string>
#include <thread>
#include <vector>

namespace lumetra {

// The library exports the worker calls (folder, file name[, screen identifier]).
struct G6xDescargaFunciones {
    using GetLogStore = std::int32_t(const char*, const char*);
    using QueryAvailableBMPInfo = std::int32_t(const char*, const char*);
    using QueryAllBMP = std::int32_t(const char*, const char*, const char*);
    GetLogStore* getLogStore = nullptr;
    QueryAvailableBMPInfo* queryAvailableBMPInfo = nullptr;
    QueryAllBMP* queryAllBMP = nullptr;
};

// Files of a handheld download in the download folder.
inline constexpr const char* kAlmacenG6x = "Data1.DAT";
inline constexpr const char* kListaPantallasG6x = "G6xInfo.txt";
inline constexpr const char* kPantallaG6x = "G6xscreen.bmp";
inline constexpr int kMaxPantallasG6x = 49;
// The error code the worker reports when the library lacks an export it needs.
inline constexpr std::int32_t kErrorExportG6x = 12;

// "G6xScreen<n>.bmp".
std::string NombrePantallaG6x(int n);
// Every file name a download may leave in the folder (deleted before the next one).
std::vector<std::string> FicherosDescargaG6x();
// The identifiers of the stored screens in a screen list: the first 18 characters of each line
// that contains "Screen" (lines cut to 99 characters), at most kMaxPantallasG6x of them.
std::vector<std::string> IdentificadoresPantallas(std::istream& lista);
// Percent of a transfer, 0 to 100, from the library's two counters (size + 1 as divisor).
int PorcentajeG6x(std::int64_t recibidos, std::int64_t tamano);

// The handheld library's initialisation (port, rate, identity buffer of 128 bytes) run on a
// worker thread: it may take many seconds, during which the dialog keeps painting. Started by the
// constructor, joined by the destructor; the identity and the code are read once Terminado.
class ThreadIniciaG6x {
public:
    using InitCommunication = std::int32_t(const char*, std::int32_t, char*);
    static constexpr std::size_t kLongitudIdentidad = 128;

    ThreadIniciaG6x(InitCommunication* inicia, std::string puerto, std::int32_t baudios);
    ~ThreadIniciaG6x();
    ThreadIniciaG6x(const ThreadIniciaG6x&) = delete;
    ThreadIniciaG6x& operator=(const ThreadIniciaG6x&) = delete;

    bool Terminado() const { return terminado_.load(std::memory_order_acquire); }
    // Valid once Terminado: the library's code (0: initialised).
    std::int32_t Codigo() const { return codigo_.load(std::memory_order_relaxed); }
    // Valid once Terminado: the identification the library wrote, up to its terminating zero.
    std::string Identidad() const;

private:
    InitCommunication* inicia_;
    std::string puerto_;
    std::int32_t baudios_;
    char identidad_[kLongitudIdentidad] = {};
    std::atomic<std::int32_t> codigo_{0};
    std::atomic<bool> terminado_{false};
    std::thread hilo_;  // last: starts once everything above exists
};

class ThreadDownload {
public:
    ThreadDownload(const G6xDescargaFunciones& funciones, std::string carpeta);
    ~ThreadDownload();
    ThreadDownload(const ThreadDownload&) = delete;
    ThreadDownload& operator=(const ThreadDownload&) = delete;

    bool Terminado() const { return terminado_.load(std::memory_order_acquire); }
    // Valid once Terminado: the code of the log store (0: written).
    std::int32_t CodigoError() const { return codigoError_.load(std::memory_order_relaxed); }
    // Valid once Terminado: the code of the last screen request that failed (0: none failed).
    std::int32_t CodigoPantallas() const { return codigoPantallas_.load(std::memory_order_relaxed); }
    // Valid once Terminado: the stored screens requested.
    int Pantallas() const { return pantallas_.load(std::memory_order_relaxed); }
    // Waits for the worker to end (the destructor does it too).
    void Espera();

private:
    void Execute();
    void DescargaPantallas();

    G6xDescargaFunciones funciones_;
    std::string carpeta_;
    std::atomic<std::int32_t> codigoError_{0};
    std::atomic<std::int32_t> codigoPantallas_{0};
    std::atomic<int> pantallas_{0};
    std::atomic<bool> terminado_{false};
    std::thread hilo_;  // last: starts once everything above exists
};

}  // namespace lumetra
