#include "handover/HandoverColumns.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace velkor {

namespace {

// The smallest size a head is drawn at, in points: a head's words fit at it.
constexpr double HeadWordPoints = 6.5;
constexpr double Spare = 0.3;  // millimetres

}  // namespace

std::vector<double> FitColumns(const std::vector<TColumnNeed>& columns, double width) {
    double weights = 0, needs = 0;
    for (const TColumnNeed& column : columns) {
        weights += column.Weight;
        needs += column.Need;
    }
    std::vector<double> widths;
    widths.reserve(columns.size());
    if (needs >= width && needs > 0) {
        for (const TColumnNeed& column : columns) widths.push_back(column.Need * width / needs);
        return widths;
    }
    for (const TColumnNeed& column : columns)
        widths.push_back(std::max(column.Need, weights > 0 ? column.Weight * width / weights : 0));
    // What the needs took beyond the shares comes from the columns' room
    // beyond their needs.
    const double over = std::accumulate(widths.begin(), widths.end(), 0.0) - width;
    double room = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) room += widths[c] - columns[c].Need;
    if (over > 0 && room > 0)
        for (std::size_t c = 0; c < columns.size(); ++c)
            widths[c] -= over * (widths[c] - columns[c].Need) / room;
    return widths;
}

double WidestText(THandoverPainter& page, const QStringList& texts, TextSize size, bool bold) {
    const QFontMetricsF metrics(page.Font(size, bold), page.Painter().device());
    double widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    // A little to spare: a text exactly as wide as its box may still be elided.
    return widest / page.DotsPerMm() + Spare;
}

double WidestVerdict(THandoverPainter& page, TextSize size, bool bold) {
    QStringList texts;
    for (int v = 0; v < FlowVerdictCount; ++v) texts << LookOf(static_cast<FlowVerdict>(v)).Text;
    return THandoverPainter::VerdictSymbolWidth(size) + WidestText(page, texts, size, bold);
}

double WidestHeadWord(THandoverPainter& page, const QString& head) {
    QFont font = page.Font(TextSize::Table, true);
    font.setPointSizeF(HeadWordPoints);
    const QFontMetricsF metrics(font, page.Painter().device());
    double widest = 0;
    for (const QString& word : head.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest / page.DotsPerMm();
}

}  // namespace velkor
