// The exports of the library downloading from a simulated G62/G66 over a pseudo-terminal.

#include "G6xApi.h"
#include "G6xLogStore.h"
#include "PeerData.h"
#include "SimulatedG6x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>

using g6x_peer::AnalyserScript;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The expected log store, written independently of the library.
class ExpectedFile {
public:
    // A tag is code * 32 + ch written as a little-endian u16, so tag(726, 3) writes 23235 and
    // tag(260, 1) writes 8321.
    ExpectedFile& tag(int code, int ch = 0) { return u16(static_cast<std::uint16_t>(code * 32 + ch)); }
    ExpectedFile& u8(std::uint8_t v) {
        block_.push_back(static_cast<char>(v));
        return *this;
    }
    // Little-endian: the low byte first, as in every wider writer built on it.
    ExpectedFile& u16(std::uint16_t v) { return u8(v & 0xFF).u8(static_cast<std::uint8_t>(v >> 8)); }
    ExpectedFile& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(static_cast<std::uint16_t>(v >> 16)); }
    // Only the low 48 bits are written: the low 32 bits, then bits 32 to 47; anything higher is
    // dropped.
    ExpectedFile& u48(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u16(static_cast<std::uint16_t>(v >> 32)); }
    // The float's IEEE bits are copied unchanged and written as a u32, with no rounding or
    // conversion.
    ExpectedFile& f32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    // Closes a block. Tag 265 and the count go in first, so the CRC also covers them. The CRC is
    // CRC-16 with polynomial 0x1021, processed from the top bit down, starting at 0 with no final
    // xor. The CRC and the block number follow it but are not covered by it. The count is written
    // exactly as the caller gives it.
    ExpectedFile& end(std::uint16_t count, int ch = 0) {
        tag(265, ch).u16(count);
        std::uint16_t crc = 0;
        for (char c : block_) {
            crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
            for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        // Block numbers start at 1 and grow by one per end() call on this object.
        u16(crc).u16(++number_);
        bytes += block_;
        block_.clear();
        return *this;
    }
    // Only finished blocks; bytes written after the last end() stay in block_ and never appear
    // here.
    std::string bytes;

private:
    std::string block_;
    std::uint16_t number_ = 0;
};

// Three trend records taken every 600000 ms from 2005-03-04 09:05:07.042, one dip event, an active
// screen and two stored screens listed by identifier and date.
AnalyserScript TrendAnalyser() {
    AnalyserScript s;
    g6x_peer::TrendData trend;
    trend.start = "20050304090507.042";
    trend.records = 3;
    trend.intervalMs = 600000;
    trend.definitions = {{1, 0, 0, 0.1f, 0.0f}, {22, 0, 3, 1.0f, 0.0f}};  // V_RMS; Wh, revision 2: Wh_NEW
    for (std::int16_t i = 1; i <= 3; ++i) {
        trend.entries.push_back({static_cast<std::int16_t>(2300 + i), 2400, 2350, 9});
        trend.entries.push_back({-1, 1, 0, 0});
    }
    s.trendData = g6x_peer::TrendBytes(trend);
    s.eventList = "20050304090507.042,20050304090507.042\r20050304091007.042,L2,DIP,0:0:1:500,180.5V\r";
    s.eventCount = 1;
    s.screen = g6x_peer::ScreenBytes({0x85, 0x03});
    s.storedScreens["Screen 01 12:00:00"] = g6x_peer::ScreenBytes({0x07});
    s.storedScreens["Screen 02 12:30:00"] = g6x_peer::ScreenBytes({0x08});
    s.screenList = {{"Screen 01 12:00:00", "20050304"}, {"Screen 02 12:30:00", "20050304"}};
    return s;
}

