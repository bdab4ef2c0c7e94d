// Start sequence, settings, closing, and the device commands with the window
// kept alive but locked while a session runs.

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <utility>

#include "device/DeviceConfig.h"
#include "device/ValveDatabase.h"
#include "fileio/SafeSave.h"
#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "output/PrintPreview.h"
#include "prompt/Prompt.h"
#include "prompt/WindowPlace.h"
#include "recordswin/RecordsWindow.h"
#include "units/Units.h"

namespace velkor {

void TMainF::LoadSettings() {
    ctx_.Settings = velkor::LoadSettings(*settingsFile_);
    ctx_.Units.FlowUnit = ctx_.Settings.FlowUnit;
    ctx_.Units.PressureUnit = ctx_.Settings.PressureUnit;
    ctx_.Languages.SetCurrentLanguage(ctx_.Settings.Language);
    WindowPlace(*recordsWindow_).SetSaved(ctx_.Settings.Windows.Records);
    WindowPlace(*TiskF).SetSaved(ctx_.Settings.Windows.Preview);
}

void TMainF::SaveSettings() {
    ctx_.Settings.FlowUnit = ctx_.Units.FlowUnit;
    ctx_.Settings.PressureUnit = ctx_.Units.PressureUnit;
    ctx_.Settings.Windows = {WindowPlace(*this).Saved(), WindowPlace(*recordsWindow_).Saved(),
                             WindowPlace(*TiskF).Saved()};
    // A file that cannot be written was named at start; a box at every close
    // would only be in the way.
    velkor::SaveSettings(ctx_.Settings, *settingsFile_);
}

StartOutcome TMainF::TimerStartTimer() {
    TimerStart->stop();
    LoadSettings();
    ctx_.Languages.LoadLanguageList();
    ApplyLanguage();
    TranslateIndicatorAndGuide();
    if (ctx_.Valves.LoadValveCache(ctx_.CacheFolder)) return FinishStart(false);
    ctx_.Prompt.Inform(Translate("Connect device and press Ok"),
                       Translate("Reading Valves from device"));
    // The first start goes on once the database was read; the window stays
    // live meanwhile.
    const bool started = desk_->ReadValves([this](const TResult<ValveReadResult>&) {
        // A cache that cannot be written does not end the program: the
        // database read from the instrument serves this run.
        FinishStart(!ctx_.Valves.LoadValveCache(ctx_.CacheFolder));
    });
    return started ? StartOutcome::Reading : FinishStart(true);
}

StartOutcome TMainF::FinishStart(bool cacheUnwritten) {
    if (cacheUnwritten && ctx_.Valves.ValveCount() == 0) {
        ctx_.Prompt.Inform(Translate("Application will be terminated"),
                           Translate("Error reading valves"), PromptIcon::Error);
        terminated_ = true;
        emit Terminated(-1);
        return StartOutcome::Terminate;
    }
    FillManufacturers();
    actNewPrjExecute();
    ProjectConfirmPending = false;
    BranchConfirmPending = false;
    diaSaveChangesBranch->hide();
    UpdateHints();
    NewBranchPending = false;
    UpdateTreeLock();
    if (const TFailure& unread = settingsFile_->ReadError(); unread.Failed())
        SetStatus(TranslateFormat("Settings will not be saved: %s", FailureMessage(unread)));
    else if (CheckSaveable(ctx_.SettingsFile).Failed())
        SetStatus(
            TranslateFormat("Settings will not be saved: %s cannot be written", ctx_.SettingsFile));
    else if (cacheUnwritten)
        SetStatus(TranslateBang("The valve cache files could not be written"));
    emit Started();
    return StartOutcome::Ready;
}

bool TMainF::CmClose() {
    SaveSettings();
    return AskToSave();
}

void TMainF::closeEvent(QCloseEvent* event) {
    if (terminated_) {
        event->accept();
        return;
    }
    // A close asked for while the closing questions run (a save to the
    // instrument processes events) is the same close.
    if (closing_) {
        event->ignore();
        return;
    }
    // A close asked for again while the operation winds down.
    if (closeAfterSession_) {
        event->ignore();
        return;
    }
    if (desk_->Busy()) {
        event->ignore();
        AskStopAndClose();
        return;
    }
    // The closing questions are answered: a write they started has ended.
    if (std::exchange(closeAfterWrite_, false)) {
        event->accept();
        return;
    }
    closing_ = true;
    // A write to the instrument the save question starts closes the window
    // once it wrote the project.
    resume_ = [this] {
        closeAfterWrite_ = true;
        close();
    };
    const bool close = CmClose();
    resume_ = nullptr;
    closing_ = false;
    closeAfterSession_ = false;
    event->setAccepted(close);
}

// The session's operation ends first: stopped the way Cancel stops it (a
// write asks once more), then the window closes. The question follows the
// operation: when it ends while the question shows, the question closes
// itself (FollowBusy) and the window closes as asked.
void TMainF::AskStopAndClose() {
    if (closeQuestion_) return;
    closeQuestion_ = true;
    const bool stop = ctx_.Prompt.AskYesNo(Translate("An operation is running. Stop it and close?"),
                                           QString(ProgramTitle));
    closeQuestion_ = false;
    const bool withdrawn = std::exchange(closeWithdrawn_, false);
    if (withdrawn || (stop && !desk_->Busy())) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!stop) return;
    closeAfterSession_ = true;
    desk_->Cancel();
}

void TMainF::mSetupPageClick() {
    TPageMargins margins = ctx_.Settings.Margins;
    if (Dialogs().ChooseMargins && Dialogs().ChooseMargins(margins))
        ctx_.Settings.Margins = margins;
}

}  // namespace velkor
