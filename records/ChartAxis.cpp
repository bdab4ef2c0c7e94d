/*
 * Chooses round tick positions for chart axes and formats their labels. NumberTicks and TimeTicks
 * pick a step for the range and the wished number of intervals, and TicksOfStep rounds both ends
 * outwards to multiples of it. The label functions take that same step to decide how much detail
 * to show.
 */
#include "records/ChartAxis.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace velkor {

namespace {

constexpr double SecondsPerDay = 86400.0;

// A range of no width still needs an axis: widen it around its value.
std::pair<double, double> Widened(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {0.0, 1.0};
    if (high > low) return {low, high};
    // A tenth of the value on each side: 50 becomes 45 to 55, and 0 becomes -1 to 1.
    const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
    return {low - pad, high + pad};
}

TAxisTicks TicksOfStep(double low, double high, double step) {
    TAxisTicks ticks;
    ticks.Step = step;
    // The small tolerance absorbs division error: 0.3 / 0.1 comes out just below 3 and would
    // otherwise start one step too early.
    ticks.First = std::floor(low / step + 1e-9) * step;
    const double last = std::ceil(high / step - 1e-9) * step;
    ticks.Count = static_cast<int>(std::lround((last - ticks.First) / step)) + 1;
    return ticks;
}

}  // namespace

TAxisTicks NumberTicks(double low, double high, int maxTicks) {
    std::tie(low, high) = Widened(low, high);
    const double rough = (high - low) / std::max(1, maxTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * magnitude >= rough * (1 - 1e-9)) {
            step = factor * magnitude;
            break;
        }
    TAxisTicks ticks = TicksOfStep(low, high, step);
    // Rounding the ends out may add an interval or two: the next step then.
    if (ticks.Count - 1 > maxTicks && step < 10 * magnitude) {
        // For 0.5 to 10.5 with 10 intervals, step 1 spans 0 to 11, which is 11 intervals; step 2
        // spans 0 to 12 with 6.
        for (const double factor : {2.0, 2.5, 5.0, 10.0})
            if (factor * magnitude > step * (1 + 1e-9)) {
                ticks = TicksOfStep(low, high, factor * magnitude);
                if (ticks.Count - 1 <= maxTicks) break;
            }
    }
    return ticks;
}

TAxisTicks TimeTicks(double low, double high, int maxTicks) {
    std::tie(low, high) = Widened(low, high);
    static constexpr double Steps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                       600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    const double rough = (high - low) / std::max(1, maxTicks);
    for (const double step : Steps)
        if (step >= rough) return TicksOfStep(low, high, step);
    // Days: whole numbers of them.
    const TAxisTicks days = NumberTicks(low / SecondsPerDay, high / SecondsPerDay, maxTicks);
    // A step of 2.5 days becomes 3, so that ticks stay on multiples of a whole day.
    return TicksOfStep(low, high, std::max(1.0, std::ceil(days.Step)) * SecondsPerDay);
}

QString ClockTickLabel(const QDate& day0, double seconds, double step) {
    const auto whole = static_cast<qint64>(std::llround(seconds));
    // Rounds down for negative times too: -1 second is day -1 at 23:59:59, as addSecs needs a time
    // within the day.
    const qint64 days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(whole - days * 86400));
    return day0.addDays(days).toString(QStringLiteral("dd.MM.yyyy")) + u'\n' +
           time.toString(step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

int TickDecimals(double step) {
    if (!std::isfinite(step) || step <= 0) return 0;
    int decimals = 0;
    // Counts the shifts by ten until the step is whole: 0.25 goes to 2.5, then 25, which makes 2
    // decimals. Ten is the limit.
    for (double scaled = step; decimals < 10; ++decimals, scaled *= 10)
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
    return decimals;
}

}  // namespace velkor
