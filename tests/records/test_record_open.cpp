/*
 * Drives the dialog that picks one record of a TRecordStore, both directly and through
 * ChooseRecord, which shows it modally and applies the choice to the store. Inside the dialog the
 * selection of the list sets ChosenIndex, and that in turn decides if Ok is enabled. Accepting
 * makes ChooseRecord return true and selects the record; cancelling returns false and leaves the
 * store alone. Modal tests queue their actions before the call, because it does not return until
 * the dialog closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "records/Records.h"
#include "recordswin/RecordOpen.h"
#include "tests/records/RecordPrinters.h"
#include "tests/support/AccessibleNames.h"

namespace velkor {
namespace {

// Only record 1 has samples, 200 seconds apart, so the list shows both forms of a row. The current
// record is 2 while the dialog starts at row 0, which makes an accepted choice of the first row
// visible.
TRecordStore ThreeRecords() {
    TRecordStore store;
    for (const char* name : {"Riser A", "Floor 2 east", "Boiler room"})
        store.AddHeader({name, "Maker", name, "2.50"});
    store.AddSample({1, "05.03.2011", "10:00:00", "1", "2"});
    store.AddSample({1, "05.03.2011", "10:03:20", "1", "2"});
    store.SelectRecord(2);
    return store;
}

// Sends the four events of a real double click in order. They go to the viewport, because that is
// the widget of an item view that receives the mouse, and the position is in its coordinates.
void DoubleClick(QListWidget* list, QPoint at) {
    QWidget* viewport = list->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A release reports no button as held, since the button that caused it is already up; the
        // other events report the left one.
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// A point of the list where no item is.
QPoint EmptySpot(QListWidget* list) {
    // Four pixels in from the bottom right corner, which is free only while the rows do not fill
    // the list.
    const QRect area = list->viewport()->rect();
    return {area.right() - 4, area.bottom() - 4};
}

// The rectangle is in viewport coordinates, as DoubleClick expects, and is right only once the
// items have been laid out.
QPoint CentreOf(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

class RecordOpen : public ::testing::Test {
  protected:
    TRecordStore store = ThreeRecords();

    // Runs ChooseRecord and lets `act` work on the dialog once it is up; the
    // dialog is cancelled afterwards if `act` left it open.
    bool Choose(const std::function<void(TRecordOpenF&)>& act) {
        // A zero timer fires when the event loop next runs, here the one of the modal dialog, so
        // it must be set before ChooseRecord blocks.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<TRecordOpenF*>(QApplication::activeModalWidget());
            // Inside a lambda ASSERT leaves just the lambda, but that is enough to keep the null
            // pointer from being used below.
            ASSERT_NE(dialog, nullptr);
            // Forces the layout now, so that item positions are valid before the first click.
            dialog->RecordListView->doItemsLayout();
            act(*dialog);
            // A dialog left open would keep ChooseRecord from returning, and the test would hang.
            if (dialog->isVisible()) dialog->reject();
        });
        return ChooseRecord(nullptr, store);
    }
};

TEST_F(RecordOpen, ListsTheRecordsWithTheFirstChosen) {
    TRecordOpenF dialog;
    dialog.FillRecords(store);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(620, 329));
    EXPECT_EQ(dialog.windowTitle(), "Open record from device");
    EXPECT_EQ(dialog.diaLabel->text(), "Select record to open");
    EXPECT_EQ(dialog.diaOk->text(), "Ok");
    EXPECT_EQ(dialog.diaCancel->text(), "Cancel");
    EXPECT_EQ(dialog.RecordListView->height(), 273);
    EXPECT_EQ(test::UnnamedControls(&dialog), QStringList());
    EXPECT_EQ(test::AccessibleName(dialog.RecordListView), "Select record to open");
    ASSERT_EQ(dialog.RecordListView->count(), 3);
    // Name and valve, then when the record began, how long it ran and its samples.
    EXPECT_EQ(dialog.RecordListView->item(0)->text(),
              QStringLiteral("Riser A  \u2014  Maker Riser A\nNumber of samples: 0"));
    // The duration runs from the first sample to the last, 10:00:00 to 10:03:20. Record 0 above
    // has no samples, so its row leaves out both start and duration.
    EXPECT_EQ(
        dialog.RecordListView->item(1)->text(),
        QStringLiteral("Floor 2 east  \u2014  Maker Floor 2 east\n05.03.2011 10:00:00  \u00b7  "
                       "Duration: 0:03:20  \u00b7  Number of samples: 2"));
    // The accessible text has a comma where the visible text breaks the line.
    EXPECT_EQ(
        dialog.RecordListView->item(1)->data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Floor 2 east  \u2014  Maker Floor 2 east, 05.03.2011 10:00:00  \u00b7  "
                       "Duration: 0:03:20  \u00b7  Number of samples: 2"));
    // The row shown as current is the one chosen.
    EXPECT_EQ(dialog.RecordListView->currentRow(), 0);
    EXPECT_EQ(dialog.ChosenIndex, 0);
    EXPECT_TRUE(dialog.diaOk->isEnabled());

    // Selecting from code must update ChosenIndex just as a click does. Clearing the selection
    // below gives -1 and switches Ok off, so an empty choice cannot be accepted.
    dialog.RecordListView->item(1)->setSelected(true);
    EXPECT_TRUE(dialog.diaOk->isEnabled());
    EXPECT_EQ(dialog.ChosenIndex, 1);
    dialog.RecordListView->clearSelection();
    EXPECT_FALSE(dialog.diaOk->isEnabled());
    EXPECT_EQ(dialog.ChosenIndex, -1);
}

TEST_F(RecordOpen, OkMakesTheSelectedRecordCurrent) {
    EXPECT_TRUE(Choose([](TRecordOpenF& dialog) {
        dialog.RecordListView->item(1)->setSelected(true);
        dialog.diaOk->click();
    }));
    EXPECT_EQ(store.CurrentRecord, 1);
    EXPECT_EQ(store.CurrentHeader, store.Headers()[1]);
}

// Enter takes the row shown, the first at once or the one an arrow moved to.
TEST_F(RecordOpen, EnterChoosesTheRowShownAsCurrent) {
    // Both rounds change the store: it starts at record 2, the first round takes row 0, and the
    // second moves two rows down and returns to 2.
    for (const int downs : {0, 2}) {
        SCOPED_TRACE(downs);
        EXPECT_TRUE(Choose([downs](TRecordOpenF& dialog) {
            for (int i = 0; i < downs; ++i) QTest::keyClick(dialog.RecordListView, Qt::Key_Down);
            QTest::keyClick(dialog.RecordListView, Qt::Key_Return);
        }));
        EXPECT_EQ(store.CurrentRecord, downs);
        EXPECT_EQ(store.CurrentHeader, store.Headers()[downs]);
    }
}

TEST_F(RecordOpen, DoubleClickOnARecordChoosesIt) {
    EXPECT_TRUE(Choose([](TRecordOpenF& dialog) {
        DoubleClick(dialog.RecordListView, CentreOf(dialog.RecordListView, 0));
    }));
    EXPECT_EQ(store.CurrentRecord, 0);
    EXPECT_EQ(store.CurrentHeader.Description, "Riser A");
}

TEST_F(RecordOpen, DoubleClickOnEmptySpaceAndCancelChangeNothing) {
    // A copy, so it keeps the old header even if the store's own changes.
    const TZaznam before = store.CurrentHeader;
    bool stayedOpen = false;
    EXPECT_FALSE(Choose([&stayedOpen](TRecordOpenF& dialog) {
        DoubleClick(dialog.RecordListView, EmptySpot(dialog.RecordListView));
        // Recorded before Cancel is clicked, as the dialog is closed by the time Choose returns. A
        // result of 0 means that nothing has accepted it.
        stayedOpen = dialog.isVisible() && dialog.result() == 0;
        // The click beside the rows also cleared the initial selection, so Ok is off.
        EXPECT_FALSE(dialog.diaOk->isEnabled());
        dialog.diaCancel->click();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(store.CurrentRecord, 2);
    EXPECT_EQ(store.CurrentHeader, before);
}

TEST_F(RecordOpen, EachShowingStartsFromTheFirstRecord) {
    // A selection left from an earlier choice does not carry over.
    TRecordOpenF dialog;
    // Filling comes first and the selection is made before show(), so the test sees show() itself
    // go back to row 0.
    dialog.FillRecords(store);
    dialog.RecordListView->item(2)->setSelected(true);
    dialog.show();
    EXPECT_EQ(dialog.ChosenIndex, 0);
    EXPECT_EQ(dialog.RecordListView->selectedItems(),
              QList<QListWidgetItem*>{dialog.RecordListView->item(0)});
    // Nothing to choose from: nothing chosen, Ok off.
    TRecordOpenF empty;
    empty.FillRecords(TRecordStore());
    empty.show();
    EXPECT_EQ(empty.ChosenIndex, -1);
    EXPECT_FALSE(empty.diaOk->isEnabled());
}

}  // namespace
}  // namespace velkor
