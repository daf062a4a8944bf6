/*
 * Simulates the recorder byte by byte: onByte ignores input until a '?', then echoes each byte
 * while the text is still the start of a longer command. When the text equals a command, it queues
 * answerTo's bytes instead of an echo. The commands that only act change RecorderState or the
 * counters, so later queries report the change. After "?V" with data, startTransfer creates an
 * Xmodem1kSender, and every byte goes to that sender until it reports finished.
 */
#include "KorvatRecorder.h"

#include <cstdio>

namespace lumetra::peers {

namespace {

// Every command the recorder knows; none is a prefix of another.
const std::vector<std::string> kCommands{"?I",  "?J",  "?WQ", "?i1", "?i2", "?j1", "?j2", "?r1", "?r2", "?CQ",
                                         "?R",  "?X0", "?V",  "?E",  "?B",  "?v",  "?T",  "?t",  "?U",  "?u",
                                         "?P1", "?p1", "?Q1", "?q1", "?K1", "?k1", "?x0"};

// Negative values print as zeros and wider values are not cut: Digits(7, 3) is "007", Digits(-2,
// 3) is "000".
std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value < 0 ? 0 : value);
    return text;
}

// Strictly shorter only: "?i" is the start of "?i1", but "?I" is a whole command and returns
// false.
bool IsPrefixOfCommand(const std::string& text) {
    for (const auto& c : kCommands)
        if (c.size() > text.size() && c.compare(0, text.size(), text) == 0) return true;
    return false;
}

bool IsCommand(const std::string& text) {
    for (const auto& c : kCommands)
        if (c == text) return true;
    return false;
}

}  // namespace

KorvatRecorder::KorvatRecorder(RecorderState state) : state_(std::move(state)) {}

std::optional<std::vector<std::uint8_t>> KorvatRecorder::answerTo(const std::string& command) {
    RecorderState& s = state_;
    if (command == "?I") {
        if (s.identBytes) return std::vector<std::uint8_t>(s.identBytes->begin(), s.identBytes->end());
        // With minutes 10 the digits are "010", so the bytes are 0x80|'0', '1' and, for one
        // channel, 0x40|'0'.
        const std::string d = Digits(s.minutes, 3);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x80 | d[0]), static_cast<std::uint8_t>(d[1]),
                                         static_cast<std::uint8_t>((s.twoChannels ? 0x00 : 0x40) | d[2])};
    }
    if (command == "?J") return Bytes(Digits(s.seconds, 3));
    if (command == "?WQ") return Bytes(Digits(s.interruptions, 3));
    // The third character picks the index: '1' gives 0, '2' gives 1.
    if (command == "?i1" || command == "?i2") return Bytes(Digits(s.dip[command[2] - '1'], 3));
    if (command == "?j1" || command == "?j2") return Bytes(Digits(s.swell[command[2] - '1'], 3));
    if (command == "?r1" || command == "?r2") return Bytes(Digits(s.threshold[command[2] - '1'], 3));
    if (command == "?CQ") return Bytes(Digits(s.channels, 3));
    if (command == "?R") {
        if (!s.clockText.empty()) return Bytes(s.clockText);
        std::string text;
        // The default clock gives "012:034:056:014:012:026".
        for (std::size_t i = 0; i < s.clock.size(); ++i) text += (i ? ":" : "") + Digits(s.clock[i], 3);
        return Bytes(text);
    }
    if (command == "?X0") {
        // An empty answer queues nothing, because onByte replies only when the answer has bytes.
        if (!s.answersVersion) return std::vector<std::uint8_t>{};
        return Bytes(s.versionAnswer);
    }
    if (command == "?V") {
        // Sent low byte first: n = 0x01020304 goes out as 04 03 02 01.
        const std::uint32_t n = s.announcedSize.value_or(static_cast<std::uint32_t>(s.data.size()));
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                         static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    }
    if (command == "?v") {
        std::string d = Digits(s.memoryUsed, 7);
        // Sets bit 0x40 on the first digit, so "1234567" becomes "q234567".
        if (s.circularOff) d[0] = static_cast<char>(d[0] | 0x40);
        return Bytes(d);
    }
    // Commands that only act.
    if (command == "?E") ++restarts_;
    else if (command == "?B") { ++erases_; s.data.clear(); s.announcedSize.reset(); }
    else if (command == "?T") ++s.minutes;
    else if (command == "?t") --s.minutes;
    else if (command == "?U") ++s.seconds;
    else if (command == "?u") --s.seconds;
    else if (command == "?P1") ++s.dip[0];
    else if (command == "?p1") --s.dip[0];
    else if (command == "?Q1") ++s.swell[0];
    else if (command == "?q1") --s.swell[0];
    else if (command == "?K1") ++s.threshold[0];
    else if (command == "?k1") --s.threshold[0];
    else if (command == "?x0") s.circularOff = !s.circularOff;
    else return std::nullopt;
    // Action commands return an empty answer, which tells them apart from unknown commands
    // (nullopt). After "?B" the data is empty, so a later "?V" announces 0 and starts no transfer.
    return std::vector<std::uint8_t>{};
}

void KorvatRecorder::startTransfer() {
    sender_ = std::make_unique<Xmodem1kSender>(state_.data);
    // The fault sets are handed over only here, so they must be set before the "?V" that starts
    // the transfer.
    sender_->corruptOnce = corruptBlocksOnce;
    sender_->loseOnce = loseBlocksOnce;
    sender_->ackLostOnce = ackLostOnce;
}

void KorvatRecorder::onByte(std::uint8_t byte) {
    // Once the sender has finished, bytes are parsed as commands again.
    if (sender_ && !sender_->finished()) {
        // During the transfer every byte is the receiver's answer.
        auto out = sender_->onByte(byte);
        if (!out.empty()) reply("xmodem", std::move(out));
        return;
    }
    if (command_.empty()) {
        if (byte != '?') return;  // noise, " . . ", answers of the receiver
        // The lone "?" is recorded, and its echo is named "echo ?", so faultEcho("?") reaches it.
        noteCommand("?");
        command_ = "?";
        reply("echo ?", {byte});
        return;
    }
    command_.push_back(static_cast<char>(byte));
    // The exact match is checked before the prefix test, so the last byte of a command brings the
    // answer, not an echo. Because no command is the start of another, a match is never ambiguous.
    if (IsCommand(command_)) {
        const std::string command = command_;
        command_.clear();
        noteCommand(command);
        auto answer = answerTo(command);
        if (answer && !answer->empty()) reply(command, std::move(*answer));
        // The transfer starts only with data and either no announced size or
        // sendsDespiteAnnouncedSize set.
        if (command == "?V" && !state_.data.empty() && (!state_.announcedSize || state_.sendsDespiteAnnouncedSize))
            startTransfer();
        return;
    }
    if (IsPrefixOfCommand(command_)) {
        reply("echo " + command_, {byte});
        return;
    }
    // For text such as "?Z", the 'Z' gets no echo and the partial command is dropped.
    command_.clear();  // unknown command: the recorder waits for the next '?'
}

}  // namespace lumetra::peers
