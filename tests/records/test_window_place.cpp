// Windows open inside the screen, at any size and wherever they were saved,
// and keep their geometry from one showing (and one run) to the next.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "lang/ProgramEvents.h"
#include "output/PrintPreview.h"
#include "prompt/WindowPlace.h"
#include "records/Records.h"
#include "recordswin/RecordsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "units/Units.h"

namespace velkor {
namespace {

TEST(FitInside, ShrinksAndMovesIntoTheArea) {
    const QRect area(0, 0, 800, 500);
    const struct {
        QRect wanted, fitted;
    } cases[] = {
        {{100, 50, 300, 200}, {100, 50, 300, 200}},    // fits: unchanged
        {{-420, -150, 840, 600}, {0, 0, 800, 500}},    // larger than the screen
        {{700, 450, 300, 200}, {500, 300, 300, 200}},  // over the far edges
        {{-50, 100, 300, 200}, {0, 100, 300, 200}},    // off the left
        {{3000, 2000, 900, 100}, {0, 400, 800, 100}},  // saved on a screen now gone
    };
    for (const auto& c : cases) EXPECT_EQ(FitInside(c.wanted, area), c.fitted) << c.wanted.x();
    EXPECT_EQ(FitInside({0, 0, 100, 100}, QRect(1600, 30, 800, 500)), QRect(1600, 30, 100, 100));
}

TEST(GeometryText, ReadsWhatItWritesAndRefusesTheRest) {
    QRect read;
    bool maximized = true;
    ASSERT_TRUE(ReadGeometryText(GeometryText({-10, 20, 640, 480}, false), read, maximized));
    EXPECT_EQ(read, QRect(-10, 20, 640, 480));
    EXPECT_FALSE(maximized);
    ASSERT_TRUE(ReadGeometryText(GeometryText({1, 2, 3, 4}, true), read, maximized));
    EXPECT_TRUE(maximized);
    for (const char* bad : {"", "1,2,3", "1,2,0,4", "a,2,3,4", "1,2,3,4,big", "1,2,3,4,5"})
        EXPECT_FALSE(ReadGeometryText(bad, read, maximized)) << bad;
}

class WindowPlaceTest : public ::testing::Test {
  protected:
    TRecordStore store;
    TUnits units;
    TScriptedPrompt prompt;
    TProgramEvents events;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    bool Inside(const QWidget& window) const { return screen.contains(window.geometry()); }
};

// The first showing: the window's own size wherever that fits, never over the
// screen's edges, even when the desktop's font makes it larger than the screen.
TEST_F(WindowPlaceTest, FirstShowingIsInsideTheScreen) {
    TRecordsF records({store, units, prompt, events});
    TTiskF preview;
    for (QWidget* window : {static_cast<QWidget*>(&records), static_cast<QWidget*>(&preview)}) {
        window->resize(screen.width() + 300, screen.height() + 200);
        window->move(-200, -100);
    }
    records.ShowModal();
    preview.show();
    for (QWidget* window : {static_cast<QWidget*>(&records), static_cast<QWidget*>(&preview)}) {
        EXPECT_TRUE(Inside(*window)) << window->metaObject()->className() << " at "
                                     << GeometryText(window->geometry(), false).toStdString();
        window->hide();
    }
}

// Where the user left it, the window opens again, in this run and the next.
TEST_F(WindowPlaceTest, RemembersItsGeometry) {
    const QRect left(screen.x() + 40, screen.y() + 60, 600, 480);
    QString saved;
    {
        TRecordsF records({store, units, prompt, events});
        records.ShowModal();
        records.setGeometry(left);
        records.close();
        records.resize(200, 100);
        records.ShowModal();
        EXPECT_EQ(records.geometry(), left);
        saved = WindowPlace(records).Saved();
        records.close();
    }
    TRecordsF nextRun({store, units, prompt, events});
    WindowPlace(nextRun).SetSaved(saved);
    nextRun.ShowModal();
    EXPECT_EQ(nextRun.geometry(), left);
    nextRun.hide();
}

}  // namespace
}  // namespace velkor
