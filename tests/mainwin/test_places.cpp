// Where files come from in the main window: the recent lists, the dialogs'
// folders per kind, files dropped on the window; the instrument indicator
// deciding the device commands; Help.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cstring>

#include "device/InstrumentIndicator.h"
#include "device/MemoryMap.h"
#include "lang/Mnemonics.h"
#include "mainwin/UserGuide.h"
#include "records/RecordFile.h"
#include "recordswin/RecordsWindow.h"
#include "sim/DemoSeed.h"
#include "sim/ScriptFlash.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

// Polls done about every 20 ms while the Qt event loop keeps running, so timers and signals can
// bring the state about. The final call gives the result, so a condition that turns true just at
// the deadline still counts. done runs at least twice and must have no side effects.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(20);
    return done();
}

// The helpers drive the window as a user would: a dialog's answer is queued in prompt first, then
// the command runs and takes it. Tests call prompt.Clear() before a step whose dialogs they count,
// so that Shown() starts from zero.
class PlacesTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }

    // Returns the path unchanged so a test can keep it for later comparisons; whether the save
    // worked is left for the test to notice.
    QString SaveAs(const QString& path) {
        prompt.Script(std::optional<QString>(path));
        win->actSaveAsExecute();
        return path;
    }

    // A record file read from the in-process instrument's demo records.
    QString RecordFile(const QString& name) {
        instrument = true;
        WriteValveDatabase(emulator, DemoMakers());
        sim::SeedDemo(emulator);
        // Stands in for the record dialog: the first demo record is always picked.
        dialogs.PickRecord = [](TRecordStore& store) { return store.SelectRecord(0); };
        win->actReadRecordsExecute();
        // The read has to end before the records are written out below.
        Finish();
        win->RecordsWindow()->close();
        const QString path = Path(name);
        // Writing straight to the path passes by the window's commands, so neither Recent records
        // nor the record folder learns of this file. Tests rely on that when they expect the first
        // entry or folder to come from a later command.
        EXPECT_FALSE(WriteRecordFile(win->Records(), path).Failed());
        prompt.Clear();
        return path;
    }

    // The recent submenu as the user sees it when it opens.
    QList<QAction*> RecentEntries(QMenu* menu) {
        // Signals are emitted by hand in the order a user causes them, File menu first and then
        // the submenu, so the entries are current without any menu being shown.
        emit win->mFile->aboutToShow();
        emit menu->aboutToShow();
        return menu->actions();
    }

    // Entries are matched by the full path in their data, not by their text. Returning right at
    // the trigger means no other action of the list is touched after the command has run. A
    // missing entry fails the test but does not stop it.
    void ChooseRecent(QMenu* menu, const QString& path) {
        for (QAction* entry : RecentEntries(menu))
            if (entry->data().toString() == path) return entry->trigger();
        ADD_FAILURE() << "no entry for " << path.toStdString();
    }

    // Drags the files onto the window; true when the drag was accepted and dropped.
    bool Drop(const QStringList& paths) {
        // Both events only point to this data, so it has to outlive them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // Qt creates drag events as not accepted, so an accepted one shows that the window took
        // it. A refused enter ends the drag here, as Qt sends no drop to a window that refused it.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(win.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(win.get(), &drop);
        QCoreApplication::processEvents();  // the open waits for the drag to end
        return drop.isAccepted();
    }
};

TEST_F(PlacesTest, OpenAndSaveFillTheRecentListsMostRecentFirstAndKeptInTheSettings) {
    MakeBranches(2);
    const QString first = SaveAs(Path("first.proj"));
    const QString second = SaveAs(Path("second.proj"));
    EXPECT_EQ(win->Recent().Files(RecentKind::Project), QStringList({second, first}));
    prompt.Script(std::optional<QString>(first));
    // Opening a file already listed moves it to the front instead of adding it twice: second,
    // first becomes first, second.
    win->actOpenPrjFileExecute();
    EXPECT_EQ(win->Recent().Files(RecentKind::Project), QStringList({first, second}));

    const QString record = RecordFile("demo.r780");
    prompt.Script(std::optional<QString>(record));
    win->actOpenRecordFileExecute();
    win->RecordsWindow()->close();
    EXPECT_EQ(win->Recent().Files(RecentKind::Record), QStringList({record}));

    // The entries show in the menus, and outlive the window's own settings save.
    ASSERT_EQ(RecentEntries(win->mRecentProjects).size(), 2);
    EXPECT_TRUE(RecentEntries(win->mRecentProjects)[0]->text().endsWith("first.proj"));
    win->SaveSettings();
    // The lists compared below can only come from the settings, since this window has opened
    // nothing itself.
    MakeWindow();
    EXPECT_EQ(win->Recent().Files(RecentKind::Project), QStringList({first, second}));
    EXPECT_EQ(win->Recent().Files(RecentKind::Record), QStringList({record}));
}

