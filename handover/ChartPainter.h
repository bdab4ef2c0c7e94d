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

#include "records/ChartAxis.h"
#include "records/RecordSeries.h"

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

// Draws the chart into the frame (device units). dotsPerMm sizes pens, ticks
// and the space for the labels; the painter's font family is kept.
void DrawChart(QPainter& painter, const QRectF& frame, double dotsPerMm, const TChart& chart);

}  // namespace velkor
