#pragma once
// The set-up record of one recording: instrument, texts, transformer ratios, thresholds,
// nominal values, wiring, recording interval and notes. Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TDateTime.h"

class Configuration {
public:
    TDateTime PeriodoIntegracion = 0;
    std::string Cliente;
    std::string LugarMedida;
    char Tipo = '?';
    std::int32_t Me = 0;
    std::int32_t PC = 1;
    std::int32_t PT = 1;
    std::int32_t ST = 1000;
    std::int32_t SC = 1000;
    std::array<std::int32_t, 4> Pinza{1, 1, 1, 1};
    std::int32_t Reservado = 6400;
    std::array<std::int32_t, 8> Dip{};
    std::array<std::int32_t, 8> Pico{};
    std::array<std::int32_t, 8> Umbral{};
    std::array<bool, 8> Interrupciones{};
    std::array<bool, 8> CanalOn{};
    float VNom = 230.0f;
    float CNom = 1.0f;
    float FNom = 0.0f;
    std::int32_t Idiom = 0;
    std::int32_t Topol = 0;
    char NomFa = 'E';
    std::vector<std::string> Notas;

    // Copies every field of `otra` except Me, NomFa and Notas, which keep their values.
    void Asigna(Configuration otra);

    bool operator==(const Configuration&) const = default;
};
