// The handover report read back from its PDF with poppler: its texts in
// English and Czech, the branch table across its page boundaries, the page
// numbers and size, and saves that fail or stop without touching the old file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <map>

#include "records/RecordFile.h"
#include "tests/handover/HandoverFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/units/LocaleScope.h"

namespace velkor {
namespace {

// Checks handover reports by writing them and reading the PDF back with pdfinfo and pdftotext.
// Written builds the input, counts its pages, writes the file and returns the text page by page,
// leaving page count and paper size in the fixture. Page 0 is the summary, the branch table
// follows, and each record comes after it. A locale or catalog scope has to be in place before
// Written is called. Tests of failed or stopped saves build their input themselves and compare the
// old file byte for byte.
QString PathOf(const test::TempDir& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
}

// A file that cannot be opened yields a text of its own, so a lost report cannot pass for an empty
// one, and the failed comparison shows what happened.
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

    // The report of a site of `branches` branches and the records, read back;
    // adjust changes the input before it is written.
    QStringList Written(int branches, std::vector<THandoverRecord> records = {},
                        const std::function<void(THandoverInput&)>& adjust = {}) {
        // A project with the wanted number of branches is kept, so a test can change its branches
        // first and then call Written with the same count. Another count replaces the project, and
        // the changes with it.
        if (!project || BranchCount(*project) != branches)
            project = test::SiteProject(codec, branches);
        THandoverInput input(*project, codec, valves);
        input.Units.FlowUnit = 5;      // l/h
        input.Units.PressureUnit = 2;  // kPa
        input.Engineer = QStringLiteral("Jana Horáková");
        input.Company = QStringLiteral("Hydronika Brno s.r.o.");
        input.ReportTime = QDateTime(QDate(2026, 12, 15), QTime(14, 5));
        input.Records = std::move(records);
        // Runs after the defaults, so it can override them, and before the pages are counted, so
        // the count matches what is written.
        if (adjust) adjust(input);
        pages = HandoverPageCount(input, HandoverPageSize());
        const TResult<> written = WriteHandoverReport(input, pdf);
        EXPECT_TRUE(written.Ok())
            << (written.Failed() ? TerminalMessage(written.Failure()) : "").toStdString();
        const auto info = test::ReadPdfInfo(pdf);
        EXPECT_TRUE(info);
        // A function that returns a value cannot use ASSERT, so a missing info is reported above
        // and only its use is skipped here.
        if (info) {
            EXPECT_EQ(info->Pages, pages);
            pageSize = info->PageSize;
        }
        // A PDF that cannot be read gives an empty list, which the callers meet as a wrong page
        // count or, through value(0), as an empty text.
        return test::PdfPages(pdf).value_or(QStringList());
    }

    test::TempDir dir;
    // Built from dir, which must therefore be declared first; in the same way codec comes before
    // valves.
    const QString pdf = PathOf(dir, "handover.pdf");
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    std::unique_ptr<TProject> project;
    int pages = 0;
    QString pageSize;
};

// The table rows of a page: branch number and the line after the name.
std::map<int, QString> RowsOf(const QString& page) {
    // Matches the names SiteProject gives, such as "7   Riser 2 fl 1   345.0 ...", and captures
    // what follows the name. The rows of the largest deviations on the first page have the same
    // form, so callers choose which pages they pass.
    static const QRegularExpression row(R"(^\s*(\d+)\s+Riser \d+ fl \d+\s+(.*)$)");
    std::map<int, QString> rows;
    for (const QString& line : page.split('\n'))
        if (const auto m = row.match(line); m.hasMatch())
            rows[m.captured(1).toInt()] = m.captured(2);
    return rows;
}

// Counts numbers that stand alone between blanks, so the 20 in "DN20" does not count. The blank
// after a number is only looked at and not consumed, so it can also lead in the next one.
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

