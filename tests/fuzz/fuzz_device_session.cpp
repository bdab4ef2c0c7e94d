// Device sessions fed arbitrary replies through the driver seam. Behind the
// seam sits the simulated instrument (holding the bundled valve database and a
// demo project); the input decides, reply by reply, what the program gets:
//
//   first byte     the command: test, valve read, project pull, pull then
//                  push, upgrade
//   then per reply a control byte: 0 the instrument's own reply, 1 its reply
//                  with the next 52 input bytes as data (check byte made
//                  right), 2 the next 64 input bytes as they are, 3 nothing;
//                  when the input is used up nothing comes.
//
// Whatever comes, the session ends; a command that fails changes nothing in
// memory, and one that succeeds leaves consistent data.

#include <QBuffer>
#include <QDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "device/DeviceConfig.h"
#include "device/MemoryMap.h"
#include "device/ValveDatabase.h"
#include "project/ProjectDocument.h"
#include "prompt/Prompt.h"
#include "sim/DemoSeed.h"
#include "sim/Emulator.h"
#include "sim/ScriptFlash.h"
#include "tests/fuzz/FuzzSupport.h"
#include "transfer/ProjectTransfer.h"
#include "upgrader/UpgradeProcedure.h"

using namespace velkor;
using fuzz::Check;

namespace {

enum class Command { Test, ValveRead, Pull, PullPush, Upgrade, Count };
enum class Reply { Instrument, InstrumentWithData, Raw, Nothing };

// The fuzzer's input, consumed reply by reply.
class ReplySource {
  public:
    ReplySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return position_ == size_; }
    std::uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }
    // Copies up to n bytes into out; the rest of out stays as it was.
    void Bytes(std::uint8_t* out, std::size_t n) {
        n = std::min(n, size_ - position_);
        std::memcpy(out, data_ + position_, n);
        position_ += n;
    }
    // The last request got no reply: a host waiting for one now has waited
    // in vain (real time plays no part in a fuzz run).
    bool Silent = false;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The simulated instrument shared by all runs: the bundled script applied to
// its flash, a demo configuration and project in its EEPROM. What a run
// writes is put back before the next run.
class Instrument {
  public:
    Instrument() {
        sim::ApplyScriptToFlash(QString(), emulator_);
        sim::SeedDemo(emulator_);
        eeprom_.assign(emulator_.Eeprom().Bytes().begin(), emulator_.Eeprom().Bytes().end());
        flash_.assign(emulator_.Flash().Bytes().begin(), emulator_.Flash().Bytes().end());
    }

    std::optional<Frame> Exchange(const std::uint8_t* request) {
        NoteChanges(request);
        return emulator_.Exchange({request, BlockSize});
    }
    sim::TEmulator& Emulator() { return emulator_; }

    void Restore() {
        if (eepromChanged_) emulator_.Eeprom().Write(0, eeprom_);
        for (std::uint32_t block : changedBlocks_) {
            const std::size_t start = std::size_t(block) * memory_map::FlashBlockSize;
            if (start < flash_.size())
                emulator_.Flash().Write(
                    std::uint32_t(start),
                    std::span(flash_).subspan(start, memory_map::FlashBlockSize));
        }
        eepromChanged_ = false;
        changedBlocks_.clear();
    }

  private:
    sim::TEmulator emulator_;
    std::vector<std::uint8_t> eeprom_;
    std::vector<std::uint8_t> flash_;
    bool eepromChanged_ = false;
    std::set<std::uint32_t> changedBlocks_;

    void NoteChanges(const std::uint8_t* request) {
        Frame frame;
        std::memcpy(frame.data(), request, BlockSize);
        const std::uint32_t address = FrameAddress(frame);
        switch (frame[frame::Command]) {
            case command::WriteEeprom:
                eepromChanged_ = true;
                break;
            case command::EraseFlashBlock:
                changedBlocks_.insert(frame[frame::Param1]);
                break;
            case command::WriteFlash:
                changedBlocks_.insert(address / memory_map::FlashBlockSize);
                changedBlocks_.insert((address + frame::MaxData) / memory_map::FlashBlockSize);
                break;
        }
    }
};

