/*
 * Carries one firmware upgrade over the link and reports its outcome as an UpgradeResult. Run
 * parses the script before it opens anything, then pings the instrument and takes one
 * TUpgradeScript through the writing and the verifying pass. Stops and failures travel as
 * exceptions from the callbacks and the link up to Run. The block callback sets flashChanged_, and
 * the turn callback reads it to decide whether MayStop may still interrupt a wait.
 */
#include "upgrader/UpgradeProcedure.h"

#include <QScopeGuard>

#include "upgrader/LinkSink.h"

namespace velkor::upgrade {

namespace {

// Ends the run with one of the procedure's own failures.
struct ProcedureFailure {
    UpgradeFailureCode code;
    const char* text;
};

}  // namespace

TFailure UpgradeFailure(UpgradeFailureCode code, const QString& detail) {
    return {
        .Code = code, .Path = {}, .Argument = {}, .Detail = detail, .Text = procedure_text::Failed};
}

TUpgradeProcedure::TUpgradeProcedure(QIODevice& script, TOperationHost& host)
    : script_(script), host_(host) {}

TUpgradeProcedure::~TUpgradeProcedure() = default;

void TUpgradeProcedure::SetStatus(const QString& text) { host_.ShowStatus(text, StatusKind::Step); }

UpgradeResult TUpgradeProcedure::Run() {
    UpgradeResult result;
    // No real bar position is -1, so the first progress of a run differs from this and is shown.
    shown_ = {-1, {}};
    flashChanged_ = false;
    // A new link for every run; it is closed and dropped whatever happens.
    auto link = std::make_unique<TFix64>(command::PingFlash);
    try {
        // The writing pass erases as it goes: a fault found there would come
        // after erases. Nothing is sent for a script that does not parse.
        CheckScript(script_, [this] { YieldOrStop(); });
        const bool loaded = MakeDriver ? link->LoadDriver(MakeDriver()) : link->LoadDriver();
        link->Timeout = TimeoutMs;
        link->Waiting = [this] { YieldOrStop(); };
        link->SetSlaveAddress(frame::AnySlave);
        if (!loaded || !link->Open(0))
            throw ProcedureFailure{UpgradeFailureCode::NotConnected, procedure_text::NotConnected};
        Connect(*link);
        RunPasses(*link, result);
    } catch (const OperationStopped&) {
        result.stopped = true;
    } catch (const ProcedureFailure& e) {
        result.failure = UpgradeFailure(e.code, e.text);
    } catch (const ScriptError& e) {
        // ScriptError is a std::runtime_error: its handler must precede the std::exception one, or
        // script faults would be reported as Link.
        result.failure = UpgradeFailure(UpgradeFailureCode::Script, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        result.failure = UpgradeFailure(UpgradeFailureCode::Link, QString::fromUtf8(e.what()));
    }
    result.flashChanged = flashChanged_;
    SetStatus(QString());
    link->Close(0);
    link.reset();
    return result;
}

void TUpgradeProcedure::Connect(TFix64& link) {
    for (int attempt = 0; attempt < ConnectionAttempts; ++attempt) {
        SetStatus(QString::fromLatin1(procedure_text::Connecting));
        // Outside the try, so a stop requested here ends the attempts; only a LinkError from the
        // ping leads to another one.
        YieldOrStop();
        try {
            link.Ping();
            return;
        } catch (const LinkError&) {
        }
    }
    throw ProcedureFailure{UpgradeFailureCode::NotFound, procedure_text::NotFound};
}

void TUpgradeProcedure::RunPasses(TFix64& link, UpgradeResult& result) {
    TLinkSink sink(link);
    pass_ = std::make_unique<TUpgradeScript>(script_, sink);
    pass_->Yield = [this] { YieldOrStop(); };
    pass_->Boundary = [this] { AtBlockBoundary(); };
    // pass_ refers to the local sink, so it must be destroyed first, also when a pass throws.
    const auto drop = qScopeGuard([this] { pass_.reset(); });
    pass_->FirmwareToProgram = false;
    pass_->ScriptPass(PassMode::Writing);
    pass_->ScriptPass(PassMode::Verifying);
    // Reached only after a matching verification: a mismatch throws out of ScriptPass, and the
    // command is not sent.
    if (pass_->FirmwareToProgram) {
        link.Command(command::ProgramFirmware);
        result.programmed = true;
    }
}

void TUpgradeProcedure::YieldOrStop() {
    ShowProgress();
    host_.ProcessEvents();
    if (host_.StopRequested()) throw OperationStopped{};
    // Nothing in the flash changed yet: a stop may end even a reply's wait.
    if (!flashChanged_ && MayStop && MayStop(false)) throw OperationStopped{};
}

// MayStop is asked before the flag is set, so a stop at the first block still reports an unchanged
// flash. The flag is set before the block goes out, so a failed send counts as a change.
void TUpgradeProcedure::AtBlockBoundary() {
    if (MayStop && MayStop(flashChanged_)) throw OperationStopped{};
    if (pass_->WritePass) flashChanged_ = true;
}

// Only what changed reaches the host: the passes yield every 1000 bytes.
void TUpgradeProcedure::ShowProgress() {
    if (!pass_) return;
    const Progress now = CurrentProgress();
    if (now.barPosition == shown_.barPosition && now.text == shown_.text) return;
    shown_ = now;
    host_.ShowProgress(now.barPosition);
    host_.ShowStatus(now.text, StatusKind::Progress);
}

// Both passes share one bar: 50 % read gives 25 while writing and 75 while verifying.
Progress TUpgradeProcedure::CurrentProgress() const {
    if (!pass_) return {};
    const int p = pass_->PercentRead();
    if (pass_->WritePass) return {p / 2, QString::asprintf("Firmware data writing - %i %%", p)};
    return {50 + p / 2, QString::asprintf("Firmware data verification - %i %%", p)};
}

}  // namespace velkor::upgrade