    // Branch 7 is i = 6 in FillBranch: design 120 + 37.5 * 6 = 345, final flow 117.5 % of it,
    // 405.4. Branch 17 has the same percentage in the table but no design flow, so it does not
    // compete for the first place.
    const QString& first = text[0];
    for (const char* expected :
         {"Commissioning report", "Office Quay 4", "08/12/2026 16:45", "15/12/2026 14:05",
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
    // Fatal, because at() below throws when a row is missing.
    ASSERT_EQ(rows.size(), 20u);
    // Branch 1 is i = 0: design flow 120, initial flow 70 % of it or 84, final flow 100.4 % or
    // 120.48, shown as 120.5, and a final pressure of 12000 shown as 12.0 kPa.
    EXPECT_TRUE(rows.at(1).contains(QRegularExpression(
        R"(Corlatek Clara DN15\s+1\.00\s+2\.00\s+120\.0\s+84\.0\s+120\.5\s+12\.0\s+100\.4\s+.\s*Within tolerance)")))
        << rows.at(1).toStdString();
    // Branch 11 was not measured: its final values are empty, no unit, no dashes.
    EXPECT_TRUE(rows.at(11).contains("Not measured"));
    // Its valve is Clara DN20, whose digits do not stand alone, so the four numbers are 2.00,
    // 2.00, 157.5 and 133.9. A fifth would be a final value or a ratio that was never measured.
    EXPECT_EQ(NumbersIn(rows.at(11)), 4) << rows.at(11).toStdString();  // presettings, 2 flows
    EXPECT_FALSE(table.contains("-----"));
    EXPECT_TRUE(rows.at(6).contains("None"));  // the instrument's "no presetting"

    const QString& record = text[2];
    // 2100 samples one second apart run from 09:00:00 to 09:34:59. The label 09:10 comes from the
    // time axis of the charts, not from the figures above them.
    for (const char* expected : {"Record: Riser A", "Corlatek", "Clara DN25", "Ethylenglykol 30 %",
                                 "45 °C", "08/12/2026 09:00:00", "08/12/2026 09:34:59", "2100",
                                 "Minimum", "Mean", "Maximum", "Pressure [kPa]", "Flow [l/h]",
                                 "Pressure chart", "Flow chart", "Time", "09:10", "Page 3 of 3"})
        EXPECT_TRUE(record.contains(expected)) << expected;
}

TEST_F(HandoverReportTest, CzechReportInCzechWordsAndNumbers) {
    const test::LocaleScope locale(QLocale(QLocale::Czech, QLocale::Czechia));
    // Declared before the scope that refers to it, so the catalog outlives the scope.
    // ShippedLanguages joins folder and file name directly, hence the slash.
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
    // The same figures for branch 1 as in the English report, now with decimal commas.
    EXPECT_TRUE(RowsOf(text[1]).at(1).contains(QRegularExpression(
        R"(1,00\s+2,00\s+120,0\s+84,0\s+120,5\s+12,0\s+100,4\s+.\s*V toleranci)")));
    for (const char* expected :
         {"Záznam: Riser A", "Průměr", "Tlak [kPa]", "Průtok [l/h]", "Strana 3 z 3"})
        EXPECT_TRUE(text[2].contains(QString::fromUtf8(expected))) << expected;
}

// Each page boundary of the table: heads repeated, no row lost or doubled.
TEST_F(HandoverReportTest, BranchTableAcrossItsPages) {
    // Only the locale is German. No catalog is loaded, so the heads looked for below stay English.
    const test::LocaleScope locale(QLocale(QLocale::German, QLocale::Germany));
    const int branches = 80;
    const QStringList text = Written(branches);
    ASSERT_GE(text.size(), 4) << "80 branches fill more than two table pages";
    ASSERT_EQ(text.size(), pages);
    std::map<int, int> seen;
    int previousLast = 0;
    // Starts at the second page, because the deviations on the first would match as table rows. No
    // records are given, so all pages from here on belong to the table.
    for (int p = 1; p < text.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = text[p];
        EXPECT_TRUE(page.contains("Verdict"));
        EXPECT_TRUE(page.contains("Final flow"));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
        EXPECT_EQ(page.contains("Branches\n"), p == 1) << "the section heading only once";
        const auto rows = RowsOf(page);
        ASSERT_FALSE(rows.empty());
        // The map is sorted by branch number, so its first and last entries are the page's lowest
        // and highest branch. Starting from 0, the first table page has to begin with branch 1.
        EXPECT_EQ(rows.begin()->first, previousLast + 1) << "the page goes on where the last ended";
        previousLast = rows.rbegin()->first;
        for (const auto& [number, row] : rows) ++seen[number];
    }
    EXPECT_EQ(previousLast, branches);
    // The loop above compares only the ends of each page; this finds a branch missing in the
    // middle or repeated on another page.
    for (int b = 1; b <= branches; ++b) EXPECT_EQ(seen[b], 1) << "branch " << b;
}

TEST_F(HandoverReportTest, LetterWhereTheLocaleMeasuresInUsUnits) {
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::English, QLocale::UnitedStates)),
              QPageSize::Letter);
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::English, QLocale::UnitedKingdom)), QPageSize::A4);
    EXPECT_EQ(HandoverPageSize(QLocale(QLocale::Czech, QLocale::Czechia)), QPageSize::A4);
    // The calls above pass a locale. From here on the default locale decides, since Written asks
    // for the page size without one.
    const test::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList text = Written(3);
    EXPECT_TRUE(pageSize.contains("letter")) << pageSize.toStdString();
    EXPECT_TRUE(text.value(0).contains("12/15/2026")) << "the year in full";
}

