#pragma once
// Velkordesk's session: the one project with its document state, the record
// store, and the commands on them. It holds the valve database, the device
// configuration, the codec and the device session the entry point made, and
// runs device work, the workbook exchange and the commissioning report on a
// worker thread through its one operation runner, so the windows stay live
// and offer Cancel. What a read produced is taken in on the session's thread,
// and only when the read ended whole; the windows follow the signals, and
// whoever started a command follows its own result.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "device/DeviceSession.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "handover/HandoverReport.h"
#include "operation/OperationRunner.h"
#include "operation/Result.h"
#include "output/Report.h"
#include "project/ProjectDocument.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "session/OwnerPrompt.h"
#include "session/ProjectEditor.h"
#include "spreadsheet/WorkbookSettings.h"
#include "transfer/ProjectTransfer.h"
#include "transfer/RecordTransfer.h"

namespace velkor {

namespace test {
struct TSessionAccess;
}

class DeviceConfig;
class TDeviceTextCodec;
class TPrompt;

// The program-wide objects the session works with; the entry point owns them.
struct TDeskContext {
    TValveDatabase& Valves;
    DeviceConfig& Config;
    TDeviceTextCodec& Codec;
    TPrompt& Prompt;
    TDeviceSession& Device;
    QString CacheFolder;  // where the valve cache files live
};

// A command the session runs on its worker, as one row: it names itself,
// does its work there and comes to its own typed result, which the session
// takes in on its thread (Adopt) before whoever started it follows it.
template <typename R>
struct TDeskCommand {
    const char* Name = "";
    // A device session: it takes the link, and waits for no other one.
    bool Device = false;
    // It reads, writes, imports or exports the project: edits and
    // replacements wait (ProjectHeld).
    bool HoldsProject = false;
    StopAt Stop = StopAt::AnyTurn;
    // Said when the work stopped; none: Adopt says it.
    const char* StoppedText = "Stopped - nothing was changed";
    std::function<TResult<R>(TOperationHost& host)> Work;  // on the worker
    std::function<void(TResult<R>& result)> Adopt;         // on the session's thread, every end
};

// What the starter of a command does once it ended, on the session's thread,
// with the views already unlocked.
template <typename R>
using TFollow = std::function<void(const TResult<R>& result)>;

// The commissioning report's own parts; the project, its codec and the valve
// names are the session's, as they are when the report starts.
struct THandoverOptions {
    TUnits Units;
    TToleranceBand Band;
    QString Engineer;
    QString Company;
    QString Client;
    QString Site;
    std::optional<std::uint16_t> ValveLanguage;  // see THandoverInput
    // Records in memory, or record files the report reads on the worker.
    std::vector<THandoverRecord> Records;
    TSaveFault Fault;  // a failure a test injects into the save
};

// What a workbook import that succeeded still says (cells read as empty).
struct TWorkbookImport {
    QString Note;
};

// The report's input from the options and what the session gives.
THandoverInput HandoverInputOf(const TProject& project, const TDeviceTextCodec& codec,
                               const TValveDatabase& valves, const THandoverOptions& options);

class TDeskSession : public QObject {
    Q_OBJECT
  public:
    explicit TDeskSession(TDeskContext context, QObject* parent = nullptr);
    ~TDeskSession() override;

    // The project is changed only through the editor and the commands below.
    const TProjectDocument& Document() const { return document_; }
    TProjectEditor& Editor() { return editor_; }
    const TProjectEditor& Editor() const { return editor_; }
    const TRecordStore& Records() const { return records_; }
    // Every record of the last whole read from the instrument, with its
    // samples, whatever record files were opened since: what a report offers.
    const TRecordStore& InstrumentRecords() const { return instrumentRecords_; }
    TValveDatabase& Valves() { return ctx_.Valves; }
    TDeviceSession& Device() { return ctx_.Device; }
    const QString& CacheFolder() const { return ctx_.CacheFolder; }
    // The instrument's firmware version, as the last Test USB found it.
    const std::optional<QString>& FirmwareVersion() const { return firmware_; }

