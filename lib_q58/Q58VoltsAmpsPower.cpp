// The Volts/Amps and Power screens of the clamp meter.

#include "Q58Parts.h"
#include "Q58Renderers.h"

namespace lumetra::q58 {

namespace {

// Type 0 is volts; any other type that reaches these helpers is drawn as amps.
bool isVolts(const Q58Screen& s) { return s.screenType() == 0; }
GrColour quantityColour(const Q58Screen& s) { return isVolts(s) ? colour::kBlue : colour::kRed; }

// The frequency is formatted at exponent 2 and right-aligned at x in the title row. Example: 500
// gives digits "0500", which show as "50.0".
void drawFrequency(Q58Screen& s, std::size_t offset, int x) {
    Style(s, colour::kBlack, &kQ58Font24, kAlignRight);
    DrawNumberA(s, s.live(offset), 2, kATrim, x, 19);
}

// Each live reading is one of a group of four 16-bit values (8 bytes), so the rms group starts at
// 32 and the dc group at 40, and both share the signed exponent in byte 30.
void voltsAmpsMain(Q58Screen& s) {
    DrawTwoPanelFrame(s);
    DrawRecordingHeader(s, true);
    if (s.failed()) return;
    Style(s, quantityColour(s), &kQ58Font42, kAlignCentre);
    Text(s, isVolts(s) ? "V rms" : "A rms", 261, 79);
    Text(s, isVolts(s) ? "V dc" : "A dc", 261, 158);
    const int e = s.s8(30);
    Style(s, colour::kBlack, &kQ58Font88, kAlignCentre);
    DrawNumberA(s, s.live(32), e, 0, 104, 57);
    DrawNumberA(s, s.live(40), e, 0, 104, 136);
    drawFrequency(s, 96, 290);
}

void voltsAmpsSix(Q58Screen& s) {
    DrawSixCellFrame(s, 219);
    DrawRecordingHeader(s, true);
    if (s.failed()) return;
    const bool v = isVolts(s);
    Style(s, quantityColour(s), &kQ58Font24, kAlignCentre);
    Text(s, v ? "V ac" : "A ac", 55, 60);
    Text(s, v ? "V avg" : "A avg", 159, 60);
    Text(s, v ? "V pk" : "A pk", 263, 60);
    Text(s, v ? "V/Hz" : "A/Hz", 55, 147);
    Text(s, "%RPL", 159, 147);
    Text(s, "CF", 263, 147);
    const int e = s.s8(30);
    Style(s, colour::kBlack, &kQ58Font42, kAlignCentre);
    DrawNumberA(s, s.live(48), e, kATrim, 55, 88);
    DrawNumberA(s, s.live(72), e, kATrim, 159, 88);
    DrawNumberA(s, s.live(56), e, kATrim, 263, 88);
    // Byte 31 chooses the formatter for the per-hertz cell: 0xFF means FormatA with exponent 0,
    // and any other value is the signed exponent for FormatB.
    if (s.u8(31) == 0xFF)
        DrawNumberA(s, s.live(64), 0, kATrim, 55, 175);
    else
        DrawNumberB(s, s.live(64), s.s8(31), 16, 55, 175);
    DrawNumberA(s, s.live(88), 2, kATrim, 159, 175);
    // Example of the crest factor at exponent 0: a reading of 141 is worth 1.41 under FormatB's
    // value x 10^(exponent - 2), and it is drawn as "1.41".
    DrawNumberB(s, s.live(80), 0, 16, 263, 175);
    drawFrequency(s, 96, 290);
}

void voltsAmpsRecorded(Q58Screen& s) {
    struct Kinds {
        const char* upper;
        const char* lower;
    };
    static constexpr Kinds kKinds[] = {{"rms", "dc"}, {"ac", "RPL"}, {"pk", "CF"}, {"rms", "avg"}, {"Hz", "Hz"}};
    const bool v = isVolts(s);
    // The index is the sub-mode minus 2; RenderVoltsAmps admits only recorded sub-modes 2-6, so it
    // stays within the five entries.
    const Kinds& k = kKinds[s.subMode() - 2];
    const char* unit = v ? "V" : "A";
    RecordedView view{32, 760, 31, 1488, unit, k.upper, quantityColour(s), unit, k.lower, quantityColour(s)};
    switch (s.subMode()) {
    case 4: view.lowerUnit = nullptr; break;  // the crest factor has no unit
    // Sub-mode 6 pairs a per-hertz upper unit with a plain black "Hz" lower line, which has no
    // kind label.
    case 6:
        view.upperUnit = v ? "V/" : "A/";
        view.lowerUnit = "Hz", view.lowerKind = nullptr;
        view.lowerColour = colour::kBlack;
        break;
    default: break;
    }
    DrawRecordedView(s, view);
}

}  // namespace

void RenderVoltsAmps(Q58Screen& s) {
    const int sub = s.subMode();
    // The checks run in order: inrush capture has no Volts/Amps page, live mode allows sub-modes
    // 0-1, and recorded mode allows 2-6. Each case sets its own code before anything is drawn.
    if (s.mode == kModoArranque) return s.fail(203);
    if (s.mode == kModoVivo && sub > 1) return s.fail(200);
    if (s.mode == kModoGrabado && (sub < 2 || sub > 6)) return s.fail(201);
    BeginPage(s);
    // BeginPage may set an error itself; the sub-pages are drawn only when it did not.
    if (s.failed()) return;
    if (sub == 0)
        voltsAmpsMain(s);
    else if (sub == 1)
        voltsAmpsSix(s);
    else
        voltsAmpsRecorded(s);
}

// --- Power ------------------------------------------------------------------------------------------------

namespace {

const char* voltageUnit(const Q58Screen& s) {
    // Byte 30 equal to 1 selects the fundamental units; otherwise the single-phase screen (type 4)
    // says rms and the three-phase one says ac.
    return s.u8(30) == 1 ? "Vac[1]" : s.screenType() == 4 ? "V rms" : "V ac";
}
const char* currentUnit(const Q58Screen& s) {
    return s.u8(30) == 1 ? "Aac[1]" : s.screenType() == 4 ? "A rms" : "A ac";
}

// A reading with its unit title above it: the value in F42, the prefix and unit in F24.
void cell(Q58Screen& s, std::int16_t value, int exponent, const char* unit, GrColour unitColour, int x, int yTitle,
          int yValue) {
    // The value is formatted here only to learn its prefix for the title, so "W" at a thousands
    // exponent becomes "kW"; DrawNumberA then formats it again to draw it.
    const FormattedNumber n = FormatA(value, exponent, kATrim);
    Style(s, unitColour, &kQ58Font24, kAlignCentre);
    const std::string title = std::string(n.prefix) + unit;
    Text(s, title.c_str(), x, yTitle);
    Style(s, colour::kBlack, &kQ58Font42, kAlignCentre);
    DrawNumberA(s, value, exponent, kATrim, x, yValue);
}

void powerFrequency(Q58Screen& s, std::size_t offset, bool live) {
    Style(s, colour::kBlack, &kQ58Font24, kAlignRight);
    const std::int16_t value = live ? s.live(offset) : s.i16(offset);
    // The frequency is drawn further left, at x 272, whenever byte 30 is nonzero.
    DrawNumberA(s, value, 2, kATrim, s.u8(30) ? 272 : 290, 19);
}

void powerReadings(Q58Screen& s) {
    DrawSixCellFrame(s, 228);
    DrawRecordingHeader(s, true);
    if (s.failed()) return;
    // W, VA and VAR share the exponent in byte 36, while voltage and current use bytes 34 and 35.
    const int ep = s.s8(36);
    cell(s, s.live(64), ep, "W", colour::kBlack, 55, 60, 88);
    cell(s, s.live(72), ep, "VA", colour::kBlack, 159, 60, 88);
    cell(s, s.live(80), ep, "VAR", colour::kBlack, 263, 60, 88);
    cell(s, s.live(40), s.s8(34), voltageUnit(s), colour::kBlue, 55, 147, 185);
    cell(s, s.live(48), s.s8(35), currentUnit(s), colour::kRed, 159, 147, 185);
    const bool fundamental = s.u8(30) == 1;
    Style(s, colour::kBlack, &kQ58Font24, kAlignCentre);
    // A nonzero byte 32 shows the power factor as an angle. Its reading is formatted with options
    // 16 and 1 (a '+' on positive values), and a marker character is added after the number. An
    // overloaded or missing angle gives an empty string, so DrawNumberB draws it instead.
    if (s.u8(32) != 0) {
        Text(s, fundamental ? "DPF\xB0" : "PF\xB0", 263, 147);
        const std::int16_t angle = s.live(96);
        Style(s, colour::kBlack, &kQ58Font42, kAlignCentre);
        const FormattedNumber n = FormatB(angle, 2, 17);
        const std::string text = n.overload == Overload::None ? n.text + "\xB0" : std::string();
        if (text.empty())
            DrawNumberB(s, angle, 2, 17, 263, 185);
        else
            Text(s, text.c_str(), 263, 185);
        // A positive angle shows the loadLag icon; zero or a negative angle shows loadLead.
        const IconBitmap& icon = angle > 0 ? *kQ58Icons.loadLag : *kQ58Icons.loadLead;
        GR_DrawIcon(s.gc, icon, 213, 174);
    } else {
        Text(s, fundamental ? "DPF" : "PF", 263, 147);
        Style(s, colour::kBlack, &kQ58Font42, kAlignCentre);
        DrawNumberA(s, s.live(88), 0, kATrim, 263, 185);
    }
    powerFrequency(s, 56, true);
}

// Energy counters are single values, so they are read raw at 104-110 rather than through live. The
// voltage and current at 46 and 54, and the frequency at 62, are the fourth readings of the groups
// at 40, 48 and 56, the same ones live picks for kinds other than 1-3.
void powerEnergy(Q58Screen& s) {
    DrawSixCellFrame(s, 228);
    DrawRecordingHeader(s, true);
    if (s.failed()) return;
    const int ee = s.s8(37);
    cell(s, s.i16(104), ee, "WHr", colour::kBlack, 55, 60, 88);
    cell(s, s.i16(106), ee, "VAHr", colour::kBlack, 159, 60, 88);
    cell(s, s.i16(46), s.s8(34), voltageUnit(s), colour::kBlue, 263, 60, 88);
    cell(s, s.i16(108), ee, "VARHr", colour::kBlack, 55, 147, 175);
    cell(s, s.i16(110), s.s8(38), "AHr", colour::kBlack, 159, 147, 175);
    cell(s, s.i16(54), s.s8(35), currentUnit(s), colour::kRed, 263, 147, 175);
    powerFrequency(s, 62, false);
}

void powerRecorded(Q58Screen& s) {
    const bool fundamental = s.u8(30) == 1;
    // Power, power factor, voltage and current start with no unit and a black colour; each
    // sub-mode below fills in only what it needs.
    RecordedView view{36, 764, 35, 1492, nullptr, nullptr, colour::kBlack, nullptr, nullptr, colour::kBlack};
    switch (s.subMode()) {
    case 2: view.upperUnit = "W", view.lowerUnit = "VAR"; break;
    case 3: view.upperUnit = "VA", view.lowerUnit = "Hz"; break;
    // Sub-mode 4 sets only kind labels and leaves both units null.
    case 4:  // power factors have no unit to carry a prefix
        view.upperKind = fundamental ? "DPF" : "PF";
        view.lowerKind = fundamental ? "DPF\xB0" : "PF\xB0";
        break;
    case 5:
        view.upperUnit = "V", view.upperColour = colour::kBlue;
        view.lowerUnit = "A", view.lowerColour = colour::kRed;
        break;
    case 6: view.upperUnit = "WHr", view.lowerUnit = "VARHr"; break;
    case 7: view.upperUnit = "VAHr", view.lowerUnit = "AHr"; break;
    default: return s.fail(504);
    }
    DrawRecordedView(s, view);
}

}  // namespace

void RenderPower(Q58Screen& s) {
    const int sub = s.subMode();
    // The same order of mode and sub-mode checks as RenderVoltsAmps, here with 500-series codes
    // and recorded sub-modes 2-7.
    if (s.mode == kModoArranque) return s.fail(503);
    if (s.mode == kModoVivo && sub > 1) return s.fail(500);
    if (s.mode == kModoGrabado && (sub < 2 || sub > 7)) return s.fail(501);
    BeginPage(s);
    if (s.failed()) return;
    if (sub == 0)
        powerReadings(s);
    else if (sub == 1)
        powerEnergy(s);
    else
        powerRecorded(s);
}

}  // namespace lumetra::q58
