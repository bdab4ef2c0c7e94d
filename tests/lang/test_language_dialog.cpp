/*
 * Tests the language dialog on its own and through SelectLanguage, which runs it modally and
 * stores the choice. The fixture writes a made-up messages.ini into a temporary folder and loads
 * it, so a test picks the number of languages and the current one freely. Modal runs are steered
 * by a callback that is queued before the dialog opens and carried out by the dialog's own event
 * loop. After that the returned flag and the current language tell whether the choice was taken.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "lang/Lang.h"
#include "lang/LanguageDialog.h"
#include "tests/lang/LangFiles.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

// For a count of 2 this gives Total=2 and the names "Language 0" and "Language 1", so a row's text
// tells its index.
QByteArray LanguageList(int count) {
    QByteArray ini = "[Main]\nTotal=" + QByteArray::number(count) + "\n[Names]\n";
    for (int i = 0; i < count; ++i)
        ini += QByteArray::number(i) + "=Language " + QByteArray::number(i) + "\n";
    return ini;
}

class LanguageDialogTest : public ::testing::Test {
  protected:
    // The folder is declared before the languages because they are built from its path, and
    // members are built in the order of their declaration.
    test::TempDir dir;
    TLanguages languages{test::FolderOf(dir.Path())};

    void Load(int count, int current) {
        test::WriteBytes(dir / "messages.ini", LanguageList(count));
        languages.LoadLanguageList();
        languages.SetCurrentLanguage(current);
    }

    // Runs SelectLanguage and lets `act` work on the dialog once it is up.
    bool Select(std::function<void(TLanguageDialog&)> act) {
        // SelectLanguage blocks until the dialog closes, so the work has to be queued beforehand.
        // The callback must close the dialog by one of its buttons or keys, or the call does not
        // return.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<TLanguageDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return SelectLanguage(nullptr, languages);
    }
};

TEST_F(LanguageDialogTest, OneRowPerLanguageWithTheCurrentOneChecked) {
    Load(6, 2);
    TLanguageDialog dialog(languages);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Language"));
    for (int i = 0; i < 6; ++i) {
        QRadioButton* radio = dialog.RadioButton(i);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->isChecked(), i == 2);
        EXPECT_EQ(radio->text(), QStringLiteral("Language %1").arg(i));
    }
    EXPECT_EQ(dialog.RadioButton(6), nullptr);
    EXPECT_EQ(test::UnnamedControls(&dialog), QStringList());

    // A click on the name chooses the language.
    dialog.show();
    // The point counts from the corner of the radio button itself, and half its height aims at the
    // middle of the row.
    QTest::mouseClick(dialog.RadioButton(3), Qt::LeftButton, {},
                      QPoint(30, dialog.RadioButton(3)->height() / 2));
    EXPECT_EQ(dialog.CheckedLanguage(), 3);
    dialog.RadioButton(4)->click();
    EXPECT_FALSE(dialog.RadioButton(2)->isChecked());  // one group: exactly one checked
    EXPECT_EQ(dialog.CheckedLanguage(), 4);
}

TEST_F(LanguageDialogTest, OkTakesTheCheckedLanguageCancelKeepsTheCurrentOne) {
    Load(6, 2);
    EXPECT_FALSE(Select([](TLanguageDialog& dialog) {
        dialog.RadioButton(4)->click();
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(languages.CurrentLanguage(), 2);

    EXPECT_TRUE(Select([](TLanguageDialog& dialog) {
        dialog.RadioButton(4)->click();
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(languages.CurrentLanguage(), 4);
}

// The keyboard starts on the current language: Down, Enter takes the next one.
TEST_F(LanguageDialogTest, TheKeyboardStartsOnTheCurrentLanguage) {
    Load(6, 2);
    EXPECT_TRUE(Select([](TLanguageDialog& dialog) {
        // Key presses and focus are dependable only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.focusWidget(), dialog.RadioButton(2));
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Down);
        // The focus widget is asked for again, since Down has moved the focus from row 2 to row 3.
        // Return then acts as Ok.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    }));
    EXPECT_EQ(languages.CurrentLanguage(), 3);
}

TEST_F(LanguageDialogTest, LanguagesBeyondItsRoomAreLeftOut) {
    Load(30, 27);
    {
        TLanguageDialog dialog(languages);
        EXPECT_EQ(dialog.findChildren<QRadioButton*>().size(), DialogLanguageRoom);
        // Current language 27 has no row of its own, so no button is checked and the result is -1
        // instead of some other language.
        EXPECT_EQ(dialog.CheckedLanguage(), -1);
    }
    // Nothing checked: Ok changes nothing.
    EXPECT_FALSE(Select([](TLanguageDialog& dialog) { dialog.OkButton()->click(); }));
    EXPECT_EQ(languages.CurrentLanguage(), 27);
}

}  // namespace
}  // namespace velkor
