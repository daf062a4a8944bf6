/*
 * Maps instrument quantity ids and codes to base codes and names for the log store, and assembles
 * its blocks. BlockBuilder collects little-endian fields after start, and finish appends the end
 * record and writes the block in one call.
 */
#include "LogStoreFormat.h"

#include "Crc16.h"

#include <array>
#include <cstring>

namespace g6x {

namespace {

constexpr const char* kFirstNames[] = {
    "V_RMS", "V_RMS_HALF", "V_PEAK", "V_FUND", "V_CREST_FACTOR", "V_PHI", "FREQUENCY", "A_RMS", "A_RMS_HALF",
    "A_PEAK", "A FUND", "A_CREST_FACTOR", "A_PHI", "UNBALANCE", "W", "VA", "VAR", "Wh", "VAh", "VARh", "PF", "DPF",
    "PST_1_MIN", "PST", "PLT", "DC", "DMAX", "TIME_D_LESS_X"};
constexpr const char* kHarmonicRanges[] = {"V_HARMONIC_GROUP_",   "V_INTERHARMONIC_GROUP_", "A_HARMONIC_GROUP_",
                                           "A_INTERHARMONIC_GROUP_", "W_HARMONIC_GROUP_",   "V_HARMONIC_ANGLE_",
                                           "A_HARMONIC_ANGLE_",  "W_HARMONIC_ANGLE_"};
constexpr const char* kDistortionNames[] = {"V_THD",       "A_THD",       "W_THD",         "K_FACTOR_A",
                                            "K_FACTOR_W",  "MAINS_SIG_1", "MAINS_SIG_2",   "MAINS_SIG_1_V",
                                            "MAINS_SIG_2_V", "PF5",       "COSPHI"};
constexpr const char* kSequenceNames[] = {"V_ZERO", "V_POS", "V_NEG", "A_ZERO", "A_POS", "A_NEG",
                                          "Wh_NEW", "VAh_NEW", "VARh_NEW"};
constexpr const char* kWaveNames[] = {"V Wave", "A Wave", "V wave", "A wave"};

constexpr std::array<std::int16_t, 106> kRevision1BaseCodes = {
    0,   266, 268, 270, 272, 272, 273, 275, 277, 279, 279, 269, 276, 271, 278, 550, 601, 652, 652, 280, 281, 282,
    283, 284, 285, 286, 280, 281, 282, 283, 284, 285, 287, 712, 288, 289, 290, 291, 292, 293, 291, 292, 293, 294,
    396, 498, 294, 396, 498, 550, 600, 345, 446, 498, 267, 274, 711, 283, 283, 285, 285, 651, 702, 702, 702, 702,
    703, 703, 703, 703, 704, 704, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   279, 0,   705,
    705, 706, 707, 708, 709, 710, 0,   0,   0,   0,   0,   720, 721, 722, 723, 724, 725, 0};

constexpr const char* kWiringNames[15] = {"NEUTRAL", "IT_NO_NEUTRAL", "SPLIT_PHASE", "IT", "WYE",
                                          "DELTA",   "HIGH_LEG",      "OPEN_LEG",    "",   "",
                                          "",        "",              "2 WATT",      "2.5 WATT", ""};

}  // namespace

bool HasNameEntry(int code) { return code >= 266 && code <= 770; }

std::string QuantityName(int code) {
    // kFirstNames has 28 names, one for each code from 266 to 293.
    if (code >= 266 && code <= 293) return kFirstNames[code - 266];
    if (code >= 294 && code <= 701) {
        // 408 codes fall into 8 ranges of 51. Code 400 gives 106 / 51 = 2 and 106 % 51 = 4, so the
        // name is "A_HARMONIC_GROUP_4".
        const int range = (code - 294) / 51;
        return std::string(kHarmonicRanges[range]) + std::to_string((code - 294) % 51);
    }
    if (code >= 702 && code <= 712) return kDistortionNames[code - 702];
    if (code >= 720 && code <= 728) return kSequenceNames[code - 720];
    if (code >= 767 && code <= 770) return kWaveNames[code - 767];
    // Codes 713-719 and 729-766 pass HasNameEntry but get "" here.
    return {};
}

int BaseCodeOfId(int id, std::uint32_t dataRevision) {
    if (id < 0 || id > 105) return -1;
    if (dataRevision == 2) {
        // Revision 2 moves some ids to sequence codes: id 22 is 283 ("Wh") in revision 1 but 726
        // ("Wh_NEW") in revision 2.
        switch (id) {
        case 22: case 29: case 57: case 58: return 726;
        case 23: case 30: return 727;
        case 24: case 31: case 59: case 60: return 728;
        default: break;
        }
    }
    // Table entries of 0 are returned as 0, not -1.
    return kRevision1BaseCodes[static_cast<std::size_t>(id)];
}

int WiringIndex(const std::string& name) {
    for (int i = 0; i < 15; ++i) {
        // Empty slots are skipped and only 5 characters are compared. So "HIGH_LEG_2" gives 6,
        // while a name shorter than 5 characters must match its entry whole, as "WYE" does.
        if (kWiringNames[i][0] != '\0' && std::strncmp(name.c_str(), kWiringNames[i], 5) == 0) return i;
    }
    return -1;
}

void BlockBuilder::f32(float v) {
    std::uint32_t bits;
    // The float's bits are stored as a little-endian u32.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

bool BlockBuilder::finish(std::FILE* file, std::uint16_t blockNumber, int channel) {
    tag(kEndOfBlock, channel);
    u16(static_cast<std::uint16_t>(count_));
    // The CRC is taken after the count is added, so it covers every byte since start up to the
    // count; the block number follows it.
    u16(Crc16(bytes_.data(), bytes_.size()));
    u16(blockNumber);
    // One write is made per block, and a short write returns false.
    return std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
}

}  // namespace g6x
