// Settings file, start sequence and closing.

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include "sim/DemoSeed.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

using StartTest = MainWindowTest;

// The start sequence to its end: at once with the cache there, after the
// valve database was read from the instrument without it.
StartOutcome StartToItsEnd(TTestMainF& win) {
    // Stays empty until one of the two signals sets it, so a start that never ends can be told
    // from both outcomes.
    std::optional<StartOutcome> end;
    // The receiver of both connections. It is destroyed before the variable the lambdas refer to,
    // and its connections go with it, so a later signal from the window cannot write into a dead
    // variable.
    QObject context;
    QObject::connect(&win, &TMainF::Started, &context, [&end] { end = StartOutcome::Ready; });
    QObject::connect(&win, &TMainF::Terminated, &context,
                     [&end] { end = StartOutcome::Terminate; });
    // Any result but Reading is final and no signal is waited for. With Reading the outcome comes
    // later through Started or Terminated, which is why both are connected before this call.
    const StartOutcome first = win.TimerStartTimer();
    if (first != StartOutcome::Reading) return first;
    EXPECT_TRUE(test::WaitUntil([&end] { return end.has_value(); }, "the start to end"));
    // When the wait ran out, the caller gets Reading, which is neither Ready nor Terminate, so its
    // own comparison fails as well.
    return end.value_or(StartOutcome::Reading);
}

TEST_F(StartTest, FirstStartUsesDefaultsAndWritesOnlyTheSevenKeys) {
    Start();
    EXPECT_EQ(units.FlowUnit, 1);
    EXPECT_EQ(units.PressureUnit, 2);
    EXPECT_EQ(languages.CurrentLanguage(), 0);
    const TPageMargins& m = win->Settings().Margins;
    EXPECT_EQ((std::array{m.Left, m.Right, m.Top, m.Bottom}), (std::array{25, 25, 25, 25}));

    // The settings are written by the close, so the file is opened for checking only after it.
    win->CmClose();
    const QSettings ini(Path("velkordesk.ini"), QSettings::IniFormat);
    // The count catches a key that should not be there: the checks below name only four of the
    // seven.
    EXPECT_EQ(ini.allKeys().size(), 7);
    EXPECT_EQ(ini.value("Units/Flow").toInt(), 1);
    EXPECT_EQ(ini.value("Units/Pressure").toInt(), 2);
    EXPECT_EQ(ini.value("Options/Language").toInt(), 0);
    EXPECT_EQ(ini.value("Print/Bottom").toInt(), 25);
    EXPECT_FALSE(ini.childGroups().contains("XLS"));
}

// The layout follows the desktop's font: a larger font gives a larger first
// window, and the page fields stay wide enough for their texts.
TEST_F(StartTest, LayoutGrowsWithTheDesktopFont) {
    // Measured on the window made under the ordinary font, before MakeWindow replaces it.
    const QSize normal = win->size();
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSizeF(desktop.pointSizeF() * 2);
    QApplication::setFont(large);
    MakeWindow();
    // The font belongs to the whole application, so it is put back as soon as the window is made;
    // otherwise the tests that follow would run with the large one.
    QApplication::setFont(desktop);
    // The font is doubled but the bound is one and a half times: a normal width of 800 asks for
    // more than 1200.
    EXPECT_GT(win->width(), normal.width() * 3 / 2);
    EXPECT_GT(win->height(), normal.height() * 3 / 2);
    const QFontMetrics metrics(large);
    // Both sides belong to the large font. A field whose width was worked out for the ordinary
    // font would fall short of this text.
    EXPECT_GE(win->RequestedFlow.Edit->minimumWidth(), metrics.horizontalAdvance("0000000.000"));
    EXPECT_FALSE(win->diaBranchName->font().bold());
}

TEST_F(StartTest, PageSetupChangesTheMarginsOnlyWhenConfirmed) {
    Start();
    // The stub changes the margins it was given and then returns false. The window therefore has
    // to drop the changed values; a stub that left them alone would pass even if the answer were
    // ignored.
    dialogs.ChooseMargins = [](TPageMargins& m) {
        m.Left = 10;
        m.Bottom = 40;
        return false;
    };
    win->mSetupPage->trigger();
    EXPECT_EQ(win->Settings().Margins.Left, 25);
    dialogs.ChooseMargins = [](TPageMargins& m) {
        m.Left = 10;
        m.Bottom = 40;
        return true;
    };
    win->mSetupPage->trigger();
    win->CmClose();
    const TSettings saved = LoadSettings(Path("velkordesk.ini"));
    EXPECT_EQ(saved.Margins.Left, 10);
    EXPECT_EQ(saved.Margins.Bottom, 40);
    // The dialog did not touch the top margin, so it is saved with its default beside the two
    // changed ones.
    EXPECT_EQ(saved.Margins.Top, 25);
    EXPECT_FALSE(win->mSetupPage->isVisible());
}

