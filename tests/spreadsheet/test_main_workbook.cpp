// The main window's workbook commands: enabling, the save question, the
// document state after each, and the messages of failures.

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "tests/mainwin/MainFixture.h"
#include "tests/spreadsheet/WorkbookFixture.h"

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
    void Import(const QString& path) {
        prompt.Script(std::optional<QString>(path));
        win->actImportXLSExecute();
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
    win->Document().Changed();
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
    win->Document().SavedAs(Path("Plant.proj"));

    const QString locked = CopyOf("protected-legacy.xlsx", "Locked.xlsx");
    const QByteArray before = FileBytes(locked);
    win->Settings().Workbook.SheetPassword = "not it";
    prompt.Script(std::optional<QString>(locked));
    win->actExportXLS2Execute();
    EXPECT_EQ(FileBytes(locked), before);
    EXPECT_EQ(prompt.Shown().back().text,
              "The sheet QalvixCalc of " + locked +
                  " is protected with another password. The workbook was not changed.");
    EXPECT_FALSE(win->Document().Modified);

    const QString target = CopyOf("calc.xlsx", "Target.xlsx");
    prompt.Script(std::optional<QString>(target));
    win->actExportXLS2Execute();
    EXPECT_EQ(win->StatusText(), "The project was successfully exported.");
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(IsLocked(Project()));  // the lock is left as it was
    TFailure error;
    const auto sheet = OpenCalculatorSheet(target, {}, error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Cell(10, 21).Shown(), "A-Preset");  // valve 0 of the window's database
    EXPECT_EQ(sheet->Cell(10, 22).Number, 80.0);
}

// A LibreOffice that never finishes: the status bar counts its seconds, and
// Cancel or closing the window stops it; the workbook and the project stay.
TEST_F(MainWorkbook, ALongConversionShowsProgressAndStops) {
    Import(CopyOf("calc.xlsx", "Plant.xlsx"));
    win->Document().SavedAs(Path("Plant.proj"));
    QDir().mkpath(Path("office"));
    QFile office(Path("office/soffice"));
    ASSERT_TRUE(office.open(QIODevice::WriteOnly));
    office.write("#!/bin/sh\nexec sleep 600\n");
    office.close();
    office.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", Path("office").toUtf8() + ':' + path);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing);
        const QString target = CopyOf("calc.xls", "Target.xls");
        const QByteArray before = FileBytes(target);
        QString shown;
        bool cancelShown = false;
        QTimer::singleShot(1500, win.get(), [&] {
            shown = win->StatusText();
            auto* cancel = win->findChild<QPushButton*>("CancelButton");
            cancelShown = cancel && !cancel->isHidden() && cancel->isEnabled();
            if (byClosing)
                win->close();
            else if (cancel)
                cancel->click();
        });
        prompt.Script(std::optional<QString>(target));
        if (byClosing) prompt.Script(PromptButton::Cancel);  // the close then asks to save
        win->actExportXLS2Execute();
        EXPECT_TRUE(shown.startsWith("LibreOffice: ")) << shown.toStdString();
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(FileBytes(target), before);
        EXPECT_TRUE(prompt.Shown().back().text.endsWith("was stopped. Nothing was changed."))
            << prompt.Shown().back().text.toStdString();
        EXPECT_TRUE(win->findChild<QPushButton*>("CancelButton")->isHidden());
        EXPECT_TRUE(win->menuBar()->isEnabled());
    }
}

}  // namespace
}  // namespace velkor::test
