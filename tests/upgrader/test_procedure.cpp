// The upgrade procedure against velkor-sim, and the bundled script's content.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "sim/EmulatorDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"
#include "tests/upgrader/ScriptFixture.h"
#include "upgrader/BundledScript.h"
#include "upgrader/LinkSink.h"
#include "upgrader/UpgradeProcedure.h"

namespace velkor::upgrade::test {
namespace {

using velkor::test::DeviceEnvironment;
using velkor::test::SimProcess;

// One byte with the number of makers, followed by one byte per maker with the number of its
// valves.
constexpr std::uint32_t ValveTable = 0x158600;
// Fixed fields of 16 bytes, one per maker. The distance to ValveRecords is 0x200 bytes, room for
// 32 names.
constexpr std::uint32_t MakerNames = 0x158640;
constexpr std::uint32_t ValveRecords = 0x158840;
// Length of one record. These tests read the valve name at bytes 0 to 15, a longer text at 16 to
// 47, the kind at 48 and two floats at 50 and 54.
constexpr std::size_t ValveSize = 126;

// A file that cannot be opened gives an empty vector rather than an error.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads the simulator's own counter from its state directory. If the file is absent, the
// extraction leaves count at 0, so that reads as "not programmed".
int ProgramCount(const SimProcess& sim) {
    std::ifstream in(sim.StateDir() / "program_count");
    int count = 0;
    in >> count;
    return count;
}

// The pattern is a regular expression, so special characters need escaping. It counts matches, not
// log lines.
int CountInLog(const SimProcess& sim, const QString& pattern) {
    return static_cast<int>(QString::fromStdString(sim.Log()).count(QRegularExpression(pattern)));
}

// The host of a run: keeps the step texts and the progress it was shown.
class RecordingHost : public TOperationHost {
  public:
    QStringList Steps;
    QList<int> Bar;
    QStringList ProgressTexts;
    // Counts how often the procedure let the host handle its events.
    int Turns = 0;
    // Returned unchanged at every query, so a test that sets it before Run has the stop pending
    // from the very first check.
    bool Stop = false;

