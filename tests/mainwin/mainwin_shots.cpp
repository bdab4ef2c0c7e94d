// Pictures of the main window for people to look at: run it in a working
// folder holding the valve cache files, with VELKOR_DEVICE pointing at a
// simulator seeded with the demo project. Writes PNG files into the folder
// given as the argument; "operations" after it pictures the operations' windows.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/InstrumentIndicator.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "recordswin/RecordOpen.h"
#include "tests/mainwin/TestMainF.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/Wait.h"
#include "units/Units.h"

using namespace velkor;

namespace {

void Save(QWidget& widget, const QString& file) {
    QCoreApplication::processEvents();
    widget.grab().save(file);
}

// The first branch whose valve has (or has not) a presetting.
int BranchWith(test::TTestMainF& win, const TValveDatabase& valves, bool presetting) {
    for (int i = 0; i < BranchCount(win.Project()); ++i)
        if (valves.HasPresetting(win.Project().Branches[i].Valve_Index) == presetting) return i;
    return -1;
}

void SelectBranch(test::TTestMainF& win, int i) {
    if (i >= 0) win.PrjTree->setCurrentItem(win.PrjTree->topLevelItem(0)->child(2 + i));
}

// A message box as the program shows it, with the text the window asked.
void SaveBox(QWidget& owner, const ShownPrompt& shown, QMessageBox::StandardButtons buttons,
             const QString& file) {
    QMessageBox box(
        shown.icon == PromptIcon::Question ? QMessageBox::Question : QMessageBox::Information,
        shown.title, shown.text, buttons, &owner);
    box.show();
    Save(box, file);
}

// Until the session's operation has ended; a write of many branches at the
// instrument's pace takes a while.
void WaitIdle(test::TTestMainF& win) { (void)test::Ended(win.Desk(), 120000); }

// The operations' pictures, in English, Czech and Russian: About with the
// instrument plugged in, the record chooser as it opens, and a write the
// instrument broke off (run the simulator with --vanish-after) with the
// status and the offer to write again.
int ShootOperations(test::TTestMainF& win, TLanguages& languages, TScriptedPrompt& prompt,
                    const QString& out) {
    TInstrumentIndicator indicator;
    win.WatchInstrument(indicator);
    win.actReadProjectExecute();
    WaitIdle(win);
    for (const auto& [language, name] :
         {std::pair{0, "en"}, std::pair{1, "cs"}, std::pair{5, "ru"}}) {
        languages.SetCurrentLanguage(language);
        win.ApplyLanguage();
        win.RefreshTree();
        prompt.Clear();
        win.actAboutExecute();
        SaveBox(win, prompt.Shown().value(0), QMessageBox::Ok, out + "about_" + name + ".png");
        TRecordOpenF chooser(&win);
        TRecordStore demo;
        for (const char* record : {"Riser A", "Floor 2 east", "Boiler room"})
            demo.AddHeader({record, "Qalvix", "QV 15", "2.50"});
        chooser.FillRecords(demo);
        chooser.show();
        Save(chooser, out + "chooser_" + name + ".png");
    }
    languages.SetCurrentLanguage(0);
    win.ApplyLanguage();
    win.RefreshTree();
    // Changes pending on the project page while an export holds the project:
    // the page's Ok and Cancel wait for it.
    win.ShowProjectPage();
    win.diaProjectName->setText(win.diaProjectName->text() + " 2");
    const QMetaObject::Connection shot =
        QObject::connect(&win.Desk(), &TDeskSession::BusyChanged, [&](bool busy) {
            if (busy) Save(win, out + "confirm_locked.png");
        });
    win.Desk().ExportWorkbook(out + "none.xlsx", win.Settings().Workbook);
    WaitIdle(win);
    QObject::disconnect(shot);
    win.diaCancelClick();
    // A project of 120 branches: its write takes nine pieces.
    TProject& project = test::WritableDocument(win.Desk()).Project();
    const int demo = std::max(1, BranchCount(project));
    while (BranchCount(project) < 120) {
        const int at = InsertBranch(project, BranchCount(project) - 1);
        project.Branches[at] = project.Branches[at % demo];
    }
    test::WritableDocument(win.Desk()).Changed();
    win.RefreshTree();
    prompt.Clear();
    prompt.Script(PromptButton::Yes);  // overwrite
    prompt.Script(PromptButton::No);   // write again: not in the picture
    win.actSaveProjectV780Execute();
    WaitIdle(win);
    Save(win, out + "write_failed.png");
    if (prompt.Shown().size() < 2) return 2;
    for (const auto& [language, name] :
         {std::pair{0, "en"}, std::pair{1, "cs"}, std::pair{5, "ru"}}) {
        languages.SetCurrentLanguage(language);
        win.ApplyLanguage();
        ShownPrompt again = prompt.Shown()[1];
        again.text = win.Desk().HeldBranchesText() + QStringLiteral(". ") +
                     Translate("Write the project again?");
        again.title = Translate("Saving project");
        SaveBox(win, again, QMessageBox::Yes | QMessageBox::No,
                out + "write_again_" + name + ".png");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString(argv[1]) + "/" : QString("./");
    TLanguages languages;
    const TCatalogScope catalog(languages);
    TDeviceTextCodec codec;
    TUnits units;
    TValveDatabase valves(codec);
    DeviceConfig config;
    TScriptedPrompt prompt;
    TDeviceSession session([](const QString& text) { return Translate(text); });
    TSettings settings;
    TProgramEvents events;
    test::TTestMainF win(TMainContext{languages,
                                      codec,
                                      units,
                                      valves,
                                      config,
                                      prompt,
                                      session,
                                      settings,
                                      events,
                                      out + "shots.ini",
                                      {}});
    win.show();
    if (win.TimerStartTimer() != StartOutcome::Ready) return 1;
    if (argc > 2 && QString(argv[2]) == "operations")
        return ShootOperations(win, languages, prompt, out);
    win.actReadProjectExecute();
    WaitIdle(win);
    win.PrjTree->topLevelItem(0)->child(2)->setExpanded(true);

    for (const auto& [language, name] :
         {std::pair{0, "en"}, std::pair{2, "de"}, std::pair{5, "ru"}}) {
        languages.SetCurrentLanguage(language);
        win.ApplyLanguage();
        win.RefreshTree();
        win.PrjTree->topLevelItem(0)->child(2)->setExpanded(true);
        win.ShowProjectPage();
        Save(win, out + "main_" + name + ".png");
        SelectBranch(win, BranchWith(win, valves, true));
        Save(win, out + "branch_preset_" + name + ".png");
    }
    languages.SetCurrentLanguage(0);
    win.ApplyLanguage();
    win.RefreshTree();
    SelectBranch(win, BranchWith(win, valves, false));
    Save(win, out + "branch_plain.png");
    SelectBranch(win, BranchWith(win, valves, true));
    win.diaBranchName->setText(win.diaBranchName->text() + "x");
    win.RequestedFlow.Edit->setText("99999");
    Save(win, out + "confirm.png");

    // Undo: a branch renamed and confirmed, another deleted; the Edit menu
    // names the last step, and undoing it brings the branch back.
    win.diaBrCancelClick();
    SelectBranch(win, 0);
    win.diaBranchName->setText("Riser A");
    win.diaBrOkClick();
    SelectBranch(win, 1);
    prompt.Script(PromptButton::Yes);
    win.actDeleteBranchExecute();
    Save(win, out + "undo_before.png");
    win.mEdit->popup(win.mapToGlobal(QPoint(60, 30)));
    Save(*win.mEdit, out + "undo_menu.png");
    win.mEdit->hide();
    win.actUndoExecute();
    Save(win, out + "undo_after.png");
    win.mEdit->popup(win.mapToGlobal(QPoint(60, 30)));
    Save(*win.mEdit, out + "redo_menu.png");
    win.mEdit->hide();

    QMessageBox box(QMessageBox::Critical, Translate("Error"), Translate("Please fill valid flow"),
                    QMessageBox::Ok, &win);
    box.show();
    Save(box, out + "error.png");
    return 0;
}