class G6xDownload : public ::testing::Test {
protected:
    // Each call replaces the simulated analyser and its clock and makes a fresh temporary folder.
    // The library uses this clock until TearDown sets it back to nullptr, so the clock must stay
    // alive until then.
    void start(AnalyserScript script) {
        peer_ = std::make_unique<g6x_peer::SimulatedG6x>(std::move(script));
        clock_ = std::make_unique<g6x_peer::FastClock>(*peer_);
        g6x::SetLinkClock(clock_.get());
        char pattern[] = "/tmp/g6x-download-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    // Opens the link at 19200.
    int connect() { return ZavikG6x_Connect(peer_->path().c_str(), 19200, 0); }
    // Counts the lines the analyser received that equal `line` exactly, across all the commands
    // sent so far.
    long heard(const std::string& line) const {
        const auto lines = peer_->received();
        return std::count(lines.begin(), lines.end(), line);
    }
    void TearDown() override {
        ZavikG6x_Disconnect();
        g6x::SetLinkClock(nullptr);
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    const char* folder() const { return folder_.c_str(); }

    std::unique_ptr<g6x_peer::SimulatedG6x> peer_;
    std::unique_ptr<g6x_peer::FastClock> clock_;
    std::string folder_;
};

}  // namespace

TEST_F(G6xDownload, InitialisesConnectsAndDownloadsLikeTheProgram) {
    start(TrendAnalyser());
    char identity[128] = "junk";
    ASSERT_EQ(ZavikG6x_InitCommunication(peer_->path().c_str(), 57600, identity), 0);
    EXPECT_STREQ(identity, "ZAVIK G66;1.02;A12345");
    EXPECT_EQ(ZavikG6x_Disconnect(), ZAVIK_G6X_COMPORT_NOT_OPEN);  // closed again by the initialisation
    ASSERT_EQ(ZavikG6x_Connect(peer_->path().c_str(), 57600, 0), 0);
    EXPECT_EQ(ZavikG6x_Connect(peer_->path().c_str(), 57600, 0), ZAVIK_G6X_COMPORT_ALREADY_OPEN);

    ASSERT_EQ(ZavikG6x_GetLogStore(folder(), "Data1.DAT"), 0);
    const AnalyserScript served = TrendAnalyser();
    // The store size is the trend bytes alone, while the bytes received also include the event
    // list, which is fetched during the same download.
    EXPECT_EQ(ZavikG6x_QueryStoreSize(), static_cast<int32_t>(served.trendData.size()));
    EXPECT_EQ(ZavikG6x_QueryBytesReceived(), static_cast<int32_t>(served.trendData.size() + served.eventList.size()));

    ExpectedFile expected;
    // The start "20050304090507.042" is split into a year (2005), a month and a day (3, 4), then
    // an hour, a minute and a second (9, 5, 7), then 42 ms.
    expected.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42);
    // The definitions become tag 266 with scale 0.1 and offset 0, and tag 726 on channel 3 with
    // scale 1 and offset 0; the channel is the third field of the second definition.
    expected.tag(266).f32(0.1f).f32(0).tag(726, 3).f32(1).f32(0).end(5);
    for (int i = 1; i <= 3; ++i) {
        // Trend i is stamped 600000 * i ms after the start: 600000, 1200000 and 1800000.
        expected.tag(259).u48(600000u * static_cast<unsigned>(i));
        expected.tag(266).u16(1).u16(static_cast<std::uint16_t>(2300 + i)).u16(2400).u16(2350);
        expected.tag(726, 3).u16(0).u16(0xFFFF).u16(1).u16(0).end(3);
    }
    expected.tag(260, 1).u48(300000).tag(261, 1).f32(180.5f).u32(1500).end(3, 1);
    const fs::path data = fs::path(folder()) / "Data1.DAT";
    EXPECT_EQ(ReadAll(data), expected.bytes);
    EXPECT_TRUE(fs::exists(fs::path(folder()) / "trends.dat"));
    EXPECT_TRUE(fs::exists(fs::path(folder()) / "events.dat"));

    // The program reads the file back into a recording.
    ListaRegistros registros;
    Configuration config;
    const ResultadoG6x leido = LeeFicheroG6x(data.string(), registros, config, {"ZAVIK G66", "1.02"});
    EXPECT_EQ(leido.Codigo, 1);
    EXPECT_FALSE(leido.Motivo) << leido.Motivo;
    std::string clases;
    for (const auto& r : registros) clases += r->Clase;
    // One dip, an M and a w for each of the three trends, then l. Index 5 is the third M, index 6
    // the w after it.
    EXPECT_EQ(clases, "DMwMwMwl");
    EXPECT_EQ(config.Tipo, '4');
    EXPECT_EQ(config.Topol, 0);
    const auto& rms = static_cast<const Medida&>(*registros[5]);
    // 2303 * 0.1 = 230.3 and 2350 * 0.1 = 235, using the 0.1 scale of the first definition.
    EXPECT_FLOAT_EQ(rms.Minimo[0], 230.3f);
    EXPECT_FLOAT_EQ(rms.Medio[0], 235.0f);
    // 131071 is 0x1FFFF, made from the 0xFFFF and the 1 of the third record's second entry.
    EXPECT_FLOAT_EQ(static_cast<const Medida&>(*registros[6]).Medio[3], 131071.0f);
    EXPECT_FLOAT_EQ(static_cast<const Dip&>(*registros[0]).Valor, 180.5f);

