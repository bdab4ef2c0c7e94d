// Pictures of the main window for people to look at: run it in a working
// folder holding the valve cache files, with VELKOR_DEVICE pointing at a
// simulator seeded with the demo project. Writes PNG files into the folder
// given as the argument.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "tests/mainwin/TestMainF.h"
#include "tests/support/ScriptedPrompt.h"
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
    win.actReadProjectExecute();
    win.Desk().WaitForEnd();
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
