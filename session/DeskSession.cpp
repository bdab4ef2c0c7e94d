#include "session/DeskSession.h"

#include <QLocale>
#include <utility>

#include "device/DeviceConfig.h"
#include "lang/FillFormat.h"
#include "lang/Lang.h"
#include "prompt/Prompt.h"
#include "spreadsheet/WorkbookExchange.h"

namespace velkor {

namespace {

const char* CommandName(DeskCommand command) {
    switch (command) {
        case DeskCommand::TestConnection:
            return "Test USB";
        case DeskCommand::ReadValves:
            return "Read valves";
        case DeskCommand::ReadProject:
            return "Read project";
        case DeskCommand::WriteProject:
            return "Write project";
        case DeskCommand::ReadRecords:
            return "Read records";
        case DeskCommand::ImportWorkbook:
            return "Import workbook";
        case DeskCommand::ExportWorkbook:
            return "Export workbook";
        case DeskCommand::HandoverReport:
            return "Commissioning report";
        case DeskCommand::None:
            break;
    }
    return "";
}

SessionResult ResultOf(OperationEnd end, SessionResult completed) {
    return end == OperationEnd::Completed ? completed
           : end == OperationEnd::Stopped ? SessionResult::Stopped
                                          : SessionResult::Failed;
}

// A workbook's stop ends the work (OperationStopped), never as a failure.
SessionResult WorkbookResult(const TFailure& failure) {
    return failure.Failed() ? SessionResult::Failed : SessionResult::Done;
}

QString HeldBranches(const TDeviceSession& device, const char* english,
                     const TOperationOutcome& outcome) {
    const QLocale locale;
    return FillFormat(
        FillFormat(device.Translate(english), locale.toString(outcome.BranchesWritten)),
        locale.toString(outcome.Branches));
}

}  // namespace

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
    qRegisterMetaType<TOperationOutcome>();
    connect(&runner_, &TOperationRunner::Status, this, &TDeskSession::Status);
    connect(&runner_, &TOperationRunner::Progress, this, &TDeskSession::Progress);
    // The outcome follows the end of Busy: a view may then start the next
    // step (a dialog, another command) with the window already unlocked.
    connect(&runner_, &TOperationRunner::BusyChanged, this, [this](bool busy) {
        emit BusyChanged(busy);
        if (busy) return;
        emit OperationEnded(outcome_);
        // The choice comes last, with every view unlocked and told the end.
        if (auto choose = std::exchange(chooseRead_, {}); choose && outcome_.Transferred)
            ChooseFromRead(choose);
    });
}

TDeskSession::~TDeskSession() = default;

bool TDeskSession::Start(DeskCommand command, Work work, Adopt adopt, StopAt stopAt) {
    // A window's own device command (one that runs on its thread) holds the link.
    if (runner_.Busy() || ctx_.Device.Busy()) return false;
    auto result = std::make_shared<SessionResult>(SessionResult::Failed);
    const auto onWorker = [this, work = std::move(work), result](TOperationHost& host) {
        *result = ctx_.Device.SetStatus(host) ? work() : SessionResult::Refused;
    };
    const auto done = [this, adopt = std::move(adopt), result](OperationEnd end) {
        ctx_.Device.SetStatus(ownerHost_);
        outcome_.Session = ResultOf(end, *result);
        if (outcome_.Session == SessionResult::Failed) outcome_.Failure = ctx_.Device.LastFailure();
        if (adopt) adopt(outcome_);
        if (outcome_.Session == SessionResult::Stopped) ShowStopped(outcome_);
        running_ = DeskCommand::None;
    };
    return Launch(command, onWorker, done, stopAt);
}

bool TDeskSession::StartFileWork(DeskCommand command, FileWork work, Adopt adopt) {
    auto result = std::make_shared<SessionResult>(SessionResult::Failed);
    const auto onWorker = [work = std::move(work), result](TOperationHost& host) {
        *result = work(host);
    };
    const auto done = [this, adopt = std::move(adopt), result](OperationEnd end) {
        outcome_.Session = ResultOf(end, *result);
        if (adopt) adopt(outcome_);
        if (end == OperationEnd::Stopped)
            emit Status(Translate("Stopped - nothing was changed"), StatusKind::Step);
        running_ = DeskCommand::None;
    };
    return !runner_.Busy() && Launch(command, onWorker, done, StopAt::AnyTurn);
}