    // Then the screen list, the screen shown now and the stored screens.
    ASSERT_EQ(ZavikG6x_QueryAvailableBMPInfo(folder(), "G6xInfo.txt"), 0);
    const std::string list = ReadAll(fs::path(folder()) / "G6xInfo.txt");
    // Each listed screen becomes "identifier,date, " followed by CR LF.
    EXPECT_EQ(list, "Screen 01 12:00:00,20050304, \r\nScreen 02 12:30:00,20050304, \r\n");
    ASSERT_EQ(ZavikG6x_QueryAllBMP(folder(), "G6xscreen.bmp", "ACTIVE"), 0);
    const std::string active = ReadAll(fs::path(folder()) / "G6xscreen.bmp");
    ASSERT_EQ(active.size(), 77878u);
    EXPECT_EQ(active[1078 + 4], 5);
    // The first 18 characters of the list are exactly "Screen 01 12:00:00", the identifier of the
    // first stored screen, whose served byte 0x07 comes back at offset 1078.
    EXPECT_EQ(ZavikG6x_QueryAllBMP(folder(), "G6xScreen1.bmp", list.substr(0, 18).c_str()), 0);
    EXPECT_EQ(ReadAll(fs::path(folder()) / "G6xScreen1.bmp")[1078], 7);
    EXPECT_EQ(ZavikG6x_Disconnect(), 0);
    // A second Disconnect finds the link already closed.
    EXPECT_EQ(ZavikG6x_Disconnect(), ZAVIK_G6X_COMPORT_NOT_OPEN);
}

TEST_F(G6xDownload, TargetFilesAreNeverOverwritten) {
    start(TrendAnalyser());
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(ZavikG6x_GetLogStore(folder(), ""), ZAVIK_G6X_ILLEGAL_FILENAME);
    // A refused name leaves the folder empty.
    EXPECT_TRUE(fs::is_empty(folder()));
    std::ofstream(fs::path(folder()) / "Data1.DAT") << "keep";
    EXPECT_EQ(ZavikG6x_GetLogStore(folder(), "Data1.DAT"), ZAVIK_G6X_ILLEGAL_FILENAME);
    EXPECT_EQ(ReadAll(fs::path(folder()) / "Data1.DAT"), "keep");
    // An existing target is refused before any command reaches the analyser.
    EXPECT_EQ(heard("QS 0"), 0);
    const std::string longName(200, 'x');
    EXPECT_EQ(ZavikG6x_QueryBMP(folder(), longName.c_str()), ZAVIK_G6X_ILLEGAL_FILENAME);
    const std::string longFolder = folder_ + "/" + std::string(199 - folder_.size() - 13, 'd');
    EXPECT_EQ(ZavikG6x_QueryBMP(longFolder.c_str(), "a.bmp"), ZAVIK_G6X_ILLEGAL_FILENAME);
    EXPECT_EQ(ZavikG6x_QueryBMP("/nonexistent-g6x-folder", "screen.bmp"), ZAVIK_G6X_NO_WRITE_ACCESS);
}