TEST_F(HandoverReportTest, ProjectWithoutBranchesStillHasItsTableHeads) {
    // Even with no rows the table takes a page of its own, so the report has two pages.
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
        // As the cases use it: the bytes written before the failure, with -1 for none, whether the
        // rename fails, the error number, and whether the sync fails. The error number decides the
        // expected code, so ENOSPC becomes DiskFull.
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
        // Each case starts from a freshly written old report, so a case that damages the file
        // cannot affect the next one.
        QFile::remove(pdf);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        const TResult<> written = WriteHandoverReport(input, pdf, nullptr, c.Fault);
        ASSERT_TRUE(written.Failed());
        EXPECT_EQ(written.Failure().Code, c.Code);
        // The failure names the report the user asked for, not a temporary file used on the way.
        EXPECT_EQ(written.Failure().Path, pdf);
        EXPECT_EQ(Contents(pdf), old);
        // The folder holds the old report alone, so a failed save has also cleared away its partly
        // written file.
        EXPECT_EQ(QDir(PathOf(dir, "")).entryList(QDir::Files), QStringList{"handover.pdf"});
    }
    // The system call itself failing, below every buffer.
    TResult<> written = TDone{};
    {
        // The block ends the limit before the old file is read back. The report needs more than
        // 4096 bytes, so the save runs into the limit.
        test::FileSizeLimit limit(4096);
        written = WriteHandoverReport(input, pdf);
    }
    EXPECT_TRUE(written.Failed());
    EXPECT_EQ(Contents(pdf), old);
}

// Counts the turns the writer gives it and keeps the percentages it reports. Once stopAfter turns
// have passed it asks for a stop; a negative number means that it never does.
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
    StoppingHost host(-1);
    ASSERT_TRUE(WriteHandoverReport(input, pdf, &host).Ok());
    EXPECT_EQ(host.turns, total + 1);  // a turn a page and one before the file is replaced
    ASSERT_FALSE(host.progress.empty());
    // Sorted means that progress never goes back; equal values in a row are allowed.
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
    EXPECT_EQ(host.progress.back(), 100);

    // The complete report of the first run is the old file that the stopped run must leave alone.
    const QByteArray old = Contents(pdf);
    StoppingHost stopping(2);
    EXPECT_TRUE(WriteHandoverReport(input, pdf, &stopping).Stopped());
    // No further turn after the second shows that the writer stops at the first request instead of
    // finishing its pages.
    EXPECT_EQ(stopping.turns, 2);
    EXPECT_EQ(Contents(pdf), old);
}

