// A record's page of the handover report: where and how it was measured, the
// lowest, mean and highest pressure and flow, and both over time as charts.

#include <QDate>
#include <QPainter>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <optional>

#include "handover/ChartPainter.h"
#include "handover/HandoverReport.h"
#include "handover/HandoverSections.h"
#include "lang/Lang.h"

namespace velkor {

namespace {

constexpr double RowHeight = 5.5;
constexpr double SecondsPerDay = 86400;
const QColor Grey(0x55, 0x55, 0x55);
const QColor Rule(0x99, 0x99, 0x99);

// Seconds from the midnight before the first sample; nothing when a date or
// time cannot be read.
std::optional<double> SecondsOf(const TZaznamData& sample, const QDate& day0) {
    const QDate date = QDate::fromString(sample.Date, QStringLiteral("dd.MM.yyyy"));
    const QTime time = QTime::fromString(sample.Time, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDate from = day0.isValid() ? day0 : date;
    return static_cast<double>(from.daysTo(date)) * SecondsPerDay +
           time.msecsSinceStartOfDay() / 1000.0;
}

// x of every sample: its clock time while the samples run forward in time,
// else its number.
struct TTimeLine {
    std::vector<double> X;
    bool Clock = false;
};

TTimeLine TimeLineOf(const std::vector<TZaznamData>& samples) {
    TTimeLine line;
    line.X.reserve(samples.size());
    const QDate day0 = samples.empty()
                           ? QDate()
                           : QDate::fromString(samples.front().Date, QStringLiteral("dd.MM.yyyy"));
    line.Clock = day0.isValid();
    for (const TZaznamData& sample : samples) {
        const std::optional<double> seconds = SecondsOf(sample, day0);
        if (!seconds || (!line.X.empty() && *seconds < line.X.back())) {
            line.Clock = false;
            break;
        }
        line.X.push_back(*seconds);
    }
    if (!line.Clock) {
        line.X.clear();
        for (std::size_t i = 0; i < samples.size(); ++i)
            line.X.push_back(static_cast<double>(i + 1));
    }
    return line;
}

// The values of one quantity, in internal units, with their lowest, mean and
// highest; a sample without a valid value breaks the chart's line.
struct TSeries {
    std::vector<std::vector<QPointF>> Lines;  // display units
    std::optional<double> Min, Max, Mean;     // internal units
};

template <typename Valid>
TSeries SeriesOf(const std::vector<TZaznamData>& samples, const TTimeLine& time,
                 QString TZaznamData::*field, Valid valid, double factor) {
    TSeries series;
    const TNumberText numbers;
    double sum = 0;
    int count = 0;
    bool broken = true;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::optional<float> read = numbers.Read(samples[i].*field);
        if (!read || *read == NoValue || !valid(*read)) {
            broken = true;
            continue;
        }
        const double value = *read;
        if (broken) series.Lines.emplace_back();
        broken = false;
        series.Lines.back().push_back({time.X[i], value * factor});
        series.Min = std::min(series.Min.value_or(value), value);
        series.Max = std::max(series.Max.value_or(value), value);
        sum += value;
        ++count;
    }
    if (count) series.Mean = sum / count;
    return series;
}

class TRecordPage {
  public:
    TRecordPage(THandoverPainter& page, const THandoverInput& input, const THandoverRecord& record)
        : page_(page),
          in_(input),
          record_(record),
          left_(page.Geometry().Left()),
          width_(page.Geometry().ContentWidth()),
          time_(TimeLineOf(record.Samples)),
          pressure_(SeriesOf(record.Samples, time_, &TZaznamData::Pressure, IsValidPressure,
                             PressureFactor(input.Units.PressureUnit))),
          flow_(SeriesOf(record.Samples, time_, &TZaznamData::Flow, IsValidFlow,
                         FlowFactor(input.Units.FlowUnit))) {}