bool TDeskSession::Launch(DeskCommand command, TOperationRunner::Work work,
                          TOperationRunner::Done done, StopAt stopAt) {
    outcome_ = TOperationOutcome{};
    outcome_.Command = command;
    stopConfirmed_ = false;
    // Set before the start: views following BusyChanged(true) see what runs.
    running_ = command;
    if (runner_.Start(QString::fromLatin1(CommandName(command)), std::move(work), std::move(done),
                      stopAt))
        return true;
    running_ = DeskCommand::None;
    return false;
}

void TDeskSession::Cancel(bool confirmed) {
    if (!runner_.Busy()) return;
    if (confirmed) stopConfirmed_ = true;
    runner_.Cancel();
}

void TDeskSession::AdoptDeviceLanguage(const TDeviceTextCodec& workCodec) {
    ctx_.Codec.DeviceLanguage = workCodec.DeviceLanguage;
}

TProjectTransferContext TDeskSession::TransferContext(TPrompt& prompt, TDeviceTextCodec& codec) {
    return {ctx_.Device, ctx_.Config, codec, prompt, noViews_};
}

// The numbers in the language's own digits grouping, in the order written, then of all.
QString TDeskSession::HeldBranchesText(const TOperationOutcome& outcome) const {
    return HeldBranches(ctx_.Device, "The instrument holds %s of %s branches of the project",
                        outcome);
}

void TDeskSession::ShowStopped(const TOperationOutcome& outcome) {
    const TDeviceSession& device = ctx_.Device;
    QString text;
    if (outcome.Command != DeskCommand::WriteProject)
        text = device.Translate("Stopped - nothing was changed");
    else if (outcome.InstrumentIncomplete)
        text =
            HeldBranches(device,
                         "Writing stopped - the instrument holds %s of %s branches of the project",
                         outcome) +
            u'!';
    else
        text = device.Translate("Writing stopped - the project in the device was not changed");
    emit Status(text, outcome.InstrumentIncomplete ? StatusKind::Failure : StatusKind::Step);
}

TFailure TDeskSession::OpenProjectFile(const QString& path) {
    auto fresh = std::make_unique<TProject>(document_.Project());
    int branches = 0;
    TFailure read = ReadProjectFile(*fresh, path, ctx_.Codec, &branches);
    if (read.Failed()) return read;
    branchesInFile_ = branches;
    document_.Project() = *fresh;
    document_.OpenedFile(path);
    emit ProjectReplaced();
    return read;
}

TFailure TDeskSession::SaveProjectFile() {
    TFailure written = document_.WriteProjectFile(document_.DocumentName, ctx_.Codec);
    if (!written.Failed()) emit ProjectChanged();
    return written;
}

TFailure TDeskSession::SaveProjectFileAs(const QString& path) {
    TFailure written = document_.WriteProjectFile(path, ctx_.Codec);
    if (written.Failed()) return written;
    document_.SavedAs(path);
    emit ProjectChanged();
    return written;
}

TFailure TDeskSession::OpenRecordFile(const QString& path) {
    TFailure read = ReadRecordFile(records_, path);
    if (read.Failed()) return read;
    recordFile_ = path;
    emit Status(Translate("Done"), StatusKind::Step);
    emit RecordShown();
    return read;
}

void TDeskSession::SetCurrentBranch(int branch) {
    // The pages may have moved the document's branch already (add, delete,
    // move, undo); views hear of the branch shown once.
    document_.CurrentBranch = branch;
    if (branch == announcedBranch_) return;
    announcedBranch_ = branch;
    emit CurrentBranchChanged(branch);
}

bool TDeskSession::TestConnection() {
    auto firmware = std::make_shared<std::optional<QString>>();
    return Start(
        DeskCommand::TestConnection,
        [this, firmware] { return velkor::TestConnection(ctx_.Device, firmware.get()); },
        [this, firmware](TOperationOutcome& outcome) {
            if (outcome.Session == SessionResult::Done) firmware_ = *firmware;
        });
}

