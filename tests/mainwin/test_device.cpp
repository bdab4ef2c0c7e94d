// The device commands of the main window against an in-process instrument.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "device/MemoryMap.h"
#include "records/RecordFile.h"
#include "recordswin/RecordsWindow.h"
#include "sim/DemoSeed.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

class DeviceCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        instrument = true;
        WriteValveDatabase(emulator, DemoMakers());
    }

    // How many of the project's branches the instrument holds whole, from the first.
    int WholeBranchesHeld() {
        const TProject& project = Project();
        std::vector<std::uint8_t> held(std::size_t(BranchCount(project)) * BranchSize);
        emulator.Eeprom().Read(memory_map::BranchTableAddress, held);
        const auto* sent = reinterpret_cast<const std::uint8_t*>(project.Branches.data());
        std::size_t same = 0;
        while (same < held.size() && held[same] == sent[same]) ++same;
        return int(same / BranchSize);
    }
};

TEST_F(DeviceCommandsTest, TestUsbReportsTheConnection) {
    win->UsbTestButtonClick();
    Finish();
    EXPECT_EQ(win->StatusText(), "Device is connected to USB interface");
    instrument = false;
    win->UsbTestButtonClick();
    Finish();
    EXPECT_EQ(win->StatusText(), "Device is not connected!");
    EXPECT_TRUE(win->menuBar()->isEnabled());
}

TEST_F(DeviceCommandsTest, TheCauseOfAFailureIsOneHoverAway) {
    const struct {
        const char* Name;
        void (*Plan)(sim::FaultPlan&);
        const char* Cause;
    } cases[] = {
        {"silent", [](sim::FaultPlan& f) { f.noReply = true; }, "nothing came back"},
        {"garbled", [](sim::FaultPlan& f) { f.badCheck = true; }, "check byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        emulator.Faults = {};
        c.Plan(emulator.Faults);
        win->UsbTestButtonClick();
        Finish();
        EXPECT_EQ(win->StatusText(), "Device is not responding!");
        EXPECT_TRUE(win->StatusBar1->toolTip().contains(c.Cause))
            << win->StatusBar1->toolTip().toStdString();
    }
    // A later status is not explained by an old cause.
    emulator.Faults = {};
    win->UsbTestButtonClick();
    Finish();
    EXPECT_EQ(win->StatusText(), "Device is connected to USB interface");
    EXPECT_TRUE(win->StatusBar1->toolTip().isEmpty());
}

TEST_F(DeviceCommandsTest, ReadingTheDemoProjectBindsItToTheInstrument) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(win->StatusText(), "The project was successfully read");
    EXPECT_EQ(BranchCount(Project()), demo.branches);
    EXPECT_TRUE(win->Document().DeviceBound);
    EXPECT_TRUE(win->windowTitle().startsWith("Velkor 10 User Software - Velkor 10: "));
    EXPECT_EQ(Root()->childCount(), 2 + demo.branches);
    EXPECT_TRUE(win->mSaveProjectToDevice->isEnabled());
    EXPECT_FALSE(win->mSave->isEnabled());
}

// The keyboard lands on the project line of the tree that was read, wherever
// it was before the read locked the window.
TEST_F(DeviceCommandsTest, ReadingGivesTheTreeTheKeyboardOnTheProject) {
    sim::SeedDemo(emulator);
    win->show();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    win->UsbTestButton->setFocus();
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(QApplication::focusWidget(), win->PrjTree);
    EXPECT_EQ(win->PrjTree->currentItem(), Root());
    EXPECT_EQ(win->StatusText(), "The project was successfully read");
}