// A full project in every language the report is checked in: branch numbers
// to 1500 in the table and among the largest deviations, a ratio beyond what
// a column holds said as such, verdicts and heads never cut.
TEST_F(HandoverReportTest, EveryNumberAndVerdictOfAFullProjectIsWhole) {
    const int branches = MaxBranches;
    project = test::SiteProject(codec, branches);
    TBranch& typo = project->Branches[999];  // design flow 0.05 typed for 50
    // 150 against 0.05 is a ratio of 300,000 %, too wide for its column. Index 1430 below gets
    // five times its design flow, 500 %, so that a four-digit branch number without the typo is
    // among the largest deviations too.
    SetBranchValue(typo, RequestFlowField, 0.05);
    SetBranchValue(typo, FinalFlowField, 150);
    SetBranchValue(project->Branches[1430], FinalFlowField,
                   5 * BranchValue(project->Branches[1430], RequestFlowField));
    const struct {
        int Language;
        const char* Head;  // the ratio column's head
        const char* Low;   // the longest verdict
    } languages[] = {{0, "Ratio", "Flow too low"},
                     {1, "Poměr", "Průtok příliš nízký"},
                     {5, "Отношение", "Расход слишком низок"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.Language);
        const auto catalog = test::ShippedLanguages(PathOf(dir, "") + "/", l.Language);
        const TCatalogScope scope(*catalog);
        // The count equals that of the project made above, so Written keeps it together with the
        // changed branches.
        const QStringList text = Written(branches);
        ASSERT_EQ(text.size(), pages);
        // #1000's ratio of 300,000 % and #1431 among the largest deviations.
        EXPECT_TRUE(text[0].contains(QRegularExpression(R"(\b1000\s+Riser 167 fl 4\s.*>\s?9.999)")))
            << text[0].toStdString();
        EXPECT_TRUE(text[0].contains(QRegularExpression(R"(\b1431\s+Riser 239 fl 3\s)")));
        std::map<int, int> seen;
        for (int p = 1; p < text.size(); ++p) {
            SCOPED_TRACE(p + 1);
            const QString& page = text[p];
            EXPECT_TRUE(page.contains(QString::fromUtf8(l.Head))) << page.left(900).toStdString();
            // A head broken inside the word would show its first five letters, a hyphen and a line
            // end, as "Отнош-" does.
            EXPECT_FALSE(page.contains(QString::fromUtf8(l.Head).left(5) + "-\n"));
            // No number ends in an ellipsis; every verdict is whole.
            EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("\\d\u2026"))));
            for (const auto& [number, row] : RowsOf(page)) {
                ++seen[number];
                // A cut is accepted only in rows of the maker Balanza Industr, whose valve names
                // are the longest. In other rows an ellipsis would mean a shortened figure or
                // verdict.
                EXPECT_FALSE(row.contains(QChar(0x2026)) && !row.contains("Balanza"))
                    << number << ": " << row.toStdString();
            }
        }
        EXPECT_TRUE(text[1].contains(QString::fromUtf8(l.Low)));
        // Size and highest number together prove that no branch is missing: the keys are distinct,
        // and as many as there are branches.
        ASSERT_EQ(seen.size(), std::size_t(branches));
        EXPECT_EQ(seen.rbegin()->first, branches);
        // Branch 1000 also stands among the deviations on the first page. RowsOf keeps the last
        // line it finds for a number, so this is the row of the table. The dot in the pattern
        // below takes whatever sign separates the thousands.
        const QString row1000 = RowsOf(text.join("\f")).at(1000);
        EXPECT_TRUE(row1000.contains(QRegularExpression(R"(>\s?9.999)"))) << row1000.toStdString();
    }
}

