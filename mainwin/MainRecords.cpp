// The main window's record commands: the instrument read and "Open record...",
// both ending in the records window, which reads again from the instrument
// through the same read.

#include "lang/Lang.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"
#include "records/RecordFile.h"
#include "records/RecordOpen.h"
#include "records/RecordsWindow.h"
#include "transfer/RecordTransfer.h"
#include "units/Units.h"

namespace velkor {

namespace {

QString RecordFilter() { return FileFilter("Records", QStringLiteral("*.r780")); }

}  // namespace

void TMainF::RegisterRecordCommands() {
    PickRecord = [this](TRecordStore& store) { return ChooseRecord(this, store); };
    // Created with the main window; it lives as long.
    recordsWindow_ = new TRecordsF({records_, ctx_.Units, ctx_.Prompt, ctx_.Events}, this);
    recordsWindow_->ReadFromDevice = [this](TOperationHost& host) { return ReadRecords(&host); };
    connect(recordsWindow_, &TRecordsF::Closed, this, [this] { SetStatus({}); });
}

bool TMainF::ReadRecords(TDeviceStatus* status) {
    bool chosen = false;
    RunDeviceCommand(
        [this, &chosen] {
            const RecordReadResult read =
                ReadRecordsFromDevice({ctx_.Session, ctx_.Codec, ctx_.Prompt, records_},
                                      [this](TRecordStore& store) { return PickRecord(store); });
            chosen = read.Chosen;
        },
        status);
    return chosen;
}

void TMainF::actReadRecordsExecute() { desk_->ReadRecords(); }

// A whole read from the main window: the user picks one of the records.
void TMainF::FollowRecordRead(const TOperationOutcome& outcome) {
    if (!outcome.Transferred || !PickRecord(records_)) return;
    SetStatus(ChosenRecordStatus(ctx_.Session, outcome.Records));
    ShowRecord();
    // The read's last word, where the user now looks.
    recordsWindow_->ShowStatus(StatusText(), StatusKind::Step);
}

void TMainF::actOpenRecordFileExecute() {
    const std::optional<QString> path =
        AskOpenPath(FileKind::Record, TranslateEllipsis("Open"), RecordFilter());
    if (path) OpenRecordPath(*path);
}

bool TMainF::OpenRecordPath(const QString& path) {
    const TRecordFileResult read = ReadRecordFile(records_, path);
    if (!read) {
        ctx_.Prompt.Inform(RecordFileMessage(read), Translate("Error"), PromptIcon::Error);
        return false;
    }
    NoteRecent(RecentKind::Record, path);
    ShowRecord();
    recordsWindow_->ShowStatus(Translate("Done"), StatusKind::Step);
    return true;
}

void TMainF::ShowRecord() {
    recordsWindow_->ShowRecord();
    recordsWindow_->ShowModal();
}

}  // namespace velkor