// The instrument items stay enabled under a confirm panel; a project read then
// asks about the edits begun on the project it replaces: Cancel keeps them,
// No drops them and reads.
TEST_F(DeviceCommandsTest, ReadingAsksAboutPendingPageEdits) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    MakeBranches(2);
    win->actAddBranchExecute();
    Type(win->diaBranchName, "Unconfirmed");
    ASSERT_TRUE(win->mOpenPrjFromDevice->isEnabled());
    prompt.Clear();
    prompt.Script(PromptButton::Cancel);
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"Confirm changes ?"});
    EXPECT_TRUE(win->BranchConfirmPending);
    EXPECT_EQ(win->diaBranchName->text(), "Unconfirmed");
    EXPECT_EQ(BranchCount(Project()), 3);

    prompt.Clear();
    prompt.Script(PromptButton::No);
    prompt.Script(PromptButton::No);
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(prompt.ShownTexts().value(0), "Confirm changes ?");
    EXPECT_EQ(BranchCount(Project()), demo.branches);
    EXPECT_FALSE(win->BranchConfirmPending);
    EXPECT_FALSE(win->NewBranchPending);
    EXPECT_TRUE(win->diaSaveChangesBranch->isHidden());
    EXPECT_TRUE(win->PrjTree->isEnabled());
    EXPECT_TRUE(win->mNewPrj->isEnabled());
}

TEST_F(DeviceCommandsTest, EmptyInstrumentLeavesTheProject) {
    MakeBranches(2);
    emulator.Eeprom().Write(256, std::vector<std::uint8_t>(100, 0));  // no projects
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"There are no projects in device"});
    EXPECT_EQ(BranchCount(Project()), 2);
    EXPECT_TRUE(win->Document().Untitled);
}

// A project made in the window, saved, reopened, sent to the instrument and
// read back keeps every value.
TEST_F(DeviceCommandsTest, ProjectSurvivesFileAndInstrument) {
    win->actAddBranchExecute();
    Type(win->diaBranchName, "Loop 1");
    ChooseValve(0, 0);
    Type(win->RequestedFlow.Edit, "1.5");
    Type(win->InitialFlow.Edit, "1.2");
    Type(win->InitialPresetting.Edit, "3.25");
    Type(win->FinalPresetting.Edit, "4");
    win->diaBrOkClick();
    win->actAddBranchExecute();
    Type(win->diaBranchName, "Loop 2");
    ChooseValve(1, 2);
    win->diaBrOkClick();
    Select(Root());
    Type(win->diaProjectName, "Round trip");
    win->diaOkClick();
    ASSERT_TRUE(prompt.ShownTexts().isEmpty()) << prompt.ShownTexts().join('|').toStdString();
    const TProject made = Project();

    const QString path = Path("trip.proj");
    prompt.Script(std::optional<QString>(path));
    win->actSaveAsExecute();
    win->actNewPrjExecute();
    prompt.Script(std::optional<QString>(path));
    win->actOpenPrjFileExecute();
    prompt.Script(PromptButton::Yes);  // overwrite the instrument's project
    win->actSaveProjectV780Execute();
    Finish();
    EXPECT_EQ(win->StatusText(), "The project was successfully written");
    win->actNewPrjExecute();
    win->actReadProjectExecute();
    Finish();

    const TProject& back = Project();
    ASSERT_EQ(BranchCount(back), 2);
    EXPECT_EQ(ProjectName(back, codec), "Round trip");
    EXPECT_EQ(LastChange(back, codec), LastChange(made, codec));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TBranch &a = made.Branches[i], &b = back.Branches[i];
        EXPECT_EQ(BranchName(a, codec), BranchName(b, codec));
        EXPECT_EQ(a.Valve_Index, b.Valve_Index);
        EXPECT_EQ(a.Valve_Chksm, b.Valve_Chksm);
        // The file keeps single precision.
        for (const TBranchField& field : BranchFields)
            EXPECT_EQ(float(BranchValue(a, field)), float(BranchValue(b, field))) << field.Key;
    }
    EXPECT_EQ(double(made.Branches[0].Initial_Presetting), 3.25);
}

TEST_F(DeviceCommandsTest, AskToSaveOffersTheInstrumentForAnInstrumentProject) {
    sim::SeedDemo(emulator);
    win->actReadProjectExecute();
    Finish();
    SelectBranch(0);
    Type(win->diaBranchName, "Renamed");
    win->diaBrOkClick();
    prompt.Clear();
    prompt.Script(PromptButton::Yes);  // save now to the instrument
    prompt.Script(PromptButton::Yes);  // overwrite
    win->actNewPrjExecute();
    EXPECT_EQ(prompt.ShownTexts().first(), "Save now to Velkor10?");
    // New goes on once the write it asked for has ended, without a loop of its own.
    EXPECT_EQ(BranchCount(Project()), 12) << "not before the project is written";
    Finish();
    EXPECT_EQ(win->StatusText(), "New project");
    win->actReadProjectExecute();
    Finish();
    EXPECT_EQ(BranchName(Project().Branches[0], codec), "Renamed");
}

