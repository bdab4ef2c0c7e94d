// Velkorflash's window: layout, Start with its outcomes, progress, the script
// view, Cancel between flash blocks and closing during an upgrade.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/EmulatorDriver.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/Wait.h"
#include "tests/upgrader/ScriptFixture.h"
#include "upgrader/MainF.h"

namespace velkor::flash::test {
namespace {

using upgrade::test::HexData;
using upgrade::test::MemoryScript;

// The upgrade runs on a worker; the window's events flow until it ended.
void WaitForUpgrade(const TMainF& window) {
    ASSERT_TRUE(velkor::test::WaitUntil([&window] { return !window.UpgradeRunning(); },
                                        "the upgrade to end"));
}

const QString Success = "The device was upgraded succesfully.\r\rDisconnect the device.";
const QString StopQuestion =
    "Stop the upgrade? The firmware in the instrument will be incomplete, and the instrument "
    "must be upgraded again before it is used.";
const QString StoppedIncomplete =
    "Upgrade stopped. The firmware in the instrument is incomplete: upgrade the instrument "
    "again before it is used.";
const QString StoppedUnchanged = "Upgrade stopped. The instrument was not changed.";

// Holds the worker inside one frame's write (a block in flight) until the
// test releases it, so that Cancel lands at a known place.
struct Gate {
    std::atomic<int> holdAt{-1};  // the write to hold, counted from 0; -1: none
    std::atomic<int> writes{0};
    std::atomic<bool> held{false};
    std::atomic<int> pauseMs{0};  // before every write: a slower instrument
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void Pass() {
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (writes++ != holdAt) return;
        std::unique_lock lock(mutex);
        held = true;
        // A test that failed before its release must not hold the worker for good.
        opened.wait_for(lock, std::chrono::milliseconds(2 * velkor::test::WaitMs),
                        [this] { return open; });
        held = false;
    }
    void Release() {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class GatedDriver : public sim::TEmulatorDriver {
  public:
    GatedDriver(sim::TEmulator& emulator, Gate& gate) : TEmulatorDriver(emulator), gate_(gate) {}
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override {
        gate_.Pass();
        return TEmulatorDriver::Write(handle, block, timeoutMs);
    }

  private:
    Gate& gate_;
};

class FlashWindow : public ::testing::Test {
  protected:
    // Long enough for the window to get several chances to run per pass.
    static constexpr std::uint32_t DataAddress = 0x20000;
    static constexpr int DataSize = 6000;
    MemoryScript script{"$firmwaretoprogram\n$erase 2\n#0x20000\n" + HexData(DataSize)};
    sim::TEmulator emulator;
    TScriptedPrompt prompt;
    Gate gate;
    std::atomic<int> linksMade = 0;  // counted on the worker
    TMainF window{script.Device(), prompt, [this] {
                      ++linksMade;
                      return std::make_unique<GatedDriver>(emulator, gate);
                  }};

    // A failed check must not leave the worker held while the window goes.
    void TearDown() override { gate.Release(); }

    void Start() {
        window.Send->click();
        WaitForUpgrade(window);
    }

    // Every block of the data is either written whole or still erased, and
    // the written ones come first: the upgrade stopped between blocks.
    int WholeBlocksWritten() {
        const QByteArray hex = HexData(DataSize);
        int written = 0;
        bool erasedSeen = false;
        for (int at = 0; at < DataSize; at += upgrade::TUpgradeScript::BlockSize) {
            const int n = std::min(upgrade::TUpgradeScript::BlockSize, DataSize - at);
            upgrade::test::Bytes expected(n);
            for (int i = 0; i < n; ++i) expected[i] = static_cast<std::uint8_t>(at + i);
            upgrade::test::Bytes flash(n);
            emulator.Flash().Read(DataAddress + at, flash);
            const bool erased = flash == upgrade::test::Repeat(n, 0xFF);
            EXPECT_TRUE(erased || flash == expected) << "block at " << at << " is half written";
            EXPECT_FALSE(erasedSeen && !erased) << "block at " << at << " after an erased one";
            erasedSeen = erasedSeen || erased;
            if (!erased) ++written;
        }
        return written;
    }

    // Runs fn at each chance the window gets while Start runs.
    void DuringUpgrade(std::function<void()> fn) {
        auto* timer = new QTimer(&window);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, &window, [this, fn, timer] {
            if (window.UpgradeRunning())
                fn();
            else
                timer->stop();
        });
        timer->start();
    }

    void ExpectIdle() {
        EXPECT_FALSE(window.UpgradeRunning());
        EXPECT_TRUE(window.Send->isEnabled());
        EXPECT_EQ(window.StatusBar1->currentMessage(), QString());
    }
};

// Qt's own buttons speak the desktop's language, in a window opened under it.
TEST(FlashWindowLanguage, QtButtonsFollowTheDesktopLanguage) {
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    MemoryScript script{"#0x20000\n" + HexData(10)};
    TScriptedPrompt prompt;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    {
        TMainF czech{script.Device(), prompt};
        EXPECT_EQ(cancel(), QString::fromUtf8("Zrušit"));
    }
    QLocale::setDefault(before);
    EXPECT_EQ(cancel(), "Cancel");
    TMainF english{script.Device(), prompt};
    EXPECT_EQ(cancel(), "Cancel");
}

TEST_F(FlashWindow, OpensNarrowWithTheInstructions) {
    EXPECT_EQ(window.windowTitle(), "USB Firmware Upgrade 2.0");
    EXPECT_EQ(window.width(), TMainF::NarrowWidth);
    const QStringList lines = window.Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[1], QString(70, '-'));
    EXPECT_EQ(lines[3], "1. Swith on the device.");
    EXPECT_EQ(lines[9], "4. Wait until the upgrade will be finished. ");
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_TRUE(window.Send->hasFocus() || !window.isActiveWindow());
    EXPECT_EQ(velkor::test::UnnamedControls(&window), QStringList());
    EXPECT_EQ(window.Send->text(), "Start");
    EXPECT_FALSE(window.Vstupni1->isVisibleTo(&window));
}

TEST_F(FlashWindow, StartUpgradesProgramsAndReportsSuccess) {
    Start();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(prompt.Shown().value(0).title, "Message");
    EXPECT_EQ(emulator.ProgramCount(), 1u);
    ExpectIdle();
}

TEST_F(FlashWindow, FailureIsReportedAndTheNextStartBeginsAfresh) {
    emulator.Faults.noReply = true;
    Start();
    ASSERT_EQ(prompt.ShownTexts().size(), 1);
    EXPECT_TRUE(prompt.ShownTexts()[0].startsWith("Upgrade failed\n\n"));
    EXPECT_TRUE(prompt.ShownTexts()[0].endsWith("USB Device not found."))
        << prompt.ShownTexts()[0].toStdString();
    EXPECT_EQ(prompt.Shown().value(0).title, "Error");
    ExpectIdle();

    emulator.Faults.noReply = false;
    prompt.Clear();
    Start();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(linksMade, 2);
}

TEST_F(FlashWindow, SecondPressDuringAnUpgradeStartsNothing) {
    bool enabledWhileRunning = true;
    gate.holdAt = 10;
    DuringUpgrade([&] {
        if (!gate.held) return;
        enabledWhileRunning = enabledWhileRunning && window.Send->isEnabled();
        window.Send->click();
        window.SendClick();
        gate.Release();
    });
    Start();
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(emulator.ProgramCount(), 1u);
    EXPECT_EQ(linksMade, 1);
    ExpectIdle();
}

TEST_F(FlashWindow, ProgressFillsTheFirstHalfWhileWritingAndTheSecondWhileVerifying) {
    QList<std::pair<QString, int>> seen;
    // The bar moves first, so it matches every text the status line shows.
    QObject::connect(window.StatusBar1, &QStatusBar::messageChanged, &window,
                     [&](const QString& text) {
                         if (text.startsWith("Firmware"))  // not connecting
                             seen.append({text, window.ProgressBar1->value()});
                     });
    Start();
    bool writing = false;
    bool verifying = false;
    for (const auto& [text, bar] : seen) {
        static const QRegularExpression pattern(
            "^Firmware data (writing|verification) - (\\d+) %$");
        const auto match = pattern.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        const int percent = match.captured(2).toInt();
        if (match.captured(1) == "writing") {
            writing = true;
            EXPECT_EQ(bar, percent / 2);
        } else {
            verifying = true;
            EXPECT_EQ(bar, 50 + percent / 2);
        }
    }
    EXPECT_TRUE(writing);
    EXPECT_TRUE(verifying);
}

TEST_F(FlashWindow, CapitalIOnStartWidensTheWindowAndShowsTheScript) {
    QKeyEvent lower(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i");
    QCoreApplication::sendEvent(window.Send, &lower);
    EXPECT_EQ(window.width(), TMainF::NarrowWidth);

    QKeyEvent upper(QEvent::KeyPress, Qt::Key_I, Qt::ShiftModifier, "I");
    QCoreApplication::sendEvent(window.Send, &upper);
    EXPECT_EQ(window.width(), TMainF::WideWidth);
    EXPECT_TRUE(window.Vstupni1->isVisibleTo(&window));
    EXPECT_TRUE(window.Vstupni1->toPlainText().startsWith("$firmwaretoprogram"));
}

TEST_F(FlashWindow, ClosingEndsTheProgramWithStatusOneIdleOrMidUpgrade) {
    QGuiApplication::setQuitOnLastWindowClosed(false);  // as velkorflash runs
    window.show();
    QTimer::singleShot(0, &window, [this] { window.close(); });
    EXPECT_EQ(QCoreApplication::exec(), 1);

    window.show();
    gate.holdAt = 10;
    DuringUpgrade([this] {
        if (!gate.held) return;
        window.close();  // asks, then stops between blocks
        gate.Release();
    });
    QTimer::singleShot(0, window.Send, &QPushButton::click);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_EQ(emulator.ProgramCount(), 0u);
    EXPECT_FALSE(window.UpgradeRunning());
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

// A fault on the script's last line is found before Start sends anything:
// no erase, no write, only the failure.
TEST(FlashWindowScriptFault, FaultOnTheLastLineFailsWithoutTouchingTheInstrument) {
    MemoryScript script("$firmwaretoprogram\n$erase 2\n#0x20000\n" + HexData(3000) + "ff\n");
    sim::TEmulator emulator;
    const upgrade::test::Bytes before{0x00, 0x11, 0x22};
    emulator.Flash().Write(0x20000, before);
    TScriptedPrompt prompt;
    TMainF window(script.Device(), prompt,
                  [&] { return std::make_unique<sim::TEmulatorDriver>(emulator); });
    window.Send->click();
    WaitForUpgrade(window);
    ASSERT_EQ(prompt.ShownTexts().size(), 1);
    EXPECT_TRUE(prompt.ShownTexts()[0].startsWith("Upgrade failed\n\n"));
    EXPECT_EQ(emulator.ExchangeCount(), 0u);
    upgrade::test::Bytes flash(before.size());
    emulator.Flash().Read(0x20000, flash);
    EXPECT_EQ(flash, before);
    EXPECT_FALSE(window.UpgradeRunning());
    EXPECT_TRUE(window.Send->isEnabled());
    EXPECT_EQ(window.StatusBar1->currentMessage(), QString());
}

TEST(FlashWindowScriptView, ShowsCentralEuropeanBytesAsTheirLetters) {
    MemoryScript script(
        "$const cstr16 1=\"\x8A"
        "umavent\"\n");
    TScriptedPrompt prompt;
    TMainF window(script.Device(), prompt);
    EXPECT_EQ(window.Vstupni1->toPlainText(), QString::fromUtf8("$const cstr16 1=\"Šumavent\"\n"));
    EXPECT_EQ(script.Device().pos(), 0);  // the passes read it from the start
}

TEST_F(FlashWindow, ClosingDuringAnUpgradeAsksAndStopsBetweenBlocks) {
    const QString closeQuestion =
        "An upgrade is running. Stop it and close? The firmware in the instrument will be "
        "incomplete, and the instrument must be upgraded again before it is used.";
    gate.holdAt = 20;
    prompt.Script(PromptButton::No);  // first the upgrade goes on
    prompt.Script(PromptButton::Yes);
    int closes = 0;
    DuringUpgrade([&] {
        if (!gate.held) return;
        window.close();
        if (++closes == 2) gate.Release();
    });
    // The program's own loop: closing ends it.
    QTimer::singleShot(0, window.Send, &QPushButton::click);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_EQ(prompt.ShownTexts(), (QStringList{closeQuestion, closeQuestion}));
    EXPECT_EQ(emulator.ProgramCount(), 0u);
    EXPECT_GT(WholeBlocksWritten(), 0);
    EXPECT_FALSE(window.UpgradeRunning());
}

// Cancel while a block is in flight: the block ends whole, and the upgrade
// stops at the next boundary when the user confirms.
TEST_F(FlashWindow, CancelStopsBetweenWholeBlocksAndSaysTheFirmwareIsIncomplete) {
    window.show();
    gate.holdAt = 20;
    int turnsWhileHeld = 0;
    int paintsWhileHeld = 0;
    struct PaintCounter : QObject {
        int* count;
        const Gate* gate;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && gate->held) ++*count;
            return false;
        }
    } counter;
    counter.count = &paintsWhileHeld;
    counter.gate = &gate;
    window.StatusBar1->installEventFilter(&counter);
    DuringUpgrade([&] {
        if (!gate.held) return;
        EXPECT_TRUE(window.CancelButton->isVisible());
        window.StatusBar1->update();
        if (++turnsWhileHeld < 5) return;  // the window's loop runs while the worker waits
        window.CancelButton->click();
        EXPECT_FALSE(window.CancelButton->isEnabled());
        gate.Release();
    });
    prompt.Script(PromptButton::Yes);
    Start();
    EXPECT_EQ(prompt.ShownTexts(), (QStringList{StopQuestion, StoppedIncomplete}));
    EXPECT_GT(paintsWhileHeld, 0);
    EXPECT_EQ(emulator.ProgramCount(), 0u);
    // The ping, the erase, then the blocks up to the held one and the one after.
    EXPECT_EQ(WholeBlocksWritten(), gate.holdAt - 2 + 1);
    EXPECT_FALSE(window.CancelButton->isVisible());
    ExpectIdle();

    // The instrument answers the next command: a new upgrade runs through.
    prompt.Clear();
    Start();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(emulator.ProgramCount(), 1u);
}

TEST_F(FlashWindow, CancelAnsweredNoLetsTheUpgradeFinish) {
    gate.holdAt = 20;
    bool enabledAgain = false;
    DuringUpgrade([&] {
        if (gate.held) {
            window.CancelButton->click();
            gate.Release();
        } else if (!prompt.Shown().isEmpty()) {
            enabledAgain = enabledAgain || window.CancelButton->isEnabled();
        }
    });
    prompt.Script(PromptButton::No);
    Start();
    EXPECT_EQ(prompt.ShownTexts(), (QStringList{StopQuestion, Success}));
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(emulator.ProgramCount(), 1u);
}

// Before the first erase nothing in the instrument changed: Cancel needs no
// question and stops even while a reply is awaited.
TEST_F(FlashWindow, CancelWhileConnectingStopsAtOnceAndChangesNothing) {
    gate.holdAt = 0;  // the first connection test
    DuringUpgrade([&] {
        if (!gate.held) return;
        window.CancelButton->click();
        gate.Release();
    });
    Start();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{StoppedUnchanged});
    EXPECT_EQ(WholeBlocksWritten(), 0);
    EXPECT_EQ(gate.writes, 1);
    ExpectIdle();
}

}  // namespace
}  // namespace velkor::flash::test
