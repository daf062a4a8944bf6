/*
 * Keeps one memo pointer and one text-drawing pointer per thread. The InUse guards set these
 * pointers, and each guard puts back the previous pointer when it is destroyed, so guards nest.
 * When no memo is in use, a FontMeasure reads its font's metrics directly. Otherwise it asks the
 * memo, keyed by the font's number in that memo and the text, and passes a lambda that builds the
 * QFontMetricsF only on a miss. A table that reaches its limit is emptied whole before the next
 * insert. DrawChartText sends text to the drawing in use, or else to the painter.
 */
#include "TextMeasures.h"

#include <QPainter>

#include <utility>

namespace lumetra::plot {

namespace {

// thread_local: a memo put in use on one thread is never seen by another thread's FontMeasure.
TextMeasureMemo*& MemoInUse() {
    static thread_local TextMeasureMemo* memo = nullptr;
    return memo;
}

TextDrawing*& DrawingInUse() {
    static thread_local TextDrawing* drawing = nullptr;
    return drawing;
}

// The value kept for the key, measured and kept where there is none.
template <typename T, typename Measure>
T Kept(QHash<TextMeasureMemo::Key, T>& kept, qsizetype most, int font, const QString& text, Measure measure,
       long long& measured) {
    TextMeasureMemo::Key key{font, text};
    if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
    // Emptied only on a miss. Because of this, a table holds at most `most` entries, and a hit
    // never clears anything.
    if (kept.size() >= most) kept.clear();
    // Counts misses only, so measured() tells how many texts were actually measured.
    ++measured;
    const T value = measure();
    kept.insert(std::move(key), value);
    return value;
}

}  // namespace

// Hashes the same two members that Key's defaulted operator== compares. Equal keys therefore hash
// alike.
size_t qHash(const TextMeasureMemo::Key& key, size_t seed) noexcept { return qHashMulti(seed, key.font, key.text); }

int TextMeasureMemo::fontNumber(const QFont& font) {
    if (const auto it = fonts_.constFind(font); it != fonts_.cend()) return *it;
    // Numbers are never given twice: a font measure holding one of a font forgotten still reads
    // its own texts.
    constexpr qsizetype kMostFonts = 1000;
    if (fonts_.size() >= kMostFonts) fonts_.clear();
    fonts_.insert(font, nextFont_);
    // The post-increment returns the number just stored. The next font gets one more, even after a
    // clear.
    return nextFont_++;
}

double TextMeasureMemo::advance(int font, const Metrics& fm, const QString& text) {
    return Kept(advances_, kMostEntries, font, text, [&] { return fm().horizontalAdvance(text); }, measured_);
}

QRectF TextMeasureMemo::tightBoundingRect(int font, const Metrics& fm, const QString& text) {
    return Kept(inks_, kMostEntries, font, text, [&] { return fm().tightBoundingRect(text); }, measured_);
}

// Keyed by font number alone, since height, spacing and ascent do not depend on any text.
TextMeasureMemo::Lines TextMeasureMemo::lines(int font, const Metrics& fm) {
    if (const auto it = lines_.constFind(font); it != lines_.cend()) return *it;
    if (lines_.size() >= kMostEntries) lines_.clear();
    const QFontMetricsF& m = fm();
    const Lines l{m.height(), m.lineSpacing(), m.ascent()};
    lines_.insert(font, l);
    return l;
}

// std::exchange installs `memo` and keeps the previous pointer in before_. Guards restore
// correctly only when they are destroyed in the reverse order of their creation, as nested scopes
// do.
TextMeasureMemoInUse::TextMeasureMemoInUse(TextMeasureMemo& memo) : before_(std::exchange(MemoInUse(), &memo)) {}

TextMeasureMemoInUse::~TextMeasureMemoInUse() { MemoInUse() = before_; }

bool FontMeasure::kept() { return MemoInUse() != nullptr; }

const QFontMetricsF& FontMeasure::metrics() const {
    if (!fm_) fm_.emplace(font_);
    return *fm_;
}

// A number belongs to one memo. When a different memo is in use, the number is taken again from
// that memo and remembered together with it.
int FontMeasure::number(TextMeasureMemo& memo) const {
    if (numberedBy_ != &memo) {
        number_ = memo.fontNumber(font_);
        numberedBy_ = &memo;
    }
    return number_;
}

double FontMeasure::horizontalAdvance(const QString& text) const {
    TextMeasureMemo* memo = MemoInUse();
    if (memo == nullptr) return metrics().horizontalAdvance(text);
    // The lambda builds fm_ only when the memo misses. A hit never constructs QFontMetricsF.
    return memo->advance(number(*memo), [this]() -> const QFontMetricsF& { return metrics(); }, text);
}

QRectF FontMeasure::tightBoundingRect(const QString& text) const {
    TextMeasureMemo* memo = MemoInUse();
    if (memo == nullptr) return metrics().tightBoundingRect(text);
    return memo->tightBoundingRect(number(*memo), [this]() -> const QFontMetricsF& { return metrics(); }, text);
}

TextMeasureMemo::Lines FontMeasure::lines() const {
    TextMeasureMemo* memo = MemoInUse();
    if (memo != nullptr) return memo->lines(number(*memo), [this]() -> const QFontMetricsF& { return metrics(); });
    const QFontMetricsF& m = metrics();
    return {m.height(), m.lineSpacing(), m.ascent()};
}

TextDrawingInUse::TextDrawingInUse(TextDrawing& drawing) : before_(std::exchange(DrawingInUse(), &drawing)) {}

TextDrawingInUse::~TextDrawingInUse() { DrawingInUse() = before_; }

void DrawChartText(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    // With a drawing in use the painter is passed along but not drawn on here; the drawing decides
    // what to do with it.
    if (TextDrawing* drawing = DrawingInUse()) drawing->drawText(painter, rect, flags, text);
    else painter.drawText(rect, flags, text);
}

}  // namespace lumetra::plot
