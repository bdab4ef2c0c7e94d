#pragma once
// Velkordesk's session: the one project with its document state, the record
// store, and the commands on them. It holds the valve database, the device
// configuration, the codec and the device session the entry point made, and
// runs device work, the workbook exchange and the commissioning report on a
// worker thread through its one operation runner, so the windows stay live
// and offer Cancel. What a read produced is taken in on the session's thread,
// and only when the read ended whole; the windows follow the signals.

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
#include "project/ProjectDocument.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "session/OwnerPrompt.h"
#include "spreadsheet/WorkbookSettings.h"
#include "transfer/ProjectTransfer.h"
#include "transfer/RecordTransfer.h"

namespace velkor {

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

enum class DeskCommand {
    None,
    TestConnection,
    ReadValves,
    ReadProject,
    WriteProject,
    ReadRecords,
    ImportWorkbook,
    ExportWorkbook,
    HandoverReport,
};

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

// The report's input from the options and what the session gives.
THandoverInput HandoverInputOf(const TProject& project, const TDeviceTextCodec& codec,
                               const TValveDatabase& valves, const THandoverOptions& options);

// What a command's operation came to.
struct TOperationOutcome {
    DeskCommand Command = DeskCommand::None;
    SessionResult Session = SessionResult::Failed;
    // The project, valve database or records were taken in, or the project written.
    bool Transferred = false;
    // A write stopped or failed after it had begun: the instrument's project is incomplete.
    bool InstrumentIncomplete = false;
    // Of such a write: the project's branches and how many the instrument holds whole.
    int Branches = 0;
    int BranchesWritten = 0;
    ValveReadResult Valves;
    RecordReadResult Records;
    // Why the operation failed: the status shown and the cause behind it, or
    // the workbook's or the report's failure.
    TFailure Failure;
    // The file a workbook exchange or the report read or wrote.
    QString Path;
    // What a workbook import that succeeded still says (cells read as empty).
    QString Note;
};

class TDeskSession : public QObject {
    Q_OBJECT
  public:
    explicit TDeskSession(TDeskContext context, QObject* parent = nullptr);
    ~TDeskSession() override;

    TProjectDocument& Document() { return document_; }
    TRecordStore& Records() { return records_; }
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
    void RecordSavedAs(const QString& path) { recordFile_ = path; }

    // The branch the pages show; CurrentBranchChanged when another one is.
    int CurrentBranch() const { return document_.CurrentBranch; }
    void SetCurrentBranch(int branch);

    // The device commands. Each returns at once; false (nothing started)
    // while another operation or device session runs. OperationEnded tells
    // how it ended.
    bool TestConnection();
    bool ReadValves();
    bool ReadProject();
    // Sends the project as it is now; the instrument's overwrite question
    // comes through the prompt unless the user just chose to write again.
    bool WriteProject(bool askOverwrite = true);
    // What an incomplete write left: "The instrument holds 560 of 1,500
    // branches of the project", translated.
    QString HeldBranchesText(const TOperationOutcome& outcome) const;
    // With choose, a whole read that found records is offered to it once the
    // operation has ended; the store takes the read only when choose made one
    // of its records current (then RecordShown).
    bool ReadRecords(RecordChooser choose = {});

    // The file commands that run on the worker like the device commands
    // (false: another operation runs; OperationEnded tells the end). The
    // import reads into a copy that replaces the project, locked and named
    // after the workbook, only when the workbook was read whole; the export
    // and the report work from the project as it is at their start.
    bool ImportWorkbook(const QString& path, const TWorkbookSettings& settings);
    // The document is marked exported once the workbook was written (ProjectChanged).
    bool ExportWorkbook(const QString& path, const TWorkbookSettings& settings);
    bool WriteHandoverReport(const QString& path, THandoverOptions options);

    bool Busy() const { return running_ != DeskCommand::None; }
    DeskCommand Running() const { return running_; }
    // The running operation reads, writes, imports or exports the project:
    // commands that would replace or edit it wait.
    bool ProjectHeld() const {
        return running_ == DeskCommand::ReadProject || running_ == DeskCommand::WriteProject ||
               running_ == DeskCommand::ImportWorkbook || running_ == DeskCommand::ExportWorkbook;
    }
    // Reads stop at once; a write that has begun asks first and stops only
    // between whole pieces. confirmed: the user already chose to stop (a
    // terminal's Ctrl-C), so the write stops there without a question.
    // Harmless when idle.
    void Cancel(bool confirmed = false);
    bool CancelRequested() const { return runner_.CancelRequested(); }
    // Keeps events flowing until the running operation has ended.
    void WaitForEnd() { runner_.WaitForEnd(); }
    const TOperationOutcome& LastOutcome() const { return outcome_; }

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
    // After whatever the operation produced was taken in, right after BusyChanged(false).
    void OperationEnded(const velkor::TOperationOutcome& outcome);

  private:
    // Statuses shown on the session's thread (what a taken-in read says).
    class OwnerHost : public TOperationHost {
      public:
        explicit OwnerHost(TDeskSession& session) : session_(session) {}
        void ShowStatus(const QString& text, StatusKind kind) override {
            emit session_.Status(text, kind);
        }
        void ShowProgress(int percent) override { emit session_.Progress(percent); }

      private:
        TDeskSession& session_;
    };

    using Work = std::function<SessionResult()>;
    using FileWork = std::function<SessionResult(TOperationHost& host)>;
    using Adopt = std::function<void(TOperationOutcome&)>;
    bool Start(DeskCommand command, Work work, Adopt adopt, StopAt stopAt = StopAt::AnyTurn);
    // Work without the link: its texts go straight to the views.
    bool StartFileWork(DeskCommand command, FileWork work, Adopt adopt);
    bool Launch(DeskCommand command, TOperationRunner::Work work, TOperationRunner::Done done,
                StopAt stopAt);
    TProjectTransferContext TransferContext(TPrompt& prompt, TDeviceTextCodec& codec);
    // The work reads the configuration into a codec of its own (the window
    // decodes names meanwhile); the instrument's language it found is taken
    // over afterwards, whatever the end.
    void AdoptDeviceLanguage(const TDeviceTextCodec& workCodec);
    bool MayStopWriting(WriteStage stage);
    void ShowStopped(const TOperationOutcome& outcome);
    // The choice from a whole read that was held aside; the store is
    // replaced only by a record chosen.
    void ChooseFromRead(const RecordChooser& choose);

    TDeskContext ctx_;
    TProjectDocument document_;
    TRecordStore records_;
    QString recordFile_;
    int branchesInFile_ = 0;
    TRecordStore instrumentRecords_;
    int announcedBranch_ = 0;  // the branch CurrentBranchChanged last named
    std::optional<QString> firmware_;
    TProjectViews noViews_;  // windows follow the signals instead
    OwnerHost ownerHost_{*this};
    DeskCommand running_ = DeskCommand::None;
    std::atomic<bool> stopConfirmed_{false};  // read by the worker
    TOperationOutcome outcome_;
    RecordChooser chooseRead_;                 // for the records read that runs
    std::unique_ptr<TRecordStore> readAside_;  // a whole read waiting for the choice
    TOwnerPrompt workerPrompt_{runner_, ctx_.Prompt};
    // Last: it goes first, waiting for a running work that uses the rest.
    TOperationRunner runner_;
};

}  // namespace velkor

Q_DECLARE_METATYPE(velkor::TOperationOutcome)
