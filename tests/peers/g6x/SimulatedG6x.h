#pragma once
// A simulated G62/G66 handheld analyser on a pseudo-terminal. The library under test opens the
// slave's path like a real serial port. The simulator keeps its own descriptor of the slave
// open, so it can read the rate the library set (bytes sent at another rate are ignored) and the
// terminal survives the library closing and reopening it.
//
// It answers every command with "0\r" and its data, and sends transfers as blocks:
//   "0\r#0" flags length(2, high byte first) data crc(2, high byte first) CR
// on the library's "0\r" (first block, or the previous one accepted), "1\r" (again), "2\r" (stop).

#include "LinkClock.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace g6x_peer {

struct AnalyserScript {
    int listeningRate = 19200;
    std::string identity = "ZAVIK G66;1.02;A12345";
    std::string status = "2,2,FW 1.02,OK";  // revision, n, n fields
    std::uint32_t instrumentStatus = 0x100;   // bit 0x100: hold
    std::string mode = "LOGGER";
    std::string configuration = "1,WYE";      // reply to "GC"
    std::vector<std::uint8_t> trendData;      // served to "QS 0"
    std::string eventList;                    // served to "QE B"
    std::uint32_t eventCount = 0;
    std::string scopeChannels = "2,0";        // reply to "GW" after "0\r"
    std::map<char, std::vector<std::uint8_t>> scopeData;  // served to "QW 0, <digit>"
    std::vector<std::uint8_t> screen;         // served to "QP"
    std::map<std::string, std::vector<std::uint8_t>> storedScreens;  // served to "QP <id>"
    std::vector<std::pair<std::string, std::string>> screenList;     // served to "GP"
    std::size_t blockSize = 512;

    // Faults.
    bool dead = false;                          // answers nothing at all
    std::map<std::string, int> droppedAcks;     // command -> how many times it goes unanswered
    std::map<std::string, char> refusals;       // command -> refusal digit
    int badCrcBlocks = 0;                       // the next n blocks sent carry a wrong CRC
    bool badCrcOnLastOnce = false;              // the last block's first sending carries a wrong CRC
    std::size_t oversizedLength = 0;            // blocks announce (and carry) this many bytes
    bool gwWithoutEnd = false;                  // the channel list never ends
    int hangUpBeforeBlock = -1;                 // the terminal goes away instead of sending block n
    // Replies go out at the line rate (10 bits a byte), as a real line delivers them, instead
    // of all at once.
    bool pacedAtLineRate = false;
};

class SimulatedG6x {
public:
    explicit SimulatedG6x(AnalyserScript script);
    ~SimulatedG6x();
    SimulatedG6x(const SimulatedG6x&) = delete;
    SimulatedG6x& operator=(const SimulatedG6x&) = delete;

    const std::string& path() const { return path_; }
    // Every line received ("<ESC>" for an escape), in order.
    std::vector<std::string> received() const;
    int listeningRate() const { return rate_.load(); }
    int blocksSent() const { return blocksSent_.load(); }
    std::string lastTransferEnd() const;

    // True while the simulator has nothing to do and nothing waits in either direction.
    bool quiet(int libraryFd) const;

private:
    void run();
    void handleBytes(const std::uint8_t* bytes, std::size_t n);
    void handleLine(const std::string& line);
    void handleTransferReply(const std::string& line);
    void startTransfer(const std::vector<std::uint8_t>& data);
    void sendBlock();
    void send(const std::string& bytes);
    void sendPaced(const std::string& bytes);
    void ack() { send("0\r"); }
    int slaveRate() const;

    AnalyserScript script_;
    void hangUp();

    std::atomic<int> master_{-1};
    int slave_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> busy_{false};
    std::atomic<std::uint64_t> wakeups_{0};
    std::atomic<int> rate_;
    std::atomic<int> blocksSent_{0};

    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::string transferEnd_;
    std::string line_;

    // The transfer in progress.
    std::vector<std::vector<std::uint8_t>> blocks_;
    int current_ = -1;  // the block sent last, -1 before the first
    bool transferring_ = false;
    bool lastBadDone_ = false;
};

// A clock for link tests: waits and sleeps pass at once when the simulator is quiet, so a
// silent analyser costs a few real milliseconds instead of seconds.
class FastClock final : public g6x::LinkClock {
public:
    explicit FastClock(const SimulatedG6x& peer) : peer_(peer) {}
    std::uint64_t nowMs() override { return now_; }
    void sleepMs(std::uint32_t ms) override;
    void waitReadable(int fd, std::uint32_t ms) override;
    std::uint64_t elapsedMs() const { return now_; }
    // Waits that ended at once because the port had hung up.
    long hungUpWaits() const { return hungUpWaits_; }

private:
    // Waits (in real time) until input is waiting on fd or the peer has stayed quiet a while.
    bool waitForInputOrQuiet(int fd);

    const SimulatedG6x& peer_;
    std::uint64_t now_ = 1000000;
    long hungUpWaits_ = 0;
};

// Installs a clock for the lifetime of the guard.
class ClockGuard {
public:
    explicit ClockGuard(g6x::LinkClock& clock) { g6x::SetLinkClock(&clock); }
    ~ClockGuard() { g6x::SetLinkClock(nullptr); }
};

}  // namespace g6x_peer