    // Progress texts are kept apart so that Steps holds just the step messages, which tests
    // compare as a complete list, including the empty text that clears the status at the end.
    void ShowStatus(const QString& text, StatusKind kind) override {
        (kind == StatusKind::Progress ? ProgressTexts : Steps) << text;
    }
    void ShowProgress(int percent) override { Bar << percent; }
    void ProcessEvents() override { ++Turns; }
    bool StopRequested() const override { return Stop; }
};

// Runs the procedure on a script and keeps what it showed.
struct Outcome {
    UpgradeResult result;
    QStringList statuses;
    QList<int> bar;
};

// Leaves MakeDriver alone, so the instrument is the one the test's DeviceEnvironment names; that
// object must exist before this call. The outcome is copied out because the host ends with the
// function.
Outcome Upgrade(QIODevice& script) {
    RecordingHost host;
    TUpgradeProcedure procedure(script, host);
    const UpgradeResult result = procedure.Run();
    return {result, host.Steps, host.Bar};
}

// The script object owns the bytes and the buffer, and has to live until the run is over, since
// the procedure reads through a reference.
Outcome Upgrade(const QByteArray& text) {
    MemoryScript script(text);
    return Upgrade(script.Device());
}

// Cuts a fixed-width field at its first zero byte. A field filled to its full width has none; find
// then returns npos and the whole width is kept. The caller must make sure that the field lies
// within the flash.
std::string Text(const Bytes& flash, std::size_t at, std::size_t width) {
    std::string text(flash.begin() + at, flash.begin() + at + width);
    return text.substr(0, text.find('\0'));
}

TEST(UpgradeAgainstSimulator, BundledScriptIsWrittenVerifiedAndProgrammed) {
    SimProcess sim;
    DeviceEnvironment device("sim:" + sim.SocketPath());
    const auto script = OpenBundledScript();
    ASSERT_TRUE(script);
    const Outcome outcome = Upgrade(*script);
    ASSERT_TRUE(outcome.result.succeeded())
        << TerminalMessage(outcome.result.failure).toStdString();
    EXPECT_TRUE(outcome.result.programmed);
    EXPECT_EQ(ProgramCount(sim), 1);
    // value(0) yields an empty string for an empty list, so a run without any status fails the
    // comparison instead of aborting.
    EXPECT_EQ(outcome.statuses.value(0), procedure_text::Connecting);
    EXPECT_EQ(outcome.statuses.last(), QString());
    // Both passes showed their progress, ending with the verification.
    ASSERT_FALSE(outcome.bar.isEmpty());
    EXPECT_LT(outcome.bar.first(), 50);
    EXPECT_GE(outcome.bar.last(), 99);

    // What Velkordesk later reads: 15 makers, 630 valves, readable names.
    const Bytes flash = ReadFile(sim.StateDir() / "flash.bin");
    ASSERT_EQ(flash[ValveTable], 15);
    int valves = 0;
    for (int m = 0; m < 15; ++m) {
        // Byte 0 of the table is the maker count, so the valve count of maker m is at offset 1 +
        // m.
        valves += flash[ValveTable + 1 + m];
        EXPECT_FALSE(Text(flash, MakerNames + 16 * m, 16).empty()) << m;
    }
    EXPECT_EQ(valves, 630);
    EXPECT_EQ(Text(flash, ValveRecords, 16), "BR-S DN10");
    EXPECT_EQ(Text(flash, ValveRecords + ValveSize, 16), "BR-S DN15");
    // The literal is split on purpose: a hex escape swallows every hex digit after it, so
    // "\x10BR-S" would take the B as part of the number.
    EXPECT_EQ(Text(flash, ValveRecords + 16, 32),
              "Brenvald\x10"
              "BR-S DN10");
    // Valves count from 0, so number 630 has index 629 and starts at 0x16BDD6.
    const std::size_t last = ValveRecords + ValveSize * 629;
    EXPECT_FALSE(Text(flash, last, 16).empty());
    EXPECT_EQ(flash[last + ValveSize], 0xFF);  // nothing beyond valve 630
}

// The first two blocks verify, since 00 00 and 11 are really in the flash. The last one expects FF
// FF but reads 00 00, because writing can clear bits and not set them. The script asks for
// programming, so a count of 0 shows that programming waits for the whole verification.
TEST(UpgradeAgainstSimulator, DifferenceInTheLastBlockFailsWithoutProgramming) {
    SimProcess sim;
    DeviceEnvironment device("sim:" + sim.SocketPath());
    // The second write lands on the first without an erase: NOR flash keeps 00.
    const Outcome outcome =
        Upgrade("$firmwaretoprogram\n$erase 2\n#0x20000\n00 00\n#0x20010\n11\n#0x20000\nFF FF\n");
    EXPECT_FALSE(outcome.result.succeeded());
    EXPECT_EQ(outcome.result.failure.Code, UpgradeFailureCode::Script);
    EXPECT_EQ(outcome.result.failure.Detail, script_text::Verification);
    EXPECT_EQ(ProgramCount(sim), 0);
    EXPECT_EQ(outcome.statuses.last(), QString());
}

// The three runs build on each other in one simulator. After 0F, writing F0 leaves 0F & F0 = 00,
// which differs from the script; after an erase the byte is FF, and FF & F0 gives F0 as wanted.
TEST(UpgradeAgainstSimulator, RewritingWithoutAnEraseFailsVerification) {
    SimProcess sim;
    DeviceEnvironment device("sim:" + sim.SocketPath());
    ASSERT_TRUE(Upgrade("#0x20000\n0F\n").result.succeeded());
    EXPECT_EQ(Upgrade("#0x20000\nF0\n").result.failure.Detail, script_text::Verification);
    EXPECT_TRUE(Upgrade("$erase 2\n#0x20000\nF0\n").result.succeeded());
}

TEST(UpgradeAgainstSimulator, ScriptWithoutFirmwareDirectiveSendsNoProgramming) {
    SimProcess sim;
    DeviceEnvironment device("sim:" + sim.SocketPath());
    const Outcome outcome = Upgrade("$erase 2\n#0x20000\n01 02 03\n");
    EXPECT_TRUE(outcome.result.succeeded());
    // Success and programming are separate results: data can be written and verified without the
    // programming command being sent.
    EXPECT_FALSE(outcome.result.programmed);
    EXPECT_EQ(ProgramCount(sim), 0);
}

TEST(UpgradeAgainstSimulator, NoSimulatorFailsAndLeavesAnEmptyStatus) {
    velkor::test::TempDir dir;
    // The directory is new and holds no such socket, so the connection fails before the first
    // "Connecting" step. That is why the status list has just the closing empty text and the bar
    // never moves.
    DeviceEnvironment device("sim:" + (dir.Path() / "nobody.sock").string());
    const Outcome outcome = Upgrade("#0\n41\n");
    EXPECT_FALSE(outcome.result.succeeded());
    EXPECT_EQ(outcome.result.failure.Code, UpgradeFailureCode::NotConnected);
    EXPECT_EQ(outcome.result.failure.Detail, procedure_text::NotConnected);
    EXPECT_EQ(outcome.statuses, QStringList{QString()});
    EXPECT_TRUE(outcome.bar.isEmpty());
}

TEST(UpgradeAgainstSimulator, SilentInstrumentGetsThreeConnectionAttempts) {
    // Here the link opens but requests go unanswered, which is a different failure from having no
    // simulator at all. Each of the three attempts shows its step and leaves one fault in the log,
    // so an attempt costs one request.
    SimProcess sim({"--no-reply"});
    DeviceEnvironment device("sim:" + sim.SocketPath());
    const Outcome outcome = Upgrade("#0\n41\n");
    EXPECT_EQ(outcome.result.failure.Code, UpgradeFailureCode::NotFound);
    EXPECT_EQ(outcome.result.failure.Detail, procedure_text::NotFound);
    EXPECT_EQ(outcome.statuses, (QStringList{procedure_text::Connecting, procedure_text::Connecting,
                                             procedure_text::Connecting, QString()}));
    EXPECT_EQ(CountInLog(sim, "fault: no reply"), 3);
}

// An instrument unplugged after the erase: the link's own words say why, and
// the firmware left behind is incomplete.
TEST(UpgradeAgainstSimulator, InstrumentVanishingDuringThePassesFailsWithTheLinksCause) {
    SimProcess sim({"--vanish-after", "20"});
    DeviceEnvironment device("sim:" + sim.SocketPath());
    // The long data line keeps the run busy past the point where the simulator disappears. The
    // programming directive is included so that programmed being false says something.
    const Outcome outcome = Upgrade("$firmwaretoprogram\n$erase 2\n#0x20000\n" + HexData(3000));
    const TFailure& failure = outcome.result.failure;
    EXPECT_EQ(failure.Code, UpgradeFailureCode::Link);
    EXPECT_TRUE(failure.Detail.startsWith("Device not reply")) << failure.Detail.toStdString();
    EXPECT_EQ(TerminalMessage(failure), "Upgrade failed (" + failure.Detail + ")");
    // Tells the caller that the instrument was already altered when the link failed, which a plain
    // failure would not reveal.
    EXPECT_TRUE(outcome.result.flashChanged);
    EXPECT_FALSE(outcome.result.programmed);
    EXPECT_FALSE(outcome.result.stopped);
}

TEST(UpgradeAgainstSimulator, StopRequestEndsTheRunAtABlockBoundary) {
    SimProcess sim;
    DeviceEnvironment device("sim:" + sim.SocketPath());
    MemoryScript script("$firmwaretoprogram\n$erase 2\n#0x20000\n" + HexData(5000));
    RecordingHost host;
    host.Stop = true;
    TUpgradeProcedure procedure(script.Device(), host);
    const UpgradeResult result = procedure.Run();
    // A stopped run is a third outcome beside success and failure: succeeded() is false, yet no
    // failure is recorded. Callers must look at stopped before they report an error.
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.failure.Failed()) << "a stop is no failure";
    EXPECT_EQ(ProgramCount(sim), 0);
}

// Passes frames to an in-process instrument and notes each request's command
// and how long its reply was awaited (the sum of the read limits). An erase
// is answered only after 2 s, as the instrument does: a link that gave up
// at the usual 250 ms would fail it.
class WatchingDriver : public sim::TEmulatorDriver {
  public:
    static constexpr int EraseMs = 2000;

