// The menus made from their table: every row is an item of its menu in table
// order with its keys, its caption is in every shipped catalog and shows in
// every language, and its Off conditions turn it off while they hold.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>

#include "lang/Mnemonics.h"
#include "records/RecordFile.h"
#include "recordswin/RecordsWindow.h"
#include "sim/DemoSeed.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

class MenuTableTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }

    // What a row fills: its item, or the item that opens its menu.
    QAction* ItemOf(const TMenuRow& row) {
        TMainF& window = *win;
        return row.Action ? window.*row.Action : (window.*row.Menu)->menuAction();
    }
};

// A menu's entries by name: "-" for a separator, a submenu by its menu's name.
QStringList Entries(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("-")
                  : action->menu()      ? action->menu()->objectName()
                                        : action->objectName());
    return names;
}

TEST_F(MenuTableTest, EveryRowIsOneItemOfItsMenuInTableOrderWithItsKeys) {
    const std::span<const TMenuRow> rows = TMainF::MenuTable();
    std::set<std::string> names;
    QStringList bar;
    std::set<QString> keys;
    for (const TMenuRow& row : rows) {
        if (row.Kind == MenuRowKind::Separator) continue;
        EXPECT_TRUE(names.insert(row.Name).second) << "two rows named " << row.Name;
        if (row.Kind == MenuRowKind::Menu) bar << row.Name;
        QAction* item = ItemOf(row);
        ASSERT_TRUE(item) << row.Name;
        if (row.Action) {
            EXPECT_EQ(item->objectName(), row.Name);
        }
        if (row.Kind != MenuRowKind::Item) continue;
        EXPECT_EQ(item->shortcuts(), MenuKeys(row.Keys)) << row.Name;
        EXPECT_EQ(item->shortcutContext(), row.Keys.Context) << row.Name;
        EXPECT_EQ(item->isVisible(), !row.Hidden) << row.Name;
        // No key is shared; a desktop may bind none to a standard key.
        for (const QKeySequence& key : item->shortcuts())
            EXPECT_TRUE(key.isEmpty() || keys.insert(key.toString()).second)
                << key.toString().toStdString();
    }
    EXPECT_EQ(Entries(win->menuBar()->actions()), bar);
    // Each menu holds the rows that name it, in the table's order.
    TMainF& window = *win;
    for (const TMenuRow& menu : rows) {
        if (!menu.Menu) continue;
        QStringList expected;
        for (const TMenuRow& row : rows)
            if (row.In == menu.Menu)
                expected << (row.Kind == MenuRowKind::Separator ? QStringLiteral("-")
                                                                : QString(row.Name));
        EXPECT_EQ(Entries((window.*menu.Menu)->actions()), expected) << menu.Name;
    }
    // The popup's keys act in the tree.
    for (const TMenuRow& row : rows) {
        if (row.In == &TTestMainF::PrjTreePopup) {
            EXPECT_TRUE(win->PrjTree->actions().contains(ItemOf(row))) << row.Name;
        }
    }
}

TEST_F(MenuTableTest, EveryCaptionIsInEveryCatalogAndShowsInItsLanguage) {
    const QStringList master =
        ReadMasterList(VELKOR_SOURCE_DIR "/data/language/" + QString(MasterListName))
            .value_or(QStringList());
    ASSERT_FALSE(master.isEmpty());
    for (const TMenuRow& row : TMainF::MenuTable()) {
        if (row.Catalog) {
            EXPECT_TRUE(master.contains(QString(row.Catalog), Qt::CaseInsensitive)) << row.Catalog;
        }
    }

    for (int language = 0; language < languages.LanguageCount(); ++language) {
        SCOPED_TRACE(languages.LanguageName(language).toStdString());
        dialogs.ChooseLanguage = [this, language] {
            languages.SetCurrentLanguage(language);
            return true;
        };
        win->actLanguageExecute();
        // A text the catalog lacks lands in its to-do file.
        ASSERT_TRUE(languages.LoadCatalog() || language == 0);
        for (const TMenuRow& row : TMainF::MenuTable()) {
            if (!row.Catalog && !row.Design) continue;
            EXPECT_EQ(WithoutMnemonic(ItemOf(row)->text()), MenuCaption(row)) << row.Name;
            EXPECT_FALSE(QFile::exists(languages.TodoFile())) << row.Name;
        }
    }
}

