// velkor-sim: the Velkor 10 simulator behind a Unix socket.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "BundledScript.h"
#include "DemoSeed.h"
#include "Emulator.h"
#include "SimServer.h"
#include "UpgradeScript.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

const char* const Usage = R"(Usage: velkor-sim --socket PATH --state DIR [options]

Simulates a Velkor 10 instrument for Velkordesk, Velkorflash and velkor.
Point them at it with VELKOR_DEVICE=sim:PATH.

  --socket PATH        Unix socket to listen on (created with mode 0600)
  --state DIR          folder holding eeprom.bin and flash.bin (created erased)
  --address N          own slave address, 0..255 (default 1)
  --log FILE           one line per exchange ("-" for standard error)
  --apply-script FILE  before serving, run the writing pass of an upgrade script
                       straight into flash ("bundled": the one velkorflash carries)
  --seed-demo          before serving, write a demo configuration block, project
                       and measurement records (valves named from the database
                       in flash)
  --help               this text

Faults, for tests:
  --no-reply           never answer
  --bad-check          answer with a wrong check byte
  --wrong-command      answer with a wrong command number
  --wrong-master       answer to a wrong master address
  --delay MS           wait MS milliseconds before each answer
  --vanish-after N     close the connection after N exchanges, as an unplugged instrument
  --usb-pacing         about 1 ms per exchange, as full-speed USB
)";

struct Options {
    std::string socket;
    std::string state;
    std::string log;
    int address = 1;
    bool seedDemo = false;
    std::optional<std::string> applyScript;
    velkor::sim::FaultPlan faults;
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "velkor-sim: " << message << "\n";
    std::exit(2);
}

long NumberArgument(const std::string& option, const char* text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high)
        Fail(option + " needs a whole number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return value;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            std::exit(0);
        } else if (arg == "--socket")
            o.socket = value();
        else if (arg == "--state")
            o.state = value();
        else if (arg == "--log")
            o.log = value();
        else if (arg == "--seed-demo")
            o.seedDemo = true;
        else if (arg == "--apply-script")
            o.applyScript = value();
        else if (arg == "--address")
            o.address = int(NumberArgument(arg, value(), 0, 255));
        else if (arg == "--no-reply")
            o.faults.noReply = true;
        else if (arg == "--bad-check")
            o.faults.badCheck = true;
        else if (arg == "--wrong-command")
            o.faults.wrongCommand = true;
        else if (arg == "--wrong-master")
            o.faults.wrongMaster = true;
        else if (arg == "--delay")
            o.faults.delayMs = int(NumberArgument(arg, value(), 0, 60000));
        else if (arg == "--vanish-after")
            o.faults.vanishAfter = NumberArgument(arg, value(), 0, 1L << 40);
        else if (arg == "--usb-pacing")
            o.faults.usbPacing = true;
        else
            Fail("unknown option " + arg + " (see --help)");
    }
    if (o.socket.empty() || o.state.empty()) Fail("--socket and --state are required (see --help)");
    return o;
}

// An upgrade script's blocks stored straight into the simulated flash, with
// the instrument's own rules (erase per block, writes can only clear bits).
class FlashSink : public velkor::upgrade::TScriptSink {
  public:
    explicit FlashSink(velkor::sim::TEmulator& emulator) : emulator_(emulator) {}
    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override {
        emulator_.Flash().Write(address, data, /*andWithOld=*/true);
    }
    void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) override {
        emulator_.Flash().Read(address, out);
    }
    void Erase(std::uint8_t number) override { emulator_.EraseFlashBlock(number); }

  private:
    velkor::sim::TEmulator& emulator_;
};

void ApplyScript(const std::string& path, velkor::sim::TEmulator& emulator, std::ostream& log) {
    const auto script =
        velkor::upgrade::OpenScript(path == "bundled" ? QString() : QString::fromStdString(path));
    if (!script) Fail("cannot open the upgrade script " + path);
    FlashSink sink(emulator);
    velkor::upgrade::TUpgradeScript pass(*script, sink);
    try {
        pass.ScriptPass(velkor::upgrade::PassMode::Writing);
    } catch (const velkor::upgrade::ScriptError& e) {
        Fail("upgrade script " + path + ": " + e.what());
    }
    log << "upgrade script applied: " << path << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);

    std::ofstream logFile;
    std::ostream* log = nullptr;
    if (options.log == "-")
        log = &std::cerr;
    else if (!options.log.empty()) {
        logFile.open(options.log, std::ios::app);
        if (!logFile) Fail("cannot write the log " + options.log);
        log = &logFile;
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        velkor::sim::TEmulator emulator(options.state);
        emulator.OwnAddress = static_cast<std::uint8_t>(options.address);
        emulator.Faults = options.faults;
        if (log) emulator.Log = [log](const std::string& line) { *log << line << std::endl; };
        if (options.applyScript)
            ApplyScript(*options.applyScript, emulator, log ? *log : std::cerr);
        if (options.seedDemo) {
            const velkor::sim::DemoSummary demo = velkor::sim::SeedDemo(emulator);
            (log ? *log : std::cerr)
                << "demo seeded: " << demo.branches << " branches, " << demo.records
                << " records of " << demo.samples << " samples, " << demo.valvesInFlash
                << " valves in the database" << std::endl;
        }
        velkor::sim::TSimServer server(options.socket, emulator);
        if (log) *log << "listening on " << options.socket << std::endl;
        server.Run(stopRequested);
        if (log) *log << "stopped" << std::endl;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return 0;
}
