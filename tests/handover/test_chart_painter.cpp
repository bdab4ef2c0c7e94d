// The chart painter's axes and thinning: ticks that cover the data at round
// steps, and a long record thinned to the page's resolution with its peaks.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "handover/ChartPainter.h"
#include "tests/handover/HandoverFixture.h"

namespace velkor {
namespace {

// Checks the chart code from the numbers up to a drawn page. NumberTicks, TimeTicks and
// TickDecimals are compared with worked axes, ThinToColumns gets a long wave with two spikes, and
// DrawChart puts the same wave on a PDF whose size and labels are then looked at. The thinning and
// drawing tests share the points made by Samples; the tick tests need no application or file.
TEST(ChartTicks, CoverTheRangeAtRoundSteps) {
    const struct {
        const char* Name;
        bool Time;
        double Low, High;
        double Step, First, Last;
    } cases[] = {
        {"kPa", false, 11.3, 13.7, 0.5, 11.0, 14.0},
        {"l/h", false, 380.2, 461.9, 20, 380, 480},
        {"single value", false, 5, 5, 0.2, 4.4, 5.6},
        {"zero only", false, 0, 0, 0.5, -1, 1},
        {"negative", false, -180, -20, 50, -200, 0},
        {"35 minutes", true, 32400, 34499, 300, 32400, 34500},
        {"six hours", true, 32400, 53390, 3600, 32400, 54000},
        {"seconds", true, 100, 130, 5, 100, 130},
        {"two weeks", true, 0, 14 * 86400.0, 2 * 86400.0, 0, 14 * 86400.0},
        {"a quarter step", false, 11.13, 12.62, 0.25, 11.0, 12.75},
        {"2.5 l/h", false, 0, 17, 2.5, 0, 17.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Time cases count in seconds: 32400 to 34499 is 09:00:00 to 09:34:59, and steps of 300
        // end at 34500, which makes 8 ticks. A range of no width is widened, so 5 to 5 becomes 4.4
        // to 5.6.
        const TAxisTicks ticks =
            c.Time ? TimeTicks(c.Low, c.High, 7) : NumberTicks(c.Low, c.High, 7);
        EXPECT_DOUBLE_EQ(ticks.Step, c.Step);
        EXPECT_NEAR(ticks.First, c.First, 1e-9);
        EXPECT_NEAR(ticks.Last(), c.Last, 1e-9);
        EXPECT_LE(ticks.Count, 8 + 1);
    }
}

// A label shows its tick exactly: 0.25 is not "0.3".
TEST(ChartTicks, LabelsHaveTheDecimalsOfTheirStep) {
    const struct {
        double Step;
        int Decimals;
    } cases[] = {{50, 0}, {2.5, 1}, {1, 0}, {0.5, 1}, {0.25, 2}, {0.2, 1}, {0.025, 3}, {1e-4, 4}};
    // The decimals follow the last digit of the step and not its size: 0.2 needs one, 0.25 needs
    // two.
    for (const auto& c : cases) EXPECT_EQ(TickDecimals(c.Step), c.Decimals) << c.Step;
}

// The wave stays within 100 either way, so the two spikes stand out. They are set by index, so
// count must be above 12345.
std::vector<QPointF> Samples(int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) points.push_back({double(i), std::sin(i / 300.0) * 100});
    points[12345].setY(400);  // one spike
    points[777].setY(-250);
    return points;
}

TEST(ChartThinning, KeepsEachColumnsExtremesInOrder) {
    const std::vector<QPointF> points = Samples(21000);
    const int columns = 1000;
    const std::vector<QPointF> thinned = ThinToColumns(points, 0, 21000, columns);
    // 21 points fall into each of the 1000 columns. Lowest and highest of each make at most 2000
    // points, and at least one per column makes 1000.
    EXPECT_LE(thinned.size(), 2u * columns);
    EXPECT_GE(thinned.size(), std::size_t(columns));
    EXPECT_TRUE(std::is_sorted(thinned.begin(), thinned.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    const auto has = [&](double x, double y) {
        return std::find(thinned.begin(), thinned.end(), QPointF(x, y)) != thinned.end();
    };
    EXPECT_TRUE(has(12345, 400)) << "the spike survives";
    EXPECT_TRUE(has(777, -250));
    // Fewer points than columns stay as they are.
    const std::vector<QPointF> few = Samples(21000);
    // 500 points for 1000 columns need no thinning. They are cut from a full set because Samples
    // writes its spikes at fixed indexes.
    EXPECT_EQ(ThinToColumns({few.begin(), few.begin() + 500}, 0, 500, columns).size(), 500u);
}

TEST(ChartPainting, LongRecordStaysSmallAndDrawsItsLabels) {
    test::EnsureGuiApplication();
    TChart chart;
    chart.Title = "Pressure chart";
    chart.XCaption = "Sample";
    chart.YCaption = "Pressure [kPa]";
    chart.Lines = {Samples(21000)};
    QByteArray pdf;
    {
        // The inner block ends painter, writer and buffer in that order, which completes the PDF
        // before its size is taken.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        QPainter painter(&writer);
        DrawChart(painter, QRectF(500, 500, 4000, 2000), 600 / 25.4, chart);
    }
    // 2000 dots wide: at most about 2000 points, each a few bytes compressed.
    EXPECT_LT(pdf.size(), 120 * 1024);
    const QString path = QDir::temp().filePath("velkor-chart-test.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    if (test::HavePoppler()) {
        const auto text = test::PdfPages(path);
        ASSERT_TRUE(text);
        // The outermost ticks lie beyond the data: -400 below the spike of -250, and 25000 past
        // the last sample at 20999.
        for (const char* label : {"Pressure chart", "Pressure [kPa]", "Sample", "-400", "25000"})
            EXPECT_TRUE(text->join("").contains(label)) << label;
    }
    QFile::remove(path);
}

}  // namespace
}  // namespace velkor
