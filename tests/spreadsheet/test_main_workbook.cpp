// The main window's workbook commands: enabling, the save question, the
// document state after each, the messages of failures, and Cancel while they
// run on the session's worker.

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "tests/mainwin/MainFixture.h"
#include "tests/spreadsheet/WorkbookFixture.h"
#include "tests/support/HeldFile.h"
#include "tests/support/Wait.h"

namespace velkor::test {
namespace {

class MainWorkbook : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    QString CopyOf(const char* workbook, const QString& name) {
        const QString target = Path(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Workbook(workbook), target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // The commands return at once; these wait for the exchange to end.
    void Import(const QString& path) {
        prompt.Script(std::optional<QString>(path));
        win->actImportXLSExecute();
        Finish();
    }
    void Export(const QString& path) {
        prompt.Script(std::optional<QString>(path));
        win->actExportXLS2Execute();
        Finish();
    }
};

TEST_F(MainWorkbook, ImportMakesALockedProjectNamedAfterTheWorkbook) {
    EXPECT_TRUE(win->mImportXLS->isEnabled());
    EXPECT_FALSE(win->mExportXLS2->isEnabled());  // a new project cannot be exported
    const QString path = CopyOf("calc.xlsx", "Plant.xlsx");
    Import(path);
    const TProjectDocument& doc = win->Document();
    EXPECT_EQ(BranchCount(Project()), 5);
    EXPECT_TRUE(IsLocked(Project()));
    EXPECT_EQ(ProjectName(Project(), codec), "Plant");
    EXPECT_EQ(doc.DocumentName, Path("Plant.proj"));
    EXPECT_FALSE(doc.Untitled);
    EXPECT_TRUE(doc.Modified);
    EXPECT_TRUE(doc.HasFile);
    EXPECT_FALSE(doc.DeviceBound);
    EXPECT_EQ(win->StatusText(), "The project was successfully imported.");
    EXPECT_EQ(Lines(Root()).mid(2, 2), QStringList({"Branch: Riser-A-1", "Branch: Riser-B-2"}));
    // A line the workbook holds no measurement for is not measured, never
    // a flow of 0 "too low"; the one measured before keeps its flow.
    EXPECT_EQ(BranchNode(2)->toolTip(0), "Not measured");
    EXPECT_TRUE(BranchNode(0)->toolTip(0).startsWith("Flow too low, 82."))
        << BranchNode(0)->toolTip(0).toStdString();
    EXPECT_FALSE(win->mAddBranch->isEnabled());  // locked
    EXPECT_TRUE(win->mExportXLS2->isEnabled());
    EXPECT_TRUE(win->menuBar()->isEnabled());
}

// Cells read as empty are named beside the success, not hidden behind it.
TEST_F(MainWorkbook, ImportNamesCellsWithoutACalculatedValue) {
    Import(CopyOf("uncalculated-some.xlsx", "Written by a script.xlsx"));
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_EQ(win->StatusText(),
              "The project was successfully imported. Cells without a "
              "calculated value: B10, Q11");
}

// An import is one step: undone, the project before it is back whole, with
// its name and state; redone, the workbook's project again.
TEST_F(MainWorkbook, ImportIsUndoneAndRedoneAsOneStep) {
    SetProjectName(Project(), codec, "Before");
    const QByteArray before(reinterpret_cast<const char*>(&Project()), sizeof(TProject));
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    ASSERT_EQ(BranchCount(Project()), 5);
    const QByteArray imported(reinterpret_cast<const char*>(&Project()), sizeof(TProject));
    ASSERT_TRUE(win->mUndo->isEnabled());
    win->actUndoExecute();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Project()), sizeof(TProject)), before);
    EXPECT_TRUE(win->Document().Untitled);
    EXPECT_FALSE(IsLocked(Project()));
    win->actRedoExecute();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Project()), sizeof(TProject)), imported);
    EXPECT_EQ(win->Document().DocumentName, Path("Plant.proj"));
    EXPECT_TRUE(IsLocked(Project()));
}

TEST_F(MainWorkbook, ImportAsksTheSaveQuestionBeforeTheFileDialog) {
    AddBranchEntry("Mine");
    WritableDocument(win->Desk()).Changed();
    prompt.Script(PromptButton::No);
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    ASSERT_GE(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[0].text, "Save now?");
    EXPECT_EQ(prompt.Shown()[1].kind, ShownPrompt::Kind::OpenFile);
    EXPECT_EQ(BranchCount(Project()), 5);
}

