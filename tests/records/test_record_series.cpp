// A record's samples as the handover report draws them: samples without a
// value counted, first and last by time, lines in time order and thinned.

#include <gtest/gtest.h>

#include <algorithm>

#include "records/RecordSeries.h"

namespace velkor {
namespace {

TZaznamData At(const char* date, const char* time, const char* pressure, const char* flow) {
    return {0, date, time, pressure, flow};
}

bool SortedByX(const std::vector<QPointF>& line) {
    return std::is_sorted(line.begin(), line.end(),
                          [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
}

// A value that does not read, is missing or lies out of range is counted,
// breaks the line and stays out of the statistics.
TEST(RecordSeries, SamplesWithoutAValueAreCountedAndLeftOutOfTheMean) {
    const struct {
        const char* Name;
        const char* Pressure;
        const char* Flow;
    } bad[] = {
        {"no number", "12000", "abc"},
        {"empty", "", "300"},
        {"out of range", "12000", "-5"},
        {"both", "x", "y"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Name);
        const std::vector<TZaznamData> samples{
            At("08.12.2026", "09:00:00", "10000", "100"),
            At("08.12.2026", "09:00:01", c.Pressure, c.Flow),
            At("08.12.2026", "09:00:02", "14000", "200"),
        };
        const TRecordSeries series = RecordSeriesOf(samples, 1, 1);
        EXPECT_EQ(series.Samples, 3);
        EXPECT_EQ(series.WithoutValue, 1);
        const bool pressureBad = QString(c.Pressure) != "12000" && QString(c.Pressure) != "10000";
        const bool flowBad = QString(c.Flow) != "300";
        EXPECT_EQ(series.Pressure.Values, pressureBad ? 2 : 3);
        EXPECT_EQ(series.Flow.Values, flowBad ? 2 : 3);
        EXPECT_EQ(series.Pressure.Lines.size(), pressureBad ? 2u : 1u);
        EXPECT_DOUBLE_EQ(*series.Pressure.Mean, 12000);
        EXPECT_DOUBLE_EQ(*series.Flow.Mean, flowBad ? 150 : 200);
    }
}

TEST(RecordSeries, FirstAndLastAreByTimeAndLinesRunForward) {
    // Written out of order, across midnight.
    const std::vector<TZaznamData> samples{
        At("08.12.2026", "23:59:50", "3", "30"), At("09.12.2026", "00:00:10", "5", "50"),
        At("08.12.2026", "23:59:40", "2", "20"), At("09.12.2026", "00:00:00", "4", "40"),
        At("08.12.2026", "23:59:30", "1", "10"),
    };
    const TRecordSeries series = RecordSeriesOf(samples, 1, 2);
    EXPECT_TRUE(series.Clock);
    EXPECT_EQ(series.First, QDateTime(QDate(2026, 12, 8), QTime(23, 59, 30)));
    EXPECT_EQ(series.Last, QDateTime(QDate(2026, 12, 9), QTime(0, 0, 10)));
    ASSERT_EQ(series.Flow.Lines.size(), 1u);
    const std::vector<QPointF>& flow = series.Flow.Lines[0];
    ASSERT_EQ(flow.size(), 5u);
    EXPECT_TRUE(SortedByX(flow));
    EXPECT_EQ(flow.front(), QPointF(86370, 20));  // seconds from the first day's midnight
    EXPECT_EQ(flow.back(), QPointF(86410, 100));
    EXPECT_DOUBLE_EQ(*series.Pressure.Min, 1);
    EXPECT_DOUBLE_EQ(*series.Pressure.Max, 5);
}

// A sample without a readable stamp: no clock axis, samples by number in
// file order; first and last among those that read.
TEST(RecordSeries, AStampThatDoesNotReadGivesSampleNumbers) {
    const struct {
        const char* Date;
        const char* Time;
    } bad[] = {{"32.12.2026", "10:00:05"}, {"08.12.2026", "25:00:00"}, {"08.12.2026", "10:0x:05"},
               {"08.12.2026", "1:00:05"},  {"08.12.2026", ""},         {"", "10:00:05"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.Date) + " " + c.Time);
        const std::vector<TZaznamData> samples{
            At("08.12.2026", "10:00:00", "1", "1"),
            At(c.Date, c.Time, "2", "2"),
            At("08.12.2026", "09:00:00", "3", "3"),
        };
        const TRecordSeries series = RecordSeriesOf(samples, 1, 1);
        EXPECT_FALSE(series.Clock);
        EXPECT_EQ(series.First, QDateTime(QDate(2026, 12, 8), QTime(9, 0)));
        EXPECT_EQ(series.Last, QDateTime(QDate(2026, 12, 8), QTime(10, 0)));
        ASSERT_EQ(series.Pressure.Lines.size(), 1u);
        EXPECT_EQ(series.Pressure.Lines[0], (std::vector<QPointF>{{1, 1}, {2, 2}, {3, 3}}));
    }
}

TEST(RecordSeries, NoSamplesNoStatistics) {
    const TRecordSeries series = RecordSeriesOf({}, 1, 1);
    EXPECT_EQ(series.Samples, 0);
    EXPECT_FALSE(series.Clock);
    EXPECT_FALSE(series.First.isValid());
    EXPECT_FALSE(series.Flow.Mean);
    EXPECT_TRUE(series.Flow.Lines.empty());
}

// A long record keeps at most two points a column, its peak among them, and
// statistics over every sample.
TEST(RecordSeries, LongRecordsAreThinnedWithTheirPeaks) {
    std::vector<TZaznamData> samples;
    for (int i = 0; i < 21000; ++i) {
        const int t = 8 * 3600 + i;
        samples.push_back({0, QStringLiteral("08.12.2026"),
                           QTime(0, 0).addSecs(t).toString(QStringLiteral("HH:mm:ss")),
                           i == 12345 ? QStringLiteral("90000") : QStringLiteral("10000"),
                           QString::number(100 + i % 7)});
    }
    const TRecordSeries series = RecordSeriesOf(samples, 0.001, 1, 1000);
    ASSERT_EQ(series.Pressure.Lines.size(), 1u);
    const std::vector<QPointF>& line = series.Pressure.Lines[0];
    EXPECT_LE(line.size(), 2002u);  // the last sample opens a column of its own
    EXPECT_TRUE(SortedByX(line));
    EXPECT_NE(std::find(line.begin(), line.end(), QPointF(8 * 3600 + 12345, 90)), line.end());
    EXPECT_EQ(series.Pressure.Values, 21000);
    EXPECT_NEAR(*series.Pressure.Mean, 10000 + 80000.0 / 21000, 1e-6);
}

}  // namespace
}  // namespace velkor
