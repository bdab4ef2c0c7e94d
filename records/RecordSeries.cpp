/*
 * Turns a record's samples into chart lines and statistics for pressure and flow. The stamps are
 * read first, because they decide both the drawing order and the x of each sample. The samples are
 * then walked in that order, feeding one builder per quantity, and a last step computes the means
 * and thins the lines against the x extent of the whole record. Line points are scaled by the
 * display factor, while the statistics stay in internal units.
 */
#include "records/RecordSeries.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "units/Units.h"

namespace velkor {

namespace {

constexpr double SecondsPerDay = 86400;

// A sample's stamp as seconds since the start of the Julian day count: a
// plain number, compared without any time zone.
using Stamp = std::optional<double>;

// "HH:mm:ss" read by hand: the general parser is the slowest part of a
// record of 21,000 samples.
QTime TimeOf(const QString& text) {
    // A character that is no digit counts as -100, so its two-place number is negative whatever
    // stands beside it: "1x" gives 10 - 100 = -90, which QTime::isValid refuses. The length is
    // checked before the first call, since the indexes run up to 7.
    const auto digit = [&](int i) { return text[i].isDigit() ? text[i].digitValue() : -100; };
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return {};
    const int hour = digit(0) * 10 + digit(1), minute = digit(3) * 10 + digit(4),
              second = digit(6) * 10 + digit(7);
    return QTime::isValid(hour, minute, second) ? QTime(hour, minute, second) : QTime();
}

// Samples of one day share their date's text: read each text once.
class TStampReader {
  public:
    // The cached date may be an invalid one, so a bad text repeated over many samples is also
    // parsed only once. An empty date equals the initial dateText_ and meets the initial date_,
    // which is invalid, so it gives no stamp either.
    Stamp Read(const TZaznamData& sample) {
        if (sample.Date != dateText_) {
            dateText_ = sample.Date;
            date_ = QDate::fromString(sample.Date, QStringLiteral("dd.MM.yyyy"));
        }
        const QTime time = TimeOf(sample.Time);
        if (!date_.isValid() || !time.isValid()) return std::nullopt;
        return static_cast<double>(date_.toJulianDay()) * SecondsPerDay +
               time.msecsSinceStartOfDay() / 1000.0;
    }

  private:
    QString dateText_;
    QDate date_;
};

// The inverse of TStampReader::Read: whole days give the date, the remainder the time, rounded to
// a millisecond.
QDateTime DateTimeOf(double stamp) {
    const double days = std::floor(stamp / SecondsPerDay);
    return QDateTime(
        QDate::fromJulianDay(static_cast<qint64>(days)),
        QTime(0, 0).addMSecs(static_cast<int>(std::lround((stamp - days * SecondsPerDay) * 1000))));
}

// The order the lines run in and each sample's x.
struct TTimeLine {
    // Holds sample indexes; X is looked up with such an index, not with a position in Order.
    std::vector<std::size_t> Order;
    std::vector<double> X;  // by sample, in file order
};

// Also fills First, Last, Clock and Day0 of the series. One unreadable stamp is enough to put the
// whole record on sample numbers, yet First and Last still come from the stamps that could be
// read.
TTimeLine TimeLineOf(const std::vector<TZaznamData>& samples, TRecordSeries& series) {
    TTimeLine line;
    const std::size_t n = samples.size();
    std::vector<Stamp> stamps(n);
    TStampReader reader;
    Stamp first, last;
    for (std::size_t i = 0; i < n; ++i) {
        stamps[i] = reader.Read(samples[i]);
        if (!stamps[i]) continue;
        first = std::min(first.value_or(*stamps[i]), *stamps[i]);
        last = std::max(last.value_or(*stamps[i]), *stamps[i]);
    }
    if (first) series.First = DateTimeOf(*first);
    if (last) series.Last = DateTimeOf(*last);
    line.Order.resize(n);
    std::iota(line.Order.begin(), line.Order.end(), std::size_t{0});
    line.X.resize(n);
    series.Clock = n > 0 && std::all_of(stamps.begin(), stamps.end(),
                                        [](const Stamp& stamp) { return stamp.has_value(); });
    if (!series.Clock) {
        // Numbered from 1, and Order stays the file order set above.
        for (std::size_t i = 0; i < n; ++i) line.X[i] = static_cast<double>(i + 1);
        return line;
    }
    // Every stamp has a value from here on, so they can be dereferenced. The stable sort leaves
    // samples of the same second in file order.
    std::stable_sort(line.Order.begin(), line.Order.end(),
                     [&](std::size_t a, std::size_t b) { return *stamps[a] < *stamps[b]; });
    series.Day0 = series.First.date();
    // Counting from midnight rather than from the first sample lets x run on over a day change:
    // 23:59:50 and 00:00:10 of the next day become 86390 and 86410.
    const double midnight = std::floor(*first / SecondsPerDay) * SecondsPerDay;
    for (std::size_t i = 0; i < n; ++i) line.X[i] = *stamps[i] - midnight;
    return line;
}

// The value of a sample's field when it has a valid one.
template <typename Valid>
std::optional<double> ValueOf(const TNumberText& numbers, const QString& text, Valid valid) {
    const std::optional<float> read = numbers.Read(text);
    if (!read || *read == NoValue || !valid(*read)) return std::nullopt;
    return *read;
}

// Collects one quantity in drawing order. Broken starts true and a gap only sets it, so a line is
// opened by a value and is never empty: 1, none, none, 2 gives two lines of one point each.
struct TQuantityBuilder {
    TQuantitySeries& Series;
    double Factor;
    double Sum = 0;
    bool Broken = true;

