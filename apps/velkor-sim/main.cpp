// velkor-sim: the Velkor 10 simulator behind a Unix socket.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "sim/DemoSeed.h"
#include "sim/Emulator.h"
#include "sim/ScriptFlash.h"
#include "sim/SimServer.h"

namespace {

// Set by OnSignal and handed to TSimServer::Run. It is atomic because the handler can run in the
// middle of other code. Nothing in main clears it, so a signal that arrives while the script or
// the demo is being written is still on record when Run starts.
std::atomic<bool> stopRequested{false};

// Only stores the flag: stream output or std::exit are not allowed in a signal handler.
void OnSignal(int) { stopRequested = true; }

const char* const Description =
    R"(Simulates a Velkor 10 instrument for Velkordesk, Velkorflash and velkor.
Point them at it with VELKOR_DEVICE=sim:PATH. --socket and --state are required.
Options marked "fault" are for tests.)";

// Filled by Parse; the initial values hold for options that are not given. An empty log means no
// logging.
struct Options {
    std::string socket;
    std::string state;
    std::string log;
    int address = 1;
    bool seedDemo = false;
    std::optional<std::string> applyScript;
    velkor::sim::FaultPlan faults;
};

// Ends with status 2 through std::exit, which does not destroy the local objects of the functions
// still running.
[[noreturn]] void Fail(const QString& message) {
    std::cerr << "velkor-sim: " << message.toStdString() << "\n";
    std::exit(2);
}

// A value option's text as a whole number within [low, high].
qint64 NumberArgument(const QCommandLineParser& parser, const QString& option, qint64 low,
                      qint64 high) {
    // toLongLong clears ok for empty text, trailing characters and overflow, so "5x" and
    // "--address=" fail here, while "256" for the address parses and then fails the range test.
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < low || value > high)
        Fail(QString("--%1 needs a whole number from %2 to %3").arg(option).arg(low).arg(high));
    return value;
}

Options Parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    const QCommandLineOption help({"h", "help"}, "this text");
    parser.addOption(help);
    // The value name makes the parser demand an argument; options added through flag below take
    // none.
    const auto valued = [&](const char* name, const char* help, const char* value) {
        parser.addOption(QCommandLineOption(name, help, value));
    };
    const auto flag = [&](const char* name, const char* help) {
        parser.addOption(QCommandLineOption(name, help));
    };
    valued("socket", "Unix socket to listen on (created with mode 0600)", "PATH");
    valued("state", "folder holding eeprom.bin and flash.bin (created erased)", "DIR");
    valued("address",
           "own slave address, 0..255 (default 1); requests for any other address "
           "are answered from it too",
           "N");
    valued("log", "one line per exchange (\"-\" for standard error)", "FILE");
    valued("apply-script",
           "before serving, run the writing pass of an upgrade script straight "
           "into flash (\"bundled\": the one velkorflash carries)",
           "FILE");
    flag("seed-demo",
         "before serving, write a demo configuration block, project and measurement "
         "records (valves named from the database in flash)");
    flag("no-reply", "fault: never answer");
    flag("bad-check", "fault: answer with a wrong check byte");
    flag("wrong-command", "fault: answer with a wrong command number");
    flag("wrong-master", "fault: answer to a wrong master address");
    valued("delay", "fault: wait MS milliseconds before each answer", "MS");
    valued("vanish-after",
           "fault: after N exchanges the socket goes, as an unplugged instrument, "
           "until the simulator is restarted",
           "N");
    valued("return-after",
           "fault: with --vanish-after, plugged in again MS milliseconds after "
           "vanishing, then serving without the fault",
           "MS");
    flag("usb-pacing", "fault: about 1 ms per exchange, as full-speed USB");

    // parse, unlike process, only reports errors, so they leave through Fail with this program's
    // prefix and status. An unknown option is reported even when --help is also given.
    if (!parser.parse(arguments)) Fail(parser.errorText() + " (see --help)");
    // Comes before the check for required options, so that --help works alone.
    if (parser.isSet(help)) {
        std::cout << parser.helpText().toStdString();
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty())
        Fail("unexpected argument " + parser.positionalArguments().front() + " (see --help)");

    Options o;
    o.socket = parser.value("socket").toStdString();
    o.state = parser.value("state").toStdString();
    o.log = parser.value("log").toStdString();
    o.seedDemo = parser.isSet("seed-demo");
    // The options below that carry a number are also read only when set: the value of an absent
    // one is empty text, which NumberArgument would refuse.
    if (parser.isSet("apply-script")) o.applyScript = parser.value("apply-script").toStdString();
    if (parser.isSet("address")) o.address = int(NumberArgument(parser, "address", 0, 255));
    o.faults.noReply = parser.isSet("no-reply");
    o.faults.badCheck = parser.isSet("bad-check");
    o.faults.wrongCommand = parser.isSet("wrong-command");
    o.faults.wrongMaster = parser.isSet("wrong-master");
    if (parser.isSet("delay")) o.faults.delayMs = int(NumberArgument(parser, "delay", 0, 60000));
    if (parser.isSet("vanish-after"))
        o.faults.vanishAfter = NumberArgument(parser, "vanish-after", 0, qint64(1) << 40);
    // Must follow the --vanish-after step, whose result it tests. The limit of 3600000 ms, one
    // hour, fits an int.
    if (parser.isSet("return-after")) {
        if (!o.faults.vanishAfter) Fail("--return-after needs --vanish-after");
        o.faults.returnAfterMs = int(NumberArgument(parser, "return-after", 0, 3600000));
    }
    o.faults.usbPacing = parser.isSet("usb-pacing");
    // Tests the text, not isSet, so "--socket=" counts as missing too.
    if (o.socket.empty() || o.state.empty()) Fail("--socket and --state are required (see --help)");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);  // names the program in the help text
    // arguments() needs the application object above; its first entry is the program name, which
    // the parser skips.
    const Options options = Parse(QCoreApplication::arguments());

    // Declared outside the try block so that the stream outlives the emulator, whose Log function
    // keeps the pointer. A null log means no logging.
    std::ofstream logFile;
    std::ostream* log = nullptr;
    if (options.log == "-")
        log = &std::cerr;
    else if (!options.log.empty()) {
        // Appending keeps the lines of earlier runs.
        logFile.open(options.log, std::ios::app);
        if (!logFile) Fail("cannot write the log " + QString::fromStdString(options.log));
        log = &logFile;
    }

    // The zeroed structure leaves SA_RESTART off, so a blocking call that a signal interrupts can
    // return with EINTR instead of starting again. From here on SIGINT and SIGTERM no longer end
    // the process by themselves.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a client that has gone then gives an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // Constructed before the server, which works on it, and so destroyed after it. Address,
        // faults and log are set before the first exchange can arrive.
        velkor::sim::TEmulator emulator(options.state);
        emulator.OwnAddress = static_cast<std::uint8_t>(options.address);
        emulator.Faults = options.faults;
        if (log) emulator.Log = [log](const std::string& line) { *log << line << std::endl; };
        // Runs before the seeding, which names its valves from the database in flash and so has to
        // find what the script wrote.
        if (options.applyScript) {
            const std::string& script = *options.applyScript;
            // "bundled" is passed on as a null QString; a file of that very name has to be given
            // as "./bundled".
            velkor::sim::ApplyScriptToFlash(
                script == "bundled" ? QString() : QString::fromStdString(script), emulator);
            (log ? *log : std::cerr) << "upgrade script applied: " << script << std::endl;
        }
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
        // The server and the emulator are already destroyed here, as the exception has left their
        // block.
        Fail(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
