/*
 * Draws one chart into a rectangle of a painter. The axis ticks are worked out first, because the
 * width of the y labels decides where the plot area starts; every later step places things through
 * Map, which relies on both the ticks and the plot area. Grid and labels come first, then the data
 * lines clipped to the plot, and the border last, on top of the line ends. The painter's state is
 * saved before and restored after.
 */
#include "handover/ChartPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "units/Units.h"

namespace velkor {

namespace {

constexpr double SecondsPerDay = 86400.0;

// The double remainder brings times before midnight into the day: -60 gives -60, then 86340, shown
// as 23:59. Rounding can reach 86400, which the last remainder turns into 00:00. Seconds are shown
// only when ticks lie less than a minute apart.
QString TimeLabel(double seconds, double step) {
    const double ofDay =
        std::fmod(std::fmod(seconds, SecondsPerDay) + SecondsPerDay, SecondsPerDay);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(std::lround(ofDay)) % 86400);
    return time.toString(step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QFont SizedFont(const QFont& base, double points, bool bold = false) {
    QFont font(base);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Lives for one DrawChart call: it keeps references to the painter and the chart, and a copy of
// the painter's font taken before Draw changes it.
class TChartDrawing {
  public:
    TChartDrawing(QPainter& painter, const QRectF& frame, double dotsPerMm, const TChart& chart)
        : p_(painter), frame_(frame), mm_(dotsPerMm), chart_(chart), base_(painter.font()) {}

    void Draw() {
        FindRanges();
        const QFont small = SizedFont(base_, 7);
        // Measured for the painter's device, since a point size takes a different number of dots
        // on each.
        const QFontMetricsF smallMetrics(small, p_.device());
        double labelWidth = 0;
        for (int i = 0; i < yTicks_.Count; ++i)
            labelWidth = std::max(labelWidth, smallMetrics.horizontalAdvance(YLabel(i)));
        const double titleHeight = 6 * mm_;
        const double captionHeight = 6 * mm_;
        // The label box in DrawGridAndTicks ends 2 mm left of the plot, so the 2.5 mm here leave
        // the widest label half a millimetre to spare.
        plot_ = QRectF(frame_.left() + labelWidth + 2.5 * mm_,
                       frame_.top() + titleHeight + captionHeight, 0, 0);
        plot_.setRight(frame_.right() - 2 * mm_);
        // The 9 mm hold the tick labels, 1.5 to 5 mm below the plot, and the x caption, whose box
        // ends at 8.5 mm.
        plot_.setBottom(frame_.bottom() - 9 * mm_);

        p_.save();
        p_.setFont(SizedFont(base_, 9.5, true));
        p_.setPen(Qt::black);
        p_.drawText(QRectF(frame_.left(), frame_.top(), frame_.width(), titleHeight),
                    Qt::AlignLeft | Qt::AlignTop, chart_.Title);
        p_.setFont(small);
        p_.setPen(QColor(0x40, 0x40, 0x40));
        // The caption ends 2.5 mm above the plot because the label of a tick at the top edge
        // reaches 2 mm above it.
        p_.drawText(QRectF(frame_.left(), plot_.top() - captionHeight, frame_.width(),
                           captionHeight - 2.5 * mm_),
                    Qt::AlignLeft | Qt::AlignBottom, chart_.YCaption);
        p_.drawText(QRectF(plot_.left(), plot_.bottom() + 4.5 * mm_, plot_.width(), 4 * mm_),
                    Qt::AlignHCenter | Qt::AlignVCenter, chart_.XCaption);
        DrawGridAndTicks();
        DrawLines();
        p_.setPen(QPen(Qt::black, 0.25 * mm_));
        // Without this, drawRect would fill the plot with whatever brush the caller had set and
        // cover the lines.
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(plot_);
        p_.restore();
    }

  private:
    QPainter& p_;
    const QRectF frame_;
    const double mm_;
    const TChart& chart_;
    const QFont base_;
    QRectF plot_;
    TAxisTicks xTicks_, yTicks_;

    void FindRanges() {
        // Without any point the limits stay reversed, low at plus and high at minus infinity,
        // which is how the tick functions see an empty range.
        double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
        for (const auto& line : chart_.Lines)
            for (const QPointF& point : line) {
                xLow = std::min(xLow, point.x());
                xHigh = std::max(xHigh, point.x());
                yLow = std::min(yLow, point.y());
                yHigh = std::max(yHigh, point.y());
            }
        // Both widen an empty or flat range around its value.
        xTicks_ = chart_.TimeAxis ? TimeTicks(xLow, xHigh, 7) : NumberTicks(xLow, xHigh, 7);
        yTicks_ = NumberTicks(yLow, yHigh, 6);
    }

    QString YLabel(int i) const {
        return FormatFixed(yTicks_.First + yTicks_.Step * i, TickDecimals(yTicks_.Step));
    }
    QString XLabel(int i) const {
        const double x = xTicks_.First + xTicks_.Step * i;
        return chart_.TimeAxis ? TimeLabel(x, xTicks_.Step)
                               : FormatFixed(x, TickDecimals(xTicks_.Step));
    }

    // Linear from the tick range to the plot area, with y turned over as device y grows downwards:
    // on an axis from 0 to 60 and a plot 400 dots high, 15 lies 100 dots above the bottom. First
    // and Last() must differ, or this divides by zero.
    QPointF Map(const QPointF& point) const {
        const double fx = (point.x() - xTicks_.First) / (xTicks_.Last() - xTicks_.First);
        const double fy = (point.y() - yTicks_.First) / (yTicks_.Last() - yTicks_.First);
        return {plot_.left() + fx * plot_.width(), plot_.bottom() - fy * plot_.height()};
    }

    void DrawGridAndTicks() {
        const QPen grid(QColor(0xd0, 0xd0, 0xd0), 0.15 * mm_);
        const QPen tick(Qt::black, 0.25 * mm_);
        const double tickLength = 1.2 * mm_;
        p_.setPen(QColor(0x20, 0x20, 0x20));
        for (int i = 0; i < yTicks_.Count; ++i) {
            const double y = Map({xTicks_.First, yTicks_.First + yTicks_.Step * i}).y();
            p_.setPen(grid);
            p_.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
            p_.setPen(tick);
            p_.drawLine(QPointF(plot_.left() - tickLength, y), QPointF(plot_.left(), y));
            p_.drawText(
                QRectF(frame_.left(), y - 2 * mm_, plot_.left() - frame_.left() - 2 * mm_, 4 * mm_),
                Qt::AlignRight | Qt::AlignVCenter, YLabel(i));
        }
        for (int i = 0; i < xTicks_.Count; ++i) {
            const double x = Map({xTicks_.First + xTicks_.Step * i, yTicks_.First}).x();
            p_.setPen(grid);
            p_.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
            p_.setPen(tick);
            p_.drawLine(QPointF(x, plot_.bottom()), QPointF(x, plot_.bottom() + tickLength));
            p_.drawText(QRectF(x - 12 * mm_, plot_.bottom() + 1.5 * mm_, 24 * mm_, 3.5 * mm_),
                        Qt::AlignHCenter | Qt::AlignTop, XLabel(i));
        }
    }

    void DrawLines() {
        p_.save();
        // Keeps the pen's width inside the plot at its edges; the restore below lifts the clip
        // before the border is drawn.
        p_.setClipRect(plot_);
        QPen pen(chart_.Colour, 0.3 * mm_);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p_.setPen(pen);
        // Two device dots a slice: at most about one point a dot column.
        const int columns = std::max(1, static_cast<int>(plot_.width() / 2));
        for (const auto& line : chart_.Lines) {
            QPolygonF polygon;
            for (const QPointF& point : ThinToColumns(line, xTicks_.First, xTicks_.Last(), columns))
                polygon.append(Map(point));
            // A polyline of one point has no segment to draw, so a lone sample between two gaps is
            // set as a round dot of the pen's width.
            if (polygon.size() == 1)
                p_.drawPoint(polygon.front());
            else
                p_.drawPolyline(polygon);
        }
        p_.restore();
    }
};

}  // namespace

void DrawChart(QPainter& painter, const QRectF& frame, double dotsPerMm, const TChart& chart) {
    TChartDrawing(painter, frame, dotsPerMm, chart).Draw();
}

}  // namespace velkor
