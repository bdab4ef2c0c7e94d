/*
 * Carries a project between the instrument and memory as the raw bytes of TProject. Each transfer
 * runs inside a device session and goes in a fixed order: configuration, project header, then the
 * branch table through MovePieces. ReadDeviceProject and WriteDeviceProject do the traffic and
 * hand their outcome out of the session through captured variables. The Adopt functions then bring
 * the document up to date, and ReadProjectFromDevice and SaveProjectToDevice join both halves and
 * refresh the views.
 */
#include "transfer/ProjectTransfer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "device/DeviceConfig.h"
#include "device/MemoryMap.h"
#include "project/BranchFields.h"
#include "project/Project.h"
#include "project/ProjectDocument.h"
#include "prompt/Prompt.h"
#include "units/SentinelValues.h"

namespace velkor {

namespace {

// The structures are copied byte for byte, so their sizes in memory must equal those in the
// instrument; otherwise each branch after the first would land at a wrong offset.
static_assert(memory_map::ProjectHeaderSize == ProjectHeaderSize);
static_assert(memory_map::BranchRecordSize == BranchSize);

inline const char* const DeviceName = "Velkor 10";

enum class Direction { Read, Write };

// Gives the table itself, not a copy: a read through MovePieces fills the project's branches in
// place.
std::uint8_t* BranchBytes(TProject& project) {
    return reinterpret_cast<std::uint8_t*>(project.Branches.data());
}

// Moves the branch table in pieces, showing after each piece the share of the
// bytes before it; moved counts the bytes the instrument acknowledged.
void MovePieces(const TProjectTransferContext& c, TFix64& link, TProject& project,
                Direction direction, std::uint32_t* moved = nullptr) {
    TDeviceSession& session = c.Session;
    // Only the branches in use are moved. With none the length is 0, the loop does not run and the
    // division by length below is not reached.
    const std::uint32_t length = std::uint32_t(BranchCount(project)) * BranchSize;
    const QString text = session.TranslateEllipsis(
        direction == Direction::Read ? "Reading project" : "Writing project");
    std::uint8_t* table = BranchBytes(project);
    // The progress moves with every chunk (a piece of twenty written chunks
    // takes longer than the eye waits); the frames are those of whole pieces.
    for (std::uint32_t piece = 0; piece < length; piece += TransferPieceSize) {
        // With a length of 1500 the pieces are 0 to 1040 and 1040 to 1500; the second ends in a
        // chunk of 44 bytes after eight full ones of 52.
        const std::uint32_t pieceEnd = std::min<std::uint32_t>(piece + TransferPieceSize, length);
        for (std::uint32_t offset = piece; offset < pieceEnd; offset += frame::MaxData) {
            const auto chunk =
                std::uint16_t(std::min<std::uint32_t>(frame::MaxData, pieceEnd - offset));
            const std::uint32_t address = memory_map::BranchTableAddress + offset;
            if (direction == Direction::Read)
                link.ReadEeprom(address, table + offset, chunk);
            else
                link.WriteEeprom(address, table + offset, chunk);
            // Set after the link call has returned, so an exception from it leaves the count of
            // the chunks before.
            if (moved) *moved = offset + chunk;
            // Taken from the start of the chunk, so it stays below 100: at offset 1456 of 1500 it
            // is 97. The 64-bit factor keeps the product from overflowing.
            const int percent = int(100ull * offset / length);
            session.Show(text + QString::number(percent) + " %", StatusKind::Progress);
            session.ShowProgress(percent);
        }
        session.ProcessEvents();
        // A write stops only here, between whole pieces, and never after the last.
        if (direction == Direction::Write && pieceEnd < length && c.MayStop &&
            c.MayStop(WriteStage::BetweenPieces))
            throw OperationStopped{};
    }
}

// Memory the instrument never wrote holds patterns that are no numbers.
void ReplaceNonNumbers(TProject& project) {
    // Infinities are replaced as well as NaN, each by the empty value of its own field.
    for (int i = 0; i < BranchCount(project); ++i) {
        TBranch& branch = project.Branches[i];
        for (const TBranchField& field : BranchFields)
            if (!std::isfinite(BranchValue(branch, field)))
                SetBranchValue(branch, field, EmptyValue(field));
    }
}

// Both directions need this first: a read looks at the project count, and a write changes two
// entries and sends the rest back as it was read.
void ReadConfig(const TProjectTransferContext& c, TFix64& link) {
    c.Session.Show(c.Session.TranslateEllipsis("Reading config"));
    ReadDeviceConfig(link, c.Config, c.Codec);
}

// The instrument's project, or nothing when it holds none.
std::unique_ptr<TProject> ReadProject(const TProjectTransferContext& c, TFix64& link,
                                      const TProject& current) {
    ReadConfig(c, link);
    c.Session.Show(QString());
    if (c.Config.ProjectCount() == 0) {
        c.Prompt.Message(c.Session.Translate("There are no projects in device"),
                         c.Session.Translate("Projects"), PromptIcon::Information,
                         {PromptButton::Ok});
        // The session still ends well; the null pointer is what tells the caller that there was no
        // project.
        return nullptr;
    }
    // Entries beyond the branch count keep what they held, as in memory.
    auto copy = std::make_unique<TProject>(current);
    std::array<std::uint8_t, ProjectHeaderSize> header{};
    link.ReadEeprom(memory_map::ProjectSlotAddress, header.data(),
                    std::uint16_t(ProjectHeaderSize));
    c.Session.Show(c.Session.TranslateEllipsis("Reading project"));
    // The header is the beginning of TProject, so this also replaces the branch count copied from
    // the current project.
    std::memcpy(static_cast<void*>(copy.get()), header.data(), header.size());
    // Must come before MovePieces, which takes its length from the count: a stored -1 becomes 0,
    // and a count above MaxBranches cannot run past the table.
    copy->Branch_Count = std::int16_t(std::clamp<int>(copy->Branch_Count, 0, MaxBranches));
    MovePieces(c, link, *copy, Direction::Read);
    ReplaceNonNumbers(*copy);
    return copy;
}

void ShowReadProject(const TProjectTransferContext& c, TProjectDocument& document) {
    c.Views.RefreshTree();
    if (BranchCount(document.Project()) > 0) {
        c.Views.ShowBranchPage(0);
        // Set only when there is a branch 0 to point at. The project page is shown last, so it is
        // the one left open.
        document.CurrentBranch = 0;
    }
    c.Views.ShowProjectPage();
    c.Views.UpdateCommands();
}

}  // namespace

namespace {

TResult<> RunSession(const TProjectTransferContext& c, const TDeviceSession::Work& work) {
    return c.Host ? c.Session.Run(*c.Host, work) : c.Session.Run(work);
}

}  // namespace

TResult<TReadProject> ReadDeviceProject(const TProjectTransferContext& c, const TProject& current) {
    TReadProject read;
    // An exception during the read leaves this pointer null, so a half-filled copy never gets out.
    const TResult<> run =
        RunSession(c, [&](TFix64& link) { read = ReadProject(c, link, current); });
    if (!run.Ok()) return TResult<TReadProject>::EndOf(run);
    return read;
}

void AdoptDeviceProject(const TProjectTransferContext& c, TProjectDocument& document,
                        const TProject& read) {
    document.Project() = read;
    document.ReadFromDevice(c.Codec);
    ShowReadProject(c, document);
}

TResult<bool> ReadProjectFromDevice(const TProjectTransferContext& c, TProjectDocument& document) {
    TResult<TReadProject> read = ReadDeviceProject(c, document.Project());
    if (!read.Ok()) return TResult<bool>::EndOf(read);
    // Success without a project: the document and the views are left as they were.
    if (!read.Value()) return false;
    AdoptDeviceProject(c, document, *read.Value());
    c.Session.Show(c.Session.Translate("The project was successfully read"));
    return true;
}

TResult<bool> WriteDeviceProject(const TProjectTransferContext& c, const TProject& project,
                                 TWriteProgress& progress) {
    // Cleared first, so counts from an earlier attempt with the same object do not remain.
    progress = {};
    progress.Branches = BranchCount(project);
    std::uint32_t written = 0;
    const TResult<> run = RunSession(c, [&](TFix64& link) {
        ReadConfig(c, link);
        const bool overwrite =
            !c.AskOverwrite ||
            c.Prompt.Message(c.Session.TranslateFormat("Do you want to overwrite the project %s?",
                                                       QString(" ") + DeviceName),
                             c.Session.Translate("Saving project"), PromptIcon::Question,
                             {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
        // Ends the session normally with Whole still false, which makes the function return false
        // and not an error.
        if (!overwrite) return;
        if (c.MayStop && c.MayStop(WriteStage::Before)) throw OperationStopped{};
        c.Session.Show(c.Session.TranslateEllipsis("Writing config"));
        c.Config.SetProjectIndex(0);
        c.Config.SetProjectCount(1);
        // Set before the configuration goes out, because a failure in the middle of that write has
        // already changed the instrument.
        progress.Begun = true;
        WriteDeviceConfig(link, c.Config, c.Codec);
        c.Session.Show(c.Session.TranslateEllipsis("Writing project"));
        // The pieces are written from a copy of their own.
        const auto copy = std::make_unique<TProject>(project);
        link.WriteEeprom(memory_map::ProjectSlotAddress,
                         reinterpret_cast<const std::uint8_t*>(copy.get()),
                         std::uint16_t(ProjectHeaderSize));
        MovePieces(c, link, *copy, Direction::Write, &written);
        progress.Whole = true;
    });
    // A branch counts once all its bytes were acknowledged.
    progress.BranchesWritten = int(written / BranchSize);
    if (!run.Ok()) return TResult<bool>::EndOf(run);
    return progress.Whole;
}

void AdoptWrittenProject(const TProjectTransferContext& c, TProjectDocument& document) {
    document.SavedToDevice(c.Codec);
}

TResult<bool> SaveProjectToDevice(const TProjectTransferContext& c, TProjectDocument& document) {
    TWriteProgress progress;
    TResult<bool> written = WriteDeviceProject(c, document.Project(), progress);
    if (written.Ok() && written.Value()) {
        AdoptWrittenProject(c, document);
        c.Session.Show(c.Session.Translate("The project was successfully written"));
    }
    // Runs after a refusal, stop or failure as well; only the document's saved state depends on
    // success.
    c.Views.RefreshTree();
    c.Views.UpdateCommands();
    return written;
}

}  // namespace velkor
