/*
 * Implements the Port interface over a POSIX terminal descriptor and over in-memory byte queues.
 * PosixSerialPort::open must succeed before any read or write: it opens the device non-blocking,
 * claims it exclusively and sets raw 8N1 with no flow control at one of eight rates. readSome and
 * writeAll share the lost_ flag, so once a failure shows the device went away both refuse further
 * I/O until close clears it. MemoryPort pairs each write with the next queued reply, so a test
 * scripts a conversation as a list of replies.
 */
#include "SerialPort.h"

#include "LinkClock.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace g6x {

// Only eight rates from 1200 to 115200 map; 9600 gives B9600, while 14400 returns false and leaves
// speed untouched.
bool RateToSpeed(int rate, unsigned& speed) {
    struct Entry {
        int rate;
        speed_t speed;
    };
    static constexpr Entry kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},  {9600, B9600},
                                        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const Entry& e : kSpeeds) {
        if (e.rate == rate) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

PosixSerialPort::~PosixSerialPort() { close(); }

bool PosixSerialPort::open(const std::string& path, int rate) {
    unsigned speed = 0;
    // A second open while a descriptor is held is refused, so the held descriptor is never
    // overwritten; an unsupported rate fails before the device is touched.
    if (fd_ >= 0 || !RateToSpeed(rate, speed)) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    // The && chain stops at the first failure, so a non-terminal never reaches TIOCEXCL, which
    // makes later opens of the device by others fail.
    bool ok = isatty(fd) && ioctl(fd, TIOCEXCL) == 0 && tcgetattr(fd, &tio) == 0;
    if (ok) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
        // With VMIN and VTIME both 0 a read returns at once with whatever is buffered, possibly
        // nothing, which is what keeps readSome from blocking.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    // Any failed setup step closes the new descriptor, so fd_ stays -1 and nothing is left open.
    if (!ok) {
        ::close(fd);
        return false;
    }
    // DTR and RTS on; a pseudo-terminal has no modem lines, which is no error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &lines);
    fd_ = fd;
    return true;
}

void PosixSerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Clearing lost_ here lets a port that saw its device vanish be opened again.
    lost_ = false;
}

void PosixSerialPort::noteFailure(int error) {
    // Only these errors count as the device going away; any other error fails that one call but
    // leaves the port usable.
    if (error == EIO || error == ENXIO || error == ENODEV) lost_ = true;
}

bool PosixSerialPort::hungUp() const {
    // A zero timeout makes poll report the current state without waiting.
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

long PosixSerialPort::readSome(std::uint8_t* buffer, std::size_t max) {
    if (fd_ < 0 || lost_) return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, max);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            // Raw mode without a minimum also reads nothing when nothing has arrived.
            if (max == 0 || !hungUp()) return 0;
            lost_ = true;
            return -1;
        }
        // An interrupted read is retried rather than reported as a failure.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        noteFailure(errno);
        return -1;
    }
}

bool PosixSerialPort::writeAll(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeoutMs) {
    if (fd_ < 0 || lost_) return false;
    LinkClock& clock = CurrentClock();
    // The timeout counts from the start of the whole write, not per chunk, and is only checked
    // when a write makes no progress.
    const std::uint64_t start = clock.nowMs();
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            noteFailure(errno);
            return false;
        }
        const std::uint64_t elapsed = clock.nowMs() - start;
        if (elapsed > timeoutMs) return false;
        pollfd p{fd_, POLLOUT, 0};
        // Waits at most 10 ms for room in the output queue; the poll result is not needed because
        // the loop rechecks the write and the clock.
        poll(&p, 1, 10);
    }
    return true;
}

void PosixSerialPort::purge() {
    if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

bool PosixSerialPort::setRate(int rate) {
    unsigned speed = 0;
    termios tio{};
    if (fd_ < 0 || !RateToSpeed(rate, speed) || tcgetattr(fd_, &tio) != 0) return false;
    // Bytes pending at the old rate are dropped before the speed changes.
    purge();
    return cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(fd_, TCSANOW, &tio) == 0;
}

long MemoryPort::readSome(std::uint8_t* buffer, std::size_t max) {
    std::size_t n = 0;
    // An empty queue gives 0, so this port never reports a failure.
    while (n < max && !input_.empty()) {
        buffer[n++] = input_.front();
        input_.pop_front();
    }
    return static_cast<long>(n);
}

bool MemoryPort::writeAll(const std::uint8_t* bytes, std::size_t count, std::uint32_t) {
    written_.append(reinterpret_cast<const char*>(bytes), count);
    // Each write releases at most one reply; once replies run out, writes are still recorded but
    // nothing more arrives.
    if (!replies_.empty()) {
        input_.insert(input_.end(), replies_.front().begin(), replies_.front().end());
        replies_.pop_front();
    }
    return true;
}

}  // namespace g6x
