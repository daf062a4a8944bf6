// The XMODEM-1K transfer against a standard implementation (lrzsz): the program's receiver takes
// a file from `sx -k`, and the simulated recorder's sender delivers a file to `rz -X -c`.
// Both tools run on the slave side of a pseudo-terminal. Skipped when lrzsz is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KorvatRecorder.h"
#include "ProtocolRig.h"
#include "ProtocoloM620.h"
#include "Xmodem1kSender.h"
#include "fixtures/RandomBytes.h"

namespace fs = std::filesystem;
using lumetra::peers::KorvatRecorder;
using lumetra::peers::RecorderState;
using lumetra::peers::Xmodem1kSender;
using lumetra::testing::ProtocolRig;
using lumetra::test::RandomBytes;

namespace {

constexpr auto kBound = std::chrono::seconds(60);

std::string FindTool(const char* name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// A tool running on the slave side of a raw pseudo-terminal; the test holds the master.
class ToolOnPty {
public:
    ToolOnPty(const std::vector<std::string>& argv, const fs::path& workDir) {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        const int slave = slave_;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            close(master_);
            dup2(slave, 0);
            dup2(slave, 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            if (chdir(workDir.c_str()) != 0) _exit(126);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        // The slave stays open here too: the master would otherwise report EIO, and lose what the
        // tool wrote last, whenever the tool closes or reopens its terminal.
    }
    ~ToolOnPty() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    bool started() const { return master_ >= 0 && pid_ > 0; }

    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Bytes from the tool, waiting at most timeoutMs; empty when none came.
    std::vector<std::uint8_t> read(int timeoutMs) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0 || !(fd.revents & POLLIN)) return {};
        std::vector<std::uint8_t> buffer(65536);
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return buffer;
    }
    bool running() { return !reap(); }
    // The exit status once the tool has ended (waits at most about timeoutMs).
    int wait(int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs && !reap(); waited += 10) read(10);  // drain meanwhile
        return exited_ ? status_ : -1;
    }

private:
    bool reap() {
        int status = 0;
        if (!exited_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return exited_;
    }

    int master_ = -1;
    int status_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
};

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lumetra-xmodem-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The download chain runs against the simulated recorder; from "C" on the program talks to sx.
TEST(XmodemInterop, ReceiverTakesAFileFromSx) {
    const std::string sx = FindTool("sx");
    if (sx.empty()) GTEST_SKIP() << "sx (lrzsz) is not installed";
    // Sizes whose tail stays a 1024-byte block (sx falls back to 128-byte blocks for short tails).
    for (const std::size_t size : {3072u, 2000u}) {
        TempDir dir;
        const auto data = RandomBytes(size, static_cast<unsigned>(size));
        {
            std::ofstream out(dir.path() / "data.bin", std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        ToolOnPty tool({sx, "-k", "-q", "data.bin"}, dir.path());
        ASSERT_TRUE(tool.started());

        RecorderState state;
        state.announcedSize = static_cast<std::uint32_t>(size);  // the recorder itself sends nothing
        KorvatRecorder recorder(state);
        ProtocoloM620 p;
        ProtocolRig rig(p, &recorder);
        rig.writeHook = [&](const std::string& bytes) {
            if (p.TransferenciaEmpezada) tool.write(bytes);
            else recorder.write(bytes, rig.clock.ms);
        };
        p.Comienza();
        rig.runUntil([&] { return p.TransferenciaEmpezada; });
        ASSERT_TRUE(p.TransferenciaEmpezada);

        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (rig.fins.empty() && std::chrono::steady_clock::now() < deadline) {
            if (rig.pauseOn) {
                rig.endPause();
                continue;
            }
            const auto bytes = tool.read(3000);
            if (bytes.empty()) {
                if (!rig.timeout()) break;
                continue;
            }
            rig.feed(bytes);
        }
        EXPECT_EQ(rig.fins, std::vector<char>{'1'}) << size;
        EXPECT_EQ(p.Imagen, data) << size;
        EXPECT_EQ(tool.wait(10000), 0) << size;
    }
}

TEST(XmodemInterop, RecorderSenderDeliversAFileToRz) {
    const std::string rz = FindTool("rz");
    if (rz.empty()) GTEST_SKIP() << "rz (lrzsz) is not installed";
    TempDir dir;
    const auto data = RandomBytes(3072, static_cast<unsigned>(3072));
    ToolOnPty tool({rz, "-X", "-c", "-q", "-y", "received.bin"}, dir.path());
    ASSERT_TRUE(tool.started());

    Xmodem1kSender sender(data);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // rz may end right after its last ACK, so its exit (not that ACK) tells the end.
    while (!sender.finished() && tool.running() && std::chrono::steady_clock::now() < deadline) {
        for (const auto byte : tool.read(100)) {
            const auto out = sender.onByte(byte);
            if (!out.empty()) tool.write(std::string(out.begin(), out.end()));
        }
    }
    EXPECT_EQ(tool.wait(10000), 0);
    std::ifstream in(dir.path() / "received.bin", std::ios::binary);
    const std::vector<std::uint8_t> received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received, data);
}

}  // namespace
