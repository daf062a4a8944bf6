#pragma once
// The measures of texts in a font as a chart's layout and painter read them. A long work that lays
// out many charts of the same texts (the same scale numbers and axis titles on chart after chart)
// keeps a TextMeasureMemo in use while it runs: each text's advance and ink are then measured once
// per font and text and read back after, the same numbers the font's metrics gave.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace lumetra::plot {

// The advance and ink of texts in fonts, measured once each while it lives. Bounded: past a size
// it starts over. Keyed by the whole font and the whole text.
class TextMeasureMemo {
public:
    TextMeasureMemo() = default;
    TextMeasureMemo(const TextMeasureMemo&) = delete;
    TextMeasureMemo& operator=(const TextMeasureMemo&) = delete;

    // The font's number in the memo: the same for fonts alike, never another's.
    int fontNumber(const QFont& font);
    // The font's metrics read from `fm` (made where the memo holds none); the font by its number.
    using Metrics = std::function<const QFontMetricsF&()>;
    double advance(int font, const Metrics& fm, const QString& text);
    QRectF tightBoundingRect(int font, const Metrics& fm, const QString& text);
    // The font's height, line spacing and ascent.
    struct Lines {
        double height = 0, lineSpacing = 0, ascent = 0;
    };
    Lines lines(int font, const Metrics& fm);
    // Texts measured in the font (not read back from the memo).
    long long measured() const { return measured_; }

    struct Key {
        int font = 0;
        QString text;
        bool operator==(const Key&) const = default;
    };

private:
    static constexpr qsizetype kMostEntries = 50000;
    QHash<QFont, int> fonts_;
    int nextFont_ = 0;
    QHash<Key, double> advances_;
    QHash<Key, QRectF> inks_;
    QHash<int, Lines> lines_;
    long long measured_ = 0;
};

size_t qHash(const TextMeasureMemo::Key& key, size_t seed = 0) noexcept;

// Puts a memo in use on this thread while it lives, and then gives back the one before (or none).
class TextMeasureMemoInUse {
public:
    explicit TextMeasureMemoInUse(TextMeasureMemo& memo);
    ~TextMeasureMemoInUse();
    TextMeasureMemoInUse(const TextMeasureMemoInUse&) = delete;
    TextMeasureMemoInUse& operator=(const TextMeasureMemoInUse&) = delete;

private:
    TextMeasureMemo* before_;
};

// A font's metrics as the chart's layout and painter read them: through the memo in use on the
// thread, where there is one.
class FontMeasure {
public:
    explicit FontMeasure(const QFont& font) : font_(font) {}

    double horizontalAdvance(const QString& text) const;
    QRectF tightBoundingRect(const QString& text) const;
    double height() const { return lines().height; }
    double lineSpacing() const { return lines().lineSpacing; }
    double ascent() const { return lines().ascent; }
    // Whether a memo in use on this thread keeps its measures.
    static bool kept();

private:
    const QFontMetricsF& metrics() const;
    TextMeasureMemo::Lines lines() const;

    // The font's number in `memo`.
    int number(TextMeasureMemo& memo) const;

    QFont font_;
    mutable std::optional<QFontMetricsF> fm_;  // made when first read
    mutable TextMeasureMemo* numberedBy_ = nullptr;
    mutable int number_ = 0;
};

// Where a chart's texts go while one is in use on the thread: a device that only weighs the texts
// drawn on it may take a text it has weighed before from what it kept.
class TextDrawing {
public:
    virtual ~TextDrawing() = default;
    // Draws `text` as QPainter::drawText(rect, flags, text) would.
    virtual void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text) = 0;
};

// Puts a drawing in use on this thread while it lives, and then gives back the one before (or none).
class TextDrawingInUse {
public:
    explicit TextDrawingInUse(TextDrawing& drawing);
    ~TextDrawingInUse();
    TextDrawingInUse(const TextDrawingInUse&) = delete;
    TextDrawingInUse& operator=(const TextDrawingInUse&) = delete;

private:
    TextDrawing* before_;
};

// A chart's text drawn through the drawing in use, or else by the painter.
void DrawChartText(QPainter& painter, const QRectF& rect, int flags, const QString& text);

}  // namespace lumetra::plot