TEST_F(MainWorkbook, ACancelOrAFailureLeavesTheProject) {
    AddBranchEntry("Mine");
    win->actImportXLSExecute();  // the dialog is cancelled
    EXPECT_EQ(BranchCount(Project()), 1);
    EXPECT_TRUE(prompt.Shown().size() == 1);

    Import(Workbook("no-sheet.xlsx"));
    EXPECT_EQ(BranchCount(Project()), 1);
    EXPECT_FALSE(IsLocked(Project()));
    const ShownPrompt& shown = prompt.Shown().back();
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.text, "The workbook " + Workbook("no-sheet.xlsx") + " has no sheet QalvixCalc");
    EXPECT_TRUE(win->menuBar()->isEnabled());
}

TEST_F(MainWorkbook, ExportWritesTheWorkbookOrSaysWhyNot) {
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    Project().Branches[0].Final_Flow = 80.04;
    WritableDocument(win->Desk()).SavedAs(Path("Plant.proj"));

    const QString locked = CopyOf("protected-legacy.xlsx", "Locked.xlsx");
    const QByteArray before = FileBytes(locked);
    win->Settings().Workbook.SheetPassword = "not it";
    Export(locked);
    EXPECT_EQ(FileBytes(locked), before);
    EXPECT_EQ(prompt.Shown().back().text,
              "The sheet QalvixCalc of " + locked +
                  " is protected with another password. The workbook was not changed.");
    EXPECT_FALSE(win->Document().Modified);

    const QString target = CopyOf("calc.xlsx", "Target.xlsx");
    Export(target);
    EXPECT_EQ(win->StatusText(), "The project was successfully exported.");
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(IsLocked(Project()));  // the lock is left as it was
    TFailure error;
    const auto sheet = OpenCalculatorSheet(target, {}, error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Cell(10, 21).Shown(), "A-Preset");  // valve 0 of the window's database
    EXPECT_EQ(sheet->Cell(10, 22).Number, 80.0);
}

// A LibreOffice of our own on the PATH, for the .xls saves.
class OfficeOnPath {
  public:
    OfficeOnPath(const QString& folder, const QByteArray& script) : path_(qgetenv("PATH")) {
        QDir().mkpath(folder);
        QFile office(folder + "/soffice");
        EXPECT_TRUE(office.open(QIODevice::WriteOnly));
        office.write(script);
        office.close();
        office.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder.toUtf8() + ':' + path_);
    }
    ~OfficeOnPath() { qputenv("PATH", path_); }
    OfficeOnPath(const OfficeOnPath&) = delete;
    OfficeOnPath& operator=(const OfficeOnPath&) = delete;

  private:
    QByteArray path_;
};

// The session's worker runs LibreOffice: the window stays live while it
// converts, and the .xls is saved as a LibreOffice that converts leaves it.
TEST_F(MainWorkbook, AnXlsIsSavedByLibreOfficeFromTheWorker) {
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    WritableDocument(win->Desk()).SavedAs(Path("Plant.proj"));
    // .xls to .xlsx: calc.xlsx; .xlsx to .xls: the package as it is, after a second.
    const OfficeOnPath office(
        Path("office"),
        QStringLiteral("#!/bin/sh\n"
                       "while [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;; "
                       "--outdir) o=$2; shift;; -*) ;; *) s=$1;; esac; shift; done\n"
                       "b=$(basename \"$s\"); b=${b%%.*}; mkdir -p \"$o\"\n"
                       "case $f in xlsx) cp '%1' \"$o/$b.xlsx\";; "
                       "xls:*) sleep 1; cp \"$s\" \"$o/$b.xls\";; esac\n")
            .arg(Workbook("calc.xlsx"))
            .toUtf8());
    const QString target = CopyOf("calc.xls", "Target.xls");
    int turns = 0;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] { ++turns; });
    live.start(50);
    Export(target);
    EXPECT_EQ(win->StatusText(), "The project was successfully exported.");
    EXPECT_GT(turns, 5);  // the window's events flowed during the second
    TFailure error;
    const auto sheet = OpenCalculatorSheet(target, {}, error);
    ASSERT_TRUE(sheet) << TerminalMessage(error).toStdString();
    EXPECT_EQ(sheet->Cell(10, 21).Shown(), "A-Preset");
}

