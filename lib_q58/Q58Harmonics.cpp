// The Harmonics screen of the clamp meter: readings, spectrum and recorded views.

#include <algorithm>
#include <cstdio>

#include "Q58Parts.h"
#include "Q58Renderers.h"

namespace lumetra::q58 {

namespace {

// The spectrum covers orders 1 to 40 and shows a window of 25 of them from the first order at byte
// 35.
constexpr int kMaxOrder = 40;

// A zero at byte 28 means voltage; any other value means current, and colours and letters below
// follow this choice.
bool isVoltage(const Q58Screen& s) { return s.i16(28) == 0; }
GrColour quantityColour(const Q58Screen& s) { return isVoltage(s) ? colour::kBlue : colour::kRed; }
const char* quantityLetter(const Q58Screen& s) { return isVoltage(s) ? "V" : "A"; }

// The value of harmonic order k (tenths of a percent of the fundamental); no value for an order outside 1-40.
std::int16_t orderValue(const Q58Screen& s, int k) {
    if (k < 1 || k > kMaxOrder) return kNoValue;
    // Orders 1 to 9 sit in 6-byte triples of minimum, maximum and value, so order 1 has its value
    // at 68 and order 3 at 80; orders 10 to 40 are single values from 118 (order 10) to 178 (order
    // 40).
    return k <= 9 ? s.i16(62 + 6 * static_cast<std::size_t>(k)) : s.i16(98 + 2 * static_cast<std::size_t>(k));
}
// Only orders 1 to 9 carry a recorded minimum and maximum; every other order gives kNoValue.
std::int16_t orderMinimum(const Q58Screen& s, int k) {
    return k >= 1 && k <= 9 ? s.i16(58 + 6 * static_cast<std::size_t>(k)) : kNoValue;
}
std::int16_t orderMaximum(const Q58Screen& s, int k) {
    return k >= 1 && k <= 9 ? s.i16(60 + 6 * static_cast<std::size_t>(k)) : kNoValue;
}

void readings(Q58Screen& s) {
    DrawTwoPanelFrame(s);
    DrawRecordingHeader(s, true);
    if (s.failed()) return;
    const bool v = isVoltage(s);
    // Sub-mode 1 shows the fundamental (byte 184) with one percentage, sub-mode 0 the total ac
    // reading (byte 40) with another.
    const bool fundamental = s.subMode() == 1;
    Style(s, quantityColour(s), &kQ58Font42, kAlignCentre);
    Text(s, fundamental ? (v ? "Vac[1]" : "Aac[1]") : (v ? "V ac" : "A ac"), 261, 79);
    Text(s, fundamental ? "%THD" : "%DF", 261, 158);
    Style(s, colour::kBlack, &kQ58Font88, kAlignCentre);
    DrawNumberA(s, s.live(fundamental ? 184 : 40), s.s8(37), 0, 104, 57);
    DrawNumberA(s, s.live(fundamental ? 192 : 200), 2, 0, 104, 136);
    Style(s, colour::kBlack, &kQ58Font24, kAlignRight);
    DrawNumberA(s, s.i16(208), 2, kATrim, 272, 19);
}

void spectrumFrame(Q58Screen& s, int first, int scaleCode) {
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 21, 170, 313);
    GR_DrawHLine(s.gc, 55, 170, 263);
    GR_DrawVLine(s.gc, 170, 22, 54);
    GR_DrawVLine(s.gc, 313, 22, 37);
    DrawBox(s, 5, 90, 22, 122, 3, colour::kLightGrey);
    DrawBox(s, 282, 107, 313, 201, 1, colour::kLightGrey);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 235, 22, 282);
    GR_DrawVLine(s.gc, 22, 91, 234);
    GR_DrawVLine(s.gc, 282, 91, 234);
    GR_DrawHLine(s.gc, 216, 23, 281);
    Style(s, quantityColour(s), &kQ58Font16, kAlignCentre);
    // Ticks sit 10 pixels apart from x = 32 to 272; labels go on the first tick and every fifth,
    // so with first order 1 they read 1, 5, 10, 15, 20, 25.
    for (int j = 1; j <= 25; ++j) {
        const int x = 10 * j + 22;
        GR_SetPenColor(s.gc, colour::kBlack);
        GR_DrawVLine(s.gc, x, 217, 218);
        if (j == 1 || j % 5 == 0) {
            GR_SetPenColor(s.gc, quantityColour(s));
            Text(s, std::to_string(first + j - 1).c_str(), x, 219);
        }
    }
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 123, 283, 284);
    GR_DrawHLine(s.gc, 185, 283, 284);
    Style(s, colour::kBlack, &kQ58Font16, kAlignCentre);
    Text(s, "%", 298, 138);
    Text(s, s.u8(30) == 1 ? "RMS" : "H1", 298, 154);
    // Badge variant 2 is chosen only for scale code 4.
    DrawBadge(s, 287, 205, scaleCode == 4 ? 2 : 1);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawVLine(s.gc, 191, 22, 54);
    Text(s, "H", 180, 21);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    Text(s, "%", 299, 21);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 90, 22, 282);
    GR_SetPenColor(s.gc, colour::kLightGrey);
    for (int y : {123, 154, 185}) GR_DrawHLine(s.gc, y, 23, 281);
}

