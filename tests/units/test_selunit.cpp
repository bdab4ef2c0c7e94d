/*
 * Tests the unit selection dialog by running it modally and operating its controls from inside its
 * own event loop. RunEdit queues the actions of a test, opens the dialog through Edit and returns
 * whether the new units were accepted. The tests check what the dialog shows, that only OK changes
 * the caller's TUnits, and that units and texts are taken afresh at each showing. For the last of
 * these a small message catalogue is written to a temporary directory.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "lang/Lang.h"
#include "tests/support/TempDir.h"
#include "tests/units/QStringPrinter.h"
#include "units/Selunit.h"
#include "units/Units.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

QStringList ItemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
    return items;
}

// Runs the dialog modally for the units; `whileShown` acts on it and must close it.
bool RunEdit(TFUnitSel& dialog, TUnits& units, const std::function<void()>& whileShown) {
    // Edit blocks until the dialog closes, so the actions are queued beforehand and run once its
    // event loop starts. The captured references stay valid because this function cannot return
    // before then.
    QTimer::singleShot(0, &dialog, [&] {
        whileShown();
        // A dialog left open would hang the whole test run, so it is reported as a failure and
        // closed by force.
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.reject();
        }
    });
    return dialog.Edit(units);
}

TEST(UnitDialog, ShowsTheCurrentUnitsAndItsTexts) {
    TFUnitSel dialog;
    TUnits units;
    // The units are positions in the two lists: 7 must select gal/min and 10 must select mmHg.
    units.FlowUnit = 7;
    units.PressureUnit = 10;
    RunEdit(dialog, units, [&] {
        EXPECT_EQ(ItemsOf(dialog.diaFlowUnit), FlowUnitListNames());
        EXPECT_EQ(ItemsOf(dialog.diaPressureUnit), PressureUnitNames());
        EXPECT_EQ(dialog.diaFlowUnit->currentText(), u"gal/min"_s);
        EXPECT_EQ(dialog.diaPressureUnit->currentText(), u"mmHg"_s);
        EXPECT_FALSE(dialog.diaFlowUnit->isEditable());
        EXPECT_FALSE(dialog.diaPressureUnit->isEditable());
        EXPECT_EQ(dialog.windowTitle(), u"Unit selection"_s);
        EXPECT_EQ(dialog.diaFlowUnitCapt->text(), u"Flow"_s);
        EXPECT_EQ(dialog.diaPressureUnitCapt->text(), u"Pressure"_s);
        EXPECT_EQ(dialog.Cancel->text(), u"Cancel"_s);
        EXPECT_EQ(dialog.BitBtn2->text(), u"OK"_s);
        dialog.Cancel->click();
    });
}

TEST(UnitDialog, OnlyOkTakesTheNewUnits) {
    struct TCase {
        const char* Name;
        // The way the dialog is closed is the only difference between the cases; the selections
        // made before it are the same.
        std::function<void(TFUnitSel&)> Close;
        bool Accepted;
    };
    const std::vector<TCase> cases{
        {"OK", [](TFUnitSel& d) { d.BitBtn2->click(); }, true},
        {"Cancel", [](TFUnitSel& d) { d.Cancel->click(); }, false},
        {"window closed", [](TFUnitSel& d) { d.close(); }, false},
    };
    for (const auto& c : cases) {
        TFUnitSel dialog;
        TUnits units;  // kPa and m3/min
        const bool accepted = RunEdit(dialog, units, [&] {
            dialog.diaFlowUnit->setCurrentIndex(3);
            dialog.diaPressureUnit->setCurrentIndex(5);
            c.Close(dialog);
        });
        EXPECT_EQ(accepted, c.Accepted) << c.Name;
        EXPECT_EQ(units.FlowUnit, c.Accepted ? 3 : DefaultFlowUnit) << c.Name;
        EXPECT_EQ(units.PressureUnit, c.Accepted ? 5 : DefaultPressureUnit) << c.Name;

        // Opened again, the same dialog shows the units now current.
        RunEdit(dialog, units, [&] {
            // After a cancel the boxes were last set to 3 and 5, so this fails if the dialog keeps
            // its old selections instead of loading them from the units.
            EXPECT_EQ(dialog.diaFlowUnit->currentIndex(), units.FlowUnit) << c.Name;
            EXPECT_EQ(dialog.diaPressureUnit->currentIndex(), units.PressureUnit) << c.Name;
            dialog.Cancel->click();
        });
    }
}

// Writes the byte order mark and then each character with its low byte first. The mark U+FEFF
// becomes FF FE, and В, U+0412, becomes 12 04.
void WriteUtf16(const std::filesystem::path& path, const QString& text) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString withMark = QChar(0xFEFF) + text;
    for (const QChar c : withMark) {
        file.putChar(static_cast<char>(c.unicode() & 0xFF));
        file.putChar(static_cast<char>(c.unicode() >> 8));
    }
}

TEST(UnitDialog, TakesTheLanguageEachTimeItIsShown) {
    test::TempDir dir;
    QFile ini(QString::fromStdString((dir / "messages.ini").string()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\nTotal=2\n[Files]\n0=messages_uk.txt\n1=messages_ru.txt\n");
    ini.close();
    // This catalogue holds only the mark, so language 0 leaves the built-in English texts in
    // place.
    WriteUtf16(dir / "messages_uk.txt", u""_s);
    WriteUtf16(dir / "messages_ru.txt",
               u"Unit selection;\tВыбор единиц\nPressure;\tДавление\nFlow;\tРасход\n"
               u"Cancel;\tОтмена\nOK;\tХорошо\n"_s);
    // The path must end in a slash. The list is loaded before language 1 is selected from it, and
    // the catalogue after that.
    TLanguages languages(QString::fromStdString(dir.Path().string()) + u'/');
    languages.LoadLanguageList();
    languages.SetCurrentLanguage(1);
    ASSERT_TRUE(languages.LoadCatalog());
    const TCatalogScope scope(languages);

    TFUnitSel dialog;
    TUnits units;
    RunEdit(dialog, units, [&] {
        EXPECT_EQ(dialog.windowTitle(), u"Выбор единиц"_s);
        EXPECT_EQ(dialog.diaPressureUnitCapt->text(), u"Давление"_s);
        EXPECT_EQ(dialog.diaFlowUnitCapt->text(), u"Расход"_s);
        EXPECT_EQ(dialog.Cancel->text(), u"Отмена"_s);
        EXPECT_EQ(dialog.BitBtn2->text(), u"OK"_s);  // the button kind's own caption
        dialog.Cancel->click();
    });

    // The dialog is not built again, so the English texts can only appear if it sets them at each
    // showing.
    languages.SetCurrentLanguage(0);
    RunEdit(dialog, units, [&] {
        EXPECT_EQ(dialog.windowTitle(), u"Unit selection"_s);
        EXPECT_EQ(dialog.diaFlowUnitCapt->text(), u"Flow"_s);
        dialog.Cancel->click();
    });
}

}  // namespace
}  // namespace velkor
