// The main window, the records window and the print preview open inside the
// screen and where they were left in the run before, kept in velkordesk.ini.

#include <QGuiApplication>
#include <QScreen>

#include "output/PrintPreview.h"
#include "recordswin/RecordsWindow.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

using WindowGeometryTest = MainWindowTest;

TEST_F(WindowGeometryTest, EveryWindowOpensInsideTheScreenAndWhereItWasLeft) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Start();
    win->resize(screen.width() + 400, screen.height() + 300);  // a large desktop font
    win->show();
    EXPECT_TRUE(screen.contains(win->geometry()));

    // Above each window's least size, below the screen's.
    const QRect main(screen.x() + 10, screen.y() + 40, 720, 500),
        records(screen.x() + 60, screen.y() + 50, 640, 500),
        preview(screen.x() + 120, screen.y() + 50, 400, 450);
    win->setGeometry(main);
    win->RecordsWindow()->ShowModal();
    win->RecordsWindow()->setGeometry(records);
    win->RecordsWindow()->close();
    win->TiskF->show();
    win->TiskF->setGeometry(preview);
    win->TiskF->hide();
    win->CmClose();
    win->hide();

    MakeWindow();
    Start();
    win->show();
    EXPECT_EQ(win->geometry(), main);
    win->RecordsWindow()->ShowModal();
    EXPECT_EQ(win->RecordsWindow()->geometry(), records);
    win->RecordsWindow()->close();
    win->TiskF->show();
    EXPECT_EQ(win->TiskF->geometry(), preview);
    win->TiskF->hide();
    win->hide();
}

}  // namespace
}  // namespace velkor::test
