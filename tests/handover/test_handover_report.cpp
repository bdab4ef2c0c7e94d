// The handover report read back from its PDF with poppler: its texts in
// English and Czech, the branch table across its page boundaries, the page
// numbers and size, and saves that fail or stop without touching the old file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>

#include "tests/handover/HandoverFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/units/LocaleScope.h"

namespace velkor {
namespace {

QString PathOf(const test::TempDir& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class HandoverReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureGuiApplication();
        if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) missing";
        test::FillValves(valves);
    }

    // The report of a site of `branches` branches and the records, read back.
    QStringList Written(int branches, std::vector<THandoverRecord> records = {}) {
        project = test::SiteProject(codec, branches);
        THandoverInput input(*project, codec, valves);
        input.Units.FlowUnit = 5;      // l/h
        input.Units.PressureUnit = 2;  // kPa
        input.Engineer = QStringLiteral("Jana Horáková");
        input.Company = QStringLiteral("Hydronika Brno s.r.o.");
        input.ReportTime = QDateTime(QDate(2026, 12, 15), QTime(14, 5));
        input.Records = std::move(records);
        pages = HandoverPageCount(input, HandoverPageSize());
        TFailure error;
        EXPECT_TRUE(WriteHandoverReport(input, pdf, error)) << TerminalMessage(error).toStdString();
        const auto info = test::ReadPdfInfo(pdf);
        EXPECT_TRUE(info);
        if (info) {
            EXPECT_EQ(info->Pages, pages);
            pageSize = info->PageSize;
        }
        return test::PdfPages(pdf).value_or(QStringList());
    }

    test::TempDir dir;
    const QString pdf = PathOf(dir, "handover.pdf");
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    std::unique_ptr<TProject> project;
    int pages = 0;
    QString pageSize;
};

// The table rows of a page: branch number and the line after the name.
std::map<int, QString> RowsOf(const QString& page) {
    static const QRegularExpression row(R"(^\s*(\d+)\s+Riser \d+ fl \d+\s+(.*)$)");
    std::map<int, QString> rows;
    for (const QString& line : page.split('\n'))
        if (const auto m = row.match(line); m.hasMatch())
            rows[m.captured(1).toInt()] = m.captured(2);
    return rows;
}

int NumbersIn(const QString& text) {
    static const QRegularExpression number(R"((?:^|\s)-?\d+(?:[.,]\d+)?(?=\s|$))");
    int count = 0;
    for (auto it = number.globalMatch(text); it.hasNext(); it.next()) ++count;
    return count;
}

TEST_F(HandoverReportTest, EnglishReportReadsBackPageByPage) {
    const test::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QStringList text = Written(20, {test::SiteRecord("Riser A", 2100)});
    ASSERT_EQ(text.size(), 3);  // first page, one table page, one record
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(pageSize.contains("A4")) << pageSize.toStdString();

    const QString& first = text[0];
    for (const char* expected :
         {"Commissioning report", "Office Quay 4", "8.12.2026 16:45", "15/12/2026 14:05",
          "-10 % to +10 %", "l/h, kPa", "Jana Horáková", "Hydronika Brno s.r.o.", "Summary",
          "Not balanced", "Within tolerance", "Flow too high", "Flow too low", "Not measured",
          "No design flow", "Largest deviations", "Signature", "Page 1 of 3"})
        EXPECT_TRUE(first.contains(expected)) << expected;
    // The largest deviation first: branch 7 (117.5 %).
    EXPECT_TRUE(first.contains(
        QRegularExpression(R"(\b7\s+Riser 2 fl 1\s+345\.0\s+405\.4\s+117\.5\s+\+17\.5)")))
        << first.toStdString();

    const QString& table = text[1];
    EXPECT_TRUE(table.contains("Branches"));
    EXPECT_TRUE(table.contains("Page 2 of 3"));
    const auto rows = RowsOf(table);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_TRUE(rows.at(1).contains(QRegularExpression(
        R"(Corlatek Clara DN15\s+1\.00\s+2\.00\s+120\.0\s+84\.0\s+120\.5\s+12\.0\s+100\.4\s+.\s*Within tolerance)")))
        << rows.at(1).toStdString();
    // Branch 11 was not measured: its final values are empty, no unit, no dashes.
    EXPECT_TRUE(rows.at(11).contains("Not measured"));
    EXPECT_EQ(NumbersIn(rows.at(11)), 4) << rows.at(11).toStdString();  // presettings, 2 flows
    EXPECT_FALSE(table.contains("-----"));
    EXPECT_TRUE(rows.at(6).contains("None"));  // the instrument's "no presetting"

    const QString& record = text[2];
    for (const char* expected : {"Record: Riser A", "Corlatek", "Clara DN25", "Ethylenglykol 30 %",
                                 "45 °C", "08.12.2026 09:00:00", "08.12.2026 09:34:59", "2100",
                                 "Minimum", "Mean", "Maximum", "Pressure [kPa]", "Flow [l/h]",
                                 "Pressure chart", "Flow chart", "Time", "09:10", "Page 3 of 3"})
        EXPECT_TRUE(record.contains(expected)) << expected;
}

