#pragma once
// Drives one protocol object the way its owner does, on a fake clock: it records every
// callback, runs the reply timer (restarted at 1000 ms after a time-out that answers true) and
// the pause timer, and can be wired to a simulated instrument. run() plays the events in time
// order (bytes on the line first, then the pause, then the reply timer) until the protocol ends.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PeerLink.h"
#include "ProtocolClock.h"
#include "Protocolo.h"
#include "TDateTime.h"

namespace lumetra::testing {

class FakeClock : public ProtocolClock {
public:
    // 2026-12-14 10:00:00.250 local time; the calendar milliseconds start at an odd fraction too.
    std::int64_t ms = 1'797'242'400'250;
    std::int64_t startMs = ms;
    TDateTime startLocal = *EncodeDateTime({{2026, 12, 14}, {10, 0, 0, 250}});

    // The calendar may be stepped (a clock set backwards); the monotonic clock never is.
    std::int64_t calendarStep = 0;

    std::int64_t calendarMs() const override { return ms + calendarStep; }
    std::int64_t monotonicMs() const override { return ms; }
    TDateTime localNow() const override { return startLocal + static_cast<double>(ms - startMs) / kMillisecondsPerDay; }
};

class RecordingIdentity : public InstrumentIdentitySink {
public:
    std::string modelo = "X", firmware = "X", numeroSerie = "X";
    void setModelo(const std::string& t) override { modelo = t; }
    void setFirmware(const std::string& t) override { firmware = t; }
    void setNumeroSerie(const std::string& t) override { numeroSerie = t; }
};

struct TimedWrite {
    std::string text;
    std::int64_t atMs;
};

class ProtocolRig {
public:
    explicit ProtocolRig(Protocolo& p, peers::PeerLink* peer = nullptr) : p_(p), peer_(peer) {
        p_.setClock(clock);
        p_.setIdentitySink(&identity);
        p_.Inicializa([this](const std::string& t) { log.push_back(t); },
                      [this](const EstadisticaTransferencia& e) { progress.push_back(e); },
                      [this](const std::string& t) { onWrite(t); });
        p_.Reloj = [this](bool on, int ms) {
            timerOn = on;
            timerInterval = ms;
            timerDue = clock.ms + ms;
        };
        p_.Pausa = [this](bool on, int ms) {
            pauseOn = on;
            pauseDue = clock.ms + ms;
        };
        p_.Fin = [this](char c) {
            fins.push_back(c);
            finTimes.push_back(clock.ms);
        };
        p_.Valor = [this](std::int32_t v) { valores.push_back(v); };
        p_.Valor2 = [this](std::int32_t v, bool f) { valores2.emplace_back(v, f); };
    }

    FakeClock clock;
    RecordingIdentity identity;
    std::vector<std::string> log;
    std::vector<TimedWrite> writes;
    std::vector<char> fins;
    std::vector<std::int64_t> finTimes;
    std::vector<std::int32_t> valores;
    std::vector<std::pair<std::int32_t, bool>> valores2;
    std::vector<EstadisticaTransferencia> progress;
    bool timerOn = false;
    int timerInterval = 0;
    std::int64_t timerDue = 0;
    bool pauseOn = false;
    std::int64_t pauseDue = 0;
    int timeouts = 0;
    // When set, the bytes the program writes go here instead of the peer.
    std::function<void(const std::string&)> writeHook;

    void feed(std::string_view bytes) { p_.DatosRecibidos(bytes); }
    void feed(const std::vector<std::uint8_t>& bytes) { p_.DatosRecibidos(bytes.data(), bytes.size()); }

    // The reply timer fires now.
    bool timeout() {
        timerOn = false;
        ++timeouts;
        const bool again = p_.ExcesoTiempo();
        if (again) {
            timerOn = true;
            timerDue = clock.ms + 1000;
        }
        return again;
    }

    // Lets the pending pause pass (the clock moves to its end).
    void endPause() {
        if (!pauseOn) return;
        if (pauseDue > clock.ms) clock.ms = pauseDue;
        pauseOn = false;
        p_.Continua();
    }

    // Plays one event; false when nothing is left to happen.
    bool step() {
        std::optional<std::int64_t> lineDue = peer_ ? peer_->nextDue() : std::nullopt;
        std::int64_t best = INT64_MAX;
        int kind = -1;
        if (lineDue && *lineDue < best) best = *lineDue, kind = 0;
        if (pauseOn && pauseDue < best) best = pauseDue, kind = 1;
        if (timerOn && timerDue < best) best = timerDue, kind = 2;
        if (kind < 0) return false;
        if (best > clock.ms) clock.ms = best;
        if (kind == 0) feed(*peer_->takeDue(clock.ms));
        else if (kind == 1) endPause();
        else timeout();
        return true;
    }

    // Plays events until the protocol calls Fin, nothing is left, or the bound is reached.
    void run(int maxSteps = 200000) {
        const std::size_t before = fins.size();
        for (int i = 0; i < maxSteps && fins.size() == before; ++i)
            if (!step()) return;
    }
    // Plays events until the condition holds (or as run()).
    void runUntil(const std::function<bool()>& done, int maxSteps = 200000) {
        for (int i = 0; i < maxSteps && !done(); ++i)
            if (!step()) return;
    }

    std::vector<std::string> writtenTexts() const {
        std::vector<std::string> out;
        for (const auto& w : writes) out.push_back(w.text);
        return out;
    }
    // All written bytes joined.
    std::string written() const {
        std::string out;
        for (const auto& w : writes) out += w.text;
        return out;
    }
    bool logged(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }

private:
    void onWrite(const std::string& t) {
        writes.push_back({t, clock.ms});
        if (writeHook) writeHook(t);
        else if (peer_) peer_->write(t, clock.ms);
    }

    Protocolo& p_;
    peers::PeerLink* peer_;
};

}  // namespace lumetra::testing
