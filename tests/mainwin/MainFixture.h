#pragma once
// A main window over program-wide objects of its own, a temporary folder for
// the settings and cache files, scripted prompts and an in-process instrument.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "sim/Emulator.h"
#include "sim/EmulatorDriver.h"
#include "tests/device/ValveFixture.h"
#include "tests/mainwin/TestMainF.h"
#include "tests/session/PacedDriver.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/units/QStringPrinter.h"
#include "units/Units.h"

namespace velkor::test {

class MainWindowTest : public ::testing::Test {
  protected:
    TempDir dir;
    TLanguages languages{LanguageCopy()};
    TCatalogScope catalog{languages};
    TDeviceTextCodec codec;
    TUnits units;
    TValveDatabase valves{codec};
    DeviceConfig config;
    TScriptedPrompt prompt;
    TDeskDialogs dialogs;  // the dialogs' answers; unset ones are cancelled
    sim::TEmulator emulator;
    bool instrument = false;  // whether the driver finds the emulator
    std::shared_ptr<TLinkHold> hold = std::make_shared<TLinkHold>();
    TProgramEvents events;
    TSettings savedSettings;
    std::unique_ptr<TDeviceSession> session;
    std::unique_ptr<TTestMainF> win;

    void SetUp() override { MakeWindow(); }

    // settings: the settings file; empty for velkordesk.ini in the folder.
    void MakeWindow(const QString& settings = {}) {
        win.reset();
        session = std::make_unique<TDeviceSession>(
            [](const QString& text) { return Translate(text); },
            [this]() -> std::unique_ptr<TUsbDriver> {
                if (!instrument) return nullptr;
                return std::make_unique<PacedDriver>(emulator, hold, 0);
            });
        savedSettings = TSettings{};
        win = std::make_unique<TTestMainF>(TMainContext{
            languages, codec, units, valves, config, prompt, *session, savedSettings, events,
            settings.isEmpty() ? Path("velkordesk.ini") : settings, Path(""), &dialogs});
    }

    QString Path(const QString& name) const {
        return QString::fromStdString((dir.Path() / name.toStdString()).string());
    }

    // The shipped language folder, copied so that to-do files land here.
    QString LanguageCopy() {
        const QString target = QString::fromStdString((dir.Path() / "language").string()) + "/";
        QDir().mkpath(target);
        const QDir source(VELKOR_SOURCE_DIR "/data/language");
        for (const QString& name : source.entryList({"messages*"}, QDir::Files))
            QFile::copy(source.filePath(name), target + name);
        return target;
    }

    void WriteCache() {
        TValveDatabase db(codec);
        FillDatabase(db, DemoMakers());
        ASSERT_TRUE(db.WriteValveCache(Path("")));
    }

    // The start sequence with the cache present; the prompts it shows are dropped.
    void Start() {
        WriteCache();
        ASSERT_EQ(win->TimerStartTimer(), StartOutcome::Ready);
        prompt.Clear();
    }

    TProject& Project() { return WritableDocument(win->Desk()).Project(); }

    // Device commands return at once; this waits for the one running to end.
    void Finish() { ASSERT_TRUE(Ended(win->Desk())); }

    // A branch with a name and a valve, values empty.
    void AddBranchEntry(const QString& name, int valve = 0) {
        TProject& p = Project();
        const int index = InsertBranch(p, BranchCount(p) - 1);
        InitBranch(p, index);
        SetBranchName(p.Branches[index], codec, name);
        p.Branches[index].Valve_Index = std::uint16_t(valve);
    }

    void MakeBranches(int count) {
        for (int i = 0; i < count; ++i) AddBranchEntry(QString("B%1").arg(i + 1), i % 5);
        win->RefreshTree();
        win->UpdateCommands();
    }

    // The middle of the branch tab, in the page control's coordinates.
    QPoint BranchTab() {
        const QTabBar* tabs = win->PageEdit->tabBar();
        return tabs->mapTo(win->PageEdit, tabs->tabRect(1).center());
    }

    QTreeWidgetItem* Root() { return win->PrjTree->topLevelItem(0); }
    QTreeWidgetItem* BranchNode(int i) { return Root()->child(2 + i); }
    void Select(QTreeWidgetItem* item) { win->PrjTree->setCurrentItem(item); }
    void SelectBranch(int i) { Select(BranchNode(i)); }

    QStringList Lines(QTreeWidgetItem* node) {
        QStringList lines;
        for (int i = 0; i < node->childCount(); ++i) lines << node->child(i)->text(0);
        return lines;
    }

    // Types into a field as a user would, so the confirm panel appears.
    static void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }
    void ChooseValve(int manufacturer, int type) {
        win->diaBranchManufacturer->setCurrentIndex(manufacturer);
        emit win->diaBranchManufacturer->activated(manufacturer);
        win->diaBranchType->setCurrentIndex(type);
        emit win->diaBranchType->activated(type);
    }
};

}  // namespace velkor::test
