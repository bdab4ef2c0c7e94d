// The records window by keyboard alone: Tab reaches every control once, the
// page keys, Ctrl+P and Esc work wherever the focus is, and the dialogs the
// window opens belong to it, titled without mnemonic markers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "output/PrintPreview.h"
#include "prompt/WidgetPrompt.h"
#include "records/Records.h"
#include "recordswin/RecordsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

namespace velkor {
namespace {

// Remembers which printer each set-up was asked for.
class PrinterPrompt : public TScriptedPrompt {
  public:
    QList<const QPrinter*> printers;
    bool SetupPrinter(QPrinter& printer, const QString& title) override {
        printers << &printer;
        return TScriptedPrompt::SetupPrinter(printer, title);
    }
};

void FillSamples(TRecordStore& store, int count) {
    store.AddHeader({"Riser", "Maker", "DN20", "2.00", 0, 0, 20});
    for (int i = 0; i < count; ++i)
        store.AddSample({store.RecordCount() - 1, "05.03.2011",
                         QString("10:%1:00").arg(i % 60, 2, 10, QChar('0')),
                         QString::number(10000 + 10 * i), QString::number(300 + i)});
    store.SelectRecord(store.RecordCount() - 1);
}

class RecordsKeyboardTest : public ::testing::Test {
  protected:
    TRecordStore store;
    TUnits units;
    PrinterPrompt prompt;
    TProgramEvents events;
    test::TempDir dir;
    TRecordsF win{{store, units, prompt, events}};

    void SetUp() override {
        FillSamples(store, 50);
        win.ShowRecord();
        win.ShowModal();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
    }
    void TearDown() override { win.hide(); }

    QWidget* Focused() const { return QApplication::focusWidget(); }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focused() ? Focused() : static_cast<QWidget*>(&win), Qt::Key(key),
                        modifiers);
    }
    QWidget* Button(QToolBar* bar, QAction* action) const { return bar->widgetForAction(action); }

    // The focus stops of one round of Tab from the description field.
    QList<QWidget*> TabRound() {
        win.diaDescription->setFocus();
        QList<QWidget*> stops{Focused()};
        for (int i = 0; i < 40; ++i) {
            Press(Qt::Key_Tab);
            if (Focused() == stops.front()) return stops;
            stops << Focused();
        }
        return stops;  // never came back
    }
};

// Every button of the shown page and the page tabs are Tab stops; the table
// and the chart are one stop each, and Tab comes round again.
TEST_F(RecordsKeyboardTest, TabReachesEveryControlOnce) {
    const struct {
        QWidget* page;
        QToolBar* bar;
        QList<QAction*> buttons;
        QWidget* view;
    } pages[] = {
        {win.TabTable, win.ToolBar4, {win.diaPrint}, win.RecordsTable},
        {win.TabPressure,
         win.ToolsP.Bar,
         {win.ToolsP.ZoomIn, win.ToolsP.ZoomOut, win.ToolsP.Zoom100, win.ToolsP.Title,
          win.ToolsP.Print},
         win.ChartP},
        {win.TabFlow, win.ToolsF.Bar, {win.ToolsF.Print, win.ToolsF.Title}, win.ChartF},
    };
    for (const auto& p : pages) {
        win.PageControl1->setCurrentWidget(p.page);
        const QList<QWidget*> stops = TabRound();
        SCOPED_TRACE(p.page->objectName().toStdString() + " " + std::to_string(stops.size()));
        ASSERT_LT(stops.size(), 41) << "Tab never comes round";
        EXPECT_EQ(stops.count(p.view), 1);
        EXPECT_EQ(stops.count(win.PageControl1->tabBar()), 1);
        for (QAction* action : p.buttons) EXPECT_EQ(stops.count(Button(p.bar, action)), 1);
        EXPECT_EQ(stops.count(win.diaValve2), 1);
    }
}