    // The file commands, done at once. Open reads into a copy that replaces
    // the project only when the whole file was read (ProjectReplaced); Save
    // writes the document's own file, SaveAs a new one (ProjectChanged).
    TFailure OpenProjectFile(const QString& path);
    // File > New: an empty project with one empty branch entry (ProjectReplaced).
    void NewProject();
    // The <Branch> elements of the file last opened, those beyond the
    // project's table too.
    int BranchesInOpenedFile() const { return branchesInFile_; }
    TFailure SaveProjectFile();
    TFailure SaveProjectFileAs(const QString& path);
    // Makes the file's record current (RecordShown); on any failure the
    // store stays as it was.
    TFailure OpenRecordFile(const QString& path);
    // The record file the store was read from or last saved to; empty for
    // records from the instrument. Outputs made from the record never replace it.
    const QString& RecordFile() const { return recordFile_; }
    // Makes the store's record current; false when there is none at index.
    bool SelectRecord(int index);
    // Writes the shown record to a record file, which then is RecordFile().
    TFailure SaveRecordFile(const QString& path);

    // The branch the pages show; CurrentBranchChanged when another one is.
    int CurrentBranch() const { return document_.CurrentBranch; }
    void SetCurrentBranch(int branch);

    // Runs a command on the worker; false (nothing started) while another
    // operation runs, or for a device command while a device session runs.
    // follow gets its result once it ended, right after OperationEnded.
    template <typename R>
    bool Run(TDeskCommand<R> command, TFollow<R> follow = {});

    // The device commands, each a row run as above.
    bool TestConnection(TFollow<TConnectionTest> follow = {});
    bool ReadValves(TFollow<ValveReadResult> follow = {});
    // True in the result when the instrument held a project (then ProjectReplaced).
    bool ReadProject(TFollow<bool> follow = {});
    // Sends the project as it is now; the instrument's overwrite question
    // comes through the prompt unless the user just chose to write again.
    // True in the result when written; false when the user kept the instrument's.
    bool WriteProject(bool askOverwrite = true, TFollow<bool> follow = {});
    // Of the last write, on every end: how far it got. Incomplete(): it
    // stopped or failed after it had begun, and the instrument's project is
    // incomplete.
    const TWriteProgress& LastWrite() const { return lastWrite_; }
    // What an incomplete write left: "The instrument holds 560 of 1,500
    // branches of the project", translated.
    QString HeldBranchesText() const;
    // With choose, a whole read that found records is offered to it once the
    // operation has ended (after follow); the store takes the read only when
    // choose made one of its records current (then RecordShown).
    bool ReadRecords(RecordChooser choose = {}, TFollow<RecordReadResult> follow = {});

    // The file commands that run on the worker like the device commands. The
    // import reads into a copy that replaces the project, locked and named
    // after the workbook, only when the workbook was read whole; the export
    // and the report work from the project as it is at their start.
    bool ImportWorkbook(const QString& path, const TWorkbookSettings& settings,
                        TFollow<TWorkbookImport> follow = {});
    // The document is marked exported once the workbook was written (ProjectChanged).
    bool ExportWorkbook(const QString& path, const TWorkbookSettings& settings,
                        TFollow<TDone> follow = {});
    bool WriteHandoverReport(const QString& path, THandoverOptions options,
                             TFollow<TDone> follow = {});
    // The printed reports, built for the preview: the project report of the
    // project as it is now, and the table report of the current record
    // (table: its rows as the records window shows them).
    bool ProjectReport(int flowUnit, TFollow<TReport> follow = {});
    bool RecordsReport(const QList<QStringList>& table, TFollow<TReport> follow = {});

    bool Busy() const { return running_ != nullptr; }
    // The name of the running command; empty when idle.
    QString Running() const { return running_ ? QString::fromLatin1(running_) : QString(); }
    // The running operation reads, writes, imports or exports the project:
    // commands that would replace or edit it wait.
    bool ProjectHeld() const { return running_ && holdsProject_; }
    // Reads stop at once; a write that has begun asks first and stops only
    // between whole pieces. confirmed: the user already chose to stop (a
    // terminal's Ctrl-C), so the write stops there without a question.
    // Harmless when idle.
    void Cancel(bool confirmed = false);
    bool CancelRequested() const { return runner_.CancelRequested(); }

  signals:
    void ProjectReplaced();
    // The document's state changed (the project was saved, written to the
    // instrument or exported).
    void ProjectChanged();
    void ValvesReplaced();
    void RecordsReplaced();
    // A record was made current: chosen after a read, or opened from a file.
    void RecordShown();
    void CurrentBranchChanged(int branch);
    void BusyChanged(bool busy);
    void Status(const QString& text, velkor::StatusKind kind);
    void Progress(int percent);
    // After whatever the operation produced was taken in, right after
    // BusyChanged(false): how it ended (a failure with its cause).
    void OperationEnded(const velkor::TResult<>& end);
    // An instrument's failure, right after its status: the cause behind it
    // (a terminal prints it on the line below).
    void DeviceFailed(const velkor::TFailure& failure);