    // The list is held by reference and receives entries from inside the procedure, so it has to
    // outlive the driver.
    WatchingDriver(sim::TEmulator& emulator, std::vector<std::pair<int, int>>& seen)
        : TEmulatorDriver(emulator), seen_(seen) {}
    bool Write(DriverHandle handle, const std::uint8_t* block, std::uint16_t timeoutMs) override {
        // Each write begins a new request, so the command is noted and the waiting time starts
        // again from zero.
        command_ = block[frame::Command];
        waited_ = 0;
        return TEmulatorDriver::Write(handle, block, timeoutMs);
    }
    bool Read(DriverHandle handle, std::uint8_t* block, std::uint32_t& bytesRead,
              std::uint16_t timeoutMs) override {
        // Adds up the limits passed in, not time that has gone by. Nothing sleeps, so the test
        // covers a two-second erase without taking two seconds.
        waited_ += timeoutMs;
        // The comparison includes the limit itself: with 50 ms slices, 40 reads add up to 2000 and
        // are still refused, and the 41st brings 2050 and gets the reply.
        if (command_ == command::EraseFlashBlock && waited_ <= EraseMs) return false;
        const bool replied = TEmulatorDriver::Read(handle, block, bytesRead, timeoutMs);
        // Just answered requests are listed; one that times out leaves no entry.
        if (replied) seen_.push_back({command_, waited_});
        return replied;
    }