// A LibreOffice that never finishes: the status bar counts its seconds, and
// Cancel, Esc or closing the window (which asks first) stops it; the
// workbook and the project stay.
TEST_F(MainWorkbook, ALongConversionShowsProgressAndStops) {
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    WritableDocument(win->Desk()).SavedAs(Path("Plant.proj"));
    const OfficeOnPath office(Path("office"), "#!/bin/sh\nexec sleep 600\n");
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    const struct {
        const char* name;
        std::function<void()> stop;
        bool closes;
    } cases[] = {
        {"Cancel", [&] { win->CancelButton->click(); }, false},
        {"Esc", [&] { QTest::keyClick(win.get(), Qt::Key_Escape); }, false},
        {"close", [&] { win->close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = CopyOf("calc.xls", "Target.xls");
        const QByteArray before = FileBytes(target);
        prompt.Clear();
        prompt.Script(std::optional<QString>(target));
        prompt.Script(PromptButton::Yes);  // stop and close
        win->actExportXLS2Execute();
        // The stop lands while LibreOffice converts: it never ends by itself.
        ASSERT_TRUE(WaitUntil([&] { return win->StatusText().startsWith("LibreOffice: "); },
                              "LibreOffice's seconds in the status bar"));
        const QString shown = win->StatusText();
        const bool cancelShown = win->CancelButton->isVisible() && win->CancelButton->isEnabled();
        c.stop();
        Finish();
        QCoreApplication::processEvents();  // the close that waited for the end
        EXPECT_TRUE(shown.startsWith("LibreOffice: ")) << shown.toStdString();
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(FileBytes(target), before);
        // A stop is said in the status bar, naming the user's workbook (not
        // LibreOffice's temporary copy); it is no error to be shown.
        EXPECT_EQ(win->StatusText(),
                  "The exchange with " + target + " was stopped. Nothing was changed.");
        EXPECT_TRUE(prompt.ShownTexts().filter("stopped").isEmpty())
            << prompt.ShownTexts().join('|').toStdString();
        EXPECT_EQ(prompt.ShownTexts().contains("An operation is running. Stop it and close?"),
                  c.closes);
        EXPECT_TRUE(win->CancelButton->isHidden());
        EXPECT_TRUE(win->mExportXLS2->isEnabled());
        EXPECT_EQ(win->isVisible(), !c.closes);
    }
}

// Cancel while the exchange is held, the import waiting for the workbook's
// bytes, the export for LibreOffice: the import leaves the project, the
// document and the undo steps as they were; the export leaves the workbook.
TEST_F(MainWorkbook, ACancelledExchangeChangesNothing) {
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    WritableDocument(win->Desk()).SavedAs(Path("Plant.proj"));
    const auto before = std::make_unique<TProject>(Project());
    const TProjectDocument& document = win->Document();
    const QString name = document.DocumentName;
    const bool modified = document.Modified;
    const QString undo = win->mUndo->text();
    const QString target = CopyOf("calc.xls", "Target.xls");
    const QByteArray workbook = FileBytes(target);
    THeldFile other(Path("Other.xlsm"), FileBytes(Workbook("calc.xlsm")));
    const QString converting = Path("converting");
    const OfficeOnPath office(
        Path("office"),
        QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 600\n").arg(converting).toUtf8());
    const struct {
        const char* name;
        QString path;
        void (TMainF::*run)();
        std::function<::testing::AssertionResult()> held;
        std::function<void()> release;
    } cases[] = {
        {"import", Path("Other.xlsm"), &TMainF::actImportXLSExecute,
         [&] { return other.Reached(); }, [&] { other.Release(); }},
        {"export", target, &TMainF::actExportXLS2Execute,
         [&] { return WaitUntil([&] { return QFile::exists(converting); }, "LibreOffice"); },
         [] {}},
    };
    TResult<> ended = TDone{};
    const QObject listener;
    QObject::connect(&win->Desk(), &TDeskSession::OperationEnded, &listener,
                     [&ended](const TResult<>& end) { ended = end; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        prompt.Script(std::optional<QString>(c.path));
        (win.get()->*c.run)();
        ASSERT_TRUE(win->Desk().Busy());
        EXPECT_FALSE(win->mImportXLS->isEnabled());
        EXPECT_FALSE(win->mExportXLS2->isEnabled());
        ASSERT_TRUE(c.held());
        win->CancelButton->click();
        c.release();
        Finish();
        EXPECT_TRUE(ended.Stopped());         // a stop is no failure
        EXPECT_EQ(prompt.Shown().size(), 1);  // the file dialog only
        EXPECT_EQ(win->StatusText(),
                  "The exchange with " + c.path + " was stopped. Nothing was changed.");
        EXPECT_EQ(std::memcmp(&Project(), before.get(), sizeof(TProject)), 0);
        EXPECT_EQ(document.DocumentName, name);
        EXPECT_EQ(document.Modified, modified);
        EXPECT_EQ(win->mUndo->text(), undo);
        EXPECT_EQ(FileBytes(target), workbook);
        EXPECT_TRUE(win->mImportXLS->isEnabled());
    }
}

}  // namespace
}  // namespace velkor::test
