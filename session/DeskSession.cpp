/*
 * Opens and saves project and record files at once, and carries out the longer commands
 * (instrument transfers, workbook exchange, reports) as one operation at a time on a runner. Such
 * a command passes Launch a work step and an adopt step: the work fills copies or shared results,
 * and the adopt step brings them into the document, the stores or the valve tables and signals the
 * views. When the runner is no longer busy, the constructor's handler announces the end and then
 * calls the caller's follow-up. A failed or stopped read or import therefore leaves the open
 * project, records and valves as they were.
 */
#include "session/DeskSession.h"

#include <QLocale>
#include <utility>

#include "device/DeviceConfig.h"
#include "fileio/FileError.h"
#include "lang/FillFormat.h"
#include "lang/Lang.h"
#include "output/ProjectReport.h"
#include "prompt/Prompt.h"
#include "records/RecordsReport.h"
#include "spreadsheet/WorkbookExchange.h"

namespace velkor {

namespace {

// What a stopped write left the instrument with.
const char* const WriteStoppedIncomplete =
    "Writing stopped - the instrument holds %s of %s branches of the project";
const char* const WriteStoppedUnchanged =
    "Writing stopped - the project in the device was not changed";

// The numbers in the language's own digits grouping, in the order written, then of all.
QString HeldBranches(const TDeviceSession& device, const char* english,
                     const TWriteProgress& write) {
    // The inner call fills the first %s and leaves the second for the outer one: 3 written of 12
    // gives "holds 3 of 12 branches". Swapping the two calls would swap the numbers.
    const QLocale locale;
    return FillFormat(FillFormat(device.Translate(english), locale.toString(write.BranchesWritten)),
                      locale.toString(write.Branches));
}

}  // namespace

// Copies the options into the report's input field by field, so a new option needs a line here to
// reach the report. Fault is not carried over: WriteHandoverReport passes it separately.
THandoverInput HandoverInputOf(const TProject& project, const TDeviceTextCodec& codec,
                               const TValveDatabase& valves, const THandoverOptions& options) {
    THandoverInput input(project, codec, valves);
    input.Units = options.Units;
    input.Band = options.Band;
    input.Engineer = options.Engineer;
    input.Company = options.Company;
    input.Client = options.Client;
    input.Site = options.Site;
    input.ValveLanguage = options.ValveLanguage;
    input.Records = options.Records;
    return input;
}

TDeskSession::TDeskSession(TDeskContext context, QObject* parent)
    : QObject(parent), ctx_(std::move(context)) {
    // Lets Qt copy a result as a signal argument by its registered type, as a queued connection to
    // OperationEnded needs.
    qRegisterMetaType<TResult<>>();
    // The editor hears first: the views that follow see its steps already.
    connect(this, &TDeskSession::ProjectReplaced, &editor_, &TProjectEditor::Restart);
    // Directly connected slots run in the order of their connection, and no view can connect
    // before this constructor runs; that is what puts the editor first.
    connect(this, &TDeskSession::ProjectChanged, &editor_, &TProjectEditor::Saved);
    connect(&runner_, &TOperationRunner::Status, this, &TDeskSession::Status);
    connect(&runner_, &TOperationRunner::Progress, this, &TDeskSession::Progress);
    // The end follows the end of Busy: a view, and the command's starter
    // after it, may then start the next step (a dialog, another command)
    // with the window already unlocked.
    connect(&runner_, &TOperationRunner::BusyChanged, this, [this](bool busy) {
        // Emitted for the start and the end alike; what follows is for the end alone. By then the
        // done callback in Launch must have filled ended_ and follow_.
        emit BusyChanged(busy);
        if (busy) return;
        emit OperationEnded(ended_);
        // follow_ is emptied before the call because the follow-up may launch the next operation,
        // which stores a follow-up of its own. Clearing it afterwards could wipe that one, and not
        // clearing it could run this one twice.
        if (auto follow = std::exchange(follow_, {})) follow();
    });
}

TDeskSession::~TDeskSession() = default;

// Gives a result to an operation that ended without one of its own: a stop stays a stop, and every
// other end becomes a read failure with a general text.
TResult<> TDeskSession::Unfinished(OperationEnd end) {
    if (end == OperationEnd::Stopped) return OperationStopped{};
    // A work that threw what it does not know: nothing was taken in.
    return FileFailure(FileErrorCode::ReadFailed, QString(),
                       QStringLiteral("the operation ended unexpectedly"));
}

// Starts an operation and gives true once the runner has taken it. On false nothing was started,
// and neither the adopt step nor the follow-up will be called, so the caller must handle the
// refusal itself.
bool TDeskSession::Launch(TLaunch launch) {
    // A device command waits for a device session a window may hold.
    if (runner_.Busy() || (launch.Device && ctx_.Device.Busy())) return false;
    // A yes given for an earlier write must not count for this one, or MayStopWriting would stop
    // it without asking.
    stopConfirmed_ = false;
    // Set before the start: views following BusyChanged(true) see what runs.
    running_ = launch.Name;
    holdsProject_ = launch.HoldsProject;
    // Runs once the work has ended. The steps are moved into the callback because launch is gone
    // when this function returns, while the operation may still be running.
    const auto done = [this, settle = std::move(launch.Settle), adopt = std::move(launch.Adopt),
                       follow = std::move(launch.Follow),
                       stoppedText = launch.StoppedText](OperationEnd runnerEnd) {
        // Kept in a member because it is needed twice: by the steps below, and by OperationEnded
        // after the busy state has ended.
        ended_ = settle(runnerEnd);
        // The instrument's words in the status; the cause goes with the end.
        if (ended_.Failed() && ended_.Failure().Domain() == FailureDomain::Device &&
            ended_.Failure().Code != DeviceFailureCode::Busy) {
            // Busy is left out above, so a command that found the instrument in use gives neither
            // this status nor DeviceFailed.
            emit Status(ctx_.Device.TranslateBang(ended_.Failure().Text), StatusKind::Failure);
            emit DeviceFailed(ended_.Failure());
        }
        // Comes after the failure status so that a command can add to it, as WriteProject does
        // with the branches held. The operation's name and its hold on the project are still set
        // here, so views reached by the adopt step's signals see it as running.
        adopt();
        if (ended_.Stopped() && stoppedText)
            emit Status(ctx_.Device.Translate(stoppedText), StatusKind::Step);
        // Not called yet: it waits for the end of Busy, since a follow-up that launched a command
        // from here would be refused by the busy check.
        follow_ = follow;
        running_ = nullptr;
        holdsProject_ = false;
    };
    if (runner_.Start(QString::fromLatin1(launch.Name), std::move(launch.Work), done, launch.Stop))
        return true;
    // The start was refused after the fields above were set, so they are taken back; otherwise
    // views would see an operation that does not exist.
    running_ = nullptr;
    holdsProject_ = false;
    return false;
}

// Asks the running operation to stop and does nothing when there is none. Confirmed means that the
// user has already agreed to an incomplete write, so MayStopWriting does not ask again.
void TDeskSession::Cancel(bool confirmed) {
    if (!runner_.Busy()) return;
    // Set before the request goes out, so that a work step that sees the request also finds the
    // answer.
    if (confirmed) stopConfirmed_ = true;
    runner_.Cancel();
}

// Takes over the device language alone from the work's codec; nothing else in the shared codec
// changes.
void TDeskSession::AdoptDeviceLanguage(const TDeviceTextCodec& workCodec) {
    ctx_.Codec.DeviceLanguage = workCodec.DeviceLanguage;
}

// Serves both halves of a transfer. The work passes the worker's prompt, its copy of the codec and
// the host; the adopt step passes the program's own prompt and codec and no host.
TProjectTransferContext TDeskSession::TransferContext(TPrompt& prompt, TDeviceTextCodec& codec,
                                                      TOperationHost* host) {
    TProjectTransferContext context{ctx_.Device, ctx_.Config, codec, prompt, noViews_};
    context.Host = host;
    return context;
}

// Speaks of the last write whose end was taken in, so lastWrite_ must be set before this is
// called. The text has no closing mark; WriteProject adds it.
QString TDeskSession::HeldBranchesText() const {
    return HeldBranches(ctx_.Device, "The instrument holds %s of %s branches of the project",
                        lastWrite_);
}

// Reads into a copy of the open project, so a failed read returns with the document, its path and
// the branch count unchanged and no signal sent.
TFailure TDeskSession::OpenProjectFile(const QString& path) {
    auto fresh = std::make_unique<TProject>(document_.Project());
    int branches = 0;
    TFailure read = ReadProjectFile(*fresh, path, ctx_.Codec, &branches);
    if (read.Failed()) return read;
    branchesInFile_ = branches;
    document_.Project() = *fresh;
    document_.OpenedFile(path);
    // Comes last, so that listeners find the new project and its path together.
    emit ProjectReplaced();
    return read;
}

// Branch 0 is set up before the signal, so the editor and the views never meet the project between
// its reset and its first branch.
void TDeskSession::NewProject() {
    document_.ResetProject();
    InitBranch(document_.Project(), 0);
    emit ProjectReplaced();
}

TFailure TDeskSession::SaveProjectFile() {
    TFailure written = document_.WriteProjectFile(document_.DocumentName, ctx_.Codec);
    // ProjectChanged and not ProjectReplaced: the editor takes the first as Saved and the second
    // as Restart.
    if (!written.Failed()) emit ProjectChanged();
    return written;
}

TFailure TDeskSession::SaveProjectFileAs(const QString& path) {
    TFailure written = document_.WriteProjectFile(path, ctx_.Codec);
    if (written.Failed()) return written;
    // The document takes the new path after a successful write; a failed one leaves it under its
    // old name.
    document_.SavedAs(path);
    emit ProjectChanged();
    return written;
}

TFailure TDeskSession::OpenRecordFile(const QString& path) {
    TFailure read = ReadRecordFile(records_, path);
    if (read.Failed()) return read;
    // Set after a successful read, and before RecordShown so that views can already ask for the
    // file's name.
    recordFile_ = path;
    emit Status(Translate("Done"), StatusKind::Step);
    emit RecordShown();
    return read;
}

// An index the store refuses gives false and no signal, so the views keep what they show.
bool TDeskSession::SelectRecord(int index) {
    if (!records_.SelectRecord(index)) return false;
    emit RecordShown();
    return true;
}

TFailure TDeskSession::SaveRecordFile(const QString& path) {
    TFailure written = WriteRecordFile(records_, path);
    // From here on the records count as those of the file just written. No signal goes out, as the
    // record shown is the same.
    if (!written.Failed()) recordFile_ = path;
    return written;
}

void TDeskSession::SetCurrentBranch(int branch) {
    // The pages may have moved the document's branch already (add, delete,
    // move, undo); views hear of the branch shown once.
    document_.CurrentBranch = branch;
    // Compared with the branch last announced, not with the document's. If a page has moved the
    // document from 2 to 3 and then calls this with 3, the views are still at 2 and are told; a
    // second call with 3 is silent.
    if (branch == announcedBranch_) return;
    // Set before the signal, so a view that answers by setting the same branch returns above
    // instead of looping.
    announcedBranch_ = branch;
    emit CurrentBranchChanged(branch);
}

bool TDeskSession::TestConnection(TFollow<TConnectionTest> follow) {
    return Run<TConnectionTest>({.Name = "Test USB",
                                 .Device = true,
                                 .Work =
                                     [this](TOperationHost& host) {
                                         // The qualifier is needed: inside the class the plain
                                         // name means this method, which hides the free function.
                                         // The same holds for the workbook and handover calls
                                         // below.
                                         return velkor::TestConnection(ctx_.Device, host,
                                                                       /*readFirmware=*/true);
                                     },
                                 .Adopt =
                                     [this](TResult<TConnectionTest>& test) {
                                         // A failed or stopped test keeps the firmware known from
                                         // an earlier one.
                                         if (test.Ok()) firmware_ = test->Firmware;
                                     }},
                                std::move(follow));
}

bool TDeskSession::ReadValves(TFollow<ValveReadResult> follow) {
    // Into a fresh database: the tables and the cache change only after a whole read.
    auto fresh = std::make_shared<TValveDatabase>(ctx_.Valves.Codec());
    // The work fills the fresh database and the adopt step moves it out; both share it, so it
    // lives until the last of them is gone.
    return Run<ValveReadResult>(
        {.Name = "Read valves",
         .Device = true,
         .Work =
             [this, fresh](TOperationHost& host) {
                 return ReadValveDatabaseCopy(ctx_.Device, host, *fresh);
             },
         .Adopt =
             [this, fresh](TResult<ValveReadResult>& read) {
                 if (!read.Ok()) return;
                 AdoptValveDatabase(read.Value(), ctx_.Valves, std::move(*fresh), ctx_.CacheFolder);
                 const TDeviceSession& device = ctx_.Device;
                 // The counts are taken from the adopted tables, so they tell what was kept,
                 // manufacturers before valves.
                 if (read->Cut)
                     emit Status(device.TranslateColon("The valve database was cut to what fits") +
                                     QString::number(ctx_.Valves.ManufacturerCount()) + " / " +
                                     QString::number(ctx_.Valves.ValveCount()),
                                 StatusKind::Step);
                 // A cache that could not be written is reported and no more: the new tables are
                 // in use, and ValvesReplaced still follows.
                 if (!read->CacheWritten)
                     emit Status(device.TranslateBang("The valve cache files could not be written"),
                                 StatusKind::Failure);
                 emit ValvesReplaced();
             }},
        std::move(follow));
}

bool TDeskSession::ReadProject(TFollow<bool> follow) {
    // Entries beyond the branch count keep what they held: the read builds on a copy.
    const TWorkCopy copy = WorkCopy();
    // Holds the project from the work to the adopt step. The operation's own result is a bool:
    // true for a project found, false for a read that went through without one.
    auto read = std::make_shared<TReadProject>();
    return Run<bool>(
        {.Name = "Read project",
         .Device = true,
         .HoldsProject = true,
         .Work = [this, copy, read](TOperationHost& host) -> TResult<bool> {
             TResult<TReadProject> project = ReadDeviceProject(
                 TransferContext(workerPrompt_, *copy.Codec, &host), *copy.Project);
             if (!project.Ok()) return TResult<bool>::EndOf(project);
             *read = std::move(project.Value());
             return *read != nullptr;
         },
         .Adopt =
             [this, copy, read](TResult<bool>& found) {
                 // Done before the check, so the device language is taken over even when the read
                 // failed, was stopped or found no project.
                 AdoptDeviceLanguage(*copy.Codec);
                 if (!found.Ok() || !found.Value()) return;
                 AdoptDeviceProject(TransferContext(ctx_.Prompt, ctx_.Codec), document_, **read);
                 emit Status(ctx_.Device.Translate("The project was successfully read"),
                             StatusKind::Step);
                 emit ProjectReplaced();
             }},
        std::move(follow));
}

// Answers the write's question whether to stop at this point. Without a request it says no; before
// the first write, or with the user's yes already given, it stops at once; otherwise the user
// decides.
bool TDeskSession::MayStopWriting(WriteStage stage) {
    if (!runner_.CancelRequested()) return false;
    if (stage == WriteStage::Before || stopConfirmed_)
        return true;   // nothing written yet, or the user chose already
    bool stop = true;  // also when the question cannot be asked any more
    const TDeviceSession& device = ctx_.Device;
    // The question has to show where the prompt lives, not in the work. The answer comes back
    // through stop, which keeps its true when the question is not asked.
    runner_.AskOwner([&] {
        stop = ctx_.Prompt.Message(
                   device.Translate("Stop writing? The project in the device will be incomplete."),
                   device.Translate("Saving project"), PromptIcon::Question,
                   {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
    });
    // After a No the request must not stand, or the next call would put the same question again.
    if (!stop) runner_.KeepGoing();
    return stop;
}

bool TDeskSession::WriteProject(bool askOverwrite, TFollow<bool> follow) {
    const TWorkCopy copy = WorkCopy();
    // Shared by the work and the adopt step, because the counts are needed most when the write is
    // stopped or fails and gives no value.
    auto progress = std::make_shared<TWriteProgress>();
    return Run<bool>(
        {.Name = "Write project",
         .Device = true,
         .HoldsProject = true,
         .Stop = StopAt::Boundaries,
         .StoppedText = nullptr,
         .Work =
             [this, copy, progress, askOverwrite](TOperationHost& host) {
                 TProjectTransferContext context =
                     TransferContext(workerPrompt_, *copy.Codec, &host);
                 // Makes the write ask before it stops, so that a cancel request does not cut it
                 // off without the user's word.
                 context.MayStop = [this](WriteStage stage) { return MayStopWriting(stage); };
                 context.AskOverwrite = askOverwrite;
                 return WriteDeviceProject(context, *copy.Project, *progress);
             },
         .Adopt =
             [this, copy, progress](TResult<bool>& written) {
                 AdoptDeviceLanguage(*copy.Codec);
                 // Taken over for every kind of end, and before the statuses below, as
                 // HeldBranchesText reads it.
                 lastWrite_ = *progress;
                 const TDeviceSession& device = ctx_.Device;
                 if (written.Stopped()) {
                     // With 3 of 12 branches written the user is told so as a failure; when the
                     // write left nothing incomplete, the stop is an ordinary step.
                     if (lastWrite_.Incomplete())
                         emit Status(
                             HeldBranches(device, WriteStoppedIncomplete, lastWrite_) + u'!',
                             StatusKind::Failure);
                     else
                         emit Status(device.Translate(WriteStoppedUnchanged), StatusKind::Step);
                     return;
                 }
                 // After the failure's own status.
                 if (written.Failed() && lastWrite_.Incomplete())
                     emit Status(device.TranslateBang(written.Failure().Text) + " " +
                                     HeldBranchesText() + u'!',
                                 StatusKind::Failure);
                 // A write can end without failure and still give false; then no success is
                 // announced and the document is not marked as written.
                 if (!written.Ok() || !written.Value()) return;
                 AdoptWrittenProject(TransferContext(ctx_.Prompt, ctx_.Codec), document_);
                 emit Status(device.Translate("The project was successfully written"),
                             StatusKind::Step);
                 emit ProjectChanged();
             }},
        std::move(follow));
}

// Reads the records in one of two ways. Without a chooser they replace the store in the adopt
// step; with one they wait in readAside_ until ChooseFromRead has the user's choice.
bool TDeskSession::ReadRecords(RecordChooser choose, TFollow<RecordReadResult> follow) {
    auto read = std::make_shared<TRecordRead>();
    // Noted now because choose is moved into the follow-up below, while the adopt step still needs
    // to know whether there was one.
    const bool choosing = bool(choose);
    return Run<RecordReadResult>(
        {.Name = "Read records",
         .Device = true,
         .Work = [this, read](TOperationHost& host) -> TResult<RecordReadResult> {
             TRecordTransferContext context{ctx_.Device, ctx_.Codec, workerPrompt_, records_};
             context.Host = &host;
             TResult<TRecordRead> area = ReadRecordArea(context);
             if (!area.Ok()) return TResult<RecordReadResult>::EndOf(area);
             *read = std::move(area.Value());
             return read->Result;
         },
         .Adopt =
             [this, read, choosing](TResult<RecordReadResult>& result) {
                 if (!result.Ok()) return;
                 auto store = std::make_unique<TRecordStore>();
                 const TDeviceSession& device = ctx_.Device;
                 // Said before the question, so that no stale progress stands behind it.
                 emit Status(
                     result->Records == 0 ? QString() : RecordsLeftOutNote(device, result.Value()),
                     StatusKind::Step);
                 AdoptRecords({ctx_.Device, ctx_.Codec, ctx_.Prompt, *store}, *read);
                 // An instrument without records leaves the store and the name of its file as they
                 // are.
                 if (result->Records == 0) return;
                 // A read to choose from replaces the store only with the record chosen.
                 if (choosing) {
                     readAside_ = std::move(store);
                     return;
                 }
                 records_ = std::move(*store);
                 // The records no longer come from a file, so the old name must not stay with
                 // them.
                 recordFile_.clear();
                 // A copy of its own: opening a record file later changes records_ but not what
                 // was read from the instrument.
                 instrumentRecords_ = records_;
                 emit RecordsReplaced();
             }},
        [this, choose = std::move(choose),
         follow = std::move(follow)](const TResult<RecordReadResult>& result) {
            if (follow) follow(result);
            // The choice comes last, with every view unlocked and told the end.
            if (choose && result.Ok()) ChooseFromRead(choose, result.Value());
        });
}

void TDeskSession::ChooseFromRead(const RecordChooser& choose, const RecordReadResult& read) {
    // Taken out of the member before the question, so it is left empty whatever the user answers.
    // When nothing is chosen, the read is dropped on return and the current records stay.
    const std::unique_ptr<TRecordStore> aside = std::move(readAside_);
    if (!aside || !choose(*aside)) return;
    records_ = std::move(*aside);
    recordFile_.clear();
    instrumentRecords_ = records_;
    // The views hear of the new store first and of the record to show last, so that RecordShown
    // finds them up to date.
    emit RecordsReplaced();
    emit Status(ChosenRecordStatus(ctx_.Device, read), StatusKind::Step);
    emit RecordShown();
}

bool TDeskSession::ImportWorkbook(const QString& path, const TWorkbookSettings& settings,
                                  TFollow<TWorkbookImport> follow) {
    // The worker imports into a copy: the project stays until the workbook was read whole.
    const TWorkCopy copy = WorkCopy();
    // Not marked as a device command, so Launch accepts it even while the device session is held
    // elsewhere.
    return Run<TWorkbookImport>(
        {.Name = "Import workbook",
         .HoldsProject = true,
         .Work = [this, path, settings, copy](TOperationHost& host) -> TResult<TWorkbookImport> {
             TWorkbookImport imported;
             const TFailure failure = velkor::ImportWorkbook(
                 {settings, ctx_.Valves, *copy.Codec, host}, path, *copy.Project, &imported.Note);
             if (failure.Failed()) return failure;
             return imported;
         },
         .Adopt =
             [this, path, copy](TResult<TWorkbookImport>& imported) {
                 // The project is handed to the editor; this step sends no ProjectReplaced, which
                 // would make the editor restart. A failed import just lets the copy go.
                 if (imported.Ok()) editor_.ReplaceByImport(*copy.Project, path);
             }},
        std::move(follow));
}

bool TDeskSession::ExportWorkbook(const QString& path, const TWorkbookSettings& settings,
                                  TFollow<TDone> follow) {
    // The workbook is written from a copy, so it shows the project as it was when the command was
    // given.
    const TWorkCopy copy = WorkCopy();
    return Run<TDone>({.Name = "Export workbook",
                       .HoldsProject = true,
                       .Work = [this, path, settings, copy](TOperationHost& host) -> TResult<> {
                           const TFailure failure = velkor::ExportWorkbook(
                               {settings, ctx_.Valves, *copy.Codec, host}, *copy.Project, path);
                           if (failure.Failed()) return failure;
                           return TDone{};
                       },
                       .Adopt =
                           [this](TResult<>& exported) {
                               if (!exported.Ok()) return;
                               // Noted in the document before the signal, and after a complete
                               // export only.
                               document_.ExportedToWorkbook();
                               emit ProjectChanged();
                           }},
                      std::move(follow));
}

bool TDeskSession::WriteHandoverReport(const QString& path, THandoverOptions options,
                                       TFollow<TDone> follow) {
    const TWorkCopy copy = WorkCopy();
    // The options are moved in once and shared, so they stay alive for as long as the work needs
    // them.
    auto report = std::make_shared<THandoverOptions>(std::move(options));
    return Run<TDone>({.Name = "Commissioning report",
                       .Work = [this, path, copy, report](TOperationHost& host) -> TResult<> {
                           // Built inside the work from the copies it holds, so the input does not
                           // depend on the document while the report is written.
                           const THandoverInput input =
                               HandoverInputOf(*copy.Project, *copy.Codec, ctx_.Valves, *report);
                           return velkor::WriteHandoverReport(input, path, &host, report->Fault);
                       },
                       .Adopt = {}},
                      std::move(follow));
}

bool TDeskSession::ProjectReport(int flowUnit, TFollow<TReport> follow) {
    const TWorkCopy copy = WorkCopy();
    // The window's thread owns the valve database: the build reads a copy of its own.
    auto valves = std::make_shared<TValveDatabase>(ctx_.Valves);
    // The work does not capture the session; it can reach nothing but its copies and the flow
    // unit. The finished report travels to the follow-up as the result, so there is nothing to
    // adopt.
    return Run<TReport>(
        {.Name = "Project report",
         .StoppedText = nullptr,  // the preview just does not come
         .Work = [copy, valves, flowUnit](TOperationHost& host) -> TResult<TReport> {
             TReport report;
             BuildProjectReport(report, {*copy.Project, *copy.Codec, *valves, flowUnit}, &host);
             return report;
         },
         .Adopt = {}},
        std::move(follow));
}

// The table comes from the caller, and the header is copied when the command is given. Both then
// belong to the same record even if another one is selected while the report is being built.
bool TDeskSession::RecordsReport(const QList<QStringList>& table, TFollow<TReport> follow) {
    return Run<TReport>({.Name = "Records report",
                         .StoppedText = nullptr,
                         .Work = [header = records_.CurrentHeader,
                                  table](TOperationHost& host) -> TResult<TReport> {
                             TReport report;
                             BuildRecordsReport(report, header, table, &host);
                             return report;
                         },
                         .Adopt = {}},
                        std::move(follow));
}

}  // namespace velkor
