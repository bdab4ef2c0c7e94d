// The menus made from their table: every row is an item of its menu in table
// order with its keys, its caption is in every shipped catalog and shows in
// every language, and its Off conditions turn it off while they hold.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <set>

#include "lang/Mnemonics.h"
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

    // The rows' items that take commands, with whether each is offered now.
    std::map<std::string, bool> Offered() {
        std::map<std::string, bool> offered;
        for (const TMenuRow& row : TMainF::MenuTable())
            if (row.Kind == MenuRowKind::Item) offered[row.Name] = ItemOf(row)->isEnabled();
        return offered;
    }

    // Each item as before, except the rows with an Off flag of off: those are off.
    static void ExpectOffOnly(const std::map<std::string, bool>& before,
                              const std::map<std::string, bool>& now, unsigned off) {
        for (const TMenuRow& row : TMainF::MenuTable()) {
            if (row.Kind != MenuRowKind::Item) continue;
            const bool expected = (row.Off & off) ? false : before.at(row.Name);
            EXPECT_EQ(now.at(row.Name), expected) << row.Name;
        }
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
        win->ChooseLanguage = [this, language] {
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

// The Off conditions a test can bring about: a confirm panel, a project read
// (busy, holding the project) and a records read (busy only).
TEST_F(MenuTableTest, EachOffConditionTurnsOffItsRowsAndLeavesTheRest) {
    const std::map<std::string, bool> before = Offered();
    Type(win->diaProjectName, "Edited");
    ASSERT_TRUE(win->ProjectConfirmPending);
    ExpectOffOnly(before, Offered(), OffWhileEditing);
    win->diaCancelClick();
    EXPECT_EQ(Offered(), before);

    instrument = true;
    WriteValveDatabase(emulator, DemoMakers());
    sim::SeedDemo(emulator);
    win->PickRecord = [](TRecordStore&) { return false; };
    const struct {
        const char* Name;
        void (TMainF::*Run)();
        unsigned Off;
    } operations[] = {
        {"records read", &TMainF::actReadRecordsExecute, OffWhileBusy},
        {"project read", &TMainF::actReadProjectExecute, OffWhileBusy | OffWhileProjectHeld},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.Name);
        const std::map<std::string, bool> idle = Offered();
        std::map<std::string, bool> running;
        // Connected after the window's own follower: it sees the lock applied.
        const QMetaObject::Connection follow =
            QObject::connect(&win->Desk(), &TDeskSession::BusyChanged, [&](bool busy) {
                if (busy) running = Offered();
            });
        (win.get()->*operation.Run)();
        Finish();
        QObject::disconnect(follow);
        ASSERT_FALSE(running.empty());
        ExpectOffOnly(idle, running, operation.Off);
    }
}

}  // namespace
}  // namespace velkor::test
