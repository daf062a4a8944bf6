/*
 * Plays an analyser on a pseudo-terminal; the library opens the slave side by its name, and the
 * simulator holds the master side. A thread polls the master and reads bytes, which handleBytes
 * cuts into CR-ended lines. Each line is answered from the script, or, during a block transfer,
 * the replies "0", "1" and "2" move to the next block, send the block again or abort. received_
 * and transferEnd_ are shared with the test under mutex_. busy_ and wakeups_ let FastClock tell
 * when the peer has gone quiet, so it can move virtual time on without real waits.
 */
#include "SimulatedG6x.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace g6x_peer {

namespace {

// This is a CRC-16 taken high bit first, with polynomial 0x1021, a start value of 0 and no final
// xor. sendBlock applies it to the flag, the length and the data only.
std::uint16_t Crc(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Any other speed gives 0, and slaveRate then reports 0.
int SpeedToRate(speed_t s) {
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Whether input waits on fd. Unlike a count of queued bytes, a poll first hands on what the
// pseudo-terminal still holds in its work queue, so bytes in flight are seen as well.
bool InputWaiting(int fd) {
    // A zero timeout means the check never blocks. After hangUp the master is -1 and counts as
    // having no input.
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace

// The slave starts at 9600 bits per second. handleBytes only acts when the slave's speed equals
// rate_, so a listeningRate other than 9600 hears nothing until the library sets the port to that
// rate.
SimulatedG6x::SimulatedG6x(AnalyserScript script) : script_(std::move(script)), rate_(script_.listeningRate) {
    char name[256] = {};
    int master = -1;
    // slave_ stays open here, which lets slaveRate read the line speed the library sets on its own
    // descriptor.
    if (openpty(&master, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    master_ = master;
    path_ = name;
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave_, TCSANOW, &tio);
    // Non-blocking writes let send and sendPaced wait on POLLOUT instead of stalling when the
    // terminal's buffer is full.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The thread starts last, once every member it reads has been set.
    thread_ = std::thread([this] { run(); });
}

// run checks stop_ after each poll, which waits at most 20 ms, so the join ends soon. The master
// may already be -1 after hangUp.
SimulatedG6x::~SimulatedG6x() {
    stop_ = true;
    thread_.join();
    if (master_ >= 0) close(master_);
    close(slave_);
}

std::vector<std::string> SimulatedG6x::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::string SimulatedG6x::lastTransferEnd() const {
    std::lock_guard lock(mutex_);
    return transferEnd_;
}

// Quiet means three things: no work in progress, no bytes queued in either direction, and no
// wake-up between the two reads of wakeups_. A wake-up in that gap changes the count and makes
// this false.
bool SimulatedG6x::quiet(int libraryFd) const {
    const std::uint64_t before = wakeups_.load();
    if (busy_.load() || InputWaiting(master_) || InputWaiting(libraryFd)) return false;
    return wakeups_.load() == before && !busy_.load();
}

int SimulatedG6x::slaveRate() const {
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) return 0;
    return SpeedToRate(cfgetospeed(&tio));
}

// busy_ is false only while the thread waits in poll. It is set, and wakeups_ counted, before the
// read, so quiet() never misses bytes being handled.
void SimulatedG6x::run() {
    std::uint8_t buffer[4096];
    while (!stop_) {
        busy_ = false;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
        busy_ = true;
        ++wakeups_;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) handleBytes(buffer, static_cast<std::size_t>(n));
    }
}

// When the write fails, which includes EAGAIN on the full non-blocking master, the loop waits up
// to 10 ms for room and tries again.
void SimulatedG6x::send(const std::string& bytes) {
    if (script_.pacedAtLineRate) return sendPaced(bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

void SimulatedG6x::sendPaced(const std::string& bytes) {
    using Clock = std::chrono::steady_clock;
    // If the slave speed is unknown, slaveRate returns 0 and the rate falls back to 1200.
    const int rate = std::max(slaveRate(), 1200);
    const auto start = Clock::now();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        while (write(master_, bytes.data() + i, 1) != 1) {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
        // Byte i is due (i+1) ten-bit times after the start. At 9600 that is 10,000,000/9600,
        // which is 1041 µs per byte in integer steps.
        const auto due = start + std::chrono::microseconds(static_cast<long long>(i + 1) * 10'000'000 / rate);
        std::this_thread::sleep_until(due);
    }
}

void SimulatedG6x::handleBytes(const std::uint8_t* bytes, std::size_t n) {
    // A whole chunk is dropped on a rate mismatch. line_ still carries a partial line across
    // chunks that are heard.
    if (script_.dead || slaveRate() != rate_.load()) return;  // nothing heard at another rate
    for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // ESC throws away the line being built and is logged as "<ESC>".
        if (c == 27) {
            line_.clear();
            std::lock_guard lock(mutex_);
            received_.push_back("<ESC>");
        } else if (c == '\r') {
            const std::string line = line_;
            line_.clear();
            {
                std::lock_guard lock(mutex_);
                received_.push_back(line);
            }
            // The lock is released before the line is handled, so send never runs under mutex_.
            // During a transfer, any line other than "0", "1" or "2" goes to handleLine and can
            // start a new transfer.
            if (transferring_ && (line == "0" || line == "1" || line == "2")) handleTransferReply(line);
            else handleLine(line);
        } else {
            line_.push_back(c);
        }
    }
}

void SimulatedG6x::handleLine(const std::string& line) {
    // Each entry swallows that line, unanswered, as many times as its count says. refusals then
    // answer with their single character and a CR.
    if (auto it = script_.droppedAcks.find(line); it != script_.droppedAcks.end() && it->second > 0) {
        --it->second;
        return;
    }
    if (auto it = script_.refusals.find(line); it != script_.refusals.end()) {
        send(std::string(1, it->second) + "\r");
        return;
    }
    auto number = [](std::uint64_t v) { return std::to_string(v) + "\r"; };
    if (line.empty() || line == "HO") ack();
    else if (line.rfind("PC ", 0) == 0) {
        // Later chunks are heard only once the library sets the slave to the new rate.
        rate_ = std::stoi(line.substr(3));  // switched before the answer goes out
        ack();
    } else if (line == "ID") send("0\r" + script_.identity + "\r");
    else if (line == "GS") send("0\r" + script_.status + "\r");
    else if (line == "IS") send("0\r" + number(script_.instrumentStatus));
    else if (line == "IM") send("0\r" + script_.mode + "\r");
    else if (line == "GC") send("0\r" + script_.configuration + "\r");
    else if (line == "QS 0") {
        // Only the byte count goes out here; the first block waits for the library's first reply.
        send("0\r" + number(script_.trendData.size()));
        startTransfer(script_.trendData);
    } else if (line == "QE B") {
        send("0\r" + number(script_.eventCount));
        startTransfer(std::vector<std::uint8_t>(script_.eventList.begin(), script_.eventList.end()));
    } else if (line == "GW") {
        send("0\r" + script_.scopeChannels + (script_.gwWithoutEnd ? "" : "\r"));
    } else if (line.rfind("QW 0, ", 0) == 0 && line.size() == 7 && script_.scopeData.count(line[6])) {
        ack();
        startTransfer(script_.scopeData[line[6]]);
    } else if (line == "GP") {
        std::string reply = "0\r" + number(script_.screenList.size());
        for (const auto& [a, b] : script_.screenList) reply += a + "," + b + "\r";
        send(reply);
    } else if (line == "QP") {
        send("0\r" + number(script_.screen.size()));
        startTransfer(script_.screen);
    } else if (line.rfind("QP ", 0) == 0 && script_.storedScreens.count(line.substr(3))) {
        const auto& data = script_.storedScreens[line.substr(3)];
        send("0\r" + number(data.size()));
        startTransfer(data);
    } else {
        send("1\r");
    }
}

// The data is split into blockSize pieces; 10 bytes at blockSize 4 give 4, 4 and 2. `||
// blocks_.empty()` makes empty data a single empty block. current_ = -1 means no block has been
// sent yet.
void SimulatedG6x::startTransfer(const std::vector<std::uint8_t>& data) {
    blocks_.clear();
    for (std::size_t pos = 0; pos < data.size() || blocks_.empty(); pos += script_.blockSize) {
        const std::size_t n = std::min(script_.blockSize, data.size() - std::min(pos, data.size()));
        blocks_.emplace_back(data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
    }
    current_ = -1;
    transferring_ = true;
    lastBadDone_ = false;
}

// Take three blocks and the replies 0, 0, 0, 0. The first reply sends block 0, since current_ was
// -1. The next two advance to blocks 1 and 2, and the fourth completes the transfer. A "1" sends
// the current block again.
void SimulatedG6x::handleTransferReply(const std::string& line) {
    if (line == "2") {
        transferring_ = false;
        std::lock_guard lock(mutex_);
        transferEnd_ = "aborted";
        return;
    }
    if (line == "0" && current_ >= 0) {
        if (static_cast<std::size_t>(current_) + 1 == blocks_.size()) {
            transferring_ = false;
            std::lock_guard lock(mutex_);
            transferEnd_ = "completed";
            return;
        }
        ++current_;
    }
    if (current_ < 0) current_ = 0;
    sendBlock();
}

// The exchange marks the master as gone before closing it, so the library sees the hang-up.
void SimulatedG6x::hangUp() {
    close(master_.exchange(-1));
}

void SimulatedG6x::sendBlock() {
    // blocksSent_ counts blocks across every transfer. A value of 2 hangs up instead of sending
    // the third block.
    if (blocksSent_ == script_.hangUpBeforeBlock) return hangUp();
    const auto index = static_cast<std::size_t>(current_);
    std::vector<std::uint8_t> body;
    const bool last = index + 1 == blocks_.size();
    std::vector<std::uint8_t> data = blocks_[index];
    // The data is padded with 0x55, or cut, to oversizedLength, and the length field then carries
    // that size.
    if (script_.oversizedLength) data.resize(script_.oversizedLength, 0x55);
    body.push_back(last ? 1 : 0);
    body.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    body.push_back(static_cast<std::uint8_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    std::uint16_t crc = Crc(body);
    // badCrcBlocks spoils the next that many blocks. badCrcOnLastOnce spoils the last block only
    // on its first sending in each transfer. The xor flips one bit in each CRC byte.
    if (script_.badCrcBlocks > 0) {
        --script_.badCrcBlocks;
        crc ^= 0x0101;
    } else if (last && script_.badCrcOnLastOnce && !lastBadDone_) {
        lastBadDone_ = true;
        crc ^= 0x0101;
    }
    // The frame is "0\r#0", then the body, then the CRC high byte first, then CR.
    std::string frame = "0\r#0";
    frame.append(body.begin(), body.end());
    frame.push_back(static_cast<char>(crc >> 8));
    frame.push_back(static_cast<char>(crc));
    frame.push_back('\r');
    ++blocksSent_;
    send(frame);
}

// Sleeps of 100 ms or more first wait in real time until the peer is quiet; -2 gives no descriptor
// to poll. Virtual time then moves on by the full ms.
void FastClock::sleepMs(std::uint32_t ms) {
    if (ms >= 100) waitForInputOrQuiet(-2);
    now_ += ms;
}

// When input arrives, now_ does not move. Only a wait that runs out adds the whole timeout.
void FastClock::waitReadable(int fd, std::uint32_t ms) {
    pollfd p{fd, POLLIN, 0};
    if (fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // A real wait on a hung-up port also returns at once; let a little time pass so that
        // a reader that keeps waiting still reaches its deadline.
        ++hungUpWaits_;
        now_ += 1;
        return;
    }
    if (waitForInputOrQuiet(fd)) return;
    now_ += ms;
}

// How long the line must stay quiet before a wait counts as run out: room for the simulator's
// thread to be scheduled on a loaded machine.
constexpr std::chrono::milliseconds kQuietTime{150};

// Each turn polls fd for 1 ms, or sleeps 1 ms when there is no descriptor. It returns true on any
// poll event, and false once quiet() has held for more than kQuietTime without a break or after 5
// s of real time.
bool FastClock::waitForInputOrQuiet(int fd) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto quietSince = start;
    bool wasQuiet = false;
    for (;;) {
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 1) > 0) return true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto now = Clock::now();
        if (!peer_.quiet(fd)) {
            wasQuiet = false;
        } else if (!wasQuiet) {
            wasQuiet = true;
            quietSince = now;
        } else if (now - quietSince > kQuietTime) {
            return false;
        }
        if (now - start > std::chrono::seconds(5)) return false;
    }
}

}  // namespace g6x_peer