// The items that take commands, and what is off in each busy state: written
// here from what each command does, never from the table's own flags, so
// that a row which loses its lock fails.
const QStringList Commands{"mNewPrj",
                           "mOpenPrj",
                           "mRecentProjects",
                           "mSave",
                           "mSaveAsPrj",
                           "mImportXLS",
                           "mExportXLS2",
                           "mHandover",
                           "mOpenPrjFromDevice",
                           "mSaveProjectToDevice",
                           "mOpenRec",
                           "mRecentRecords",
                           "mOpenRecordFromDevice",
                           "mExit",
                           "mUndo",
                           "mRedo",
                           "mAddBranch",
                           "mDeleteBranch",
                           "mMoveBranchUp",
                           "mMoveBranchDown",
                           "mSetupPrinter",
                           "mSetupPage",
                           "mPrint",
                           "mUnits",
                           "mLanguage",
                           "mCommissioning",
                           "mUserGuide",
                           "mAbout",
                           "mAddBranch2",
                           "mDeleteBranch2",
                           "mMoveBranchUp2",
                           "mMoveBranchDown2"};
// Any operation holds the link and the instrument's code page, and runs alone.
const QStringList OffWhileAnyRuns{"mImportXLS",
                                  "mExportXLS2",
                                  "mHandover",
                                  "mOpenPrjFromDevice",
                                  "mSaveProjectToDevice",
                                  "mOpenRecordFromDevice",
                                  "mUndo",
                                  "mRedo",
                                  "mLanguage"};
// An operation that reads, writes, imports or exports the project: nothing
// replaces or edits it meanwhile.
const QStringList OffWhileProjectIsHeld =
    OffWhileAnyRuns + QStringList{"mNewPrj",         "mOpenPrj",        "mRecentProjects",
                                  "mAddBranch",      "mDeleteBranch",   "mMoveBranchUp",
                                  "mMoveBranchDown", "mAddBranch2",     "mDeleteBranch2",
                                  "mMoveBranchUp2",  "mMoveBranchDown2"};
// A confirm panel locks the main menu but the instrument's, the workbook
// export's and the report's commands (the popup goes with the tree).
const QStringList OffWhileEditingPage{"mNewPrj",         "mOpenPrj",       "mRecentProjects",
                                      "mSave",           "mSaveAsPrj",     "mImportXLS",
                                      "mOpenRec",        "mRecentRecords", "mOpenRecordFromDevice",
                                      "mExit",           "mUndo",          "mRedo",
                                      "mAddBranch",      "mDeleteBranch",  "mMoveBranchUp",
                                      "mMoveBranchDown", "mSetupPrinter",  "mSetupPage",
                                      "mPrint",          "mUnits",         "mLanguage",
                                      "mCommissioning"};

class MenuLockTest : public MenuTableTest {
  protected:
    // Every rule of every item holds: a saved, then changed project of three
    // branches with the middle one shown, a step to undo and one to redo,
    // both recent lists filled, an instrument that answers.
    void SetUp() override {
        MenuTableTest::SetUp();
        MakeBranches(3);
        prompt.Script(std::optional<QString>(Path("held.proj")));
        win->actSaveAsExecute();
        SelectBranch(1);
        win->actMoveBranchDownExecute();
        win->actMoveBranchUpExecute();
        win->actUndoExecute();
        TRecordStore store;
        store.AddHeader({"Riser", "Maker", "Valve", "2.50"});
        store.AddSample({0, "05.03.2011", "10:00:00", "1", "2"});
        ASSERT_FALSE(WriteRecordFile(store, Path("held.r780")).Failed());
        ASSERT_TRUE(win->OpenPath(Path("held.r780")));
        win->RecordsWindow()->close();
        instrument = true;
        WriteValveDatabase(emulator, DemoMakers());
        sim::SeedDemo(emulator);
        prompt.Clear();
        Ready();
    }

