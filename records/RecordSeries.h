#pragma once
// A record's samples as a report draws them: the lowest, mean and highest
// pressure and flow, the samples that have no value, the first and last
// sample by time, and both quantities as lines over time, thinned to what a
// page can show. Built in one pass and kept instead of the samples, so that
// a report over many long records holds one record's samples at a time.

#include <QDateTime>
#include <QPointF>
#include <optional>
#include <vector>

#include "records/Records.h"

namespace velkor {

// One quantity: lines in display units (a sample without a value breaks the
// line), and its statistics in internal units over the samples that have one.
struct TQuantitySeries {
    std::vector<std::vector<QPointF>> Lines;
    std::optional<double> Min, Max, Mean;
    int Values = 0;
};

struct TRecordSeries {
    int Samples = 0;
    // Samples whose pressure or flow is missing, unreadable or out of range.
    int WithoutValue = 0;
    // x is seconds from the midnight before the earliest sample, the samples
    // in time order, when every sample has a date and time; otherwise x is
    // the sample's number in the file.
    bool Clock = false;
    QDate Day0;
    // The samples' extent on that axis (0 and 0 without samples).
    double X0 = 0, X1 = 0;
    // The earliest and latest sample by time (invalid when none reads as a
    // date and time).
    QDateTime First, Last;
    TQuantitySeries Pressure, Flow;
};

// The series of the samples, values in the display units of the factors;
// each line kept to at most two points a column of `columns` across the
// record's time.
TRecordSeries RecordSeriesOf(const std::vector<TZaznamData>& samples, double pressureFactor,
                             double flowFactor, int columns = 4096);

// The series of the store's current record, every point kept: what the
// records window's charts show.
TRecordSeries CurrentRecordSeries(const TRecordStore& store, double pressureFactor,
                                  double flowFactor);

// At most two points (the lowest and the highest, in their order) for each
// of `columns` equal slices of [x0, x1]: a line drawn from them looks the
// same as one through every point, peaks included. Points must be sorted by x.
std::vector<QPointF> ThinToColumns(const std::vector<QPointF>& points, double x0, double x1,
                                   int columns);

}  // namespace velkor