// The instrument's records: the read offers them for choosing, the chosen
// one is shown in the records window; a cancelled choice shows nothing. The
// records window reads again with its own statuses.
TEST_F(DeviceCommandsTest, RecordReadOffersTheRecordsAndShowsTheChosenOne) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    ASSERT_TRUE(win->mOpenRecordFromDevice->isEnabled());
    TRecordsF* records = win->RecordsWindow();
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose);
        prompt.Clear();
        int offered = 0;
        dialogs.PickRecord = [&](TRecordStore& store) {
            offered = store.RecordCount();
            return choose && store.SelectRecord(0);
        };
        win->actReadRecordsExecute();
        Finish();
        EXPECT_EQ(offered, demo.records);
        EXPECT_TRUE(prompt.ShownTexts().isEmpty()) << prompt.ShownTexts().join('|').toStdString();
        EXPECT_EQ(records->isVisible(), choose);
        EXPECT_TRUE(win->menuBar()->isEnabled());
    }
    // The read's last word stands where the user now looks.
    EXPECT_EQ(records->StatusText(), "The record was successfully read");
    EXPECT_EQ(records->diaDescription->text(), win->Records().Headers()[0].Description);
    EXPECT_GT(records->ShownRows, 0);

    dialogs.PickRecord = [](TRecordStore& store) { return store.SelectRecord(1); };
    records->mOpenRecordFromDevice->trigger();
    Finish();
    EXPECT_EQ(records->diaDescription->text(), win->Records().Headers()[1].Description);
    EXPECT_EQ(records->StatusText(), "The record was successfully read");
    records->close();
}

TEST_F(DeviceCommandsTest, RecordReadWithoutRecordsSaysSo) {
    dialogs.PickRecord = [](TRecordStore&) { return true; };
    win->actReadRecordsExecute();
    Finish();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"There are no records in device"});
    EXPECT_EQ(win->Records().RecordCount(), 0);
}

// A damaged record file says what is wrong and leaves the records as they were.
TEST_F(DeviceCommandsTest, OpenRecordFileReadsOrExplains) {
    sim::SeedDemo(emulator);
    dialogs.PickRecord = [](TRecordStore& store) { return store.SelectRecord(0); };
    win->actReadRecordsExecute();
    Finish();
    win->RecordsWindow()->close();
    const QString saved = Path("saved.r780");
    ASSERT_FALSE(WriteRecordFile(win->Records(), saved).Failed());
    const QString damaged = Path("damaged.r780");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a record");
    }
    const TZaznam before = win->Records().CurrentHeader;

    prompt.Clear();
    prompt.Script(std::optional<QString>(damaged));
    win->actOpenRecordFileExecute();
    ASSERT_EQ(prompt.Shown().size(), 2);  // the file dialog, then the message
    EXPECT_EQ(prompt.Shown()[1].title, "Error");
    EXPECT_EQ(win->Records().CurrentHeader, before);

    EXPECT_FALSE(win->RecordsWindow()->isVisible());

    prompt.Clear();
    prompt.Script(std::optional<QString>(saved));
    win->actOpenRecordFileExecute();
    EXPECT_EQ(prompt.Shown().size(), 1);
    EXPECT_TRUE(win->RecordsWindow()->isVisible());
    EXPECT_EQ(win->RecordsWindow()->StatusText(), "Done");
    win->RecordsWindow()->close();
}

