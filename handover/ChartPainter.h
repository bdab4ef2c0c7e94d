#pragma once
// A small line chart drawn as vectors with QPainter on any paint device: a
// title, a frame with grid, ticks and labels on both axes, and one series as
// polylines. QtGui only, so that reports written by the command-line tool
// carry charts without Qt Charts or widgets.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace velkor {

struct TChart {
    QString Title;
    QString XCaption;
    QString YCaption;
    // Sorted by x. A gap in the data (a sample without value) splits the
    // line: each inner vector is one polyline.
    std::vector<std::vector<QPointF>> Lines;
    // x is seconds of the day of the first sample (ticks at clock times);
    // otherwise a plain number (ticks at round numbers).
    bool TimeAxis = false;
    QColor Colour = QColor(0x1f, 0x4e, 0x8c);
};

// Ticks at 1, 2 or 5 times a power of ten, or at clock steps for time, that
// cover [low, high] with at most maxTicks intervals.
struct TAxisTicks {
    double First = 0;  // the lowest tick, at or below low
    double Step = 1;
    int Count = 0;  // ticks, First included
    double Last() const { return First + Step * (Count - 1); }
};
TAxisTicks NumberTicks(double low, double high, int maxTicks);
TAxisTicks TimeTicks(double low, double high, int maxTicks);

// At most two points (the lowest and the highest, in their order) for each
// of `columns` equal slices of [x0, x1]: a line drawn from them looks the
// same as one through every point, peaks included. Points must be sorted by x.
std::vector<QPointF> ThinToColumns(const std::vector<QPointF>& points, double x0, double x1,
                                   int columns);

// Draws the chart into the frame (device units). dotsPerMm sizes pens, ticks
// and the space for the labels; the painter's font family is kept.
void DrawChart(QPainter& painter, const QRectF& frame, double dotsPerMm, const TChart& chart);

}  // namespace velkor
