// .xls workbooks are read by velkor-xls-read in a process of its own, and
// saved through LibreOffice: whatever either does (crash, hang, babble), the
// exchange ends with a reason, the project and the workbook as they were.

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "spreadsheet/XlsWorkbook.h"
#include "tests/spreadsheet/WorkbookFixture.h"

namespace velkor::test {
namespace {

class XlsWorkbook : public WorkbookTest {
  protected:
    QString Script(const QString& name, const QString& body) {
        const QString path = Path(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_F(XlsWorkbook, TheReadersOutputIsTakenOnlyWhole) {
    const QByteArray good = "VXLS 1\n2 3 T 5\nRiser10 17 N 5\n120.5END 2\n";
    const auto sheet = TXlsWorkbook::FromReaderOutput(good, {});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Cell(2, 3).Shown(), "Riser");
    EXPECT_EQ(sheet->Cell(10, 17).Number, 120.5);
    EXPECT_EQ(sheet->Cell(10, 16).Type, TCellValue::Kind::Empty);
    EXPECT_EQ(TXlsWorkbook::FromReaderOutput("VXLS 1\n1 1 T 6\nabcdefEND 1\n", {.MaxCellText = 4})
                  ->Cell(1, 1)
                  .Text,
              "abcd");
    const char* const damaged[] = {
        "",
        "VXLS 1\n2 3 T 5\nRiser",               // cut before its end
        "VXLS 2\nEND 0\n",                      // another protocol
        "VXLS 1\n2 3 T 5\nRiserEND 2\n",        // a count that does not hold
        "VXLS 1\nEND 0\ntrailing",              // bytes after the end
        "VXLS 1\n2 3 T 1\nx2 3 T 1\nyEND 2\n",  // a cell twice
        "VXLS 1\n3 1 T 1\nx2 1 T 1\nyEND 2\n",  // out of order
        "VXLS 1\n0 1 T 1\nxEND 1\n",            // row 0
        "VXLS 1\n65537 1 T 1\nxEND 1\n",        // beyond an .xls sheet
        "VXLS 1\n1 257 T 1\nxEND 1\n",          // column 257
        "VXLS 1\n1 1 N 3\nabcEND 1\n",          // a number that is none
        "VXLS 1\n1 1 N 3\ninfEND 1\n",          // nor is infinity
        "VXLS 1\n1 1 X 1\nxEND 1\n",            // an unknown kind
        "VXLS 1\n1 1 T 99999999\nxEND 1\n",     // a length beyond the text kept
        "VXLS 1\n1 1 T -1\nxEND 1\n",           // a negative length
        "VXLS 1\n+1 1 T 1\nxEND 1\n",           // a number not as printed
    };
    for (const char* output : damaged) {
        SCOPED_TRACE(output);
        EXPECT_FALSE(TXlsWorkbook::FromReaderOutput(output, {}));
    }
    EXPECT_FALSE(TXlsWorkbook::FromReaderOutput(good, {.MaxCells = 1}));
}

TEST_F(XlsWorkbook, AReaderThatFailsMeansADamagedWorkbook) {
    struct Case {
        const char* name;
        const char* script;  // empty: the real reader
        TWorkbookLimits limits = {};
    };
    const Case cases[] = {
        {"crashes", "kill -SEGV $$"},
        {"hangs", "exec sleep 60", {.ReaderTimeLimitMs = 300}},
        {"babbles", "echo 'VXLS 1'; head -c 100000 /dev/urandom; echo"},
        {"says nothing", "exit 0"},
        {"fails", "echo 'no sheet here' >&2; exit 4"},
        {"outgrows its memory", "", {.ReaderMemoryBytes = 1 << 20}},
    };
    SetProjectName(*project, codec, "Before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWorkbookExchange exchange = Exchange();
        exchange.Limits = c.limits;
        exchange.XlsReader = *c.script == '\0' ? DefaultXlsReader() : Script("reader", c.script);
        const TFailure error = ImportWorkbook(exchange, Workbook("calc.xls"), *project);
        EXPECT_EQ(error.Code, WorkbookErrorCode::Damaged) << TerminalMessage(error).toStdString();
        EXPECT_EQ(ProjectName(*project, codec), "Before");
    }
}

// A reader that is not there, or cannot be run, is no damage of the
// workbook: the message names the program, and whether it is missing.
TEST_F(XlsWorkbook, AMissingReaderIsNamedNotBlamedOnTheWorkbook) {
    const QString notRunnable = Path("not-runnable");
    QFile(notRunnable).open(QIODevice::WriteOnly);
    struct Case {
        QString reader;
        const char* reason;
    };
    const Case cases[] = {
        {Path("no-such-reader"), " is missing)"},
        {notRunnable, " cannot be run)"},
    };
    SetProjectName(*project, codec, "Before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        for (const bool exporting : {false, true}) {
            TWorkbookExchange exchange = Exchange();
            exchange.XlsReader = c.reader;
            exchange.OfficeProgram = Script("soffice", "exit 0");
            const QString path = Copy("calc.xls", "calc.xls");
            const TFailure error = exporting ? ExportWorkbook(exchange, *project, path)
                                             : ImportWorkbook(exchange, path, *project);
            EXPECT_EQ(error.Code, WorkbookErrorCode::NoXlsReader);
            EXPECT_EQ(TerminalMessage(error), path +
                                                  " is an .xls workbook, and the program that "
                                                  "reads .xls workbooks cannot be started (" +
                                                  c.reader + c.reason);
            EXPECT_EQ(ProjectName(*project, codec), "Before");
        }
    }
}

// Files that crash libfreexl (kept as fuzz seeds): the reader dies, the
// program asking it goes on.
TEST_F(XlsWorkbook, CraftedFilesThatCrashTheLibraryAreDamaged) {
    const QString crafted =
        VELKOR_SOURCE_DIR "/tests/fuzz/corpus/xls_read/regress-freexl-open-segv";
    for (const bool exporting : {false, true}) {
        SCOPED_TRACE(exporting);
        const QString path = Path("crafted.xls");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(crafted, path));
        const QByteArray before = FileBytes(path);
        TWorkbookExchange exchange = Exchange();
        exchange.OfficeProgram = Script("soffice", "exit 0");
        const TFailure error = exporting ? ExportWorkbook(exchange, *project, path)
                                         : ImportWorkbook(exchange, path, *project);
        EXPECT_EQ(error.Code, WorkbookErrorCode::Damaged);
        EXPECT_TRUE(error.Detail.contains("crashed")) << error.Detail.toStdString();
        EXPECT_EQ(FileBytes(path), before);
    }
}

bool Alive(const QString& pidFile) {
    const qint64 pid = FileBytes(pidFile).trimmed().toLongLong();
    if (pid <= 0) return false;
    // A zombie not yet reaped by its new parent counts as ended.
    const QByteArray stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.isEmpty() && !stat.contains(") Z ");
}

// LibreOffice once waited for ever on a profile URL with raw spaces. Every
// conversion has a time limit and a stop; the converter and what it started
// are ended, the workbook stays as it was.
TEST_F(XlsWorkbook, AHangingLibreOfficeIsEndedWithEverythingItStarted) {
    struct Case {
        const char* name;
        int stopAfter;
        TFailureCode code;  // none: stopped
    };
    const Case cases[] = {
        {"time limit", -1, WorkbookErrorCode::XlsWriterFailed},
        {"stop", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Copy("calc.xls", "calc.xls");
        const QByteArray before = FileBytes(path);
        const QString pidFile = Path("office.pid");
        QFile::remove(pidFile);
        TWorkbookExchange exchange = Exchange();
        exchange.OfficeProgram =
            Script("soffice", QStringLiteral("sleep 600 & echo $! > '%1'; wait").arg(pidFile));
        exchange.OfficeTimeLimitMs = 1500;
        host.Statuses.clear();
        // The stop comes once the conversion shows its progress.
        host.StopAfter = c.stopAfter;
        TFailure error;
        bool stopped = false;
        try {
            error = ExportWorkbook(exchange, *project, path);
        } catch (const OperationStopped&) {
            stopped = true;
        }
        EXPECT_EQ(stopped, c.code == TFailureCode{});  // a stop is no failure
        EXPECT_EQ(error.Code, c.code) << TerminalMessage(error).toStdString();
        EXPECT_EQ(FileBytes(path), before);
        for (int i = 0; i < 50 && Alive(pidFile); ++i) QThread::msleep(20);
        EXPECT_FALSE(Alive(pidFile));
        EXPECT_TRUE(host.Statuses.contains("LibreOffice: 0 s"))
            << host.Statuses.join('|').toStdString();
        if (c.code == WorkbookErrorCode::XlsWriterFailed) {
            EXPECT_TRUE(error.Detail.contains("did not finish within 1 s"));
        }
    }
}

// The real LibreOffice, with its profile in a folder whose name has spaces.
TEST_F(XlsWorkbook, LibreOfficeSavesIntoAFolderWithSpaces) {
    const QString office = FindOfficeProgram({});
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QString spaced = Path("Velkor 10 User Software");
    ASSERT_TRUE(QDir().mkpath(spaced));
    qputenv("TMPDIR", spaced.toUtf8());
    const QString path = Copy("calc.xls", "calc.xls");
    const TFailure error = ExportWorkbook(Exchange(), *project, path);
    oldTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTemp);
    ASSERT_FALSE(error.Failed()) << TerminalMessage(error).toStdString();
    TFailure reopened;
    const auto sheet = OpenCalculatorSheet(path, {}, reopened);
    ASSERT_TRUE(sheet) << TerminalMessage(reopened).toStdString();
    EXPECT_EQ(sheet->Cell(10, 2).Shown(), "Riser");
}

}  // namespace
}  // namespace velkor::test