  private:
    std::vector<std::pair<int, int>>& seen_;
    int command_ = 0;
    int waited_ = 0;
};

TEST(UpgradeExchanges, PingTwoLongEraseWritesReadsThenProgramming) {
    sim::TEmulator emulator;
    std::vector<std::pair<int, int>> seen;
    MemoryScript script("$firmwaretoprogram\n$erase 2\n#0x20000\n41\n");
    RecordingHost host;
    TUpgradeProcedure procedure(script.Device(), host);
    // Replaces the configured device with the in-process emulator. A driver created anew still
    // shares the same emulator and the same list, so the record covers the whole run.
    procedure.MakeDriver = [&] { return std::make_unique<WatchingDriver>(emulator, seen); };
    ASSERT_TRUE(procedure.Run().succeeded());
    // Answers come within the first 50 ms slice; the erase after 2 s, in
    // slices with the host's turns between them.
    const std::vector<std::pair<int, int>> expected = {
        {2, 50}, {10, WatchingDriver::EraseMs + 50}, {22, 50}, {21, 50}, {200, 50}};
    // Each pair is a command and the time waited for it. The order is part of the check: nothing
    // comes before the ping, writing is finished before reading back starts, and the last command
    // goes out after the read has matched.
    EXPECT_EQ(seen, expected);
    // A lower bound, since other steps may give the host turns as well. With 50 ms slices the
    // erase alone accounts for 40.
    EXPECT_GE(host.Turns, WatchingDriver::EraseMs / TFix64::WaitSliceMs);
}

// The writing pass erases as it goes; a script is parsed whole before
// anything goes to the instrument, so a fault on its last line erases nothing.
TEST(UpgradeExchanges, ScriptFaultOnTheLastLineSendsNothing) {
    const QByteArray start = "$firmwaretoprogram\n$erase 2\n#0x20000\n41 42 43\n";
    // Each last line breaks in its own way: hex digits in lower case, text stuck to an address, a
    // fill value that is no number, and a string still open when the input ends.
    const struct {
        const char* lastLine;
        const char* failure;
    } cases[] = {
        {"ff\n", script_text::InputNumber},
        {"#0x30000;address\n", script_text::NumberFormat},
        {"$fill 3 zz\n", script_text::NumberFormat},
        {"$const cstr16 N=\"not closed", script_text::UnexpectedEnd},
    };
    const Bytes before{0x00, 0x11, 0x22};
    for (const auto& c : cases) {
        sim::TEmulator emulator;
        // Puts known bytes at the address the script would erase and write. They go straight into
        // the flash and do not count as an exchange. An erase would leave FF there and a write 41,
        // so either would show in the comparison below.
        emulator.Flash().Write(0x20000, before);
        std::vector<std::pair<int, int>> seen;
        MemoryScript script(start + c.lastLine);
        RecordingHost host;
        TUpgradeProcedure procedure(script.Device(), host);
        procedure.MakeDriver = [&] { return std::make_unique<WatchingDriver>(emulator, seen); };
        const UpgradeResult result = procedure.Run();
        EXPECT_FALSE(result.succeeded()) << c.lastLine;
        EXPECT_EQ(result.failure.Code, UpgradeFailureCode::Script) << c.lastLine;
        EXPECT_EQ(result.failure.Detail, c.failure) << c.lastLine;
        EXPECT_FALSE(result.programmed);
        EXPECT_TRUE(seen.empty()) << c.lastLine << ": " << seen.size() << " exchanges";
        // Backs up the check above: the driver's list leaves out unanswered requests, while this
        // count is kept by the emulator itself.
        EXPECT_EQ(emulator.ExchangeCount(), 0u) << c.lastLine;
        Bytes flash(before.size());
        emulator.Flash().Read(0x20000, flash);
        EXPECT_EQ(flash, before) << c.lastLine;
    }
}

// The script is valid and the stop is pending from the start. Without any exchange, not even the
// ping, the stop must have been noticed while the script was still being checked.
TEST(UpgradeExchanges, CloseDuringTheScriptCheckStopsBeforeTheInstrument) {
    sim::TEmulator emulator;
    MemoryScript script("$erase 2\n#0x20000\n" + HexData(3000));
    RecordingHost host;
    host.Stop = true;
    TUpgradeProcedure procedure(script.Device(), host);
    procedure.MakeDriver = [&] { return std::make_unique<sim::TEmulatorDriver>(emulator); };
    const UpgradeResult result = procedure.Run();
    EXPECT_TRUE(result.stopped && !result.failure.Failed());
    EXPECT_EQ(emulator.ExchangeCount(), 0u);
}

TEST(UpgradeExchanges, TimeLimitIsRestoredAfterAFailedErase) {
    sim::TEmulator emulator;
    std::vector<std::pair<int, int>> seen;
    TFix64 link(command::PingFlash);
    link.LoadDriver(std::make_unique<WatchingDriver>(emulator, seen));
    ASSERT_TRUE(link.Open(0));
    // Set after Open has succeeded, so that the erase is the request that fails.
    emulator.Faults.noReply = true;
    TLinkSink sink(link);
    EXPECT_THROW(sink.Erase(3), LinkError);
    // The erase waits longer than the usual 250 ms. The old limit has to return when the erase
    // throws too, or later requests on this link would keep the long wait.
    EXPECT_EQ(link.Timeout, 250);
}

TEST(SimulatorApplyScript, WritesTheBundledScriptThatThenVerifies) {
    // The simulator fills its own flash from the script. The test then runs just the verifying
    // pass over the link, so the simulator's way of applying a script is checked against the
    // upgrader's reading of it.
    SimProcess sim({"--apply-script", "bundled"});
    TFix64 link(command::PingFlash);
    // Must come before LoadDriver(), which is called without a driver and so takes the device from
    // the environment.
    DeviceEnvironment device("sim:" + sim.SocketPath());
    ASSERT_TRUE(link.LoadDriver());
    ASSERT_TRUE(link.Open(0));
    TLinkSink sink(link);
    const auto script = OpenBundledScript();
    TUpgradeScript pass(*script, sink);
    EXPECT_NO_THROW(pass.ScriptPass(PassMode::Verifying));
    link.Close(0);
}

TEST(CommandLineFlash, ExitStatusTellsSuccessFromFailure) {
    QProcess velkor;
    SimProcess sim;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Goes into the child's environment alone and stays set on the QProcess, so the second start
    // below uses the same address.
    environment.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + sim.SocketPath()));
    velkor.setProcessEnvironment(environment);
    velkor.start(VELKOR_CLI, {"flash"});
    // Two minutes, because the whole bundled script is written and read back; waitForFinished
    // would otherwise give up after 30 seconds.
    ASSERT_TRUE(velkor.waitForFinished(120000));
    EXPECT_EQ(velkor.exitCode(), 0) << velkor.readAllStandardError().toStdString();
    EXPECT_EQ(ProgramCount(sim), 1);

    // With the simulator gone, the same command must now fail, giving exit status 1 and the
    // message on standard error.
    sim.Stop();
    velkor.start(VELKOR_CLI, {"flash"});
    ASSERT_TRUE(velkor.waitForFinished(120000));
    EXPECT_EQ(velkor.exitCode(), 1);
    EXPECT_TRUE(velkor.readAllStandardError().contains("Upgrade failed"));
}