// Dates in the report's language whatever the desk's locale, one format for
// the report's date, the project's last change and the samples.
TEST_F(HandoverReportTest, DatesReadInTheReportsLanguage) {
    // The C locale writes months as names, so "Dec" in the text would show that a date followed
    // the locale instead of the report's language. Czech and Russian differ in the hour, 9:00:00
    // against 09:00:00.
    const test::LocaleScope locale(QLocale::c());
    const struct {
        int Language;
        const char* Report;
        const char* LastChange;
        const char* FirstSample;
    } cases[] = {
        {1, "15.12.2026 14:05", "08.12.2026 16:45", "08.12.2026 9:00:00"},
        {5, "15.12.2026 14:05", "08.12.2026 16:45", "08.12.2026 09:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const auto catalog = test::ShippedLanguages(PathOf(dir, "") + "/", c.Language);
        const TCatalogScope scope(*catalog);
        const QStringList text = Written(3, {test::SiteRecord("Riser A", 20)});
        ASSERT_EQ(text.size(), 3);
        EXPECT_TRUE(text[0].contains(c.Report)) << text[0].toStdString();
        EXPECT_TRUE(text[0].contains(c.LastChange));
        EXPECT_TRUE(text[2].contains(c.FirstSample)) << text[2].toStdString();
        EXPECT_FALSE(text.join("").contains("Dec"));
    }
}

TEST_F(HandoverReportTest, ClientAndSiteOnlyWhenGiven) {
    const QStringList without = Written(3);
    // Without a value the label itself is left out, not just the text beside it.
    EXPECT_FALSE(without.value(0).contains("Client"));
    EXPECT_FALSE(without.value(0).contains("Site"));
    const QStringList with = Written(3, {}, [](THandoverInput& input) {
        input.Client = QStringLiteral("Městská správa Brno");
        input.Site = QStringLiteral("Office Quay 4, block B");
    });
    EXPECT_TRUE(with.value(0).contains(QRegularExpression(R"(Client\s+Městská správa Brno)")));
    EXPECT_TRUE(with.value(0).contains(QRegularExpression(R"(Site\s+Office Quay 4, block B)")));
}

// Valve names come in the code page the valve database was read in: a
// Czech maker stays Czech in a Russian report.
TEST_F(HandoverReportTest, ValveNamesReadInTheValveDatabasesCodePage) {
    // Valve 0 is the one the only branch refers to. Byte 0x8A is Š in windows-1250 and would read
    // as Љ in windows-1251.
    test::FillValves(valves, {{"\x8A"
                               "umavent",
                               {"SV 15"}}});
    const auto catalog = test::ShippedLanguages(PathOf(dir, "") + "/", 5);
    const TCatalogScope scope(*catalog);
    codec.ApplyInterfaceLanguage(5);
    // The codec is now set to language 5, while ValveLanguage 0 tells the report how the bytes in
    // the valve database are to be read.
    const QStringList text = Written(1, {}, [](THandoverInput& input) { input.ValveLanguage = 0; });
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[1].contains(QStringLiteral("Šumavent SV 15"))) << text[1].toStdString();
}

// What a record page says of its samples: how many and how many without a
// value, first and last by time, the branch it was taken at.
TEST_F(HandoverReportTest, RecordPagesTieToTheirSamples) {
    const test::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    THandoverRecord odd = test::SiteRecord("Riser 2 fl 1", 36);
    // One sample loses its flow and another its pressure. Either makes a sample count as without a
    // value, hence 2 of 36.
    odd.Samples[4].Flow = "n/a";
    odd.Samples[9].Pressure = "";
    // With the ends swapped, a page that took the first and last sample by position would begin at
    // 09:00:35.
    std::swap(odd.Samples.front(), odd.Samples.back());  // written out of order
    THandoverRecord empty = test::SiteRecord("Nothing yet", 0);
    const QStringList text = Written(12, {odd, empty});
    ASSERT_EQ(text.size(), 4);
    const QString& page = text[2];
    for (const char* expected :
         {"36 samples, 2 without a value", "08/12/2026 09:00:00", "08/12/2026 09:00:35",
          "Mean flow in percent of the requested flow"})
        EXPECT_TRUE(page.contains(expected)) << expected << "\n" << page.toStdString();
    // Branch 7 wants 345 l/h; the record's mean flow is about 420.
    EXPECT_TRUE(page.contains(QRegularExpression(R"(Branch\s+7 Riser 2 fl 1)")));
    EXPECT_TRUE(page.contains(QRegularExpression(R"(Requested flow\s+345\.0 l/h)")));
    EXPECT_TRUE(
        page.contains(QRegularExpression(R"(12\d\.\d % \(\+2\d\.\d %\)\s+.\s*Flow too high)")))
        << page.toStdString();
    const QString& none = text[3];
    // A record without samples still gets its page, with a sentence in place of the charts and a
    // count of 0.
    EXPECT_TRUE(none.contains("The record holds no samples"));
    EXPECT_TRUE(none.contains(QRegularExpression(R"(Number of samples\s+0)")));
    EXPECT_FALSE(none.contains("Pressure chart"));
}

