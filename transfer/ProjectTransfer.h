#pragma once
// Moving the one project between the instrument's EEPROM slot 0 and the
// project in memory. Both directions are device sessions; the bytes travel
// unconverted, in pieces of 1040 bytes between which the host may process its
// events.

#include <functional>
#include <memory>

#include "device/DeviceSession.h"
#include "project/Project.h"

namespace velkor {

class DeviceConfig;
class TDeviceTextCodec;
class TProjectDocument;
class TPrompt;

// What shows the project; the window rebuilds its tree and pages, the
// command-line tool has nothing to refresh.
class TProjectViews {
  public:
    virtual ~TProjectViews() = default;
    virtual void RefreshTree() {}
    virtual void ShowBranchPage(int /*branch*/) {}
    virtual void ShowProjectPage() {}
    virtual void UpdateCommands() {}
};

// Where a write to the instrument may stop: before anything is written, and
// between whole pieces (the instrument's project is then incomplete).
enum class WriteStage { Before, BetweenPieces };

// Everything a project transfer works with, all owned by the program.
struct TProjectTransferContext {
    TDeviceSession& Session;
    DeviceConfig& Config;
    TDeviceTextCodec& Codec;
    TPrompt& Prompt;
    TProjectViews& Views;
    // Asked by a write at each stage; true stops it there (the session ends
    // Stopped). Without it a write stops only as the session's host says.
    std::function<bool(WriteStage)> MayStop = {};
    // A write asks before it overwrites the instrument's project; not when
    // the user just chose to write again.
    bool AskOverwrite = true;
    // Where the session's texts and turns go; none: the device session's own host.
    TOperationHost* Host = nullptr;
};

inline constexpr int TransferPieceSize = 1040;  // twenty chunks

// How far a write got: once begun (the instrument's configuration was
// written), the project's branches and how many of them the instrument holds
// whole; the rest of its table is what it held before. It counts on every
// end, a stop's and a failure's too.
struct TWriteProgress {
    bool Begun = false;
    int Branches = 0;
    int BranchesWritten = 0;
    bool Whole = false;
    // A write stopped or failed after it had begun: the instrument's project is incomplete.
    bool Incomplete() const { return Begun && !Whole; }
};

// The instrument's project as read; null when it holds none.
using TReadProject = std::unique_ptr<TProject>;

// Reads the instrument's project into a separate copy and replaces the
// document's project only when the whole read succeeded; a failed read or an
// instrument without projects (false) leaves the project, its state and the
// views untouched. Values that are not numbers become NoValue or NoPresetting.
TResult<bool> ReadProjectFromDevice(const TProjectTransferContext& context,
                                    TProjectDocument& document);

// The halves of both, for a program that moves the bytes on a worker thread:
// ReadDeviceProject and WriteDeviceProject touch neither the document nor the
// views (the read builds on a copy of current, the write sends a copy of the
// project); the Adopt functions then take a whole transfer in on the thread
// that owns the document, and the caller says so.
TResult<TReadProject> ReadDeviceProject(const TProjectTransferContext& context,
                                        const TProject& current);
void AdoptDeviceProject(const TProjectTransferContext& context, TProjectDocument& document,
                        const TProject& read);
// False: the user kept the instrument's project. progress counts on every end.
TResult<bool> WriteDeviceProject(const TProjectTransferContext& context, const TProject& project,
                                 TWriteProgress& progress);
void AdoptWrittenProject(const TProjectTransferContext& context, TProjectDocument& document);

// Asks before overwriting the instrument's project; with No nothing is
// written (false). The tree and the commands are refreshed in every case.
TResult<bool> SaveProjectToDevice(const TProjectTransferContext& context,
                                  TProjectDocument& document);

}  // namespace velkor
