// The main window's record commands: the instrument read and "Open record...".
// Until the records window exists the chosen record is shown in a summary.

#include "Lang.h"
#include "MainF.h"
#include "Prompt.h"
#include "RecordFile.h"
#include "RecordOpen.h"
#include "RecordTransfer.h"
#include "Units.h"

namespace velkor {

namespace {

const QString RecordFilter = QStringLiteral("Records (*.r780);;All Files (*)");

}  // namespace

void TMainF::RegisterRecordCommands() {
    PickRecord = [this](TRecordStore& store) { return ChooseRecord(this, store); };
    RegisterCommand(mOpenRecordFromDevice, [this] { actReadRecordsExecute(); });
    RegisterCommand(mOpenRec, [this] { actOpenRecordFileExecute(); });
}

void TMainF::actReadRecordsExecute() {
    bool chosen = false;
    RunDeviceCommand([this, &chosen] {
        const RecordReadResult read =
            ReadRecordsFromDevice({ctx_.Session, ctx_.Codec, ctx_.Prompt, records_},
                                  [this](TRecordStore& store) { return PickRecord(store); });
        chosen = read.Chosen;
    });
    if (chosen) ShowRecord();
}

void TMainF::actOpenRecordFileExecute() {
    const std::optional<QString> path =
        ctx_.Prompt.OpenFileName(TranslateEllipsis("Open"), QString(), RecordFilter);
    if (!path) return;
    const TRecordFileResult read = ReadRecordFile(records_, *path);
    if (!read) {
        ctx_.Prompt.Inform(RecordFileMessage(read), Translate("Error"), PromptIcon::Error);
        return;
    }
    ShowRecord();
}

void TMainF::ShowRecord() {
    const TZaznam& header = records_.CurrentHeader;
    const int samples = static_cast<int>(records_.CurrentSamples().size());
    const QStringList lines{
        TranslateColon("Description") + header.Description,
        TranslateColon("Valve") + header.Valve_Manufacturer + " " + header.Valve_Type,
        TranslateColon("Presetting") + header.Presetting,
        TranslateColon("Medium") + MediumName(header.Medium_Index),
        TranslateColon("Table of records") + QString::number(samples)};
    ctx_.Prompt.Inform(lines.join('\n'), Translate("Records"));
}

}  // namespace velkor