// The page keys turn the pages from the table, a chart or a header field.
TEST_F(RecordsKeyboardTest, PageKeysWorkFromAnywhere) {
    const struct {
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    } cases[] = {
        {win.RecordsTable, Qt::Key_Tab, Qt::ControlModifier, 1},
        {win.RecordsTable, Qt::Key_PageDown, Qt::ControlModifier, 1},
        {win.RecordsTable, Qt::Key_PageUp, Qt::ControlModifier, -1},
        {win.RecordsTable, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {win.diaDescription, Qt::Key_PageDown, Qt::ControlModifier, 1},
        {win.ChartP, Qt::Key_PageDown, Qt::ControlModifier, 1},
        {win.ChartF, Qt::Key_Tab, Qt::ControlModifier, 1},  // from the last to the first
    };
    for (const auto& c : cases) {
        QWidget* page = c.focus == win.ChartP   ? win.TabPressure
                        : c.focus == win.ChartF ? win.TabFlow
                                                : win.TabTable;
        win.PageControl1->setCurrentWidget(page);
        c.focus->setFocus();
        const int before = win.PageControl1->currentIndex();
        QTest::keyClick(c.focus, c.key, c.modifiers);
        EXPECT_EQ(win.PageControl1->currentIndex(), (before + c.step + 3) % 3)
            << c.focus->metaObject()->className() << " " << c.key;
    }
}

// Ctrl+P prints what the page shows: the table as a report, a chart as a
// chart; Esc closes the window.
TEST_F(RecordsKeyboardTest, CtrlPPrintsTheShownPageAndEscCloses) {
    for (QWidget* page : {win.TabTable, win.TabPressure, win.TabFlow}) {
        win.PageControl1->setCurrentWidget(page);
        prompt.Script(PromptButton::Cancel);
        Press(Qt::Key_P, Qt::ControlModifier);
    }
    ASSERT_EQ(prompt.printers.size(), 3);  // once a page, never ambiguous
    auto* preview = win.findChild<TTiskF*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(prompt.printers[0], &preview->Printer());
    EXPECT_NE(prompt.printers[1], &preview->Printer());

    win.RecordsTable->setFocus();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(win.isVisible());
}

// From the table page "Save chart as image" saves the chart shown last (the
// pressure chart before any), naming it in the dialog's title.
TEST_F(RecordsKeyboardTest, ChartImageFromTheTablePage) {
    EXPECT_TRUE(win.mSaveChartImage->isEnabled());
    const QString first = QString::fromStdString((dir.Path() / "first.png").string());
    prompt.Script(std::optional(first));
    win.mSaveChartImage->trigger();
    EXPECT_TRUE(QFile::exists(first));
    QImage image(first);
    EXPECT_GT(image.width(), 200);  // the chart at its page's size, never shown yet
    EXPECT_GT(image.height(), 150);

    win.PageControl1->setCurrentWidget(win.TabFlow);
    win.PageControl1->setCurrentWidget(win.TabTable);
    prompt.Script(std::optional<QString>());
    win.mSaveChartImage->trigger();
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[0].title, "Save chart as image - Pressure chart");
    EXPECT_EQ(prompt.Shown()[1].title, "Save chart as image - Flow chart");
}

// Dialog titles never show the menus' "&" markers, in any language.
TEST_F(RecordsKeyboardTest, DialogTitlesWithoutMnemonics) {
    test::TempDir languageDir;
    const QString folder = QString::fromStdString(languageDir.Path().string()) + "/";
    for (const char* name :
         {"messages.ini", "messages_uk.txt", "messages_cz.txt", "messages_ru.txt"})
        ASSERT_TRUE(QFile::copy(QString(VELKOR_LANGUAGE_SOURCE "/") + name, folder + name));
    TLanguages languages(folder);
    languages.LoadLanguageList();
    const TCatalogScope scope(languages);
    for (const int language : {0, 1, 5}) {  // English, Czech, Russian
        languages.SetCurrentLanguage(language);
        ASSERT_TRUE(languages.LoadCatalog());
        win.ApplyLanguage();
        ASSERT_TRUE(win.mExportCsv->text().contains('&'));  // the menu has its marker
        prompt.Clear();
        for (QAction* item :
             {win.mExportCsv, win.mExportHtm, win.mExportXls, win.mExportXlsx, win.mSaveChartImage})
            item->trigger();
        ASSERT_EQ(prompt.Shown().size(), 5);
        EXPECT_EQ(prompt.Shown()[0].title, Translate("Export to CSV"));
        for (const ShownPrompt& shown : prompt.Shown())
            EXPECT_FALSE(shown.title.contains('&')) << shown.title.toStdString();
    }
}

// The program's dialogs, opened from the records window, belong to it: they
// stay in front of the record, not of the main window.
TEST(RecordsDialogs, BelongToTheRecordsWindow) {
    TRecordStore store;
    TUnits units;
    TProgramEvents events;
    QWidget mainWindow;
    TWidgetPrompt prompt(&mainWindow);
    TRecordsF win({store, units, prompt, events}, &mainWindow);
    mainWindow.show();
    win.ShowModal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QWidget* owner = nullptr;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == &win) return;
        owner = dialog->parentWidget();
        title = dialog->windowTitle();
        dialog->close();
    });
    win.mExportCsv->trigger();
    EXPECT_EQ(owner, &win);
    EXPECT_EQ(title, "Export to CSV");
    win.hide();
}

}  // namespace
}  // namespace velkor