bool TDeskSession::ReadValves() {
    // Into a fresh database: the tables and the cache change only after a whole read.
    auto fresh = std::make_shared<TValveDatabase>(ctx_.Valves.Codec());
    auto read = std::make_shared<ValveReadResult>();
    return Start(
        DeskCommand::ReadValves,
        [this, fresh, read] {
            *read = ReadValveDatabaseCopy(ctx_.Device, *fresh);
            return read->Session;
        },
        [this, fresh, read](TOperationOutcome& outcome) {
            if (outcome.Session != SessionResult::Done) return;
            AdoptValveDatabase(ctx_.Device, *read, ctx_.Valves, std::move(*fresh),
                               ctx_.CacheFolder);
            outcome.Valves = *read;
            outcome.Transferred = true;
            emit ValvesReplaced();
        });
}

bool TDeskSession::ReadProject() {
    // Entries beyond the branch count keep what they held: the read builds on a copy.
    auto current = std::make_shared<TProject>(document_.Project());
    auto codec = std::make_shared<TDeviceTextCodec>(ctx_.Codec);
    auto read = std::make_shared<TProjectRead>();
    return Start(
        DeskCommand::ReadProject,
        [this, current, codec, read] {
            *read = ReadDeviceProject(TransferContext(workerPrompt_, *codec), *current);
            return read->Session;
        },
        [this, codec, read](TOperationOutcome& outcome) {
            AdoptDeviceLanguage(*codec);
            if (outcome.Session != SessionResult::Done || !read->Project) return;
            AdoptDeviceProject(TransferContext(ctx_.Prompt, ctx_.Codec), document_, *read->Project);
            outcome.Transferred = true;
            emit ProjectReplaced();
        });
}