TEST(CommandLineFlash, ScriptWithAFaultLeavesTheInstrumentUntouched) {
    SimProcess sim;
    velkor::test::TempDir dir;
    // Writes the text to a file, runs the command-line tool on it and returns the exit status with
    // the error output. The checks inside are EXPECT because ASSERT needs a function that returns
    // nothing.
    const auto run = [&](const QByteArray& text) {
        const QString path = QString::fromStdString((dir / "script.txt").string());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        // Closing flushes the buffered text, so the child process finds the complete script.
        file.close();
        QProcess velkor;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELKOR_DEVICE", QString::fromStdString("sim:" + sim.SocketPath()));
        velkor.setProcessEnvironment(environment);
        velkor.start(VELKOR_CLI, {"flash", "--script", path});
        EXPECT_TRUE(velkor.waitForFinished(120000));
        return std::make_pair(velkor.exitCode(), QString::fromUtf8(velkor.readAllStandardError()));
    };
    ASSERT_EQ(run("$erase 2\n#0x20000\n41 42\n").first, 0);
    // Baseline taken after the good run. Had the faulty script caused a single answered request,
    // even a ping, the later count would be higher.
    const int exchanges = CountInLog(sim, "-> reply");

    const auto [exitCode, errors] = run("$erase 2\n#0x20000\n43\nff\n");
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(errors.contains("Upgrade failed (Input number error)")) << errors.toStdString();
    EXPECT_EQ(CountInLog(sim, "-> reply"), exchanges);
    const Bytes flash = ReadFile(sim.StateDir() / "flash.bin");
    // Guards the range taken below, which would otherwise run past the end of a short or missing
    // file.
    ASSERT_GT(flash.size(), 0x20002u);
    EXPECT_EQ(Bytes(flash.begin() + 0x20000, flash.begin() + 0x20002), (Bytes{0x41, 0x42}));
}

