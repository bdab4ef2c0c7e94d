// The desk session's device commands on a worker thread against an
// in-process instrument: what a cancelled operation leaves behind, the
// questions asked on the window's thread, and the window's events flowing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/MemoryMap.h"
#include "records/RecordFile.h"
#include "session/DeskSession.h"
#include "sim/DemoSeed.h"
#include "sim/Emulator.h"
#include "tests/device/ValveFixture.h"
#include "tests/session/PacedDriver.h"
#include "tests/support/HeldFile.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace velkor::test {
namespace {

// Records on which thread each question was asked.
class ThreadNotingPrompt : public TScriptedPrompt {
  public:
    PromptButton Message(const QString& text, const QString& title, PromptIcon icon,
                         const QList<PromptButton>& buttons) override {
        askedOn << QThread::currentThread();
        return TScriptedPrompt::Message(text, title, icon, buttons);
    }
    QList<QThread*> askedOn;
};

class DeskSessionTest : public ::testing::Test {
  protected:
    TempDir dir;
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    DeviceConfig config;
    ThreadNotingPrompt prompt;
    sim::TEmulator emulator;
    bool instrument = true;
    std::shared_ptr<TLinkHold> hold = std::make_shared<TLinkHold>();
    TDeviceSession device{{}, [this]() -> std::unique_ptr<TUsbDriver> {
                              if (!instrument) return nullptr;
                              return std::make_unique<PacedDriver>(emulator, hold);
                          }};
    TDeskSession session{{valves, config, codec, prompt, device, CacheFolder()}};
    QStringList statuses;
    // How the last operation ended, as every view hears it.
    TResult<> lastEnd = TDone{};

    void SetUp() override {
        QObject::connect(&session, &TDeskSession::Status, &session,
                         [this](const QString& text, StatusKind) { statuses << text; });
        QObject::connect(&session, &TDeskSession::OperationEnded, &session,
                         [this](const TResult<>& end) { lastEnd = end; });
    }

    QString CacheFolder() const { return QString::fromStdString(dir.Path().string()); }

    // Starts the command with a follow of the test's, waits for its end and
    // gives the result the follow got.
    template <typename R, typename Start>
    TResult<R> Finish(Start start) {
        std::optional<TResult<R>> end;
        EXPECT_TRUE(start([&end](const TResult<R>& result) { end = result; }));
        EXPECT_TRUE(session.Busy());
        if (const std::optional<bool> confirmed = std::exchange(cancelConfirmed, std::nullopt)) {
            EXPECT_TRUE(hold->Gate->Reached());
            session.Cancel(*confirmed);
            hold->Gate->Release();
        }
        EXPECT_TRUE(Ended(session));
        EXPECT_TRUE(end.has_value()) << "the follow ran";
        return end.value_or(TFailure{});
    }
    TResult<ValveReadResult> FinishReadValves() {
        return Finish<ValveReadResult>([this](auto follow) { return session.ReadValves(follow); });
    }
    TResult<bool> FinishReadProject() {
        return Finish<bool>([this](auto follow) { return session.ReadProject(follow); });
    }
    TResult<bool> FinishWriteProject(bool askOverwrite = true) {
        return Finish<bool>([this, askOverwrite](auto follow) {
            return session.WriteProject(askOverwrite, follow);
        });
    }
    TResult<RecordReadResult> FinishReadRecords(RecordChooser choose = {}) {
        return Finish<RecordReadResult>([this, &choose](auto follow) {
            return session.ReadRecords(std::move(choose), follow);
        });
    }

    // The next operation is held at the instrument's reply number read (from
    // its start), cancelled there and let go on: Cancel lands mid-transfer
    // however fast the machine.
    void CancelAtRead(int read, bool confirmed = false) {
        hold->Arm(read);
        cancelConfirmed = confirmed;
    }
    std::optional<bool> cancelConfirmed;

    // The instrument answers the command after an operation.
    void ExpectInstrumentAnswers() {
        const TResult<TConnectionTest> test =
            Finish<TConnectionTest>([this](auto follow) { return session.TestConnection(follow); });
        EXPECT_TRUE(test.Ok());
        EXPECT_EQ(statuses.value(statuses.size() - 1), "Device is connected to USB interface");
    }

    void MakeProject(TProject& project, int branches, double flow) {
        for (int i = BranchCount(project); i < branches; ++i) {
            InsertBranch(project, i - 1);
            InitBranch(project, i);
        }
        for (int i = 0; i < branches; ++i) project.Branches[i].Request_Flow = flow + i;
    }

