// Reports built from what a record file brings: no line holds more than a
// page shows, however long the file's texts.

#include <gtest/gtest.h>

#include <QFile>

#include "output/Report.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "records/RecordsReport.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

// Checks that report lines keep to ReportLineWidth however long the texts are that fill them. The
// first test runs several ways of filling a line, each on a fresh TReport, and looks at the one
// line that results. Labels and cells gather until FlushReportLine ends the line, while
// AddReportLine needs no flush. The second test takes the whole path: it writes a record file with
// huge texts, reads it into a TRecordStore and builds the records report from that.
TEST(ReportLines, NoLineHoldsMoreThanAPageShows) {
    const QString longText(500, u'x');
    const struct {
        const char* name;
        void (*build)(TReport&, const QString&);
    } cases[] = {{"report line", [](TReport& r, const QString& t) { r.AddReportLine(t); }},
                 {"left cell",
                  [](TReport& r, const QString& t) {
                      r.AddLabel("Description");
                      r.AddCellLeft(t);
                      r.FlushReportLine();
                  }},
                 {"right cells",
                  [](TReport& r, const QString& t) {
                      // Each cell is short, but five of 30 characters ask for 150 in one line, so
                      // the limit must hold for the sum as well.
                      for (int i = 0; i < 5; ++i) r.AddCellRight(t.left(30));
                      r.FlushReportLine();
                  }},
                 {"long label", [](TReport& r, const QString& t) {
                      r.AddLabel(t);
                      r.AddCellLeft("value");
                      r.FlushReportLine();
                  }}};
    for (const auto& c : cases) {
        TReport report;
        c.build(report, longText);
        ASSERT_EQ(report.Lines().size(), 1) << c.name;
        EXPECT_EQ(report.Lines()[0].size(), ReportLineWidth) << c.name;
    }
    // The longest line the reports build stays whole.
    TReport report;
    report.AddLabel("Initial flow");
    // Each cell takes a field of 18: the 10 characters of the text and 8 spaces, as the expected
    // text below shows.
    for (int i = 0; i < 4; ++i) report.AddCellLeft("1234.5 l/h");
    report.FlushReportLine();
    EXPECT_EQ(report.Lines()[0].size(), ReportLineWidth);
    EXPECT_TRUE(report.Lines()[0].contains("1234.5 l/h        1234.5 l/h"));
}

// A record file with a description of a million characters: every page
// repeats the header, which made a report of hundreds of megabytes.
TEST(RecordsReportOfAFile, LongTextsAreCutToTheirFields) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "long.r780").string());
    const QString longText(1000000, u'D');
    QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Record>\n\t<Description>") +
        longText + "</Description>\n\t<Valve_Manufacturer>" + longText.left(5000) +
        "</Valve_Manufacturer>\n\t<Items>\n";
    for (int i = 0; i < 200; ++i)
        document += "\t\t<Item>\n\t\t\t<Date>01.01.2026</Date>\n\t\t\t<Time>" + longText.left(900) +
                    "</Time>\n\t\t\t<Pressure>1</Pressure>\n\t\t\t<Flow>2</Flow>\n\t\t</Item>\n";
    document += "\t</Items>\n</Record>\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xFE");
    // The size is doubled because a UTF-16 unit takes two bytes; the mark written before it
    // announces the low byte first.
    file.write(reinterpret_cast<const char*>(document.utf16()), document.size() * 2);
    file.close();

    TRecordStore store;
    ASSERT_FALSE(ReadRecordFile(store, path).Failed());
    TReport report;
    BuildRecordsReport(report, store.CurrentHeader, RecordTableRows(store, 0, 0));
    EXPECT_EQ(report.PageCount(), 4);
    qsizetype characters = 0;
    for (const QString& line : report.Lines()) {
        EXPECT_LE(line.size(), ReportLineWidth);
        characters += line.size();
    }
    // Uncut, the 200 times of 900 characters alone would make 180,000 characters, and a single
    // description a million.
    EXPECT_LT(characters, 30000);
    EXPECT_TRUE(
        report.Lines().contains("Description          : " + QString(16, u'D') + QString(2, u' ')));
}

}  // namespace
}  // namespace velkor