void selectedOrder(Q58Screen& s, int selected) {
    Style(s, quantityColour(s), &kQ58Font24, kAlignCentre);
    Text(s, quantityLetter(s), 13, 94);
    const int fundamental = s.i16(208);
    // The frequency is the fundamental reading times the order, e.g. 500 × 7 = 3500, and is only
    // computed for orders 1 to 40 while the fundamental is not an overload code.
    const long frequency = (selected >= 1 && selected <= kMaxOrder && OverloadOf(static_cast<std::int16_t>(fundamental)) == Overload::None)
                               ? static_cast<long>(fundamental) * selected
                               : kNoValue;
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    // From 10000 up the value is divided by 10 and 3 is passed instead of 2, keeping it within
    // int16; 500 × 25 = 12500 is drawn from 1250, and anything larger is capped at 32766.
    const char* frequencyPrefix =
        frequency >= 10000 ? DrawNumberA(s, static_cast<std::int16_t>(std::min<long>(frequency / 10, 32766)), 3, kATrim, 233, 21)
                           : DrawNumberA(s, static_cast<std::int16_t>(frequency), 2, kATrim, 233, 21);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    Text(s, (std::string(frequencyPrefix) + "Hz").c_str(), 236, 21);
    GR_SetTextAlign(s.gc, kAlignRight);
    const std::int16_t percent = orderValue(s, selected);
    DrawNumberA(s, percent, 2, kATrim, 296, 21);
    GR_SetTextAlign(s.gc, kAlignCentre);
    GR_SetPenColor(s.gc, colour::kBlack);
    Text(s, std::to_string(selected).c_str(), 180, 38);
    std::int16_t absolute = kNoValue;
    // Orders above 9 have no stored absolute value, so it is derived as percent × base / 1000
    // rounded half away from zero: 125 (12.5 %) on a base of 2300 gives (287500 + 500) / 1000 =
    // 288, clamped to ±32766.
    if (selected > 9) {
        const std::int16_t base = s.i16(s.i16(30) != 0 ? 184 : 40);
        if (OverloadOf(percent) == Overload::None && OverloadOf(base) == Overload::None) {
            const long product = (static_cast<long>(percent) * base + (percent * base >= 0 ? 500 : -500)) / 1000;
            absolute = static_cast<std::int16_t>(std::clamp<long>(product, -32766, 32766));
        }
    } else if (selected >= 1) {
        // Orders 1 to 9 read a stored absolute value, 2 bytes each from byte 40.
        absolute = s.i16(38 + 2 * static_cast<std::size_t>(selected));
    }
    GR_SetTextAlign(s.gc, kAlignRight);
    const char* prefix = DrawNumberA(s, absolute, s.s8(37), kATrim, 241, 38);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    const std::string unit = std::string(prefix) + quantityLetter(s);
    Text(s, unit.c_str(), 243, 38);
}