TEST_F(HandoverReportTest, CzechReportInCzechWordsAndNumbers) {
    const test::LocaleScope locale(QLocale(QLocale::Czech, QLocale::Czechia));
    const auto languages = test::ShippedLanguages(PathOf(dir, "") + "/", 1);
    const TCatalogScope scope(*languages);
    const QStringList text = Written(20, {test::SiteRecord("Riser A", 300)});
    ASSERT_EQ(text.size(), 3);
    EXPECT_TRUE(pageSize.contains("A4"));
    for (const char* expected :
         {"Protokol o uvedení do provozu", "Datum protokolu", "Toleranční pásmo", "-10 % do +10 %",
          "Souhrn", "Nevyregulováno", "V toleranci", "Neměřeno", "Největší odchylky", "Podpis",
          "Strana 1 z 3"})
        EXPECT_TRUE(text[0].contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(text[1].contains(QStringLiteral("Větve")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Strana 2 z 3")));
    EXPECT_TRUE(RowsOf(text[1]).at(1).contains(QRegularExpression(
        R"(1,00\s+2,00\s+120,0\s+84,0\s+120,5\s+12,0\s+100,4\s+.\s*V toleranci)")));
    for (const char* expected :
         {"Záznam: Riser A", "Průměr", "Tlak [kPa]", "Průtok [l/h]", "Strana 3 z 3"})
        EXPECT_TRUE(text[2].contains(QString::fromUtf8(expected))) << expected;
}

// Each page boundary of the table: heads repeated, no row lost or doubled.
TEST_F(HandoverReportTest, BranchTableAcrossItsPages) {
    const test::LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    const int branches = 80;
    const QStringList text = Written(branches);
    ASSERT_GE(text.size(), 4) << "80 branches fill more than two table pages";
    ASSERT_EQ(text.size(), pages);
    std::map<int, int> seen;
    int previousLast = 0;
    for (int p = 1; p < text.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = text[p];
        EXPECT_TRUE(page.contains("Verdict"));
        EXPECT_TRUE(page.contains("Final flow"));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
        EXPECT_EQ(page.contains("Branches\n"), p == 1) << "the section heading only once";
        const auto rows = RowsOf(page);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.begin()->first, previousLast + 1) << "the page goes on where the last ended";
        previousLast = rows.rbegin()->first;
        for (const auto& [number, row] : rows) ++seen[number];
    }
    EXPECT_EQ(previousLast, branches);
    for (int b = 1; b <= branches; ++b) EXPECT_EQ(seen[b], 1) << "branch " << b;
}

TEST_F(HandoverReportTest, LetterWhereTheLocaleMeasuresInUsUnits) {
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::English, QLocale::UnitedStates)),
              QPageSize::Letter);
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::English, QLocale::UnitedKingdom)), QPageSize::A4);
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::Czech, QLocale::Czechia)), QPageSize::A4);
    const test::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList text = Written(3);
    EXPECT_TRUE(pageSize.contains("letter")) << pageSize.toStdString();
    EXPECT_TRUE(text.value(0).contains("12/15/2026")) << "the year in full";
}

TEST_F(HandoverReportTest, ProjectWithoutBranchesStillHasItsTableHeads) {
    const QStringList text = Written(0);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[0].contains("Incomplete"));
    EXPECT_TRUE(text[1].contains("Verdict"));
    EXPECT_TRUE(RowsOf(text[1]).empty());
}

// The disk fails at each step of the save; the old report stays whole.
TEST_F(HandoverReportTest, FailedSaveKeepsTheOldFile) {
    project = test::SiteProject(codec, 12);
    THandoverInput input(*project, codec, valves);
    const QByteArray old = "the report handed over last week";
    const struct {
        const char* Name;
        TSaveFault Fault;
        FileErrorCode Code;
    } cases[] = {
        {"disk full midway", {2000, false, ENOSPC}, FileErrorCode::DiskFull},
        {"write refused", {0, false, EIO}, FileErrorCode::WriteFailed},
        {"sync failing", {-1, false, EIO, true}, FileErrorCode::WriteFailed},
        {"rename refused", {-1, true, EACCES}, FileErrorCode::AccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(pdf);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        TFailure error;
        EXPECT_FALSE(WriteHandoverReport(input, pdf, error, nullptr, c.Fault));
        EXPECT_EQ(error.Code, c.Code);
        EXPECT_EQ(error.Path, pdf);
        EXPECT_EQ(Contents(pdf), old);
        EXPECT_EQ(QDir(PathOf(dir, "")).entryList(QDir::Files), QStringList{"handover.pdf"});
    }
    // The system call itself failing, below every buffer.
    TFailure error;
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteHandoverReport(input, pdf, error));
    }
    EXPECT_TRUE(error.Failed());
    EXPECT_EQ(Contents(pdf), old);
}

class StoppingHost : public TOperationHost {
  public:
    explicit StoppingHost(int stopAfterTurns) : stopAfter_(stopAfterTurns) {}
    void ShowStatus(const QString&, StatusKind) override {}
    void ShowProgress(int percent) override { progress.push_back(percent); }
    void ProcessEvents() override { ++turns; }
    bool StopRequested() const override { return stopAfter_ >= 0 && turns >= stopAfter_; }
    std::vector<int> progress;
    int turns = 0;

  private:
    int stopAfter_;
};

TEST_F(HandoverReportTest, ProgressEveryPageAndAStopWritesNothing) {
    project = test::SiteProject(codec, 80);
    THandoverInput input(*project, codec, valves);
    input.Records.push_back(test::SiteRecord("Riser A", 50));
    const int total = HandoverPageCount(input, HandoverPageSize());
    TFailure error;
    StoppingHost host(-1);
    ASSERT_TRUE(WriteHandoverReport(input, pdf, error, &host));
    EXPECT_EQ(host.turns, total);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
    EXPECT_EQ(host.progress.back(), 100);

    const QByteArray old = Contents(pdf);
    StoppingHost stopping(2);
    EXPECT_THROW(WriteHandoverReport(input, pdf, error, &stopping), OperationStopped);
    EXPECT_EQ(stopping.turns, 2);
    EXPECT_EQ(Contents(pdf), old);
}

}  // namespace
}  // namespace velkor