  private:
    friend struct test::TSessionAccess;  // a test's project or records, set up directly

    // What a command's work reads on the worker: the project and the codec
    // as they are at its start, so that the window goes on showing and
    // decoding its own.
    struct TWorkCopy {
        std::shared_ptr<TProject> Project;
        std::shared_ptr<TDeviceTextCodec> Codec;
    };
    TWorkCopy WorkCopy() const {
        return {std::make_shared<TProject>(document_.Project()),
                std::make_shared<TDeviceTextCodec>(ctx_.Codec)};
    }

    // The runner's part of Run: the work wrapped; on the session's thread
    // the end settled (how it ended, for every command alike), the command's
    // result taken in (Adopt), and later the starter's follow (Follow).
    struct TLaunch {
        const char* Name;
        bool Device;
        bool HoldsProject;
        StopAt Stop;
        const char* StoppedText;
        std::function<void(TOperationHost& host)> Work;
        std::function<TResult<>(OperationEnd end)> Settle;
        std::function<void()> Adopt;
        std::function<void()> Follow;
    };
    bool Launch(TLaunch launch);
    // What a work that ended without its result (it threw) came to.
    static TResult<> Unfinished(OperationEnd end);
    TProjectTransferContext TransferContext(TPrompt& prompt, TDeviceTextCodec& codec,
                                            TOperationHost* host = nullptr);
    // The work reads the configuration into a codec of its own (the window
    // decodes names meanwhile); the instrument's language it found is taken
    // over afterwards, whatever the end.
    void AdoptDeviceLanguage(const TDeviceTextCodec& workCodec);
    bool MayStopWriting(WriteStage stage);
    // The choice from a whole read that was held aside; the store is
    // replaced only by a record chosen.
    void ChooseFromRead(const RecordChooser& choose, const RecordReadResult& read);

    TDeskContext ctx_;
    TProjectDocument document_;
    TProjectEditor editor_{document_, ctx_.Codec, [this] { return ProjectHeld(); }};
    TRecordStore records_;
    QString recordFile_;
    int branchesInFile_ = 0;
    TRecordStore instrumentRecords_;
    int announcedBranch_ = 0;  // the branch CurrentBranchChanged last named
    std::optional<QString> firmware_;
    TProjectViews noViews_;          // windows follow the signals instead
    const char* running_ = nullptr;  // the name of the running command
    bool holdsProject_ = false;
    std::atomic<bool> stopConfirmed_{false};  // read by the worker
    TWriteProgress lastWrite_;
    std::function<void()> follow_;             // of the command that ended, until the views know
    TResult<> ended_ = TDone{};                // how it ended, for OperationEnded
    std::unique_ptr<TRecordStore> readAside_;  // a whole read waiting for the choice
    TOwnerPrompt workerPrompt_{runner_, ctx_.Prompt};
    // Last: it goes first, waiting for a running work that uses the rest.
    TOperationRunner runner_;
};

template <typename R>
bool TDeskSession::Run(TDeskCommand<R> command, TFollow<R> follow) {
    // Held here until the end, read only once the worker has ended.
    auto result = std::make_shared<std::optional<TResult<R>>>();
    auto work = [result, work = std::move(command.Work)](TOperationHost& host) {
        result->emplace(work(host));
    };
    auto settle = [result](OperationEnd end) -> TResult<> {
        if (!*result) result->emplace(TResult<R>::EndOf(Unfinished(end)));
        return (*result)->Ok() ? TResult<>(TDone{}) : TResult<>::EndOf(**result);
    };
    auto adopt = [result, adopt = std::move(command.Adopt)] {
        if (adopt) adopt(**result);
    };
    auto followed = [result, follow = std::move(follow)] {
        if (follow) follow(**result);
    };
    return Launch({command.Name, command.Device, command.HoldsProject, command.Stop,
                   command.StoppedText, std::move(work), std::move(settle), std::move(adopt),
                   std::move(followed)});
}

}  // namespace velkor

Q_DECLARE_METATYPE(velkor::TResult<>)