// While the project is written only what conflicts is locked; Cancel asks,
// stops between whole pieces and the status names what the instrument holds.
TEST_F(DeviceCommandsTest, CancelDuringAWriteLocksLittleAndSaysWhatTheInstrumentHolds) {
    constexpr int HoldWhileWriting = 40;  // of about 80 replies: among the pieces
    sim::SeedDemo(emulator);
    win->actReadProjectExecute();
    Finish();
    MakeBranches(48);
    WritableDocument(win->Desk()).Changed();
    prompt.Clear();
    prompt.Script(PromptButton::Yes);  // overwrite
    prompt.Script(PromptButton::Yes);  // stop, leaving the instrument's project incomplete
    prompt.Script(PromptButton::No);   // write again? not now
    // Held by the instrument in the middle of the branches, where Cancel lands.
    hold->Arm(HoldWhileWriting);
    win->actSaveProjectV780Execute();
    ASSERT_TRUE(hold->Gate->Reached());
    EXPECT_TRUE(!win->mNewPrj->isEnabled() && !win->mAddBranch->isEnabled() &&
                !win->diaProjectName->isEnabled() && !win->UsbTestButton->isEnabled() &&
                !win->mOpenPrjFromDevice->isEnabled())
        << "locked while writing";
    EXPECT_TRUE(win->PrjTree->isEnabled() && win->menuBar()->isEnabled() &&
                win->mSaveAsPrj->isEnabled() && !win->OperationProgress->isHidden())
        << "live while writing";
    win->CancelButton->click();
    hold->Gate->Release();
    Finish();
    EXPECT_EQ(prompt.ShownTexts().value(1),
              "Stop writing? The project in the device will be incomplete.");
    const int held = WholeBranchesHeld();
    EXPECT_GT(held, 0);
    EXPECT_LT(held, BranchCount(Project()));
    const QString holds =
        QString("%1 of %2 branches of the project").arg(held).arg(BranchCount(Project()));
    EXPECT_EQ(win->StatusText(), "Writing stopped - the instrument holds " + holds + "!");
    EXPECT_EQ(prompt.ShownTexts().value(2),
              "The instrument holds " + holds + ". Write the project again?");
    EXPECT_EQ(WholeBranchesHeld(), held);
    EXPECT_TRUE(win->Document().Modified);
    EXPECT_TRUE(win->OperationProgress->isHidden());
    EXPECT_TRUE(win->UsbTestButton->isEnabled());
    EXPECT_TRUE(win->mNewPrj->isEnabled());
    EXPECT_TRUE(win->diaProjectName->isEnabled());
    win->UsbTestButtonClick();
    Finish();
    EXPECT_EQ(win->StatusText(), "Device is connected to USB interface");
}

// An instrument that vanishes mid-write: the window says how many branches it
// holds and offers to write again; Yes writes the whole project without
// asking to overwrite once more.
TEST_F(DeviceCommandsTest, AFailedWriteSaysWhatTheInstrumentHoldsAndOffersToWriteAgain) {
    sim::SeedDemo(emulator);
    win->actReadProjectExecute();
    Finish();
    MakeBranches(48);
    WritableDocument(win->Desk()).Changed();
    const int branches = BranchCount(Project());
    prompt.Clear();
    prompt.Script(PromptButton::Yes);  // overwrite
    emulator.Faults.vanishAfter = 60;
    // The question shows once the write has ended: the instrument is back by then.
    prompt.WhileShown = [this](const ShownPrompt& shown) {
        if (shown.text.endsWith("Write the project again?")) emulator.Faults.vanishAfter.reset();
    };
    win->actSaveProjectV780Execute();
    Finish();
    ASSERT_EQ(prompt.ShownTexts().size(), 2);
    const QString again = prompt.ShownTexts()[1];
    EXPECT_TRUE(again.startsWith("The instrument holds ")) << again.toStdString();
    EXPECT_TRUE(again.contains(QString(" of %1 branches of the project.").arg(branches)))
        << again.toStdString();
    EXPECT_EQ(prompt.Shown()[1].title, "Saving project");
    // Yes wrote again at once, without a second overwrite question.
    Finish();
    EXPECT_EQ(prompt.ShownTexts().size(), 2);
    EXPECT_EQ(win->StatusText(), "The project was successfully written");
    EXPECT_EQ(WholeBranchesHeld(), branches);
    EXPECT_FALSE(win->Document().Modified);
}

}  // namespace
}  // namespace velkor::test
