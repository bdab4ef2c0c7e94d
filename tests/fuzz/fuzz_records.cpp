// Measurement records from the instrument and from files.
//
// The record stream: whatever the record area holds, the store stays within
// its room, every stored sample belongs to a stored header, and a record
// chosen from it survives its file. The record file: a file that does not
// read leaves the store exactly as it was.
//
// Input: first byte selects the target (even: stream, odd: file), then the
// payload.

#include <QString>
#include <QStringList>
#include <span>

#include "device/DeviceText.h"
#include "records/RecordFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "transfer/RecordStream.h"

using namespace velkor;
using fuzz::Check;

namespace {

void CheckStore(const TRecordStore& store) {
    Check(store.RecordCount() <= MaxRecords, "headers stay within their room");
    Check(store.SampleCount() <= MaxSamples, "samples stay within their room");
    for (const TZaznamData& sample : store.Samples())
        Check(sample.RecordIndex >= 0 && sample.RecordIndex < store.RecordCount(),
              "every sample belongs to a stored header");
}

void FuzzStream(std::span<const std::uint8_t> bytes, std::uint16_t language) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = language;
    TRecordStreamParse parse = ParseRecordStream(bytes, codec);
    CheckStore(parse.Store);
    if (parse.Store.RecordCount() == 0) return;
    const QString path = fuzz::ScratchPath("chosen.r780");
    Check(!WriteRecordFile(parse.Store, path).Failed(), "a chosen record can be saved");
    TRecordStore reread;
    Check(!ReadRecordFile(reread, path).Failed(), "a saved record reads back");
    const TZaznam& a = parse.Store.CurrentHeader;
    const TZaznam& b = reread.CurrentHeader;
    Check(a == b, "the header survives its file",
          QStringList{a.Description, b.Description, a.Valve_Manufacturer, b.Valve_Manufacturer,
                      a.Valve_Type, b.Valve_Type, a.Presetting, b.Presetting}
              .join(" | "));
    Check(reread.CurrentSamples().size() == parse.Store.CurrentSamples().size(),
          "the samples survive their file");
}

void FuzzFile(const QByteArray& bytes) {
    const QString path = fuzz::ScratchPath("record.r780");
    fuzz::WriteScratchFile(path, bytes);
    TRecordStore store;
    TZaznam before;
    before.Description = QStringLiteral("kept");
    store.AddHeader(before);
    store.SelectRecord(0);
    const TRecordStore kept = store;
    if (!ReadRecordFile(store, path).Failed()) {
        CheckStore(store);
        return;
    }
    Check(store.CurrentHeader == kept.CurrentHeader && store.Samples() == kept.Samples() &&
              store.Headers() == kept.Headers(),
          "a file that does not read changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> payload(data + 2, size - 2);
    if (data[0] % 2 == 0)
        FuzzStream(payload, data[1] % 16);
    else
        FuzzFile(fuzz::InputBytes(data + 2, size - 2));
    return 0;
}
