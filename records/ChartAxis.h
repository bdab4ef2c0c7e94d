#pragma once
// Where a chart's axis is ticked: at round numbers (1, 2, 2.5 or 5 times a
// power of ten) or at clock steps, so that the report's charts and the
// records window's charts label their axes alike.

#include <QDate>
#include <QString>

namespace velkor {

// Ticks that cover [low, high] with at most maxTicks intervals.
struct TAxisTicks {
    double First = 0;  // the lowest tick, at or below low
    double Step = 1;
    int Count = 0;  // ticks, First included
    double Last() const { return First + Step * (Count - 1); }
};
TAxisTicks NumberTicks(double low, double high, int maxTicks);
TAxisTicks TimeTicks(double low, double high, int maxTicks);

// The label of a clock tick `seconds` after the midnight that starts day0:
// its date, a line break, and its time of day (with seconds for steps below
// a minute), so that a record of minutes and one of days both read.
QString ClockTickLabel(const QDate& day0, double seconds, double step);

// The decimals a label needs to show every tick of the step exactly: 0.25
// needs two, 2.5 one, 50 none.
int TickDecimals(double step);

}  // namespace velkor
