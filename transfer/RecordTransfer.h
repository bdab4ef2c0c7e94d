#pragma once
// Reading the measurement records from the instrument's record area: the
// stream is read in 52-byte flash chunks as a device session, parsed into a
// fresh record store, and that store replaces the one in memory only when the
// whole read succeeded and found records.

#include <chrono>
#include <functional>

#include "device/DeviceSession.h"
#include "transfer/RecordStream.h"

namespace velkor {

class TDeviceTextCodec;
class TPrompt;

namespace record_area {
inline constexpr std::uint32_t Start = 0x180000;
inline constexpr std::uint32_t End = 0x1D0000;        // first byte after the area
inline constexpr std::uint32_t ReadLimit = 0x1CFFF0;  // no chunk starts at or beyond it
inline constexpr std::uint16_t ChunkSize = 52;
inline constexpr int MaxChunks = 6302;
// A chunk that starts with this many erased bytes ends the stream.
inline constexpr int ErasedMark = 6;
}  // namespace record_area

// Everything a record read works with, all owned by the program.
struct TRecordTransferContext {
    TDeviceSession& Session;
    TDeviceTextCodec& Codec;  // its language decodes the valve descriptions
    TPrompt& Prompt;
    TRecordStore& Store;
    // The progress status and an event round come at least this often.
    std::chrono::milliseconds ProgressInterval{100};
    // Where the session's texts and turns go; none: the device session's own host.
    TOperationHost* Host = nullptr;
};

struct RecordReadResult {
    // Records found by a read that ran to its end; with none the store is
    // unchanged and "There are no records in device" was shown.
    int Records = 0;
    int Samples = 0;
    // Items found beyond the store's room, left out (the status says so).
    int HeadersLeftOut = 0;
    int SamplesLeftOut = 0;
    // A record was chosen and made current.
    bool Chosen = false;
};

// Lets the user pick one of the store's records and makes it current; false
// when the user cancels. The window passes ChooseRecord of TRecordOpenF.
using RecordChooser = std::function<bool(TRecordStore& store)>;

// The read alone: status "Reading records..." with the share of the area
// read, then the store replaced (the last record current). Without records,
// after a failure or a stop, the store stays exactly as it was.
TResult<RecordReadResult> ReadRecords(const TRecordTransferContext& context);

// The halves of ReadRecords, for a program that reads on a worker thread:
// the read and parse alone, which leave the store untouched; then, on the
// thread that owns the store and only for a read that ran to its end, the
// store replaced or "There are no records in device" said. What the store
// had no room for is the caller's to say (RecordsLeftOutNote).
struct TRecordRead {
    RecordReadResult Result;
    TRecordStreamParse Parse;
};
TResult<TRecordRead> ReadRecordArea(const TRecordTransferContext& context);
void AdoptRecords(const TRecordTransferContext& context, TRecordRead& read);

// The menu command: ReadRecords, then the choice of one record and the
// status "The record was successfully read". True in Chosen when the caller
// is to show the chosen record.
TResult<RecordReadResult> ReadRecordsFromDevice(const TRecordTransferContext& context,
                                                const RecordChooser& choose);
// What the store had no room for, or empty.
QString RecordsLeftOutNote(const TDeviceSession& session, const RecordReadResult& read);
// The status after a record was chosen from a read: "The record was
// successfully read", with what the store had no room for.
QString ChosenRecordStatus(const TDeviceSession& session, const RecordReadResult& read);

}  // namespace velkor
