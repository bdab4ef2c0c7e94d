// PrintReport: where the lines land on the page, and PDF files that are
// written whole or not at all.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "output/PrintReport.h"
#include "tests/print/PdfText.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/units/QStringPrinter.h"

namespace velkor::test {
namespace {

struct GeometryCase {
    const char* name;
    int dpiX, dpiY, pageHeight;
    TPageMargins margins;
    TReportGeometry expected;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, SeventyFiveLinesBetweenTheMargins) {
    const GeometryCase& c = GetParam();
    const TReportGeometry g = ReportGeometry(c.dpiX, c.dpiY, c.pageHeight, c.margins);
    EXPECT_EQ(g.Step, c.expected.Step);
    EXPECT_EQ(g.FontPoints, c.expected.FontPoints);
    EXPECT_EQ(g.X, c.expected.X);
    EXPECT_EQ(g.Y0, c.expected.Y0);
}

// A4 is 7016 dots high at 600 dpi. With Left 20 the text starts 10 mm in
// (236 dots), with Top 25 at 25 mm (590 dots); 75 lines share the height
// less 50 mm. On a device of unequal resolutions the left offset follows
// the vertical one and the top margin the horizontal one.
INSTANTIATE_TEST_SUITE_P(
    Devices, GeometryTest,
    ::testing::Values(
        GeometryCase{"A4At600Dpi", 600, 600, 7016, {20, 25, 25, 25}, {77, 9, 236, 590}},
        GeometryCase{"NoMargins", 600, 600, 7016, {0, 0, 0, 0}, {93, 10, 0, 0}},
        GeometryCase{"UnequalResolutions", 300, 600, 3508, {25, 25, 25, 25}, {38, 4, 295, 295}}),
    [](const auto& info) { return std::string(info.param.name); });

class PdfTest : public ::testing::Test {
  protected:
    TempDir dir;
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    QStringList Files() const {
        return QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::Files);
    }
};

TEST_F(PdfTest, LinesPitchOffsetAndPages) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList lines{"A1", "A2", "", "A4", "\f", "", "B2", "\f", "", "C2"};
    const TPageMargins margins{20, 25, 25, 25};
    ASSERT_FALSE(PrintReportToPdf(lines, Path("r.pdf"), margins).Failed());
    const auto pdf = ReadPdfText(Path("r.pdf"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pages, 3);
    const PdfWord *a1 = pdf->Find("A1"), *a2 = pdf->Find("A2"), *a4 = pdf->Find("A4"),
                  *b2 = pdf->Find("B2"), *c2 = pdf->Find("C2");
    ASSERT_TRUE(a1 && a2 && a4 && b2 && c2);
    EXPECT_EQ(pdf->words.size(), 5u);  // the form-feed lines print nothing

    constexpr double PointsPerMm = 72.0 / 25.4;
    const double pitch = a2->yMin - a1->yMin;
    const double between = pdf->pageHeight - 50 * PointsPerMm;
    EXPECT_NEAR(pitch, between / 75, 72.0 / 600);       // within one dot
    EXPECT_NEAR(a4->yMin - a1->yMin, 3 * pitch, 0.01);  // empty lines advance too
    EXPECT_NEAR(a1->xMin, 10 * PointsPerMm, 0.2);       // half the left margin
    EXPECT_NEAR(a1->yMin, 25 * PointsPerMm, 1.0);       // the top of the first line
    // Behind each break the empty line is the first of the new page.
    EXPECT_EQ(b2->page, 1);
    EXPECT_EQ(c2->page, 2);
    EXPECT_NEAR(b2->yMin, a2->yMin, 0.01);
    EXPECT_NEAR(c2->yMin, a2->yMin, 0.01);
}

TEST_F(PdfTest, FailedWriteLeavesNoHalfFile) {
    const QStringList lines(200, QString(90, 'x'));
    // A folder that does not exist: nothing is written.
    EXPECT_TRUE(PrintReportToPdf(lines, Path("missing/r.pdf"), {}).Failed());
    EXPECT_FALSE(QFile::exists(Path("missing/r.pdf")));

    // A full disk: the earlier file stays as it was, no temporary is left.
    QFile old(Path("r.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    TFailure error;
    {
        const FileSizeLimit limit(4000);
        error = PrintReportToPdf(lines, Path("r.pdf"), {});
    }
    EXPECT_TRUE(error.Failed());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier");
    EXPECT_EQ(Files(), QStringList{"r.pdf"});
}

}  // namespace
}  // namespace velkor::test
