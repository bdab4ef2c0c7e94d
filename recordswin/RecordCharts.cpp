#include "recordswin/RecordCharts.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "fileio/SafeSave.h"
#include "records/ChartAxis.h"
#include "records/RecordSeries.h"

namespace velkor {

namespace {

// Intervals of the time axis at most: labels of a date and a time stay
// apart on a narrow window.
constexpr int TimeTickIntervals = 4;
// Intervals of the value axis at most, at round steps.
constexpr int ValueTickIntervals = 8;
constexpr double TitleScale = 1.15;  // the title a little larger than the text
// Keeps a label of its own apart from one that reads the same.
constexpr QChar LabelPad(0x200B);

QImage MarkerImage(const TMarkerStyle& marker) {
    QImage image(marker.Size, marker.Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(marker.Outline);
    painter.setBrush(marker.Fill);
    const QRectF box(0.5, 0.5, marker.Size - 1, marker.Size - 1);
    if (marker.Square) {
        painter.drawRect(box);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(box);
    }
    return image;
}

}  // namespace

TRecordChart::TRecordChart(const TMarkerStyle& marker, QWidget* parent)
    : QChartView(parent), marker_(MarkerImage(marker)), markerSize_(marker.Size) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setLocalizeNumbers(true);
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * TitleScale);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);

    values_ = new QValueAxis(chart);
    values_->setTickType(QValueAxis::TicksDynamic);
    chart->addAxis(values_, Qt::AlignLeft);
    connect(values_, &QValueAxis::rangeChanged, this, [this] { TickValues(); });
    times_ = new QCategoryAxis(chart);
    times_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(times_, Qt::AlignBottom);
    connect(times_, &QValueAxis::rangeChanged, this, [this] { LabelTimes(); });

    // The last date label stands centred on the axis' end: room for its
    // half on the right, so that neither the screen nor an image cuts it.
    QMargins margins = chart->margins();
    margins.setRight(std::max(margins.right(),
                              fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) / 2 +
                                  fontMetrics().averageCharWidth()));
    chart->setMargins(margins);
    // The view made a chart of its own and lets go of it unowned when given
    // another one.
    std::unique_ptr<QChart> own(this->chart());
    setChart(chart);
    AddLine();
}

QLineSeries* TRecordChart::AddLine() {
    auto* line = new QLineSeries(chart());
    line->setPen(QPen(Qt::black, 1));
    line->setMarkerSize(markerSize_);
    line->setLightMarker(marker_);
    chart()->addSeries(line);
    line->attachAxis(values_);
    line->attachAxis(times_);
    lines_.push_back(line);
    return line;
}

void TRecordChart::Fill(const TQuantitySeries& quantity, const TRecordSeries& time,
                        const QString& valueTitle, const TChartRanges& ranges) {
    clock_ = time.Clock;
    day0_ = time.Day0;
    while (lines_.size() > std::max<std::size_t>(1, quantity.Lines.size())) {
        chart()->removeSeries(lines_.back());
        delete lines_.back();
        lines_.pop_back();
    }
    while (lines_.size() < quantity.Lines.size()) AddLine();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->replace(i < quantity.Lines.size()
                               ? QList<QPointF>(quantity.Lines[i].begin(), quantity.Lines[i].end())
                               : QList<QPointF>());
    values_->setTitleText(valueTitle);
    fillRanges_ = ranges;
    Zoom100();
}

void TRecordChart::SetChartTitle(const QString& text) { chart()->setTitle(text); }

QString TRecordChart::ChartTitle() const { return chart()->title(); }

void TRecordChart::ZoomBy(double factor) { chart()->zoom(factor); }

void TRecordChart::Zoom100() {
    chart()->zoomReset();
    SetRanges(fillRanges_);
    LabelTimes();
}

void TRecordChart::SetRanges(const TChartRanges& ranges) {
    // The old step over a new range a thousand times wider would make a
    // million ticks: fixed ticks until the range has its own step.
    values_->setTickType(QValueAxis::TicksFixed);
    values_->setRange(ranges.YMin, ranges.YMax);
    values_->setTickType(QValueAxis::TicksDynamic);
    times_->setStartValue(ranges.XMin);
    times_->setRange(ranges.XMin, ranges.XMax);
}

TChartRanges TRecordChart::Ranges() const {
    return {times_->min(), times_->max(), values_->min(), values_->max()};
}

int TRecordChart::PointCount() const {
    int count = 0;
    for (const QLineSeries* line : lines_) count += int(line->count());
    return count;
}

QString TRecordChart::ValueTitle() const { return values_->titleText(); }

QStringList TRecordChart::TimeLabels() const { return times_->categoriesLabels(); }

// Ticks at round steps of the visible part (a minute, an hour, a day, ...),
// each labelled with its date and time; rebuilt at every change of the range
// (a zoom, a new fill).
void TRecordChart::LabelTimes() {
    if (labelling_) return;
    labelling_ = true;
    for (const QString& label : times_->categoriesLabels()) times_->remove(label);
    const double low = times_->min(), high = times_->max();
    times_->setStartValue(low);
    if (PointCount() > 0) {
        TAxisTicks ticks = clock_ ? TimeTicks(low, high, TimeTickIntervals)
                                  : NumberTicks(low, high, TimeTickIntervals);
        if (!clock_) ticks.Step = std::max(1.0, std::round(ticks.Step));  // whole samples
        for (int i = 0; i < ticks.Count + 1; ++i) {
            const double x = std::ceil(low / ticks.Step - 1e-9) * ticks.Step + i * ticks.Step;
            if (x > high + 1e-9) break;
            QString label = clock_ ? ClockTickLabel(day0_, x, ticks.Step).replace(u'\n', "<br>")
                                   : QString::number(std::lround(x));
            // Two labels alike would be one category.
            while (times_->categoriesLabels().contains(label)) label += LabelPad;
            times_->append(label, x);
        }
    }
    labelling_ = false;
}

// Ticks at round values of whatever range is shown (not at its fifths,
// which gave labels such as 11.13 and 11.82).
void TRecordChart::TickValues() {
    const TAxisTicks ticks = NumberTicks(values_->min(), values_->max(), ValueTickIntervals);
    values_->setTickAnchor(ticks.First);
    values_->setTickInterval(ticks.Step);
    values_->setLabelFormat(QStringLiteral("%.%1f").arg(TickDecimals(ticks.Step)));
}

TFailure TRecordChart::SaveImage(const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size());
        svg.setViewBox(rect());
        svg.setTitle(ChartTitle());
        QPainter painter(&svg);
        render(&painter, rect(), rect());
    } else {
        grab().save(&buffer, "PNG");
    }
    return SaveFile(path, bytes);
}

}  // namespace velkor