TEST_F(G6xDownload, ChecksOfTheExports) {
    AnalyserScript script = TrendAnalyser();
    // The analyser leaves the first 1000 "IM" commands unacknowledged, which is more than any call
    // here sends.
    script.droppedAcks["IM"] = 1000;
    start(script);
    // Before Connect, every export checked here refuses with COMPORT_NOT_OPEN.
    EXPECT_EQ(ZavikG6x_QueryInstrumentDataRevisionNr(), ZAVIK_G6X_COMPORT_NOT_OPEN);
    EXPECT_EQ(ZavikG6x_InstrumentHold(), ZAVIK_G6X_COMPORT_NOT_OPEN);
    EXPECT_EQ(ZavikG6x_GetLogStore(folder(), "a.dat"), ZAVIK_G6X_COMPORT_NOT_OPEN);
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(ZavikG6x_QueryInstrumentDataRevisionNr(), 2);
    EXPECT_EQ(ZavikG6x_QueryDLLDataRevisionNr(), 2);
    // "IM" unanswered: 7 from the log-store download, 11 from the screen query.
    EXPECT_EQ(ZavikG6x_GetLogStore(folder(), "a.dat"), ZAVIK_G6X_NOT_IN_LOGGING);
    EXPECT_EQ(ZavikG6x_QueryBMP(folder(), "a.bmp"), ZAVIK_G6X_COMMUNICATION_ERROR);
    // A stored screen is fetched without the recording-mode check; "Active" names a stored screen.
    const long imBefore = heard("IM");
    EXPECT_EQ(ZavikG6x_QueryAllBMP(folder(), "b.bmp", "Active"), ZAVIK_G6X_COMMUNICATION_ERROR);
    EXPECT_EQ(heard("IM"), imBefore);
    EXPECT_GE(heard("QP Active"), 1);
    // The target file is created even though the fetch fails.
    EXPECT_TRUE(fs::exists(fs::path(folder()) / "b.bmp"));
}

TEST_F(G6xDownload, ARefusedScreenIsAskedForOnceAndLeavesAnEmptyFile) {
    AnalyserScript script = TrendAnalyser();
    // The analyser refuses this one screen with '4'.
    script.refusals["QP Screen 09"] = '4';
    start(script);
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(ZavikG6x_QueryAllBMP(folder(), "s.bmp", "Screen 09"), ZAVIK_G6X_COMMUNICATION_ERROR);
    EXPECT_EQ(heard("QP Screen 09"), 1);
    // A refused screen is not asked for again and leaves a zero-byte file.
    EXPECT_EQ(fs::file_size(fs::path(folder()) / "s.bmp"), 0u);
    const std::string longId(21, 'S');
    EXPECT_EQ(ZavikG6x_QueryAllBMP(folder(), "t.bmp", longId.c_str()), ZAVIK_G6X_COMMUNICATION_ERROR);
    // A 21-character identifier is rejected before anything is sent.
    EXPECT_EQ(heard("QP " + longId), 0);
    // A CR inside an identifier would end the command early and send the rest as a second one.
    EXPECT_EQ(ZavikG6x_QueryAllBMP(folder(), "u.bmp", "Screen 09\rGP"), ZAVIK_G6X_COMMUNICATION_ERROR);
    EXPECT_EQ(heard("QP Screen 09"), 1);
    EXPECT_EQ(heard("GP"), 0);
}

TEST_F(G6xDownload, IdentityAndStatusChecks) {
    struct Case {
        const char* identity;
        const char* status;
        int result;
    };
    // An identity naming G65, an identity too short to name a model, a status beginning with 3,
    // and an accepted G68 whose status has extra fields.
    for (const Case& c : {Case{"ZAVIK G65;1.0", "2,0", ZAVIK_G6X_INCOMPATIBLE_INSTRUMENT},
                          Case{"ZAVIK G6", "2,0", ZAVIK_G6X_INCOMPATIBLE_INSTRUMENT},
                          Case{"ZAVIK G62 anything", "3,0", ZAVIK_G6X_INCOMPATIBLE_DLL_FORMAT},
                          Case{"ZAVIK G68", "1,1,x", 0}}) {
        AnalyserScript script;
        script.identity = c.identity;
        script.status = c.status;
        start(script);
        EXPECT_EQ(connect(), c.result) << c.identity;
        EXPECT_EQ(ZavikG6x_Disconnect(), 0) << c.identity;  // the link stays open after a failed check
        // Called by hand so that the next case's start() finds the clock reset and the folder
        // removed. The fixture's own TearDown then runs once more at the end, when Disconnect only
        // reports that the link is already closed.
        TearDown();
    }
}