bool TDeskSession::MayStopWriting(WriteStage stage) {
    if (!runner_.CancelRequested()) return false;
    if (stage == WriteStage::Before || stopConfirmed_)
        return true;   // nothing written yet, or the user chose already
    bool stop = true;  // also when the question cannot be asked any more
    const TDeviceSession& device = ctx_.Device;
    runner_.AskOwner([&] {
        stop = ctx_.Prompt.Message(
                   device.Translate("Stop writing? The project in the device will be incomplete."),
                   device.Translate("Saving project"), PromptIcon::Question,
                   {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
    });
    if (!stop) runner_.KeepGoing();
    return stop;
}

bool TDeskSession::WriteProject(bool askOverwrite) {
    auto project = std::make_shared<TProject>(document_.Project());
    auto codec = std::make_shared<TDeviceTextCodec>(ctx_.Codec);
    auto written = std::make_shared<ProjectTransferResult>();
    return Start(
        DeskCommand::WriteProject,
        [this, project, codec, written, askOverwrite] {
            TProjectTransferContext context = TransferContext(workerPrompt_, *codec);
            context.MayStop = [this](WriteStage stage) { return MayStopWriting(stage); };
            context.AskOverwrite = askOverwrite;
            *written = WriteDeviceProject(context, *project);
            return written->Session;
        },
        [this, codec, written](TOperationOutcome& outcome) {
            AdoptDeviceLanguage(*codec);
            // Stopped or failed after the configuration was written.
            outcome.InstrumentIncomplete = written->Begun && !written->Transferred;
            outcome.Branches = written->Branches;
            outcome.BranchesWritten = written->BranchesWritten;
            if (outcome.Session == SessionResult::Failed && outcome.InstrumentIncomplete &&
                outcome.Failure.Failed())
                emit Status(ctx_.Device.TranslateBang(outcome.Failure.Text) + " " +
                                HeldBranchesText(outcome) + u'!',
                            StatusKind::Failure);
            if (outcome.Session != SessionResult::Done || !written->Transferred) return;
            AdoptWrittenProject(TransferContext(ctx_.Prompt, ctx_.Codec), document_);
            outcome.Transferred = true;
            emit ProjectChanged();
        },
        StopAt::Boundaries);
}

bool TDeskSession::ReadRecords(RecordChooser choose) {
    auto read = std::make_shared<TRecordRead>();
    const bool choosing = bool(choose);
    const bool started = Start(
        DeskCommand::ReadRecords,
        [this, read] {
            *read = ReadRecordArea({ctx_.Device, ctx_.Codec, workerPrompt_, records_});
            return read->Result.Session;
        },
        [this, read, choosing](TOperationOutcome& outcome) {
            outcome.Records = read->Result;
            if (outcome.Session != SessionResult::Done) return;
            auto store = std::make_unique<TRecordStore>();
            AdoptRecords({ctx_.Device, ctx_.Codec, ctx_.Prompt, *store}, *read);
            if (read->Result.Records == 0) return;
            outcome.Transferred = true;
            // A read to choose from replaces the store only with the record chosen.
            if (choosing) {
                readAside_ = std::move(store);
                return;
            }
            records_ = std::move(*store);
            recordFile_.clear();
            instrumentRecords_ = records_;
            emit RecordsReplaced();
        });
    if (started) chooseRead_ = std::move(choose);
    return started;
}

void TDeskSession::ChooseFromRead(const RecordChooser& choose) {
    const std::unique_ptr<TRecordStore> read = std::move(readAside_);
    if (!read || !choose(*read)) return;
    records_ = std::move(*read);
    recordFile_.clear();
    instrumentRecords_ = records_;
    emit RecordsReplaced();
    emit Status(ChosenRecordStatus(ctx_.Device, outcome_.Records), StatusKind::Step);
    emit RecordShown();
}

bool TDeskSession::ImportWorkbook(const QString& path, const TWorkbookSettings& settings) {
    // The worker imports into a copy: the project stays until the workbook was read whole.
    auto project = std::make_shared<TProject>(document_.Project());
    auto codec = std::make_shared<TDeviceTextCodec>(ctx_.Codec);
    auto failure = std::make_shared<TFailure>();
    auto note = std::make_shared<QString>();
    return StartFileWork(
        DeskCommand::ImportWorkbook,
        [this, path, settings, project, codec, failure, note](TOperationHost& host) {
            *failure = velkor::ImportWorkbook({settings, ctx_.Valves, *codec, host}, path, *project,
                                              note.get());
            return WorkbookResult(*failure);
        },
        [this, path, project, failure, note](TOperationOutcome& outcome) {
            outcome.Path = path;
            outcome.Failure = *failure;
            if (outcome.Session != SessionResult::Done) return;
            outcome.Note = *note;
            document_.Project() = *project;
            document_.ImportedFromWorkbook(path);
            outcome.Transferred = true;
        });
}

bool TDeskSession::ExportWorkbook(const QString& path, const TWorkbookSettings& settings) {
    auto project = std::make_shared<TProject>(document_.Project());
    auto codec = std::make_shared<TDeviceTextCodec>(ctx_.Codec);
    auto failure = std::make_shared<TFailure>();
    return StartFileWork(
        DeskCommand::ExportWorkbook,
        [this, path, settings, project, codec, failure](TOperationHost& host) {
            *failure =
                velkor::ExportWorkbook({settings, ctx_.Valves, *codec, host}, *project, path);
            return WorkbookResult(*failure);
        },
        [this, path, failure](TOperationOutcome& outcome) {
            outcome.Path = path;
            outcome.Failure = *failure;
            if (outcome.Session != SessionResult::Done) return;
            document_.ExportedToWorkbook();
            outcome.Transferred = true;
            emit ProjectChanged();
        });
}

bool TDeskSession::WriteHandoverReport(const QString& path, THandoverOptions options) {
    auto project = std::make_shared<TProject>(document_.Project());
    auto codec = std::make_shared<TDeviceTextCodec>(ctx_.Codec);
    auto report = std::make_shared<THandoverOptions>(std::move(options));
    auto failure = std::make_shared<TFailure>();
    return StartFileWork(
        DeskCommand::HandoverReport,
        [this, path, project, codec, report, failure](TOperationHost& host) {
            const THandoverInput input = HandoverInputOf(*project, *codec, ctx_.Valves, *report);
            return velkor::WriteHandoverReport(input, path, *failure, &host, report->Fault)
                       ? SessionResult::Done
                       : SessionResult::Failed;
        },
        [path, failure](TOperationOutcome& outcome) {
            outcome.Path = path;
            outcome.Failure = *failure;
            outcome.Transferred = outcome.Session == SessionResult::Done;
        });
}

}  // namespace velkor