Instrument& SharedInstrument() {
    static Instrument instrument;
    return instrument;
}

class FuzzDriver : public TUsbDriver {
  public:
    FuzzDriver(Instrument& instrument, ReplySource& replies)
        : instrument_(instrument), replies_(replies) {}

    std::uint32_t GetDeviceCount() override { return 1; }
    DriverHandle OpenPipe(std::uint32_t, PipeDirection d) override {
        return d == PipeDirection::Receive ? 1 : 2;
    }
    bool Write(DriverHandle, const std::uint8_t* block, std::uint16_t) override {
        replies_.Silent = false;
        pending_ = instrument_.Exchange(block);
        if (replies_.Empty()) {
            pending_.reset();
            return true;
        }
        switch (Reply(replies_.Byte() % 4)) {
            case Reply::Instrument:
                break;
            case Reply::InstrumentWithData:
                if (pending_) {
                    replies_.Bytes(pending_->data() + frame::Data, frame::MaxData);
                    (*pending_)[frame::Check] = CheckByte(*pending_);
                }
                break;
            case Reply::Raw:
                pending_.emplace();
                replies_.Bytes(pending_->data(), BlockSize);
                break;
            case Reply::Nothing:
                pending_.reset();
                break;
        }
        return true;
    }
    bool Read(DriverHandle, std::uint8_t* block, std::uint32_t& bytesRead, std::uint16_t) override {
        replies_.Silent = !pending_;
        if (!pending_) return false;
        std::memcpy(block, pending_->data(), BlockSize);
        bytesRead = BlockSize;
        pending_.reset();
        return true;
    }
    void ClosePipe(DriverHandle) override {}

  private:
    Instrument& instrument_;
    ReplySource& replies_;
    std::optional<Frame> pending_;
};

// The host of the sessions and of the upgrade.
class FuzzHost : public TOperationHost {
  public:
    explicit FuzzHost(ReplySource& replies) : replies_(replies) {}
    void ShowStatus(const QString&, StatusKind) override {}
    // A turn while a reply is awaited that will not come: the wait ends as
    // its time limit would.
    void ProcessEvents() override {
        if (!replies_.Silent) return;
        replies_.Silent = false;
        throw LinkError(link_text::NoReply);
    }
    void Pause(int) override {}

  private:
    ReplySource& replies_;
};

class YesPrompt : public TPrompt {
  public:
    PromptButton Message(const QString&, const QString&, PromptIcon,
                         const QList<PromptButton>& buttons) override {
        return buttons.contains(PromptButton::Yes) ? PromptButton::Yes : buttons.value(0);
    }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

const char UpgradeScript[] =
    "$erase 29\n#0x1D0000\n\"V10FW\"\n$const cstring Version=\"1.3.2\"\n"
    "$const float Gain=1.5\n01 02 03 04\n$fill 60 0xAB\n$firmwaretoprogram\n";

bool SameProject(const TProject& a, const TProject& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b),
                       sizeof(TProject)) == 0;
}

void CheckNumbers(const TProject& project) {
    for (int i = 0; i < BranchCount(project); ++i) {
        const TBranch& b = project.Branches[std::size_t(i)];
        for (double v : {b.Request_Flow, b.Initial_Presetting, b.Initial_Pressure, b.Initial_Flow,
                         b.Final_Presetting, b.Final_Pressure, b.Final_Flow})
            Check(std::isfinite(v), "every value read from the instrument is a number");
    }
}

struct Rig {
    Instrument& Device = SharedInstrument();
    ReplySource& Replies;
    FuzzHost Host{Replies};
    TDeviceSession Session;
    DeviceConfig Config;
    TDeviceTextCodec Codec;
    YesPrompt Prompt;
    TProjectViews Views;
    TProjectDocument Document;