    // How many leading bytes of the project's branch table the instrument holds.
    std::uint32_t SameBytes(const TProject& project) {
        std::vector<std::uint8_t> held(std::size_t(BranchCount(project)) * BranchSize);
        emulator.Eeprom().Read(memory_map::BranchTableAddress, held);
        const auto* sent = reinterpret_cast<const std::uint8_t*>(project.Branches.data());
        std::uint32_t same = 0;
        while (same < held.size() && held[same] == sent[same]) ++same;
        return same;
    }

    // "<start> 13 of 60 branches of the project!" for the whole branches of bytes.
    static QString HeldText(const QString& start, std::uint32_t bytes) {
        return start + QString(" %1 of 60 branches of the project!").arg(bytes / BranchSize);
    }

    QByteArray FileBytes(const char* name) {
        QFile file(CacheFolder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The file commands: a file that cannot be read or written changes nothing.
TEST_F(DeskSessionTest, FileCommandsReplaceOrSaveOnlyWhenWhole) {
    int replaced = 0, changed = 0;
    QObject::connect(&session, &TDeskSession::ProjectReplaced, [&] { ++replaced; });
    QObject::connect(&session, &TDeskSession::ProjectChanged, [&] { ++changed; });
    TProjectDocument& document = WritableDocument(session);
    MakeProject(document.Project(), 3, 2.0);
    document.Changed();
    const QString saved = CacheFolder() + "/three.proj";
    EXPECT_TRUE(session.SaveProjectFileAs(CacheFolder() + "/missing/three.proj").Failed());
    EXPECT_TRUE(document.Modified);
    EXPECT_FALSE(session.SaveProjectFileAs(saved).Failed());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(document.DocumentName, saved);
    EXPECT_FALSE(document.Modified);

    MakeProject(document.Project(), 5, 9.0);
    QFile damaged(CacheFolder() + "/damaged.proj");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<not a project");
    damaged.close();
    EXPECT_TRUE(session.OpenProjectFile(damaged.fileName()).Failed());
    EXPECT_EQ(BranchCount(document.Project()), 5);
    EXPECT_EQ(replaced, 0);
    EXPECT_FALSE(session.OpenProjectFile(saved).Failed());
    EXPECT_EQ(BranchCount(document.Project()), 3);
    EXPECT_EQ(replaced, 1);
}

TEST_F(DeskSessionTest, AWholeValveReadReplacesTheTablesAndWritesTheCache) {
    WriteValveDatabase(emulator, {NumberedMaker("Alpha", 3), NumberedMaker("Beta", 2)});
    int replaced = 0;
    QObject::connect(&session, &TDeskSession::ValvesReplaced, [&] { ++replaced; });
    const TResult<ValveReadResult> read = FinishReadValves();
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(valves.ValveCount(), 5);
    EXPECT_EQ(FileBytes(TValveDatabase::ValvesFile).size(), int(TValveDatabase::ValvesFileSize));
}

// Each read stopped halfway leaves what it reads into exactly as it was, and
// the instrument answers the next command.
TEST_F(DeskSessionTest, ACancelledValveReadChangesNeitherTablesNorCache) {
    WriteValveDatabase(emulator, {NumberedMaker("Alpha", 3)});
    FinishReadValves();
    const QByteArray cachedValves = FileBytes(TValveDatabase::ValvesFile);
    const QByteArray cachedMakers = FileBytes(TValveDatabase::ManufacturersFile);
    ASSERT_FALSE(cachedValves.isEmpty());

    WriteValveDatabase(emulator, {NumberedMaker("Gamma", 200), NumberedMaker("Delta", 200)});
    CancelAtRead(200);  // of about 1,200
    const TResult<ValveReadResult> read = FinishReadValves();
    EXPECT_TRUE(read.Stopped());
    EXPECT_EQ(valves.ValveCount(), 3);
    EXPECT_EQ(valves.ManufacturerNameList(), QStringList{"Alpha"});
    EXPECT_EQ(FileBytes(TValveDatabase::ValvesFile), cachedValves);
    EXPECT_EQ(FileBytes(TValveDatabase::ManufacturersFile), cachedMakers);
    EXPECT_EQ(statuses.last(), "Stopped - nothing was changed");
    ExpectInstrumentAnswers();
}

TEST_F(DeskSessionTest, ACancelledProjectReadLeavesTheProjectAndItsState) {
    TProject instrumentProject{};
    MakeProject(instrumentProject, 60, 7.0);
    emulator.Eeprom().Write(memory_map::ProjectSlotAddress,
                            {reinterpret_cast<const std::uint8_t*>(&instrumentProject),
                             ProjectHeaderSize + 60 * BranchSize});
    sim::TEmulator seeded;  // a configuration that announces one project
    sim::SeedDemo(seeded);
    std::vector<std::uint8_t> configBlock(DeviceConfig::Size);
    seeded.Eeprom().Read(memory_map::ConfigAddress, configBlock);
    emulator.Eeprom().Write(memory_map::ConfigAddress, configBlock);

    MakeProject(WritableDocument(session).Project(), 2, 1.0);
    WritableDocument(session).Changed();
    const auto before = std::make_unique<TProject>(WritableDocument(session).Project());
    int replaced = 0;
    QObject::connect(&session, &TDeskSession::ProjectReplaced, [&] { ++replaced; });
    CancelAtRead(40);  // of about 90: among the branches
    const TResult<bool> read = FinishReadProject();
    EXPECT_TRUE(read.Stopped());
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(std::memcmp(before.get(), &WritableDocument(session).Project(), sizeof(TProject)), 0);
    EXPECT_TRUE(WritableDocument(session).Modified);
    EXPECT_FALSE(WritableDocument(session).DeviceBound);
    ExpectInstrumentAnswers();

    // Read whole, it replaces the project.
    const TResult<bool> whole = FinishReadProject();
    EXPECT_TRUE(whole.Ok() && whole.Value());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(BranchCount(WritableDocument(session).Project()), 60);
    EXPECT_TRUE(WritableDocument(session).DeviceBound);
}

// A records read stopped halfway leaves the store as it was; read whole, it
// replaces it.
TEST_F(DeskSessionTest, ACancelledRecordReadLeavesTheStore) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    int replaced = 0;
    QObject::connect(&session, &TDeskSession::RecordsReplaced, [&] { ++replaced; });
    const TResult<RecordReadResult> whole = FinishReadRecords();
    ASSERT_TRUE(whole.Ok());
    EXPECT_EQ(whole->Records, demo.records);
    EXPECT_EQ(replaced, 1);
    const int samples = session.Records().SampleCount();

    // A long stream of chunks that are not erased: the read runs for seconds.
    emulator.Flash().Write(record_area::Start,
                           std::vector<std::uint8_t>(record_area::ChunkSize * 3000, 0x11));
    CancelAtRead(100);
    const TResult<RecordReadResult> read = FinishReadRecords();
    EXPECT_TRUE(read.Stopped());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(session.Records().RecordCount(), demo.records);
    EXPECT_EQ(session.Records().SampleCount(), samples);
    ExpectInstrumentAnswers();
}

// A read with a chooser offers its records once the operation has ended and
// every view is unlocked; the record chosen is shown with the read's last
// word. A declined choice shows nothing, a stopped read offers nothing.
TEST_F(DeskSessionTest, ARecordReadOffersItsRecordsOnceEnded) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    int shown = 0, offered = 0;
    bool ended = false;
    QObject::connect(&session, &TDeskSession::RecordShown, [&] { ++shown; });
    QObject::connect(&session, &TDeskSession::OperationEnded, [&] { ended = true; });
    const auto choose = [&](int index) {
        return [&, index](TRecordStore& store) {
            ++offered;
            EXPECT_TRUE(ended);
            EXPECT_FALSE(session.Busy());
            EXPECT_EQ(store.RecordCount(), demo.records);
            return store.SelectRecord(index);
        };
    };
    FinishReadRecords(choose(-1));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(shown, 0);

    ended = false;
    FinishReadRecords(choose(1));
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(session.Records().CurrentHeader, session.Records().Headers()[1]);
    EXPECT_EQ(statuses.last(), "The record was successfully read");

    emulator.Flash().Write(record_area::Start,
                           std::vector<std::uint8_t>(record_area::ChunkSize * 3000, 0x11));
    CancelAtRead(100);
    EXPECT_TRUE(FinishReadRecords(choose(0)).Stopped());
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(session.Records().CurrentHeader, session.Records().Headers()[1]);
}

// A declined choice after a whole read leaves the store as it was, so that
// Save as writes the record the views still show.
TEST_F(DeskSessionTest, ADeclinedChoiceLeavesTheStore) {
    TRecordStore& store = WritableRecords(session);
    store.AddHeader({"Shown", "Maker", "DN20", "2.00", 0, 0, 20});
    store.AddSample({0, "05.03.2011", "10:00:00", "1000", "100"});
    store.SelectRecord(0);
    const TRecordStore before = store;
    sim::SeedDemo(emulator);
    int replaced = 0, shown = 0, offered = 0;
    QObject::connect(&session, &TDeskSession::RecordsReplaced, [&] { ++replaced; });
    QObject::connect(&session, &TDeskSession::RecordShown, [&] { ++shown; });
    const TResult<RecordReadResult> read = FinishReadRecords([&](TRecordStore& offer) {
        ++offered;
        EXPECT_GT(offer.RecordCount(), 1);
        offer.SelectRecord(1);  // looked at, then cancelled
        return false;
    });
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(replaced + shown, 0);
    EXPECT_EQ(store.Headers(), before.Headers());
    EXPECT_EQ(store.Samples(), before.Samples());
    EXPECT_EQ(store.CurrentHeader, before.CurrentHeader);
    EXPECT_EQ(store.CurrentRecord, before.CurrentRecord);

    const QString saved = CacheFolder() + "/saved.r780";
    ASSERT_FALSE(WriteRecordFile(store, saved).Failed());
    TRecordStore reread;
    ASSERT_FALSE(ReadRecordFile(reread, saved).Failed());
    EXPECT_EQ(reread.CurrentHeader.Description, "Shown");
    EXPECT_EQ(reread.SampleCount(), 1);
}

// A record file is shown only when it was read whole; the branch shown is
// announced once per change.
TEST_F(DeskSessionTest, RecordFilesAndTheBranchShownAreAnnounced) {
    int shown = 0;
    QList<int> branches;
    QObject::connect(&session, &TDeskSession::RecordShown, [&] { ++shown; });
    QObject::connect(&session, &TDeskSession::CurrentBranchChanged,
                     [&](int branch) { branches << branch; });
    TRecordStore& store = WritableRecords(session);
    store.AddHeader({"Riser", "Maker", "DN20", "2.00", 0, 0, 20});
    store.AddSample({0, "05.03.2011", "10:00:00", "1000", "100"});
    store.SelectRecord(0);
    const QString saved = CacheFolder() + "/riser.r780";
    ASSERT_FALSE(WriteRecordFile(store, saved).Failed());
    QFile damaged(CacheFolder() + "/damaged.r780");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a record");
    damaged.close();

    store.CurrentHeader.Description = "Edited";
    EXPECT_TRUE(session.OpenRecordFile(damaged.fileName()).Failed());
    EXPECT_EQ(store.CurrentHeader.Description, "Edited");
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(session.OpenRecordFile(saved).Failed());
    EXPECT_EQ(store.CurrentHeader.Description, "Riser");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(statuses.last(), "Done");

    for (const int branch : {2, 2, 0, 1}) session.SetCurrentBranch(branch);
    EXPECT_EQ(branches, (QList<int>{2, 0, 1}));
    EXPECT_EQ(session.CurrentBranch(), 1);
}

// Cancel during a write asks first; Yes stops after the piece in flight, so
// the instrument holds whole pieces only and the status says it is
// incomplete; No lets the write run to its end.
TEST_F(DeskSessionTest, ACancelledWriteStopsBetweenWholePiecesAfterAsking) {
    constexpr int Branches = 60;  // 4,680 bytes: five pieces
    const std::uint32_t length = Branches * BranchSize;
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        emulator.Eeprom().Write(memory_map::BranchTableAddress,
                                std::vector<std::uint8_t>(length, 0xFF));
        TProject& project = WritableDocument(session).Project();
        MakeProject(project, Branches, stop ? 3.0 : 4.0);
        WritableDocument(session).Changed();
        prompt.Clear();
        statuses.clear();
        prompt.Script(PromptButton::Yes);  // overwrite
        prompt.Script(stop ? PromptButton::Yes : PromptButton::No);
        CancelAtRead(50);  // of about 95: among the five pieces
        const TResult<bool> write = FinishWriteProject();

        ASSERT_EQ(prompt.ShownTexts().size(), 2);
        EXPECT_EQ(prompt.ShownTexts()[1],
                  "Stop writing? The project in the device will be incomplete.");
        std::vector<std::uint8_t> held(length);
        emulator.Eeprom().Read(memory_map::BranchTableAddress, held);
        const auto* sent = reinterpret_cast<const std::uint8_t*>(project.Branches.data());
        std::uint32_t same = 0;
        while (same < length && held[same] == sent[same]) ++same;
        if (stop) {
            EXPECT_TRUE(write.Stopped());
            EXPECT_TRUE(session.LastWrite().Incomplete());
            EXPECT_GT(same, 0u);
            EXPECT_LT(same, length);
            EXPECT_EQ(same % TransferPieceSize, 0u) << same;
            // Whole branches only: a piece ends inside a branch.
            EXPECT_EQ(session.LastWrite().Branches, Branches);
            EXPECT_EQ(session.LastWrite().BranchesWritten, int(same / BranchSize));
            EXPECT_EQ(statuses.last(), HeldText("Writing stopped - the instrument holds", same));
            EXPECT_TRUE(WritableDocument(session).Modified);
        } else {
            EXPECT_TRUE(write.Ok() && write.Value());
            EXPECT_EQ(same, length);
            EXPECT_EQ(statuses.last(), "The project was successfully written");
            EXPECT_FALSE(WritableDocument(session).Modified);
        }
        ExpectInstrumentAnswers();
    }
}

// A cancel the user confirmed already (a terminal's Ctrl-C) stops a write
// between whole pieces without a question; the next write asks again.
TEST_F(DeskSessionTest, AConfirmedCancelStopsAWriteBetweenPiecesWithoutAsking) {
    constexpr int Branches = 60;
    const std::uint32_t length = Branches * BranchSize;
    MakeProject(WritableDocument(session).Project(), Branches, 6.0);
    WritableDocument(session).Changed();
    prompt.Script(PromptButton::Yes);  // overwrite
    CancelAtRead(50, /*confirmed=*/true);
    const TResult<bool> write = FinishWriteProject();
    EXPECT_EQ(prompt.ShownTexts().size(), 1);  // the overwrite question only
    EXPECT_TRUE(write.Stopped());
    EXPECT_TRUE(session.LastWrite().Incomplete());
    std::vector<std::uint8_t> held(length);
    emulator.Eeprom().Read(memory_map::BranchTableAddress, held);
    const auto* sent =
        reinterpret_cast<const std::uint8_t*>(WritableDocument(session).Project().Branches.data());
    std::uint32_t same = 0;
    while (same < length && held[same] == sent[same]) ++same;
    EXPECT_LT(same, length);
    EXPECT_EQ(same % TransferPieceSize, 0u) << same;
    EXPECT_EQ(statuses.last(), HeldText("Writing stopped - the instrument holds", same));

    prompt.Clear();
    prompt.Script(PromptButton::Yes);  // overwrite
    prompt.Script(PromptButton::No);   // go on
    CancelAtRead(50);
    EXPECT_TRUE(FinishWriteProject().Ok());
    EXPECT_EQ(prompt.ShownTexts().size(), 2);
    ExpectInstrumentAnswers();
}

// A write the instrument breaks off (unplugged) says what the instrument holds.
TEST_F(DeskSessionTest, AWriteThatFailsHalfwayNamesTheInstrumentsState) {
    MakeProject(WritableDocument(session).Project(), 60, 5.0);
    WritableDocument(session).Changed();
    prompt.Script(PromptButton::Yes);  // overwrite
    emulator.Faults.vanishAfter = 40;
    const TResult<bool> write = FinishWriteProject();
    EXPECT_TRUE(write.Failed());
    EXPECT_TRUE(session.LastWrite().Incomplete());
    const std::uint32_t same = SameBytes(WritableDocument(session).Project());
    EXPECT_GT(same, BranchSize);
    EXPECT_EQ(session.LastWrite().BranchesWritten, int(same / BranchSize));
    EXPECT_EQ(statuses.last(), HeldText("Device is not responding! The instrument holds", same));
    EXPECT_TRUE(WritableDocument(session).Modified);
    emulator.Faults.vanishAfter.reset();
    // Written again as the user chose after the failure: no second overwrite question.
    prompt.Clear();
    const TResult<bool> again = FinishWriteProject(/*askOverwrite=*/false);
    EXPECT_TRUE(again.Ok() && again.Value());
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(SameBytes(WritableDocument(session).Project()), 60 * BranchSize);
    ExpectInstrumentAnswers();
}

// Questions the work asks come on the session's thread, and the thread's
// events flow while the instrument is read.
TEST_F(DeskSessionTest, TheOwnersThreadStaysLiveAndAnswersTheQuestions) {
    WriteValveDatabase(emulator, {NumberedMaker("Gamma", 60)});
    int ticksWhileBusy = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticksWhileBusy += session.Busy(); });
    timer.start();
    FinishReadValves();
    EXPECT_GT(ticksWhileBusy, 2);

    emulator.Eeprom().Write(memory_map::ConfigAddress, std::vector<std::uint8_t>(100, 0));
    const TResult<bool> read = FinishReadProject();
    ASSERT_TRUE(read.Ok());
    EXPECT_FALSE(read.Value());
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"There are no projects in device"});
    EXPECT_EQ(prompt.askedOn, QList<QThread*>{QCoreApplication::instance()->thread()});
}