TEST_F(G6xDownload, ScopeStoreDownload) {
    AnalyserScript script = TrendAnalyser();
    script.mode = "SCOPE 1";
    // Data is served for channels '0' and '4', the two channels after the leading 2.
    script.scopeChannels = "2,0,4";
    script.scopeData['0'] = g6x_peer::ScopeChannelBytes(0.5f, 0.0001220703125f, "20050304090507.042", true,
                                                         [](int s, int v) { return static_cast<std::uint16_t>(s + v); });
    script.scopeData['4'] = g6x_peer::ScopeChannelBytes(0.25f, 0.0001220703125f, "20050304090507.042", false,
                                                         [](int s, int) { return static_cast<std::uint16_t>(s); });
    start(script);
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(ZavikG6x_GetLogStore(folder(), "scope.dat"), 0);
    ListaRegistros registros;
    Configuration config;
    EXPECT_FALSE(LeeFicheroG6x((fs::path(folder()) / "scope.dat").string(), registros, config).Motivo);
    ASSERT_EQ(registros.size(), 301u);  // 300 waveforms and the Info record
    const auto& last = static_cast<const Waveform&>(*registros[299]);
    EXPECT_TRUE(last.PresenteOnda[0]);
    EXPECT_TRUE(last.PresenteOnda[4]);
    EXPECT_FLOAT_EQ(last.Maximo[0], 150.0f);  // pair second of sample 299, times 0.5
    EXPECT_FLOAT_EQ(last.Medio[4], 74.75f);   // single value 299, times 0.25
}

// An unknown channel, a non-digit, an over-long list, and a valid list whose data never ends. Each
// must fail before the trend query "QW 0, 0" is sent.
TEST_F(G6xDownload, BrokenScopeChannelListsGiveCommunicationErrors) {
    for (const char* list : {"2,9", "2,/", "2,0,0,0,0,0,0,0,0,0", "2,0"}) {
        AnalyserScript script = TrendAnalyser();
        script.mode = "TRANSIENTS";
        script.scopeChannels = list;
        script.gwWithoutEnd = std::string(list) == "2,0";
        start(script);
        ASSERT_EQ(connect(), 0);
        EXPECT_EQ(ZavikG6x_GetLogStore(folder(), "scope.dat"), ZAVIK_G6X_COMMUNICATION_ERROR) << list;
        EXPECT_EQ(heard("QW 0, 0"), 0) << list;
        TearDown();
    }
}

// A full disk (here a file size limit of the process) is an error, never a success that leaves
// a truncated file: the log store, the screen list and the CSV files.
TEST_F(G6xDownload, AFullDiskIsAnErrorNeverASuccess) {
    start(TrendAnalyser());
    ASSERT_EQ(connect(), 0);
    // A complete store downloaded before the limit is set, which the trend CSV conversion reads
    // back; events.dat also comes from this download.
    ASSERT_EQ(ZavikG6x_GetLogStore(folder(), "Whole.DAT"), 0);
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit tiny = unlimited;
    // A 10-byte limit, smaller than any of the outputs.
    tiny.rlim_cur = 10;
    const fs::path csv1 = fs::path(folder()) / "csv1", csv2 = fs::path(folder()) / "csv2";
    fs::create_directories(csv1);
    fs::create_directories(csv2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int trends = ZavikG6x_ZavikG6x_ConvertToCSV(folder(), "Whole.DAT", csv1.c_str());
    const int events = ZavikG6x_ZavikG6x_ConvertEventToCSV(folder(), "events.dat", csv2.c_str());
    const int list = ZavikG6x_QueryAvailableBMPInfo(folder(), "G6xInfo.txt");
    const int store = ZavikG6x_GetLogStore(folder(), "Data1.DAT");
    // The limit is lifted before any EXPECT, so the test framework's own output is never written
    // under it.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(trends, ZAVIK_G6X_NO_WRITE_ACCESS);
    EXPECT_EQ(events, ZAVIK_G6X_NO_WRITE_ACCESS);
    EXPECT_EQ(list, ZAVIK_G6X_NO_WRITE_ACCESS);
    // The log store may fail on the link or on the write, depending on which the library meets
    // first.
    EXPECT_TRUE(store == ZAVIK_G6X_NO_WRITE_ACCESS || store == ZAVIK_G6X_COMMUNICATION_ERROR) << store;
}

// A trend store that declares no quantities owes no entries, so its record count alone, whatever
// it says, never makes the file grow: the configuration block and the first trend block (the
// interval) are written, then the events, and the download succeeds. The file size limit stops a
// library that writes a block per announced record within moments instead of after an hour.
TEST_F(G6xDownload, ATrendCountWithoutQuantitiesWritesOnlyTheFirstTrendBlock) {
    AnalyserScript script = TrendAnalyser();
    g6x_peer::TrendData trend;
    // The largest 32-bit count, in a store that declares no quantities.
    trend.records = 0xFFFFFFFF;
    script.trendData = g6x_peer::TrendBytes(trend);
    // The served store is 28 bytes: the count, the start and the interval, with no definitions and
    // no entries.
    ASSERT_EQ(script.trendData.size(), 28u);
    start(script);
    ASSERT_EQ(connect(), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit bound = unlimited;
    // 64 KiB, far above the expected file yet far below a block per announced record.
    bound.rlim_cur = 1 << 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &bound), 0);
    const int result = ZavikG6x_GetLogStore(folder(), "Data1.DAT");
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(result, 0);

    ExpectedFile expected;
    // The configuration block closes with no quantity tags after the header.
    expected.tag(256).u8(4).tag(257).u16(2005).u8(3).u8(4).tag(258).u8(9).u8(5).u8(7).u16(42).end(3);
    // The single trend block holds only the first stamp, one interval after the start.
    expected.tag(259).u48(600000).end(1);
    const std::size_t trendBytes = expected.bytes.size();
    expected.tag(260, 1).u48(300000).tag(261, 1).f32(180.5f).u32(1500).end(3, 1);
    // Both blocks together stay under 64 bytes however large the announced count is.
    EXPECT_LT(trendBytes, 64u);
    const std::string written = ReadAll(fs::path(folder()) / "Data1.DAT");
    ASSERT_EQ(written.size(), expected.bytes.size());
    EXPECT_EQ(written, expected.bytes);
}

