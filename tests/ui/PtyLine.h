#pragma once
// A kernel pseudo-terminal between the program's real serial-port code (on the slave's path)
// and a simulated instrument driven in this process: a timer of the event loop moves what the
// program wrote to the instrument and the instrument's due replies back, on the real clock.

#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PeerLink.h"

namespace lumetra::test {

class PtyLine {
public:
    explicit PtyLine(peers::PeerLink* peer) : peer_(peer) {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
        path_ = name;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Pump(); });
        timer_.start(1);
    }
    ~PtyLine() {
        timer_.stop();
        Vanish();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& Path() const { return path_; }
    // Another instrument answers from now on (what the first one still had queued is lost).
    void SetPeer(peers::PeerLink* peer) { peer_ = peer; }
    // The instrument is unplugged: its end of the line goes away.
    void Vanish() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // Bytes the program wrote, in order.
    const std::string& Written() const { return written_; }
    // The line settings the program's side has set (termios of the terminal).
    termios LineSettings() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }

    void Pump() {
        if (master_ < 0) return;
        const std::int64_t now = clock_.elapsed();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            written_.append(buffer, static_cast<std::size_t>(n));
            if (peer_) peer_->write(std::string_view(buffer, static_cast<std::size_t>(n)), now);
        }
        while (peer_) {
            auto chunk = peer_->takeDue(now);
            if (!chunk) break;
            pending_.insert(pending_.end(), chunk->begin(), chunk->end());
        }
        // What the terminal cannot take now goes out at the next turn.
        while (!pending_.empty()) {
            const ssize_t n = ::write(master_, pending_.data(), pending_.size());
            if (n <= 0) break;
            pending_.erase(pending_.begin(), pending_.begin() + n);
        }
    }

private:
    peers::PeerLink* peer_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string written_;
    std::vector<std::uint8_t> pending_;
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace lumetra::test