TEST_F(PlacesTest, ChoosingARecentEntryAsksTheSaveQuestionOrDropsAGoneFileWithANote) {
    MakeBranches(1);
    const QString kept = SaveAs(Path("kept.proj"));
    const QString gone = SaveAs(Path("gone.proj"));
    QFile::remove(gone);
    // Marks the document as modified without editing it, so that replacing it has to raise the
    // save question.
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();

    ChooseRecent(win->mRecentProjects, gone);
    // The missing file is noticed before the save question: the document is modified, yet nothing
    // is asked.
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(win->StatusText(), RecentFileGoneText(gone));
    EXPECT_EQ(win->Recent().Files(RecentKind::Project), QStringList({kept}));

    prompt.Script(PromptButton::Cancel);
    ChooseRecent(win->mRecentProjects, kept);
    ASSERT_EQ(prompt.ShownTexts(), QStringList({"Save now?"}));
    EXPECT_TRUE(win->Document().Modified);

    prompt.Clear();
    // No discards the changes, so the open goes ahead and the document ends up unmodified.
    prompt.Script(PromptButton::No);
    ChooseRecent(win->mRecentProjects, kept);
    EXPECT_EQ(win->StatusText(), "Project opened");
    EXPECT_FALSE(win->Document().Modified);
}

TEST_F(PlacesTest, EachKindOfDroppedFileGoesThroughItsCommand) {
    MakeBranches(1);
    const QString project = SaveAs(Path("dropped.proj"));
    const QString record = RecordFile("dropped.r780");
    const QString workbook = Path("damaged.xlsx");
    {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
    }
    // This name exists only in memory, so it tells whether the loaded project was replaced: the
    // saved file still carries the earlier name.
    SetProjectName(Project(), codec, "Unsaved");
    WritableDocument(win->Desk()).Changed();

    // A cancelled save question leaves the project as it is.
    for (const QString& path : {project, workbook}) {
        prompt.Clear();
        prompt.Script(PromptButton::Cancel);
        EXPECT_TRUE(Drop({path}));
        EXPECT_EQ(prompt.ShownTexts(), QStringList({"Save now?"})) << path.toStdString();
        EXPECT_EQ(ProjectName(Project(), codec), "Unsaved");
    }
    // The workbook is imported only when read whole: the failure is said, nothing changes.
    prompt.Clear();
    prompt.Script(PromptButton::No);
    // True means only that the drop was accepted; the import reports its own failure later.
    EXPECT_TRUE(Drop({workbook}));
    Finish();  // the import runs on the session's worker
    // The first prompt is the save question, the second the import's error.
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[1].title, "Error");
    EXPECT_EQ(ProjectName(Project(), codec), "Unsaved");

    prompt.Clear();
    // The failed import left the document modified, so the save question comes again.
    prompt.Script(PromptButton::No);
    EXPECT_TRUE(Drop({project}));
    EXPECT_EQ(win->StatusText(), "Project opened");
    EXPECT_EQ(win->Document().DocumentName, project);

    prompt.Clear();
    EXPECT_TRUE(Drop({record}));
    // A record file does not replace the project, so nothing is asked although a project is open.
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_TRUE(win->RecordsWindow()->isVisible());
    win->RecordsWindow()->close();
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(win->Recent().Files(RecentKind::Record).value(0), record);
}