// The bundled script's arrangement, seen through a recording sink.
class BundledScript : public ::testing::Test {
  protected:
    // Runs the writing pass once for each test, into memory and without an instrument. If the
    // script does not open, the fatal assertion makes GoogleTest skip the test body, so the tests
    // can rely on a finished pass.
    void SetUp() override {
        script_ = OpenBundledScript();
        ASSERT_TRUE(script_);
        pass_ = std::make_unique<TUpgradeScript>(*script_, sink_);
        pass_->ScriptPass(PassMode::Writing);
    }
    // Bytes the script never wrote read as 0xFF, like erased flash. A real 0xFF in the data
    // therefore looks the same as a gap.
    Bytes At(std::uint32_t address, std::size_t length) const {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) {
            const auto it = sink_.memory.find(address + static_cast<std::uint32_t>(i));
            bytes.push_back(it == sink_.memory.end() ? 0xFF : it->second);
        }
        return bytes;
    }

    std::unique_ptr<QFile> script_;
    RecordingSink sink_;
    // Refers to the script and the sink, and is declared last so that it is destroyed before them.
    std::unique_ptr<TUpgradeScript> pass_;
};

TEST_F(BundledScript, ErasesEveryRegionButTheRecords) {
    std::set<int> erased;
    for (const auto& e : sink_.events)
        if (e.kind == SinkEvent::Kind::Erase) erased.insert(e.number);
    // The comparison is exact in both directions. Blocks 1, 2 and 24 to 28 are missing from the
    // set, so a script that began to erase one of them would fail here, as would one that forgot a
    // listed block. Order and repeats do not matter in a set.
    std::set<int> expected = {0, 3, 4, 5, 6, 7, 29, 30, 31};
    for (int block = 8; block <= 23; ++block) expected.insert(block);
    EXPECT_EQ(erased, expected);
    EXPECT_TRUE(pass_->FirmwareToProgram);
}

