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

namespace velkor {

namespace {

// Enough labels to place a sample in time, few enough to stay readable.
constexpr int SampleLabelCount = 5;
// Intervals of the value axis at most, at round steps.
constexpr int ValueTickIntervals = 8;
constexpr double TitleScale = 1.15;  // the title a little larger than the text
// Keeps a repeated date and time (two samples in one second) a label of its own.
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

TRecordChart::TRecordChart(const TMarkerStyle& marker, QWidget* parent) : QChartView(parent) {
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

    series_ = new QLineSeries(chart);
    series_->setPen(QPen(Qt::black, 1));
    series_->setMarkerSize(marker.Size);
    series_->setLightMarker(MarkerImage(marker));
    chart->addSeries(series_);

    values_ = new QValueAxis(chart);
    values_->setTickType(QValueAxis::TicksDynamic);
    chart->addAxis(values_, Qt::AlignLeft);
    series_->attachAxis(values_);
    connect(values_, &QValueAxis::rangeChanged, this, [this] { TickValues(); });
    samples_ = new QCategoryAxis(chart);
    samples_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(samples_, Qt::AlignBottom);
    series_->attachAxis(samples_);
    connect(samples_, &QValueAxis::rangeChanged, this, [this] { LabelSamples(); });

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
}

void TRecordChart::Fill(const QList<QPointF>& points, const QString& valueTitle,
                        const TChartRanges& ranges, SampleLabel labelOf) {
    labelOf_ = std::move(labelOf);
    series_->replace(points);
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
    LabelSamples();
}

void TRecordChart::SetRanges(const TChartRanges& ranges) {
    // The old step over a new range a thousand times wider would make a
    // million ticks: fixed ticks until the range has its own step.
    values_->setTickType(QValueAxis::TicksFixed);
    values_->setRange(ranges.YMin, ranges.YMax);
    values_->setTickType(QValueAxis::TicksDynamic);
    samples_->setStartValue(ranges.XMin);
    samples_->setRange(ranges.XMin, ranges.XMax);
}

TChartRanges TRecordChart::Ranges() const {
    return {samples_->min(), samples_->max(), values_->min(), values_->max()};
}

int TRecordChart::PointCount() const { return int(series_->count()); }

QString TRecordChart::ValueTitle() const { return values_->titleText(); }

QStringList TRecordChart::SampleLabels() const { return samples_->categoriesLabels(); }

// Evenly spaced samples of the visible part, each labelled with its date and
// time; rebuilt at every change of the range (a zoom, a new fill).
void TRecordChart::LabelSamples() {
    if (labelling_) return;
    labelling_ = true;
    for (const QString& label : samples_->categoriesLabels()) samples_->remove(label);
    samples_->setStartValue(samples_->min());
    const int first = std::max(0, int(std::ceil(samples_->min())));
    const int last = int(std::floor(samples_->max()));
    if (labelOf_ && last >= first) {
        const double step = std::max(1.0, double(last - first) / (SampleLabelCount - 1));
        for (int n = 0; first + n * step <= last + 1e-9; ++n) {
            const int sample = int(std::lround(first + n * step));
            QString label = labelOf_(sample);
            if (label.isEmpty()) continue;  // beyond the samples
            while (samples_->categoriesLabels().contains(label)) label += LabelPad;
            samples_->append(label, sample);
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