    void Draw() {
        double y = page_.Geometry().ContentTop(false);
        page_.Text(QRectF(left_, y, width_, 8),
                   TranslateColon("Record") + record_.Header.Description, TextSize::Heading,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
        y = Header(y + 10);
        y = Statistics(y + 4);
        const double bottom = page_.Geometry().ContentBottom();
        const double chartHeight = (bottom - y - 6) / 2;
        Chart(y + 4, chartHeight, "Pressure chart",
              in_.Units.PressureCaption(Translate("Pressure")), pressure_,
              QColor(0x1f, 0x4e, 0x8c));
        Chart(y + 6 + chartHeight, chartHeight, "Flow chart",
              in_.Units.FlowCaption(Translate("Flow")), flow_, QColor(0x0e, 0x6e, 0x5c));
    }

  private:
    THandoverPainter& page_;
    const THandoverInput& in_;
    const THandoverRecord& record_;
    const double left_, width_;
    const TTimeLine time_;
    const TSeries pressure_, flow_;

    void Fact(double x, double y, double width, const char* caption, const QString& value) {
        page_.Text(QRectF(x, y, 38, RowHeight), Translate(caption), TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
        page_.Text(QRectF(x + 39, y, width - 39, RowHeight), value, TextSize::Body,
                   Qt::AlignLeft | Qt::AlignVCenter, true);
    }

    static QString SampleTime(const TZaznamData* sample) {
        return sample ? sample->Date + u' ' + sample->Time : QString();
    }

    double Header(double y) {
        const TZaznam& h = record_.Header;
        QString medium = MediumName(h.Medium_Index);
        if (h.Medium_Index == 1 || h.Medium_Index == 2)
            medium += u' ' + QString::number(h.Concentration) + QStringLiteral(" %");
        const double half = width_ / 2;
        const auto& samples = record_.Samples;
        const struct {
            const char* Caption;
            QString Value;
        } facts[] = {
            {"Valve manufacturer", h.Valve_Manufacturer},
            {"Valve type", h.Valve_Type},
            {"Presetting", h.Presetting},
            {"Medium", medium},
            {"Temperature", QString::number(h.Temperature) + QStringLiteral(" \u00b0C")},
            {"First sample", SampleTime(samples.empty() ? nullptr : &samples.front())},
            {"Last sample", SampleTime(samples.empty() ? nullptr : &samples.back())},
            {"Number of samples", QString::number(samples.size())},
        };
        const int leftRows = 5;
        for (int i = 0; i < static_cast<int>(std::size(facts)); ++i) {
            const bool second = i >= leftRows;
            Fact(left_ + (second ? half : 0), y + (second ? i - leftRows : i) * RowHeight, half - 4,
                 facts[i].Caption, facts[i].Value);
        }
        return y + leftRows * RowHeight;
    }

    double Statistics(double y) {
        const double captionWidth = 60, column = (width_ - captionWidth) / 3;
        const char* heads[] = {"Minimum", "Mean", "Maximum"};
        for (int c = 0; c < 3; ++c)
            page_.Text(QRectF(left_ + captionWidth + c * column, y, column - 2, RowHeight),
                       Translate(heads[c]), TextSize::Small, Qt::AlignRight | Qt::AlignVCenter,
                       true, Grey);
        y += RowHeight;
        page_.Line(left_, y, left_ + width_, y, 0.2, Rule);
        const auto row = [&](const QString& caption, const TSeries& series, auto format) {
            page_.Text(QRectF(left_, y, captionWidth, RowHeight), caption, TextSize::Body,
                       Qt::AlignLeft | Qt::AlignVCenter);
            const std::optional<double> values[] = {series.Min, series.Mean, series.Max};
            for (int c = 0; c < 3; ++c)
                page_.Text(QRectF(left_ + captionWidth + c * column, y, column - 2, RowHeight),
                           values[c] ? format(*values[c]) : QString(), TextSize::Body,
                           Qt::AlignRight | Qt::AlignVCenter, true);
            y += RowHeight;
        };
        row(in_.Units.PressureCaption(Translate("Pressure")), pressure_,
            [&](double v) { return in_.Units.FormatPressure(v); });
        row(in_.Units.FlowCaption(Translate("Flow")), flow_,
            [&](double v) { return in_.Units.FormatFlow(v); });
        page_.Line(left_, y, left_ + width_, y, 0.2, Rule);
        return y;
    }

    void Chart(double y, double height, const char* title, const QString& caption,
               const TSeries& series, const QColor& colour) {
        TChart chart;
        chart.Title = Translate(title);
        chart.YCaption = caption;
        chart.XCaption = Translate(time_.Clock ? "Time" : "Sample");
        chart.TimeAxis = time_.Clock;
        chart.Lines = series.Lines;
        chart.Colour = colour;
        QPainter& painter = page_.Painter();
        painter.setFont(page_.Font(TextSize::Small));
        DrawChart(painter, page_.Rect(left_, y, width_, height), page_.DotsPerMm(), chart);
    }
};

}  // namespace

void DrawRecordPage(THandoverPainter& page, const THandoverInput& input,
                    const THandoverRecord& record) {
    TRecordPage(page, input, record).Draw();
}

}  // namespace velkor