// While a write holds the project, neither a recent entry, a drop, a file
// named on the command line nor a page's confirm replaces or edits it: the
// instrument gets the project the window shows, and the window says why.
TEST_F(PlacesTest, NothingReplacesTheProjectWhileAnOperationHoldsIt) {
    MakeBranches(2);
    // Two files with different names, the second left open: if any attempt below got through, the
    // name would change from Riverside to Other hall.
    SetProjectName(Project(), codec, "Other hall");
    const QString other = SaveAs(Path("other.proj"));
    SetProjectName(Project(), codec, "Riverside");
    SaveAs(Path("riverside.proj"));
    const QString workbook = Path("book.xlsx");
    // Leaves an empty file behind, as the temporary QFile closes at the end of the statement. The
    // refusal is then not due to a missing file.
    QFile(workbook).open(QIODevice::WriteOnly);
    instrument = true;
    WriteValveDatabase(emulator, DemoMakers());
    sim::SeedDemo(emulator);
    prompt.Clear();

    // The write waits on its overwrite question: held there, mid-operation.
    int asked = 0;
    prompt.WhileShown = [&](const ShownPrompt& shown) {
        // Only the overwrite question counts, because the text is tested before asked is raised.
        // The first time asked is 0 and the checks run; a repeat would return early but still
        // raise it, so the final value 1 proves the question came exactly once.
        if (!shown.text.startsWith("Do you want to overwrite") || asked++) return;
        ASSERT_TRUE(win->Desk().ProjectHeld());
        EXPECT_FALSE(win->mRecentProjects->menuAction()->isEnabled());
        // Triggers the entry directly although its submenu is disabled, so the refusal has to come
        // from the command as well as from the menu.
        ChooseRecent(win->mRecentProjects, other);
        EXPECT_EQ(win->StatusText(), "Wait until the running operation has ended");
        EXPECT_FALSE(Drop({other}));
        EXPECT_FALSE(win->OpenPath(other));  // the command line
        EXPECT_FALSE(win->OpenPath(workbook));
        EXPECT_EQ(ProjectName(Project(), codec), "Riverside");
    };
    prompt.Script(PromptButton::Yes);  // overwrite
    win->actSaveProjectV780Execute();
    Finish();
    EXPECT_EQ(asked, 1);
    // The one prompt is the overwrite question; the refused attempts made during it asked nothing.
    EXPECT_EQ(prompt.ShownTexts().size(), 1);
    EXPECT_EQ(win->StatusText(), "The project was successfully written");
    EXPECT_TRUE(win->windowTitle().contains("Riverside")) << win->windowTitle().toStdString();
    std::vector<std::uint8_t> name(16);
    emulator.Eeprom().Read(memory_map::ProjectSlotAddress, name);
    // Riverside has nine characters, so only the first 9 of the 16 bytes read are compared and
    // what follows the name does not matter.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(name.data()), 9), "Riverside");

    // A confirm pending when an export starts waits for it to end.
    prompt.WhileShown = {};
    Type(win->diaProjectName, "Renamed");
    ASSERT_TRUE(win->ProjectConfirmPending);
    bool checked = false;
    // Connected before the export starts, so the checks run at the moment the session reports
    // busy. The lambda holds references to locals of this test and is therefore disconnected
    // before they go.
    const QMetaObject::Connection follow =
        QObject::connect(&win->Desk(), &TDeskSession::BusyChanged, [&](bool busy) {
            if (!busy) return;
            checked = true;
            EXPECT_FALSE(win->diaOk->isEnabled());
            EXPECT_FALSE(win->diaCancel->isEnabled());
            // Calls the handler directly, past the disabled button, so the handler itself must
            // refuse.
            win->diaOkClick();  // Enter
            EXPECT_EQ(ProjectName(Project(), codec), "Riverside");
        });
    ASSERT_TRUE(win->Desk().ExportWorkbook(workbook, win->Settings().Workbook));
    Finish();
    QObject::disconnect(follow);
    // Without this the test would pass even if the busy signal never came and none of the checks
    // above ran.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(win->diaOk->isEnabled());
    // The same click that was refused during the export now applies the pending name.
    win->diaOkClick();
    EXPECT_EQ(ProjectName(Project(), codec), "Renamed");
}

// Unconfirmed page changes lock Open: a dropped file or one named on the
// command line waits the same way, and the status says why.
TEST_F(PlacesTest, UnconfirmedPageChangesRefuseOpeningAFileSayingWhy) {
    MakeBranches(1);
    const QString other = SaveAs(Path("other.proj"));
    Type(win->diaProjectName, "Edited");
    ASSERT_TRUE(win->ProjectConfirmPending);
    prompt.Clear();
    EXPECT_FALSE(Drop({other}));
    EXPECT_FALSE(win->OpenPath(other));
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(win->StatusText(), "Confirm or cancel the changes on the page first");
    EXPECT_TRUE(win->ProjectConfirmPending);
    EXPECT_EQ(win->diaProjectName->text(), "Edited");
}