    void Add(std::optional<double> value, double x) {
        if (!value) {
            Broken = true;
            return;
        }
        if (Broken) Series.Lines.emplace_back();
        Broken = false;
        Series.Lines.back().push_back({x, *value * Factor});
        Series.Min = std::min(Series.Min.value_or(*value), *value);
        Series.Max = std::max(Series.Max.value_or(*value), *value);
        Sum += *value;
        ++Series.Values;
    }
    void Finish(double x0, double x1, int columns) {
        // Without values the mean stays unset, which also avoids dividing by zero.
        if (Series.Values) Series.Mean = Sum / Series.Values;
        for (auto& line : Series.Lines) line = ThinToColumns(line, x0, x1, columns);
    }
};

}  // namespace

TRecordSeries RecordSeriesOf(const std::vector<TZaznamData>& samples, double pressureFactor,
                             double flowFactor, int columns) {
    TRecordSeries series;
    series.Samples = static_cast<int>(samples.size());
    const TTimeLine time = TimeLineOf(samples, series);
    const TNumberText numbers;
    TQuantityBuilder pressure{series.Pressure, pressureFactor};
    TQuantityBuilder flow{series.Flow, flowFactor};
    // Without samples both iterators are the end, so they are dereferenced only after the check
    // for empty samples below.
    const auto [x0, x1] = std::minmax_element(time.X.begin(), time.X.end());
    for (const std::size_t i : time.Order) {
        const TZaznamData& sample = samples[i];
        const auto p =
            ValueOf(numbers, sample.Pressure, [](double v) { return IsValidPressure(v); });
        const auto f = ValueOf(numbers, sample.Flow, [](double v) { return IsValidFlow(v); });
        // A sample lacking both values counts once.
        if (!p || !f) ++series.WithoutValue;
        pressure.Add(p, time.X[i]);
        flow.Add(f, time.X[i]);
    }
    if (samples.empty()) return series;
    series.X0 = *x0;
    series.X1 = *x1;
    pressure.Finish(*x0, *x1, columns);
    flow.Finish(*x0, *x1, columns);
    return series;
}

TRecordSeries CurrentRecordSeries(const TRecordStore& store, double pressureFactor,
                                  double flowFactor) {
    // CurrentSamples hands out pointers, while RecordSeriesOf needs the samples themselves in a
    // row, hence the copy.
    std::vector<TZaznamData> samples;
    for (const TZaznamData* sample : store.CurrentSamples()) samples.push_back(*sample);
    // Two points a column for every sample: none is thinned away.
    return RecordSeriesOf(samples, pressureFactor, flowFactor, MaxSamples);
}

std::vector<QPointF> ThinToColumns(const std::vector<QPointF>& points, double x0, double x1,
                                   int columns) {
    // An extent of zero width has no columns to divide into and would make the scale below a
    // division by zero.
    if (static_cast<int>(points.size()) <= 2 * columns || !(x1 > x0)) return points;
    std::vector<QPointF> thinned;
    // The extra two are for a point at x1 itself: with x0 = 0, x1 = 100 and 10 columns it falls
    // into column 10, one past the last slice.
    thinned.reserve(2 * static_cast<std::size_t>(columns) + 2);
    const double scale = columns / (x1 - x0);
    auto begin = points.begin();
    while (begin != points.end()) {
        const long column = std::lround(std::floor((begin->x() - x0) * scale));
        auto end = std::find_if(begin, points.end(), [&](const QPointF& point) {
            return std::lround(std::floor((point.x() - x0) * scale)) != column;
        });
        // On equal heights this yields the first lowest and the last highest point, so a flat
        // stretch keeps both its ends.
        const auto [low, high] = std::minmax_element(
            begin, end, [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        // In the order they were taken, so that the line runs forward.
        const auto first = std::min(low, high);
        const auto second = std::max(low, high);
        thinned.push_back(*first);
        // A column with a single point has it as both lowest and highest; it is added once.
        if (second != first) thinned.push_back(*second);
        begin = end;
    }
    return thinned;
}

}  // namespace velkor
