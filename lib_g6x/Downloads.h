#pragma once
// The downloads behind the exports: the log store (trends or scope store, then events), screen
// pictures and the screen list, and the pure steps they are built from.

#include "ByteCursor.h"
#include "InstrumentLink.h"
#include "LogStoreFormat.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace g6x {

// ---- log store
int DownloadLogStore(InstrumentLink& link, std::FILE* target, const char* folder);
int WriteConfigRecord(InstrumentLink& link, BlockBuilder& block);
int DownloadTrends(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber);
// Turns the instrument's trend data into the rest of the configuration block and the trend blocks.
int WriteTrendBlocks(InstrumentLink& link, std::span<const std::uint8_t> data, BlockBuilder& block,
                     std::FILE* target, std::uint16_t& blockNumber);

// ---- calendar, events and scope store
struct ParsedTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
// The 18-character time text "YYYYMMDDhhmmss.mmm"; false when the full stop is missing.
bool ParseTimeText(const std::string& text, ParsedTime& out);
// Carries a month outside 1-12 into the year.
void CarryMonth(ParsedTime& t);
TimeValue ToSeconds2003(ParsedTime t);
std::uint64_t TimeDifference(const TimeValue& a, const TimeValue& reference);

struct ParsedEvent {
    TimeValue time;
    int channel = 0;
    int code = 0;
    float value = 0;
    std::uint32_t durationMs = 0;
    bool recorded = false;
};
// Reads the next entry of an event list; false when the entry cannot be read (the list ends).
bool ParseEvent(ByteCursor& text, ParsedEvent& event);
// Writes an event block for every recorded event of an event list; the first time stamp is the reference.
void WriteEventBlocks(InstrumentLink& link, std::span<const std::uint8_t> list, std::uint32_t count,
                      std::FILE* target, std::uint16_t& blockNumber);
int DownloadEvents(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber);

// The channel digits of the reply to "GW" ("0\r" then digits at positions 4, 6, ...); nothing when malformed.
std::optional<std::vector<int>> ParseScopeChannelList(const std::string& reply);
// Turns the channels' data (one slice per listed channel, in list order) into the rest of the
// configuration block and the 300 scope blocks.
int WriteScopeBlocks(InstrumentLink& link, const std::vector<int>& channels,
                     const std::vector<std::span<const std::uint8_t>>& slices, BlockBuilder& block,
                     std::FILE* target, std::uint16_t& blockNumber);
int DownloadScopeStore(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber);

// ---- screens
inline constexpr std::size_t kScreenFileSize = 77878;
int DownloadScreen(InstrumentLink& link, std::FILE* target, const char* folder, const char* screen);
// The BMP file of a screen sent by the instrument; nothing when the magic is wrong.
std::optional<std::vector<std::uint8_t>> DecodeScreen(std::span<const std::uint8_t> data);
int WriteScreenList(InstrumentLink& link, std::FILE* target);

}  // namespace g6x
