// The main window's record commands: the instrument read and "Open record...".
// Both are the session's; the records window follows the record they make
// current and shows it.

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"
#include "records/RecordFile.h"
#include "recordswin/RecordsWindow.h"

namespace velkor {

namespace {

QString RecordFilter() { return FileFilter("Records", QStringLiteral("*.r780")); }

}  // namespace

void TMainF::RegisterRecordCommands() {
    // Created with the main window; it lives as long.
    recordsWindow_ =
        new TRecordsF({records_, ctx_.Units, ctx_.Prompt, ctx_.Events, desk_.get()}, this);
    // One chooser for the instrument's records, whichever window read them.
    recordsWindow_->PickRecord = [this](TRecordStore& store) { return PickRecord(store); };
    connect(recordsWindow_, &TRecordsF::Closed, this, [this] { SetStatus({}); });
    // Its record files go where the main window's do: the folder and the recent list.
    recordsWindow_->RecordFolder = [this] { return folders_->StartFolder(FileKind::Record); };
    connect(recordsWindow_, &TRecordsF::RecordFileUsed, this, [this](const QString& path) {
        folders_->Remember(FileKind::Record, path);
        NoteRecent(RecentKind::Record, path);
    });
}

bool TMainF::PickRecord(TRecordStore& store) {
    return Dialogs().PickRecord && Dialogs().PickRecord(store);
}

// A whole read offers the records for choosing once it has ended.
void TMainF::actReadRecordsExecute() {
    // Not over a close question the read's end withdrew: the window closes.
    desk_->ReadRecords(
        [this](TRecordStore& store) { return !closeWithdrawn_ && PickRecord(store); });
}

void TMainF::actOpenRecordFileExecute() {
    const std::optional<QString> path =
        AskOpenPath(FileKind::Record, TranslateEllipsis("Open"), RecordFilter());
    if (path) OpenRecordPath(*path);
}

bool TMainF::OpenRecordPath(const QString& path) {
    const TFailure read = desk_->OpenRecordFile(path);
    if (read.Failed()) {
        ctx_.Prompt.Inform(FailureMessage(read), Translate("Error"), PromptIcon::Error);
        return false;
    }
    NoteRecent(RecentKind::Record, path);
    return true;
}

}  // namespace velkor
