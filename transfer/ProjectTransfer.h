#pragma once
// Moving the one project between the instrument's EEPROM slot 0 and the
// project in memory. Both directions are device sessions; the bytes travel
// unconverted, in pieces of 1040 bytes between which the host may process its
// events.

#include "DeviceSession.h"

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

// Everything a project transfer works with, all owned by the program.
struct TProjectTransferContext {
    TDeviceSession& Session;
    DeviceConfig& Config;
    TDeviceTextCodec& Codec;
    TPrompt& Prompt;
    TProjectViews& Views;
};

inline constexpr int TransferPieceSize = 1040;  // twenty chunks

struct ProjectTransferResult {
    SessionResult Session = SessionResult::Failed;
    // The project was read (replacing the one in memory) or written.
    bool Transferred = false;
};

// Reads the instrument's project into a separate copy and replaces the
// document's project only when the whole read succeeded; a failed read or an
// instrument without projects leaves the project, its state and the views
// untouched. Values that are not numbers become NoValue or NoPresetting.
ProjectTransferResult ReadProjectFromDevice(const TProjectTransferContext& context,
                                            TProjectDocument& document);

// Asks before overwriting the instrument's project; with No nothing is
// written. The tree and the commands are refreshed in every case.
ProjectTransferResult SaveProjectToDevice(const TProjectTransferContext& context,
                                          TProjectDocument& document);

}  // namespace velkor