    void Ready() {
        SelectBranch(1);
        win->UpdateCommands();
    }

    // Each command's item with whether it is offered now.
    std::map<QString, bool> Offered() {
        std::map<QString, bool> offered;
        for (const TMenuRow& row : TMainF::MenuTable())
            if (row.Kind == MenuRowKind::Item || row.Kind == MenuRowKind::Submenu)
                offered[row.Name] = ItemOf(row)->isEnabled();
        return offered;
    }

    // The printer and page set-up items are hidden, and a hidden item never acts.
    static std::map<QString, bool> Expected(const QStringList& off) {
        std::map<QString, bool> expected;
        for (const QString& name : Commands)
            expected[name] = !off.contains(name) && name != "mSetupPrinter" && name != "mSetupPage";
        return expected;
    }
};

TEST_F(MenuLockTest, EveryItemIsListedHere) {
    QStringList rows;
    for (const TMenuRow& row : TMainF::MenuTable())
        if (row.Kind == MenuRowKind::Item || row.Kind == MenuRowKind::Submenu) rows << row.Name;
    EXPECT_EQ(rows, Commands);
}

TEST_F(MenuLockTest, EveryItemFollowsItsLockInEveryBusyState) {
    ASSERT_EQ(Offered(), Expected({})) << "every rule holds when idle";
    Type(win->diaProjectName, "Edited");
    ASSERT_TRUE(win->ProjectConfirmPending);
    EXPECT_EQ(Offered(), Expected(OffWhileEditingPage));
    win->diaCancelClick();

    TDeskSession& desk = win->Desk();
    const TWorkbookSettings workbook = win->Settings().Workbook;
    const struct {
        const char* Name;
        std::function<bool()> Start;
        const QStringList& Off;
    } states[] = {
        {"Test USB", [&] { return desk.TestConnection(); }, OffWhileAnyRuns},
        {"valve read", [&] { return desk.ReadValves(); }, OffWhileAnyRuns},
        {"records read", [&] { return desk.ReadRecords(); }, OffWhileAnyRuns},
        {"commissioning report", [&] { return desk.WriteHandoverReport(Path("report.pdf"), {}); },
         OffWhileAnyRuns},
        {"project write",
         [&] {
             prompt.Script(PromptButton::No);  // overwrite? the lock holds from the start
             return desk.WriteProject();
         },
         OffWhileProjectIsHeld},
        {"workbook import", [&] { return desk.ImportWorkbook(Path("none.xlsx"), workbook); },
         OffWhileProjectIsHeld},
        {"workbook export", [&] { return desk.ExportWorkbook(Path("none.xlsx"), workbook); },
         OffWhileProjectIsHeld},
        // Last: it replaces the project.
        {"project read", [&] { return desk.ReadProject(); }, OffWhileProjectIsHeld},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.Name);
        Ready();
        ASSERT_EQ(Offered(), Expected({}));
        std::map<QString, bool> running;
        // Connected after the window's own follower: it sees the lock applied.
        const QMetaObject::Connection follow =
            QObject::connect(&desk, &TDeskSession::BusyChanged, [&](bool busy) {
                if (busy && running.empty()) running = Offered();
            });
        ASSERT_TRUE(state.Start());
        Finish();
        QObject::disconnect(follow);
        EXPECT_EQ(running, Expected(state.Off));
        prompt.Clear();
    }
}

}  // namespace
}  // namespace velkor::test