bool scaleText(Q58Screen& s, int code) {
    static constexpr const char* kTexts[] = {nullptr, "100%", "40%", "10%", "4%"};
    // A code outside 0 to 4 fails the screen with 404, and spectrum then draws no bars; code 0
    // shows the screen's localized automatic text.
    if (code < 0 || code > 4) {
        s.fail(404);
        return false;
    }
    Style(s, colour::kOrange, &kQ58Font16, kAlignCentre);
    Text(s, code == 0 ? s.text(texto::kAuto) : kTexts[code], 290, 38);
    return true;
}

void thdBlock(Q58Screen& s) {
    const bool fundamental = s.u8(30) != 0;
    const bool v = isVoltage(s);
    Style(s, quantityColour(s), &kQ58Font16, kAlignCentre);
    Text(s, fundamental ? (v ? "Vac[1]" : "Aac[1]") : (v ? "V ac" : "A ac"), 53, 21);
    Text(s, fundamental ? "DF" : "THD", 53, 47);
    Style(s, colour::kBlack, &kQ58Font24, kAlignRight);
    const char* prefix = DrawNumberA(s, s.i16(fundamental ? 184 : 40), s.s8(37), kATrim, 131, 19);
    DrawNumberA(s, s.i16(fundamental ? 200 : 192), 2, kATrim, 131, 45);
    Style(s, quantityColour(s), &kQ58Font16, kAlignCentre);
    const std::string unit = std::string(prefix) + quantityLetter(s);
    Text(s, unit.c_str(), 142, 21);
    Text(s, "%", 142, 47);
}

// Fixed scales give full scale in tenths of a percent with grid labels at three quarters and one
// quarter, so 1000 (100 %) is labelled 75 and 25.
std::optional<SpectrumScale> spectrumScale(Q58Screen& s, int code) {
    switch (code) {
    case 0: {
        // Overload codes take part: one overloaded order (0x7FFF) puts the whole spectrum on the widest scale.
        int largest = s.i16(68);
        if (OverloadOf(static_cast<std::int16_t>(largest)) == Overload::None) {
            largest = orderValue(s, 2);
            for (int k = 3; k <= kMaxOrder; ++k) largest = std::max<int>(largest, orderValue(s, k));
        }
        const auto scale = AutomaticSpectrumScale(largest);
        if (!scale) s.fail(405);
        return scale;
    }
    case 1: return SpectrumScale{1000, "75", "25"};
    case 2: return SpectrumScale{400, "30", "10"};
    case 3: return SpectrumScale{100, "7.5", "2.5"};
    case 4: return SpectrumScale{40, "3", "1"};
    default: s.fail(406); return std::nullopt;
    }
}

// Bars are at most 125 pixels tall; a value of 250 on full scale 1000 gives 250 × 125 / 1000 = 31,
// and negative or oversized values clamp to 0 or 125.
int barHeight(int value, int full) { return std::clamp(static_cast<int>(static_cast<long>(value) * 125 / full), 0, 125); }

