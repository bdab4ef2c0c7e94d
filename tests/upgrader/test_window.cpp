// Velkorflash's window: layout, Start with its outcomes, progress, the script
// view and closing during an upgrade.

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

#include "AccessibleNames.h"
#include "EmulatorDriver.h"
#include "MainF.h"
#include "ScriptFixture.h"
#include "ScriptedPrompt.h"

namespace velkor::flash::test {
namespace {

using upgrade::test::HexData;
using upgrade::test::MemoryScript;

const QString Success = "The device was upgraded succesfully.\r\rDisconnect the device.";

class FlashWindow : public ::testing::Test {
  protected:
    // Long enough for the window to get several chances to run per pass.
    MemoryScript script{"$firmwaretoprogram\n$erase 2\n#0x20000\n" + HexData(6000)};
    sim::TEmulator emulator;
    TScriptedPrompt prompt;
    int linksMade = 0;
    TMainF window{script.Device(), prompt, [this] {
                      ++linksMade;
                      return std::make_unique<sim::TEmulatorDriver>(emulator);
                  }};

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
    window.Send->click();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(prompt.Shown().value(0).title, "Message");
    EXPECT_EQ(emulator.ProgramCount(), 1u);
    ExpectIdle();
}

TEST_F(FlashWindow, FailureIsReportedAndTheNextStartBeginsAfresh) {
    emulator.Faults.noReply = true;
    window.Send->click();
    ASSERT_EQ(prompt.ShownTexts().size(), 1);
    EXPECT_TRUE(prompt.ShownTexts()[0].startsWith("Upgrade failed\n\n"));
    EXPECT_TRUE(prompt.ShownTexts()[0].endsWith("USB Device not found."))
        << prompt.ShownTexts()[0].toStdString();
    EXPECT_EQ(prompt.Shown().value(0).title, "Error");
    ExpectIdle();

    emulator.Faults.noReply = false;
    prompt.Clear();
    window.Send->click();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(linksMade, 2);
}

TEST_F(FlashWindow, SecondPressDuringAnUpgradeStartsNothing) {
    bool enabledWhileRunning = true;
    DuringUpgrade([&] {
        enabledWhileRunning = enabledWhileRunning && window.Send->isEnabled();
        window.Send->click();
        window.SendClick();
    });
    window.Send->click();
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{Success});
    EXPECT_EQ(emulator.ProgramCount(), 1u);
    EXPECT_EQ(linksMade, 1);
    ExpectIdle();
}

TEST_F(FlashWindow, ProgressFillsTheFirstHalfWhileWritingAndTheSecondWhileVerifying) {
    QList<std::pair<QString, int>> seen;
    DuringUpgrade([&] {
        if (!window.StatusBar1->currentMessage().startsWith("Firmware")) return;  // connecting
        seen.append({window.StatusBar1->currentMessage(), window.ProgressBar1->value()});
    });
    window.Send->click();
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
    DuringUpgrade([this] { window.close(); });
    QTimer::singleShot(0, window.Send, &QPushButton::click);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_EQ(emulator.ProgramCount(), 0u);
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

TEST_F(FlashWindow, ClosingDuringAnUpgradeStopsItWithoutProgramming) {
    DuringUpgrade([&] { window.close(); });
    window.Send->click();
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(emulator.ProgramCount(), 0u);
    EXPECT_FALSE(window.UpgradeRunning());
}

}  // namespace
}  // namespace velkor::flash::test