TEST_F(PlacesTest, ForeignOrSeveralFilesAreRefused) {
    QFile(Path("notes.txt")).open(QIODevice::WriteOnly);
    const QString project = SaveAs(Path("one.proj"));
    prompt.Clear();
    // Three cases: a file type the window does not open, two files at once, and none. The pair is
    // one valid project twice, so it is the number of files that is refused, not their kind.
    for (const QStringList& files :
         {QStringList{Path("notes.txt")}, QStringList{project, project}, QStringList{}}) {
        EXPECT_FALSE(Drop(files)) << files.join(' ').toStdString();
    }
    EXPECT_TRUE(prompt.Shown().isEmpty());
}

TEST_F(PlacesTest, EachKindOfDialogStartsInTheFolderLastUsedForIt) {
    QDir().mkpath(Path("projects"));
    QDir().mkpath(Path("records"));
    // Taken before any dialog is used; a kind without a chosen file is expected to start here.
    const QString start = TDialogFolders::FallbackFolder();
    SaveAs(Path("projects/p.proj"));
    const QString record = RecordFile("records/r.r780");

    prompt.Clear();
    win->actOpenPrjFileExecute();  // cancelled
    win->actOpenRecordFileExecute();
    ASSERT_EQ(prompt.Shown().size(), 2);
    // Comparing as QDir rather than as text ignores differences in spelling such as a trailing
    // slash.
    EXPECT_EQ(QDir(prompt.Shown()[0].suggested), QDir(Path("projects")));
    EXPECT_EQ(QDir(prompt.Shown()[1].suggested), QDir(start));  // no record file chosen yet

    prompt.Clear();
    prompt.Script(std::optional<QString>(record));
    win->actOpenRecordFileExecute();
    win->RecordsWindow()->close();
    // The first dialog was answered with the record, so its folder shows only in this second one,
    // which is left unanswered.
    win->actOpenRecordFileExecute();
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(QDir(prompt.Shown()[1].suggested), QDir(Path("records")));

    // A new window (the next run) starts there too.
    MakeWindow();
    prompt.Clear();
    win->actOpenPrjFileExecute();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(QDir(prompt.Shown()[0].suggested), QDir(Path("projects")));
}

// The records window's Open and Save as work like the main window's record
// commands: they start in the record folder and feed it and Recent records.
TEST_F(PlacesTest, TheRecordsWindowsFilesFeedRecentRecordsAndTheRecordFolder) {
    QDir().mkpath(Path("kept"));
    QDir().mkpath(Path("read"));
    const QString read = RecordFile("read/r.r780");  // written without a dialog
    const QString saved = Path("kept/saved.r780");
    TRecordsF& records = *win->RecordsWindow();
    prompt.Script(std::optional<QString>(saved));
    records.actSaveRecExecute();
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(win->Recent().Files(RecentKind::Record), QStringList({saved}));

    prompt.Clear();
    prompt.Script(std::optional<QString>(read));
    records.actLoadRecExecute();
    ASSERT_EQ(prompt.Shown().size(), 1);
    // The folder comes from the Save as just before, so both commands of this window share one
    // record folder.
    EXPECT_EQ(QDir(prompt.Shown()[0].suggested), QDir(Path("kept")));
    EXPECT_EQ(win->Recent().Files(RecentKind::Record), QStringList({read, saved}));

    prompt.Clear();
    // Opening from read moved the shared folder there, so a save here and an open in the main
    // window both have to start in it.
    records.actSaveRecExecute();  // cancelled
    win->actOpenRecordFileExecute();
    ASSERT_EQ(prompt.Shown().size(), 2);
    for (const ShownPrompt& dialog : prompt.Shown())
        EXPECT_EQ(QDir(dialog.suggested), QDir(Path("read")));
    records.close();
}

// A Unix socket the test holds at path, listening: a running simulator as the indicator sees it.
struct ListeningSocket {
    // A client can connect only with the same socket type, so this has to match what the indicator
    // uses.
    int Fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    std::string Path;
    // Once constructed, the socket file exists and listens; nothing accepts, so connections just
    // wait in the queue. The checks are EXPECT because ASSERT returns from the function, which a
    // constructor does not allow.
    explicit ListeningSocket(std::string path) : Path(std::move(path)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The address starts zeroed and its last byte is never written, so the name stays
        // terminated. The path has to fit in sun_path, 107 characters on Linux.
        std::strncpy(addr.sun_path, Path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(Fd, 4), 0);
    }
    // Closing alone would leave the socket file on disk, so it is unlinked too. The end of the
    // scope is thus the moment the simulator goes away.
    ~ListeningSocket() {
        ::close(Fd);
        ::unlink(Path.c_str());
    }
};