TEST_F(StartTest, UnitIndicesAreClampedToTheirLists) {
    struct Case {
        int flow, pressure, wantFlow, wantPressure;
    };
    // Flow index 9 becomes 8 and pressure index 11 becomes 10, the last of each list; -3 becomes 0
    // in both. The third case lies inside both lists and comes through unchanged.
    for (const Case c : {Case{9, 11, 8, 10}, Case{-3, -3, 0, 0}, Case{4, 5, 4, 5}}) {
        QSettings ini(Path("velkordesk.ini"), QSettings::IniFormat);
        ini.setValue("Units/Flow", c.flow);
        ini.setValue("Units/Pressure", c.pressure);
        // The QSettings object is still alive here and may hold its values in memory, so they are
        // forced to disk before LoadSettings reads the file.
        ini.sync();
        const TSettings s = LoadSettings(Path("velkordesk.ini"));
        EXPECT_EQ(s.FlowUnit, c.wantFlow) << c.flow;
        EXPECT_EQ(s.PressureUnit, c.wantPressure) << c.pressure;
    }
}

TEST_F(StartTest, WorkbookKeysAreSharedByImportAndExportAndNeverWritten) {
    // Read while no file is there, to show that import and export have different defaults for the
    // valve column, 18 and 21. When both are 5 later on, the value can only come from the shared
    // key.
    const TSettings defaults = LoadSettings(Path("velkordesk.ini"));
    EXPECT_EQ(defaults.Workbook.ImportValve, 18);
    EXPECT_EQ(defaults.Workbook.ExportValve, 21);
    EXPECT_EQ(defaults.Workbook.ImportRequestedFlow, 17);
    EXPECT_EQ(defaults.Workbook.ExportFinalFlow, 22);

    {
        // The block ends the QSettings object, which writes the keys to disk before the window
        // starts and reads them.
        QSettings ini(Path("velkordesk.ini"), QSettings::IniFormat);
        ini.setValue("XLS/col_valve", 5);
        ini.setValue("XLS/sheet_password", "secret");
    }
    Start();
    const TWorkbookSettings& xls = win->Settings().Workbook;
    EXPECT_EQ(xls.ImportValve, 5);
    EXPECT_EQ(xls.ExportValve, 5);
    // No key was written for this column, so it keeps its default although others in the same
    // group were set.
    EXPECT_EQ(xls.ExportFinalFlow, 22);
    EXPECT_EQ(xls.SheetPassword, "secret");

    win->Settings().Workbook.ImportValve = 9;  // never goes to the file
    win->CmClose();
    // The file still holds 5, not the 9 set in memory, and the password is still there: the close
    // leaves keys alone that it does not write itself.
    const QSettings ini(Path("velkordesk.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("XLS/col_valve").toInt(), 5);
    EXPECT_EQ(ini.value("XLS/sheet_password").toString(), "secret");
}

TEST_F(StartTest, HandWrittenSettingsAreReadAndKeptAsWritten) {
    {
        QFile file(Path("velkordesk.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as raw bytes, since QSettings would quote and escape the value. The semicolon,
        // the comma and the backslash are all special in its format, and the file holds a single
        // backslash before the r, which a reader that resolves escapes would turn into a carriage
        // return.
        file.write(
            "; set by the service team\r\n[Units]\r\nPressure=0\r\n"
            "[XLS]\r\nsheet_password=Pel;mo, K\\rant\r\n");
    }
    Start();
    EXPECT_EQ(units.PressureUnit, 0);
    EXPECT_EQ(win->Settings().Workbook.SheetPassword, "Pel;mo, K\\rant");
    units.PressureUnit = 3;
    win->CmClose();
    QFile file(Path("velkordesk.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Compared as bytes, not as parsed values: the comment line, the order and the CRLF line ends
    // must survive, and in this part only the digit changes from 0 to 3.
    EXPECT_TRUE(written.startsWith("; set by the service team\r\n[Units]\r\nPressure=3\r\n"));
    EXPECT_TRUE(written.contains("[XLS]\r\nsheet_password=Pel;mo, K\\rant\r\n"));
    EXPECT_EQ(LoadSettings(Path("velkordesk.ini")).PressureUnit, 3);
}

TEST_F(StartTest, CacheWithoutInstrumentStartsQuietlyWithANewProject) {
    WriteCache();
    // With the cache there the start is done when the call returns, so there is no signal to wait
    // for. No instrument is connected, and no prompt may ask for one.
    EXPECT_EQ(win->TimerStartTimer(), StartOutcome::Ready);
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_TRUE(win->windowTitle().endsWith(" - New project")) << win->windowTitle().toStdString();
    EXPECT_EQ(win->diaBranchManufacturer->count(), 2);
    EXPECT_TRUE(win->Document().Untitled);
    EXPECT_EQ(win->StatusText(), "New project");
}

TEST_F(StartTest, NoCacheAndNoInstrumentEndsTheProgram) {
    EXPECT_EQ(StartToItsEnd(*win), StartOutcome::Terminate);
    EXPECT_EQ(prompt.ShownTexts(),
              (QStringList{"Connect device and press Ok", "Application will be terminated"}));
    EXPECT_EQ(prompt.Shown()[0].title, "Reading Valves from device");
    EXPECT_EQ(prompt.Shown()[1].title, "Error reading valves");
    EXPECT_EQ(win->StatusText(), "Device is not connected!");
    // The start ended before any settings were written, so a failed first start leaves no settings
    // file behind.
    EXPECT_FALSE(QFile::exists(Path("velkordesk.ini")));
}

TEST_F(StartTest, OnlyOneCacheFileCountsAsNoCache) {
    WriteCache();
    // One file of the cache is taken away and no instrument is there to read from. Had the rest of
    // the cache been used, the start would have ended in Ready.
    QFile::remove(Path("valves.bin"));
    EXPECT_EQ(StartToItsEnd(*win), StartOutcome::Terminate);
}

TEST_F(StartTest, NoCacheReadsTheDatabaseFromTheInstrument) {
    instrument = true;
    // The emulator has to hold the database before the start, which reads it from there once the
    // prompt is answered.
    WriteValveDatabase(emulator, DemoMakers());
    EXPECT_EQ(StartToItsEnd(*win), StartOutcome::Ready);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Connect device and press Ok"});
    // The database read is also stored as a cache, which a later start can use without the
    // instrument.
    EXPECT_TRUE(QFile::exists(Path("valves.bin")));
    EXPECT_EQ(win->diaBranchManufacturer->count(), 2);
}

// A cache that cannot be written (here a folder stands where a file should
// go) is named in the status bar; the database read serves the run.
TEST_F(StartTest, ACacheThatCannotBeWrittenDoesNotEndTheProgram) {
    instrument = true;
    WriteValveDatabase(emulator, DemoMakers());
    // A folder in the file's place makes the write fail for root too, which taking away write
    // permission would not.
    ASSERT_TRUE(QDir(Path("")).mkpath("valves.bin"));
    EXPECT_EQ(StartToItsEnd(*win), StartOutcome::Ready);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Connect device and press Ok"});
    EXPECT_EQ(win->diaBranchManufacturer->count(), 2);
    EXPECT_EQ(win->StatusText(), "The valve cache files could not be written!");
}

TEST_F(StartTest, ClosingAModifiedUntitledProjectStaysOpenWhenTheSaveIsCancelled) {
    Start();
    MakeBranches(1);
    WritableDocument(win->Desk()).Changed();
    // Answers are used in the order they are scripted: this one goes to the save question, the
    // next to the file dialog that follows from it.
    prompt.Script(PromptButton::Yes);
    prompt.Script(std::optional<QString>{});  // save-as dialog cancelled
    win->show();
    EXPECT_FALSE(win->close());
    EXPECT_TRUE(win->isVisible());
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[0].text, "Save now?");
    EXPECT_EQ(prompt.Shown()[1].kind, ShownPrompt::Kind::SaveFile);
    // The settings are on disk although the close was refused and the window is still open.
    EXPECT_TRUE(QFile::exists(Path("velkordesk.ini")));
}

// A close during an operation asks first: No keeps the window and lets the
// operation end; Yes stops it the way Cancel does and closes once it ended.
TEST_F(StartTest, CloseDuringAnOperationAsksThenStopsAndCloses) {
    Start();
    instrument = true;
    win->show();
    // No comes first because the window must survive that round: the second round uses the same
    // window and ends with it closed.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        prompt.Clear();
        prompt.Script(stop ? PromptButton::Yes : PromptButton::No);
        hold->Arm(1);  // the instrument's first reply waits until the close was asked
        win->UsbTestButtonClick();
        // The close may be asked only once the operation is held at the gate; otherwise it could
        // already be over and no question would appear.
        ASSERT_TRUE(hold->Gate->Reached());
        ASSERT_TRUE(win->SessionRunning());
        EXPECT_FALSE(win->UsbTestButton->isEnabled());  // no second device command meanwhile
        EXPECT_TRUE(win->CancelButton->isVisible());
        // False after Yes as well: the window cannot go while the operation runs, so the close is
        // put off until it has ended.
        EXPECT_FALSE(win->close());
        EXPECT_EQ(prompt.ShownTexts(), QStringList{"An operation is running. Stop it and close?"});
        // The gate has to open before Finish, because the held reply keeps the operation from
        // ending.
        hold->Gate->Release();
        Finish();
        // The close that was put off may still be waiting in the event queue, so the events get a
        // turn before the window's visibility is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(win->isVisible(), !stop);
    }
}

// The close question follows the operation: an operation that ends while it
// shows closes it, the records read offers no choice on top of it, and the
// window closes as asked.
TEST_F(StartTest, ACloseQuestionTheOperationOutlivesClosesItselfAndTheWindow) {
    Start();
    instrument = true;
    WriteValveDatabase(emulator, DemoMakers());
    sim::SeedDemo(emulator);
    win->show();
    int offered = 0;
    // The comma expression counts the call and then returns true, so the counter shows whether the
    // choice was offered at all.
    dialogs.PickRecord = [&offered](TRecordStore&) { return ++offered, true; };
    // The read ends while the user still reads the question.
    prompt.WhileShown = [this](const ShownPrompt& shown) {
        // The hook sees other prompts too; only the close question may open the gate.
        if (shown.text != "An operation is running. Stop it and close?") return;
        // This runs inside close(), while the question is still showing, so the operation ends
        // under it.
        hold->Gate->Release();
        Finish();
    };
    prompt.Script(PromptButton::No);  // what a box closed unanswered says
    hold->Arm(1);
    win->actReadRecordsExecute();
    ASSERT_TRUE(hold->Gate->Reached());
    EXPECT_FALSE(win->close());
    // The question was withdrawn, not answered. That is why the window closes below although the
    // scripted answer is No, which on its own would keep it open.
    EXPECT_EQ(prompt.Withdrawn(), 1);
    EXPECT_EQ(offered, 0);
    EXPECT_TRUE(WaitUntil([this] { return !win->isVisible(); }, "the window to close"));
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"An operation is running. Stop it and close?"});
}

}  // namespace
// Settings the program cannot write are lost at close: said once, in the
// status bar after start, and not with a box at every close.
TEST_F(StartTest, SettingsThatCannotBeWrittenAreNamedOnceInTheStatusBar) {
    const QString locked = Path("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // The copy has to be made before the next line takes the write permission away, since the
    // folder accepts no new file after that.
    QFile::copy(VELKOR_SOURCE_DIR "/data/language/messages.ini", locked + "/velkordesk.ini");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        const char* Name;
        QString Settings;
    } cases[] = {{"missing folder", Path("gone/velkordesk.ini")},
                 {"read-only folder", locked + "/velkordesk.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Settings.startsWith(locked) && ::geteuid() == 0) continue;  // root writes anyway
        MakeWindow(c.Settings);
        Start();
        EXPECT_EQ(win->StatusText(),
                  TranslateFormat("Settings will not be saved: %s cannot be written", c.Settings));
        win->show();
        // The close goes through without a prompt, although the settings are lost.
        EXPECT_TRUE(win->close());
        EXPECT_TRUE(prompt.Shown().isEmpty());
    }
    // Without write permission on the folder the file in it could not be deleted when the test
    // cleans up.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A window with a writable settings file shows the usual text again, so the message belongs to
    // the file of the window that gave it.
    MakeWindow();
    Start();
    EXPECT_EQ(win->StatusText(), "New project");
}

}  // namespace velkor::test