TEST_F(DeskSessionTest, OneOperationAtATimeAndAFailureKeepsItsCause) {
    WriteValveDatabase(emulator, {NumberedMaker("Gamma", 60)});
    ASSERT_TRUE(session.ReadValves());
    EXPECT_FALSE(session.TestConnection());
    EXPECT_FALSE(session.ReadProject());
    EXPECT_EQ(session.Running(), "Read valves");
    ASSERT_TRUE(Ended(session));

    instrument = false;
    const TResult<TConnectionTest> test =
        Finish<TConnectionTest>([this](auto follow) { return session.TestConnection(follow); });
    ASSERT_TRUE(test.Failed());
    EXPECT_EQ(test.Failure().Code, DeviceFailureCode::NotConnected);
    EXPECT_STREQ(test.Failure().Text, "Device is not connected");
    EXPECT_EQ(statuses.last(), "Device is not connected!");
    EXPECT_FALSE(test.Failure().Detail.isEmpty()) << "the cause travels with the status";
    // Every view hears the same end, with its cause.
    ASSERT_TRUE(lastEnd.Failed());
    EXPECT_EQ(lastEnd.Failure().Detail, test.Failure().Detail);
}

// File work stopped while it is held (the import waiting for the workbook's
// bytes, the report for its file to be written) leaves the project, its
// document and the old report as they were; read whole, the workbook
// replaces the project.
TEST_F(DeskSessionTest, CancelledFileWorkChangesNothing) {
    const QString calculator = QStringLiteral(VELKOR_TEST_WORKBOOKS "/calc.xlsx");
    TProjectDocument& document = WritableDocument(session);
    MakeProject(document.Project(), 2, 1.0);
    document.Changed();
    const auto before = std::make_unique<TProject>(document.Project());
    const QString name = document.DocumentName;
    const QString report = CacheFolder() + "/report.pdf";
    QFile old(report);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the report of last week");
    old.close();
    const QString workbook = CacheFolder() + "/Plant.xlsx";
    THeldFile held(workbook, [&] {
        QFile file(calculator);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    const auto gate = std::make_shared<TGate>();
    THandoverOptions options;
    options.Fault.Before = [gate](SaveCall call) {
        if (call == SaveCall::Write) (void)gate->Hold();
        return 0;
    };
    const struct {
        const char* name;
        const char* command;
        std::function<bool()> start;
        std::function<::testing::AssertionResult()> reached;
        std::function<void()> release;
    } cases[] = {
        {"import", "Import workbook", [&] { return session.ImportWorkbook(workbook, {}); },
         [&] { return held.Reached(); }, [&] { held.Release(); }},
        {"report", "Commissioning report",
         [&] { return session.WriteHandoverReport(report, options); },
         [&] { return gate->Reached(); }, [&] { gate->Release(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.start());
        EXPECT_EQ(session.Running(), c.command);
        ASSERT_TRUE(c.reached());
        session.Cancel();
        c.release();
        ASSERT_TRUE(Ended(session));
        EXPECT_TRUE(lastEnd.Stopped());
        EXPECT_EQ(std::memcmp(before.get(), &document.Project(), sizeof(TProject)), 0);
        EXPECT_EQ(document.DocumentName, name);
        EXPECT_TRUE(document.Modified);
        EXPECT_EQ(FileBytes("report.pdf"), "the report of last week");
        EXPECT_TRUE(QDir(CacheFolder()).entryList({"*.velkor-save-*"}).isEmpty());
    }

    const QString site = CacheFolder() + "/Site.xlsx";
    ASSERT_TRUE(QFile::copy(calculator, site));
    const TResult<TWorkbookImport> whole = Finish<TWorkbookImport>(
        [&](auto follow) { return session.ImportWorkbook(site, {}, follow); });
    EXPECT_TRUE(whole.Ok());
    EXPECT_TRUE(IsLocked(document.Project()));
    EXPECT_EQ(document.DocumentName, CacheFolder() + "/Site.proj");
}

}  // namespace
}  // namespace velkor::test