TEST_F(PlacesTest, DeviceCommandsFollowTheInstrumentIndicatorWithTheReasonWhenNotOffered) {
    const std::string socket = Path("sim.sock").toStdString();
    TInstrumentIndicator indicator({TDeviceChoice::Kind::Simulator, socket});
    win->WatchInstrument(indicator);
    const QList<QAction*> device{win->mOpenPrjFromDevice, win->mOpenRecordFromDevice};
    // Not the opposite of absent below: with one of the two actions enabled, both are false.
    // Waiting for either therefore waits until both commands have switched.
    const auto offered = [&] {
        return std::all_of(device.begin(), device.end(), [](QAction* a) { return a->isEnabled(); });
    };
    const auto absent = [&] {
        return std::none_of(device.begin(), device.end(),
                            [](QAction* a) { return a->isEnabled(); });
    };

    ASSERT_TRUE(absent());
    EXPECT_EQ(win->InstrumentLabel->text(), "No instrument is plugged in");
    EXPECT_EQ(win->InstrumentLabel->accessibleName(), win->InstrumentLabel->text());
    for (QAction* a : device)
        EXPECT_EQ(a->toolTip(), "No simulator is running at " + QString::fromStdString(socket));
    // Other rules cannot give them back while the instrument is away.
    win->UpdateCommands();
    win->EnableMenus(true);
    EXPECT_TRUE(absent());

    // About says what the indicator says.
    const auto about = [this] {
        // Clears first so that the text returned belongs to this About and not to an earlier
        // prompt.
        prompt.Clear();
        win->mAbout->trigger();
        return prompt.ShownTexts().value(0);
    };
    EXPECT_TRUE(about().contains("No instrument connected"));
    {
        ListeningSocket simulator(socket);
        ASSERT_TRUE(WaitFor(offered));
        EXPECT_EQ(win->InstrumentLabel->text(), "The instrument is plugged in");
        EXPECT_NE(win->mOpenPrjFromDevice->toolTip(), indicator.StatusText());
        const QString plugged = about();
        EXPECT_FALSE(plugged.contains("No instrument")) << plugged.toStdString();
        // Also guards the check above, which an empty text would pass.
        EXPECT_TRUE(plugged.contains("An instrument is connected")) << plugged.toStdString();
    }
    ASSERT_TRUE(WaitFor(absent));
    EXPECT_EQ(win->InstrumentLabel->text(), "No instrument is plugged in");
    EXPECT_TRUE(about().contains("No instrument connected"));
}

TEST_F(PlacesTest, F1OpensOneUserGuideThatFollowsTheLanguage) {
    win->show();
    win->activateWindow();
    // Qt delivers shortcuts only to the active window, so F1 would do nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    QTest::keyClick(win.get(), Qt::Key_F1);
    TUserGuideF* guide = win->UserGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    guide->close();
    win->mUserGuide->trigger();
    // The same pointer after closing shows that the guide was only hidden and is shown again, not
    // built anew.
    EXPECT_EQ(win->UserGuide(), guide);
    EXPECT_TRUE(guide->isVisible());

    dialogs.ChooseLanguage = [this] {
        languages.SetCurrentLanguage(1);  // Czech
        return true;
    };
    win->actLanguageExecute();
    EXPECT_EQ(guide->Resource(), CurrentGuideResource());
    EXPECT_EQ(WithoutMnemonic(win->mHelp->title()), Translate("Help"));
    // Makes the title check meaningful: if the translation fell back to English, the comparison
    // above would hold without any language change.
    EXPECT_NE(Translate("Help"), "Help");
}

TEST_F(PlacesTest, AboutNamesTheVersionAndThatNoFirmwareIsKnown) {
    win->mAbout->trigger();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].title, "About");
    EXPECT_TRUE(prompt.Shown()[0].text.contains(ProgramVersion));
    EXPECT_TRUE(prompt.Shown()[0].text.contains("No instrument connected"));
}

// Test USB reads the firmware version of an upgraded instrument; About names it.
TEST_F(PlacesTest, AboutNamesTheFirmwareTestUsbFound) {
    instrument = true;
    sim::ApplyScriptToFlash({}, emulator);
    win->UsbTestButtonClick();
    // The version is read during the test, so About may be opened only after it has ended.
    Finish();
    EXPECT_EQ(win->StatusText(), "Device is connected to USB interface");
    win->mAbout->trigger();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_TRUE(prompt.Shown()[0].text.contains("Instrument firmware 1.3.2"))
        << prompt.Shown()[0].text.toStdString();
}

}  // namespace
}  // namespace velkor::test