void bars(Q58Screen& s, int first, const SpectrumScale& scale, bool recorded) {
    const GrColour colourOfQuantity = quantityColour(s);
    for (int j = 1; j <= 25; ++j) {
        const int k = first + j - 1;
        const std::int16_t v = orderValue(s, k);
        const int x1 = 10 * j + 20;
        const int x2 = 10 * j + 24;
        const Overload kind = OverloadOf(v);
        // Orders with no value leave a gap, and an overloaded order fills the whole bar height,
        // magenta for positive and cyan for negative overload.
        if (kind == Overload::NoValue) continue;
        if (kind != Overload::None) {
            GR_SetPenColor(s.gc, kind == Overload::Positive ? colour::kMagenta : colour::kCyan);
            GR_FillRectPen(s.gc, x1, recorded ? 91 : 216 - 125, x2, 215);
            continue;
        }
        // Recorded orders 1 to 9 get an orange band from minimum to maximum, a black line at the
        // value and a thin stem below it.
        if (recorded && k <= 9) {
            const std::int16_t low = orderMinimum(s, k);
            const std::int16_t high = orderMaximum(s, k);
            if (OverloadOf(low) == Overload::None && OverloadOf(high) == Overload::None) {
                GR_SetPenColor(s.gc, colour::kOrange);
                GR_FillRectPen(s.gc, x1 - 1, 216 - barHeight(high, scale.full), x2 + 1, 215 - barHeight(low, scale.full));
            }
            const int y = 216 - barHeight(v, scale.full);
            GR_SetPenColor(s.gc, colour::kBlack);
            GR_DrawHLine(s.gc, y, x1 - 1, x2 + 1);
            GR_FillRectPen(s.gc, x1 + 1, y, x1 + 3, 215);
            continue;
        }
        const int h = barHeight(v, scale.full);
        // A bar that rounds to zero height is not drawn at all.
        if (h <= 0) continue;
        GR_SetPenColor(s.gc, recorded ? colour::kBlack : colourOfQuantity);
        GR_FillRectPen(s.gc, x1, 216 - h, x2, 215);
    }
    // The label backgrounds are repainted after the bars so tall bars cannot cover the scale
    // labels.
    GR_SetFillColor(s.gc, colour::kLightGrey);
    GR_FillRect(s.gc, 286, 115, 313, 131);
    GR_FillRect(s.gc, 286, 177, 313, 193);
    Style(s, colourOfQuantity, &kQ58Font16, kAlignLeft);
    Text(s, scale.upperLabel, 286, 115);
    Text(s, scale.lowerLabel, 286, 177);
}

void spectrum(Q58Screen& s, bool recorded) {
    const int first = s.u8(35);
    const int selected = s.u8(34);
    const int code = s.i16(32);
    spectrumFrame(s, first, code);
    selectedOrder(s, selected);
    if (!scaleText(s, code)) return;
    thdBlock(s);
    const auto scale = spectrumScale(s, code);
    if (!scale) return;
    bars(s, first, *scale, recorded);
    // The cursor is centred on the selected bar: selected 7 with first order 1 gives x = 92, the
    // middle of the bar spanning 90 to 94.
    const int x = 10 * (selected - first) + 32;
    GR_SetPenColor(s.gc, colour::kBlack);
    // The mark variant changes at the ends of the range, for selected order 0 and for order 40.
    DrawCursorMark(s, x, 75, selected == 0 ? 2 : selected == kMaxOrder ? 1 : 3);
    GR_DrawVLine(s.gc, x, 90, 218);
}

void recordedTrend(Q58Screen& s) {
    const std::string orderText = "H" + std::to_string(s.u8(34));
    const char* order = orderText.c_str();
    const GrColour c = quantityColour(s);
    const char* letter = quantityLetter(s);
    // By default the recorded view pairs the order's value with THD in percent; sub-modes 5 and 6
    // relabel both halves.
    RecordedView view{220, 948, 36, 1676, letter, order, c, "%", "THD", c};
    if (s.subMode() == 5) view.upperKind = "ac", view.lowerUnit = letter, view.lowerKind = "[1]";
    if (s.subMode() == 6) view.upperUnit = "%", view.upperKind = "THD", view.lowerUnit = "%", view.lowerKind = "DF";
    DrawRecordedView(s, view);
}

}  // namespace

void RenderHarmonics(Q58Screen& s) {
    const int sub = s.subMode();
    // Start-up mode always fails with 403; live mode accepts sub-modes up to 2 and recorded mode
    // only 3 to 6, and a failure in BeginPage also stops drawing.
    if (s.mode == kModoArranque) return s.fail(403);
    if (s.mode == kModoVivo && sub > 2) return s.fail(400);
    if (s.mode == kModoGrabado && (sub < 3 || sub > 6)) return s.fail(401);
    BeginPage(s);
    if (s.failed()) return;
    // Sub-modes 0 and 1 show readings, 2 the live spectrum, 3 the recorded spectrum, and 4 to 6
    // the recorded trend.
    if (sub <= 1)
        readings(s);
    else if (sub == 2)
        spectrum(s, false);
    else if (sub == 3)
        spectrum(s, true);
    else
        recordedTrend(s);
}

}  // namespace lumetra::q58