    explicit Rig(ReplySource& replies)
        : Replies(replies), Session(Host, {}, [this] { return MakeDriver(); }) {}
    ~Rig() { Device.Restore(); }
    std::unique_ptr<TUsbDriver> MakeDriver() {
        return std::make_unique<FuzzDriver>(Device, Replies);
    }
    TProjectTransferContext Context() { return {Session, Config, Codec, Prompt, Views}; }
};

void ValveRead(Rig& rig) {
    // A database from before, so that a half-replaced one would show.
    TValveDatabase db(rig.Codec);
    db.ManufacturerTable[0] = db.ManufacturerTable[1] = 1;
    db.ManufacturerNames.fill('x');
    const TValveDatabase before = db;
    const QString cache = fuzz::ScratchPath("valves");
    QDir().mkpath(cache);
    const TResult<ValveReadResult> result = ReadValveDatabase(rig.Session, db, cache);
    if (!result.Ok()) {
        Check(db.ManufacturerTable == before.ManufacturerTable &&
                  db.ManufacturerNames == before.ManufacturerNames,
              "a failed valve read leaves the tables as they were");
        return;
    }
    Check(db.ValveCount() <= TValveDatabase::MaxValves, "the valves read fit the table");
    Check(result->CacheWritten, "the cache of a valve read is written");
    TValveDatabase cached(rig.Codec);
    Check(cached.LoadValveCache(cache), "the cache of a valve read loads");
    Check(cached.ManufacturerTable == db.ManufacturerTable, "the cache holds what was read");
}

bool Pull(Rig& rig) {
    auto before = std::make_unique<TProject>(rig.Document.Project());
    const TResult<bool> result = ReadProjectFromDevice(rig.Context(), rig.Document);
    if (!result.Ok() || !result.Value()) {
        Check(SameProject(*before, rig.Document.Project()),
              "a failed pull leaves the project as it was");
        return false;
    }
    CheckNumbers(rig.Document.Project());
    return true;
}

void Push(Rig& rig) {
    const TResult<bool> result = SaveProjectToDevice(rig.Context(), rig.Document);
    if (!result.Ok() || !result.Value()) return;
    // The instrument executed every request, whatever the replies said.
    const TProject& project = rig.Document.Project();
    const std::size_t length = ProjectHeaderSize + std::size_t(BranchCount(project)) * BranchSize;
    std::vector<std::uint8_t> stored(length);
    rig.Device.Emulator().Eeprom().Read(memory_map::ProjectSlotAddress, stored);
    Check(std::memcmp(stored.data(), &project, length) == 0,
          "a pushed project is in the instrument");
}

void Upgrade(Rig& rig) {
    QByteArray bytes(UpgradeScript);
    QBuffer script(&bytes);
    script.open(QIODevice::ReadOnly);
    upgrade::TUpgradeProcedure procedure(script, rig.Host);
    procedure.MakeDriver = [&rig] { return rig.MakeDriver(); };
    const upgrade::UpgradeResult result = procedure.Run();
    Check(result.succeeded() || !result.failure.Detail.isEmpty(), "a failed upgrade says why");
    Check(!result.programmed || result.succeeded(), "only a verified upgrade is programmed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ReplySource replies(data + 1, size - 1);
    Rig rig(replies);
    switch (Command(data[0] % int(Command::Count))) {
        case Command::Test: {
            const TResult<TConnectionTest> test = TestConnection(rig.Session);
            Check(!test.Failed() || test.Failure().Code != DeviceFailureCode::Busy,
                  "a session runs");
            break;
        }
        case Command::ValveRead:
            ValveRead(rig);
            break;
        case Command::Pull:
            Pull(rig);
            break;
        case Command::PullPush:
            if (Pull(rig)) Push(rig);
            break;
        case Command::Upgrade:
        case Command::Count:
            Upgrade(rig);
            break;
    }
    Check(!rig.Session.Busy(), "the session has ended");
    return 0;
}