// The firmware's count word is 127922 / 192 = 666, plus 1 = 667 or 0x029B, stored low byte first
// as 9B 02.
TEST_F(BundledScript, RegionsLieWhereTheInstrumentLooks) {
    // Firmware: count word (length / 192 + 1), then the image, 127,922 bytes in all.
    EXPECT_EQ(At(0x1D0000, 2), (Bytes{0x9B, 0x02}));
    // Offset 127921 is the last byte of the region and 127922 the first one after it. The pair
    // pins the length, as long as the image does not itself end in FF.
    EXPECT_NE(At(0x1D0000 + 127921, 1), Bytes{0xFF});
    EXPECT_EQ(At(0x1D0000 + 127922, 1), Bytes{0xFF});
    // Fonts every 8800 bytes, each with its 8-byte header.
    for (std::uint8_t font = 0; font < 7; ++font) {
        // Font 6 starts at 52800, so the seven slots of 8800 bytes end at 61600, short of the
        // icons at 0x30000.
        const Bytes header = At(8800u * font, 8);
        EXPECT_EQ(header[1], font);
        EXPECT_EQ(header[2], 32);
        EXPECT_GT(header[7], 0);
    }
    // Icons and valve pictures are bitmap files.
    EXPECT_EQ(At(0x30000, 2), (Bytes{'B', 'M'}));
    EXPECT_EQ(At(0x80000, 2), (Bytes{'B', 'M'}));
    // English bank: text 1, the alphabet and the first unit name.
    const std::uint32_t english = 0x40000 + 0x4000 * 3;
    // Banks are 0x4000 bytes apart, which puts bank 3 at 0x4C000. The offsets checked here, up to
    // 0x3D60, stay inside the bank.
    EXPECT_EQ(At(english + 32, 12),
              (Bytes{'M', 'e', 'a', 's', 'u', 'r', 'e', 'm', 'e', 'n', 't', 0}));
    EXPECT_EQ(At(english + 0x2580, 3), (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(At(english + 0x3D60, 4), (Bytes{'l', '/', 'h', 0}));
    // Russian bank in Windows-1251: "Измерение".
    const std::uint32_t russian = 0x40000 + 0x4000 * 11;
    // The first three letters are enough to tell the encoding: in UTF-8 each of them would take
    // two bytes.
    EXPECT_EQ(At(russian + 32, 3), (Bytes{0xC8, 0xE7, 0xEC}));
}

TEST_F(BundledScript, ValveSeriesRunFromDn10UpwardWithMixedPresetting) {
    std::set<int> kinds;
    bool withPresetting = false;
    bool withoutPresetting = false;
    std::string previousSeries;
    for (std::uint32_t i = 0; i < 630; ++i) {
        const Bytes record = At(ValveRecords + ValveSize * i, ValveSize);
        const std::string name(record.begin(), record.begin() + 16);
        const std::string trimmed = name.substr(0, name.find('\0'));
        // Everything before the last " DN", so "BR-S DN10" and "BR-S DN15" both give "BR-S". The
        // last occurrence is used so that an earlier " DN" in a series name would not cut it
        // short.
        const std::string series = trimmed.substr(0, trimmed.rfind(" DN"));
        // A new series is recognised by its name differing from the record before. The previous
        // name starts empty, so the very first record is checked as well.
        if (series != previousSeries) {
            EXPECT_TRUE(trimmed.ends_with(" DN10")) << trimmed;
        }
        previousSeries = series;
        const int typ = record[48];
        kinds.insert(typ);
        // Kinds 2, 3, 7, 9, 14 and all from 17 up have no presetting; for them the two floats are
        // read but not compared.
        const bool presetting =
            !(typ == 2 || typ == 3 || typ == 7 || typ == 9 || typ == 14 || typ >= 17);
        float low = 0, high = 0;
        // Copied byte by byte because offsets 50 and 54 need not be aligned for a float. The bytes
        // are taken in the byte order of the machine that runs the test.
        std::memcpy(&low, record.data() + 50, 4);
        std::memcpy(&high, record.data() + 54, 4);
        if (presetting) {
            EXPECT_LT(low, high) << trimmed;
        }
        (presetting ? withPresetting : withoutPresetting) = true;
    }
    // Without these two the loop could pass without proving much: if no record had a presetting,
    // the comparison of low and high would never have run.
    EXPECT_TRUE(withPresetting);
    EXPECT_TRUE(withoutPresetting);
    EXPECT_GE(kinds.size(), 15u);
}

}  // namespace
}  // namespace velkor::upgrade::test
