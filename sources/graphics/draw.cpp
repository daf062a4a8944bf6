// The M640 screen composition: initialisation, title bar, date and time, page dispatch, and the picture writer.

#include "draw.h"

#include <cstdio>

#include "M640Screen.h"

namespace lumetra {

using namespace m640;

// gc_ is bound to this renderer's own frame_, the buffer that DrawScreen draws into and
// ScreenToBmp reads.
M640ScreenRenderer::M640ScreenRenderer(const M640Resources& resources)
    : resources_(resources), gc_(frame_, *resources.palette, resources.fonts.f16) {}

namespace {

// A set title flag wins with title[2]. Views 1 to 3 take title[0] to title[2]. Any other view
// picks by flags A and B: both give title[4], A alone title[3], B alone title[6], neither
// title[5].
const IconBitmap* titleIcon(const ScreenPainter& p) {
    const auto& title = p.res.icons.title;
    if (p.rec.u8(kTitleFlag) != 0) return title[2];
    switch (p.view()) {
    case 1: return title[0];
    case 2: return title[1];
    case 3: return title[2];
    default: break;
    }
    const bool a = p.rec.u8(kTitleIconA) != 0;
    const bool b = p.rec.u8(kTitleIconB) != 0;
    if (a) return b ? title[4] : title[3];
    return b ? title[6] : title[5];
}

void drawTitleBar(ScreenPainter& p) {
    const GrColour colour = p.titleColour();
    p.fill(colour);
    GR_FillRect(p.gc, 0, 0, 319, 18);
    p.font(Font::F16);
    p.textMode(kDrawTransparent);
    if (p.view() != 0) p.icon(titleIcon(p), 0, 0);
    p.pen(kBlack);
    p.align(kAlignLeft);
    p.codes(p.rec.text(kTitleText, kTitleTextBytes, true), 35, 1);

    // The band from 160 to 186 is painted again after the title text, so the status icon covers
    // any text reaching past x = 160. A status outside 0 to 4 shows icon 5.
    p.fill(colour);
    GR_FillRect(p.gc, 160, 0, 186, 18);
    const int status = p.rec.s16(kStatusIcon);
    const auto& set = colour == kLightBlue ? p.res.icons.statusBlue : p.res.icons.statusYellow;
    p.icon(set[status >= 0 && status <= 4 ? status : 5], 160, 1);
}

// Draws a text in the title bar, right-aligned at x, in black on the title colour; the drawing state is kept.
void drawTitleBarText(ScreenPainter& p, const char* s, int x) {
    const GrDrawingState saved = p.gc.state;
    p.fill(p.titleColour());
    p.pen(kBlack);
    p.font(Font::F16);
    p.textMode(0);
    p.align(kAlignRight);
    p.text(s, x, 1);
    // The setters are called again with the saved indexes, so the pen and fill colours follow the
    // restored state.
    p.gc.state = saved;
    GR_SetPenColor(p.gc, GR_PaletteColor(p.gc, saved.penIndex));
    GR_SetFillColor(p.gc, GR_PaletteColor(p.gc, saved.fillIndex));
}

void drawDateAndTime(ScreenPainter& p) {
    char s[40];
    // Reads five bytes from kDate: year after 2000, month, day, hour, minute. For example, 24, 3,
    // 7, 9, 5 give 2024-03-07, 09:05.
    std::snprintf(s, sizeof s, "%u-%02u-%02u, %02u:%02u", 2000u + p.rec.u8(kDate), unsigned{p.rec.u8(kDate + 1)},
                  unsigned{p.rec.u8(kDate + 2)}, unsigned{p.rec.u8(kDate + 3)}, unsigned{p.rec.u8(kDate + 4)});
    drawTitleBarText(p, s, 314);
}

const PageView* pickView(int kind, int view) {
    // Each view is built once, on the first call. Kinds 2 to 5 pick their own views for views 4
    // and 5 and the scope for any other view. Kind 6 always takes the scope. Any other kind gets
    // null, so only the title bar is drawn.
    static const PageView scope = scopeView();
    static const PageView trend = trendView();
    static const PageView vahMeter = voltsAmpsHertzMeterView();
    static const PageView powerMeter = powerMeterView();
    static const PageView eventGraph = eventGraphView();
    static const PageView eventDetail = eventDetailView();
    static const PageView harmonicsTrend = harmonicsTrendView();
    static const PageView spectrum = harmonicsSpectrumView();
    switch (kind) {
    case 2: return view == 4 ? &trend : view == 5 ? &vahMeter : &scope;
    case 3: return view == 4 ? &trend : view == 5 ? &powerMeter : &scope;
    case 4: return view == 4 ? &eventGraph : view == 5 ? &eventDetail : &scope;
    case 5: return view == 4 ? &harmonicsTrend : view == 5 ? &spectrum : &scope;
    case 6: return &scope;
    default: return nullptr;
    }
}

}  // namespace

namespace m640 {

void ScreenPainter::elapsedTimeInTitle(int offset) {
    const std::uint32_t t = rec.u32(offset);
    // Bytes from low to high are day, hour, minute, second. For example, 0x1E0F0302 is day 2, hour
    // 3, 15 min, 30 s, shown as 51:15:30, right-aligned at 155 just before the status icon.
    const unsigned day = t & 0xff;
    const unsigned hour = (t >> 8) & 0xff;
    const unsigned minute = (t >> 16) & 0xff;
    const unsigned second = t >> 24;
    char s[40];
    std::snprintf(s, sizeof s, "%u:%02u:%02u", day * 24 + hour, minute, second);
    drawTitleBarText(*this, s, 155);
}

}  // namespace m640

void DrawScreen(M640ScreenRenderer& renderer, std::span<const std::uint8_t> record) {
    GrContext& gc = renderer.graphics();
    GR_Init(gc);
    const ScreenRecord rec(record);
    ScreenPainter painter(gc, renderer.resources(), rec);
    drawTitleBar(painter);
    drawDateAndTime(painter);
    if (const PageView* view = pickView(painter.pageKind(), painter.view())) {
        // The page's frame is drawn before its values, so the values land on top of it.
        view->frame(painter);
        view->values(painter);
    }
}

int ScreenToBmp(const M640ScreenRenderer& renderer, std::span<std::uint8_t> buffer) {
    // GR_WriteScreenBmp only asserts the size, so a null or short buffer is refused here and
    // nothing is written.
    if (buffer.data() == nullptr || buffer.size() < kScreenBmpBytes) return kScreenToBmpNoBuffer;
    GR_WriteScreenBmp(renderer.graphics(), kM640PicturePixelsPerMetre, buffer);
    return 0;
}

}  // namespace lumetra
