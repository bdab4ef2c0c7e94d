#include "transfer/RecordTransfer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "prompt/Prompt.h"
#include "records/Records.h"

namespace velkor {

namespace {

using namespace record_area;
using Clock = std::chrono::steady_clock;

bool Erased(const std::uint8_t* chunk) {
    return std::all_of(chunk, chunk + ErasedMark, [](std::uint8_t b) { return b == 0xFF; });
}

// Where the stream probably ends, for the progress: the instrument writes its
// items from the start of the area on, so the first erased chunk is found by
// halving, a dozen reads instead of thousands. The read itself still stops at
// the first erased chunk it meets.
std::size_t ExpectedLength(TFix64& link) {
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::uint32_t written = 1;  // chunks before it hold data: the first one did
    std::uint32_t erased = MaxChunks;
    while (written < erased) {
        const std::uint32_t middle = written + (erased - written) / 2;
        link.ReadFlash(Start + middle * ChunkSize, chunk.data(), ChunkSize);
        if (Erased(chunk.data()))
            erased = middle;
        else
            written = middle + 1;
    }
    return std::size_t{erased} * ChunkSize;
}

// Reads chunks until one starts erased or the read limit is reached, showing
// the share of the records read and letting the host breathe at least once per
// interval. Returns the bytes read that lie inside the record area.
std::vector<std::uint8_t> ReadStream(const TRecordTransferContext& c, TFix64& link) {
    const QString text = c.Session.TranslateEllipsis("Reading records");
    c.Session.Show(text);
    c.Session.ProcessEvents();
    std::vector<std::uint8_t> stream(std::size_t{MaxChunks} * ChunkSize);
    std::size_t length = 0;
    std::size_t expected = 0;  // known once the first chunk held data
    Clock::time_point shown = Clock::now();
    for (std::uint32_t address = Start; address < ReadLimit; address += ChunkSize) {
        std::uint8_t* chunk = stream.data() + length;
        link.ReadFlash(address, chunk, ChunkSize);
        if (Erased(chunk)) break;
        length += ChunkSize;
        if (expected == 0) expected = ExpectedLength(link);
        if (Clock::now() - shown >= c.ProgressInterval) {
            // Not 100 before the end is read and the records are parsed.
            const int percent = int(std::min<std::size_t>(99, 100 * length / expected));
            c.Session.Show(text + QString::number(percent) + " %", StatusKind::Progress);
            c.Session.ShowProgress(percent);
            c.Session.ProcessEvents();
            shown = Clock::now();
        }
    }
    // The last chunk reaches past the area; those bytes hold no records.
    stream.resize(std::min<std::size_t>(length, End - Start));
    return stream;
}

}  // namespace

QString RecordsLeftOutNote(const TDeviceSession& session, const RecordReadResult& read) {
    QStringList notes;
    if (read.HeadersLeftOut > 0)
        notes << session.TranslateFormat("Only the first %s records were read",
                                         QString::number(MaxRecords));
    if (read.SamplesLeftOut > 0)
        notes << session.TranslateFormat("Only the first %s samples were read",
                                         QString::number(MaxSamples));
    return notes.join(QStringLiteral(" - "));
}

TResult<TRecordRead> ReadRecordArea(const TRecordTransferContext& c) {
    TRecordRead read;
    const auto work = [&](TFix64& link) {
        const std::vector<std::uint8_t> stream = ReadStream(c, link);
        read.Parse = ParseRecordStream(stream, c.Codec);
    };
    const TResult<> run = c.Host ? c.Session.Run(*c.Host, work) : c.Session.Run(work);
    if (!run.Ok()) return TResult<TRecordRead>::EndOf(run);
    read.Result.Records = read.Parse.Store.RecordCount();
    read.Result.Samples = read.Parse.Store.SampleCount();
    read.Result.HeadersLeftOut = read.Parse.HeadersLeftOut;
    read.Result.SamplesLeftOut = read.Parse.SamplesLeftOut;
    return read;
}

void AdoptRecords(const TRecordTransferContext& c, TRecordRead& read) {
    if (read.Result.Records == 0) {
        c.Prompt.Message(c.Session.Translate("There are no records in device"),
                         c.Session.Translate("Records"), PromptIcon::Information,
                         {PromptButton::Ok});
        return;
    }
    c.Store = std::move(read.Parse.Store);
}

TResult<RecordReadResult> ReadRecords(const TRecordTransferContext& c) {
    TResult<TRecordRead> read = ReadRecordArea(c);
    if (!read.Ok()) return TResult<RecordReadResult>::EndOf(read);
    // Said before the question, so that no stale progress stands behind it.
    c.Session.Show(read->Result.Records == 0 ? QString()
                                             : RecordsLeftOutNote(c.Session, read->Result));
    AdoptRecords(c, read.Value());
    return read->Result;
}

TResult<RecordReadResult> ReadRecordsFromDevice(const TRecordTransferContext& c,
                                                const RecordChooser& choose) {
    TResult<RecordReadResult> result = ReadRecords(c);
    if (!result.Ok() || result->Records == 0 || !choose || !choose(c.Store)) return result;
    result->Chosen = true;
    c.Session.Show(ChosenRecordStatus(c.Session, result.Value()));
    return result;
}

QString ChosenRecordStatus(const TDeviceSession& session, const RecordReadResult& read) {
    const QString note = RecordsLeftOutNote(session, read);
    return session.Translate("The record was successfully read") +
           (note.isEmpty() ? QString() : QStringLiteral(" - ") + note);
}

}  // namespace velkor