// On a real line a reply arrives over time: the library reads every reply to its end before the
// next command, so no tail of one reply is taken for the acknowledgement of the next command
// and nothing is sent twice. Real time, with the analyser's bytes paced at the line rate.
TEST(G6xPacedLine, NoCommandIsSentTwice) {
    AnalyserScript script = TrendAnalyser();
    // No FastClock is installed here: the library runs on real time against bytes arriving at
    // 57600.
    script.listeningRate = 57600;
    script.pacedAtLineRate = true;
    g6x_peer::SimulatedG6x peer(script);
    char folderPattern[] = "/tmp/g6x-paced-XXXXXX";
    const fs::path folder = mkdtemp(folderPattern);
    // The lines the library sent since `from`, after its rate search ("PC ..." ends it).
    auto commandsSince = [&](std::size_t from) {
        const auto lines = peer.received();
        std::vector<std::string> out(lines.begin() + static_cast<long>(from), lines.end());
        const auto pc = std::find_if(out.rbegin(), out.rend(), [](const std::string& l) { return l.rfind("PC ", 0) == 0; });
        // pc.base() points just past the last "PC " line, so erasing up to it drops the rate
        // search together with that line.
        if (pc != out.rend()) out.erase(out.begin(), pc.base());
        return out;
    };
    auto expectNoResend = [](const std::vector<std::string>& commands, const char* step) {
        // An escape would mean the library abandoned a reply and started over.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "<ESC>"), 0) << step;
        for (const std::string& c : commands) {
            // Block acknowledgements; the status and the mode are asked twice by the log store.
            if (c == "0" || c == "GS" || c == "IM") continue;
            EXPECT_EQ(std::count(commands.begin(), commands.end(), c), 1) << step << ": " << c;
        }
    };

    char identity[128] = {};
    ASSERT_EQ(ZavikG6x_InitCommunication(peer.path().c_str(), 57600, identity), 0);
    EXPECT_STREQ(identity, "ZAVIK G66;1.02;A12345");
    expectNoResend(commandsSince(0), "initialisation");
    // Later checks look only at the lines received after this mark.
    std::size_t seen = peer.received().size();
    ASSERT_EQ(ZavikG6x_Connect(peer.path().c_str(), 57600, 0), 0);
    expectNoResend(commandsSince(seen), "connection");
    seen = peer.received().size();
    ASSERT_EQ(ZavikG6x_GetLogStore(folder.c_str(), "Data1.DAT"), 0);
    const auto download = commandsSince(seen);
    expectNoResend(download, "log store");
    // The download must actually have asked for the store with "QS 0".
    EXPECT_NE(std::find(download.begin(), download.end(), "QS 0"), download.end());
    EXPECT_EQ(ZavikG6x_Disconnect(), 0);
    fs::remove_all(folder);
}