// A record set against a design flow typed as 0.05 for 50: caption, figure
// and verdict of its mean flow all whole, in the languages with the longest.
TEST_F(HandoverReportTest, MeanFlowLineIsWholeInEveryLanguage) {
    const test::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    project = test::SiteProject(codec, 12);
    // Index 6 is branch 7, "Riser 2 fl 1", which the record below names. A mean flow near 420
    // against 0.05 is about 840,000 %, far beyond the largest figure shown.
    SetBranchValue(project->Branches[6], RequestFlowField, 0.05);
    const struct {
        int Language;
        const char* Caption;
        const char* Verdict;
    } languages[] = {
        {0, "Mean flow in percent of the requested flow", "Flow too high"},
        {1, "Střední průtok v procentech požadovaného průtoku", "Průtok příliš vysoký"},
        {5, "Средний расход в процентах от требуемого", "Расход слишком высок"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.Language);
        const auto catalog = test::ShippedLanguages(PathOf(dir, "") + "/", l.Language);
        const TCatalogScope scope(*catalog);
        const QStringList text = Written(12, {test::SiteRecord("Riser 2 fl 1", 30)});
        ASSERT_EQ(text.size(), 3);
        const QString& page = text[2];
        EXPECT_TRUE(page.contains(QString::fromUtf8(l.Caption))) << page.toStdString();
        // Ratio and deviation both exceed the limit, so both show it. The comma comes from the
        // British locale set above and is the same in all three languages.
        EXPECT_TRUE(page.contains(QStringLiteral("> 9,999 % (> 9,999 %)"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(l.Verdict))) << page.toStdString();
        EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
    }
}

// Record files are read when their pages are drawn; one that does not read
// fails the report, naming it, and the old report stays.
TEST_F(HandoverReportTest, RecordFilesAreReadAsTheirPagesAreDrawn) {
    // Writes the record to a file and returns a record that is given only the path, so its samples
    // have to come from the file when the report is made.
    const auto writeRecord = [&](const char* name, const THandoverRecord& record) {
        TRecordStore store;
        store.AddHeader(record.Header);
        for (const TZaznamData& sample : record.Samples) store.AddSample(sample);
        store.SelectRecord(0);
        EXPECT_FALSE(WriteRecordFile(store, PathOf(dir, name)).Failed());
        return HandoverRecordFile(PathOf(dir, name));
    };
    const THandoverRecord north = writeRecord("north.r780", test::SiteRecord("Riser north", 400));
    const THandoverRecord south = writeRecord("south.r780", test::SiteRecord("Riser south", 30));
    const QStringList text = Written(5, {north, south});
    ASSERT_EQ(text.size(), 4);
    EXPECT_TRUE(text[2].contains("Record: Riser north"));
    EXPECT_TRUE(text[2].contains(QRegularExpression(R"(Number of samples\s+400)")));
    EXPECT_TRUE(text[3].contains("Record: Riser south"));

    const QByteArray old = Contents(pdf);
    QFile damaged(PathOf(dir, "damaged.r780"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write("not a record") > 0);
    damaged.close();
    THandoverInput input(*project, codec, valves);
    // The damaged file stands between two good ones, so the save fails after earlier pages have
    // been drawn and not at its start.
    input.Records = {north, HandoverRecordFile(damaged.fileName()), south};
    const TResult<> written = WriteHandoverReport(input, pdf);
    ASSERT_TRUE(written.Failed());
    // Unlike a failed write, which names the PDF, this failure names the record file that could
    // not be read.
    EXPECT_EQ(written.Failure().Path, damaged.fileName());
    EXPECT_EQ(Contents(pdf), old);
}

}  // namespace
}  // namespace velkor
