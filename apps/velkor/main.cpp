// velkor: the command-line tool over the Velkor libraries.

#include <pthread.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "apps/velkor/Verb.h"
#include "device/TerminalStatus.h"
#include "device/ValveDatabase.h"
#include "fileio/AppFolders.h"
#include "fileio/FileIdentity.h"
#include "fileio/TempNames.h"
#include "lang/IniText.h"
#include "lang/Lang.h"
#include "project/Project.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

struct Verb {
    std::string usage;
    std::vector<TVerbOption> options;
    VerbFunction function;
    bool drawsPages = false;
};

std::map<std::string, Verb>& Verbs() {
    static std::map<std::string, Verb> verbs;
    return verbs;
}

// A verb's usage without the list of language numbers, which the verb list
// gives once at its end.
std::string ShortUsage(const std::string& usage) {
    for (const char* list : {DeviceLanguageHelp, InterfaceLanguageHelp}) {
        const auto at = usage.find(std::string("\n") + list);
        if (at != std::string::npos) return usage.substr(0, at);
    }
    return usage;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: velkor VERB [options]\n\nVerbs:\n";
    for (const auto& [name, verb] : Verbs()) out << "  " << ShortUsage(verb.usage) << "\n";
    out << "\nN of --device-language, and of --language of project pull and push, records\n"
           "list and pull, and valves:\n"
        << DeviceLanguageHelp << "\nN of --language of the reports and exports:\n"
        << InterfaceLanguageHelp
        << "\n\nvelkor VERB --help shows one verb; velkor --version the version.\n"
           "The device is chosen by VELKOR_DEVICE (unset or usb: USB; sim:PATH: velkor-sim).\n"
           "Exit status: 0 success, 1 a failure, 2 a usage error, 130 stopped by Ctrl-C\n"
           "(project check: 3 not balanced, 4 incomplete).\n";
}

// The verb the arguments name and the number of words of its name: two-word
// verbs first ("project show"), then one-word verbs ("ping").
std::pair<const Verb*, int> FindVerb(const std::vector<std::string>& args) {
    for (int words = 2; words >= 1; --words) {
        if (static_cast<int>(args.size()) < words) continue;
        std::string name = args[0];
        if (words == 2) name += " " + args[1];
        const auto it = Verbs().find(name);
        if (it != Verbs().end()) return {&it->second, words};
    }
    return {nullptr, 0};
}

// The verbs whose name begins with the given word ("records" of "records list").
std::vector<const Verb*> VerbsOfGroup(const std::string& word) {
    std::vector<const Verb*> group;
    for (const auto& [name, verb] : Verbs())
        if (name.starts_with(word + " ")) group.push_back(&verb);
    return group;
}

// What is wrong with the words after a group's name ("project --bogus").
std::string GroupError(const std::vector<std::string>& words) {
    const std::string& group = words.front();
    if (words.size() < 2) return group + " needs one of these verbs";
    const std::string word = Printable(QString::fromStdString(words[1]));
    if (word.starts_with("-")) return group + ": unknown option " + word;
    return "unknown verb '" + group + " " + word + "'";
}

// The arguments as the system gave them. A name whose bytes are not text in
// the system's encoding could not be written back under the same name, so
// it is refused rather than saved under a mangled one.
std::vector<std::string> DecodedArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString decoded = QFile::decodeName(bytes);
        if (QFile::encodeName(decoded) != bytes)
            UsageError("the argument '" + Printable(decoded) +
                       "' is not valid text in the system's encoding (UTF-8); rename the file or "
                       "choose another name");
        args.push_back(decoded.toStdString());
    }
    return args;
}

// The verb's options and positional arguments, parsed by its own option list:
// a misspelt option is named, never taken for a file. Nothing when --help
// asked for the verb's usage, which is then printed.
std::optional<Args> ParseVerbArguments(const std::string& name, const Verb& verb,
                                       const std::vector<std::string>& words) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "");
    parser.addOption(help);
    for (const TVerbOption& option : verb.options)
        parser.addOption(option.ValueName ? QCommandLineOption(option.Name, "", option.ValueName)
                                          : QCommandLineOption(option.Name, ""));
    QStringList arguments{"velkor"};
    for (const std::string& word : words) arguments << QString::fromStdString(word);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        QString error = parser.errorText();  // "Missing value after '--cache'."
        if (error.endsWith(u'.')) error.chop(1);
        const std::string why = unknown.isEmpty()
                                    ? Printable(error.left(1).toLower() + error.mid(1))
                                    : "unknown option " +
                                          std::string(unknown.front().size() == 1 ? "-" : "--") +
                                          Printable(unknown.front());
        UsageError(name + ": " + why + " (see velkor " + name + " --help)");
    }
    if (parser.isSet(help)) {
        std::cout << "Usage: velkor " << verb.usage << "\n";
        return std::nullopt;
    }
    std::vector<std::string> positional;
    for (const QString& word : parser.positionalArguments())
        positional.push_back(word.toStdString());
    Args args(std::move(positional));
    for (const TVerbOption& option : verb.options) {
        if (!parser.isSet(option.Name)) continue;
        const std::string key = std::string("--") + option.Name;
        if (option.ValueName) {
            std::vector<std::string> values;
            for (const QString& value : parser.values(option.Name))
                values.push_back(value.toStdString());
            args.SetValues(key, std::move(values));
        } else
            args.SetFlag(key);
    }
    return args;
}

// Verbs that draw pages (PDF reports) need Qt's GUI part; they draw
// offscreen unless a platform was chosen.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv, bool gui) {
    if (!gui) return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Results that never reached their reader are a failure: a full disk or a
// closed pipe behind standard output.
int CheckStandardOutput(int status) {
    // A write that failed earlier left its reason in errno, unless a later
    // call replaced it; a failing flush now sets it anew.
    const bool failedEarlier = std::ferror(stdout) || !std::cout.good();
    const int earlierError = errno;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!failedEarlier && flushed && closed) return status;
    const int error = flushError                      ? flushError
                      : failedEarlier && earlierError ? earlierError
                      : errno                         ? errno
                                                      : EIO;
    std::cerr << "velkor: the output could not be written: " << std::strerror(error) << std::endl;
    return status == 0 ? 1 : status;
}

int RunVerb(int argc, char** argv) {
    const std::vector<std::string> words = DecodedArguments(argc, argv);
    if (words.empty()) {
        PrintUsage(std::cerr);
        return UsageStatus;
    }
    const std::string& first = words.front();
    if (first == "--help" || first == "-h" || first == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    if (first == "--version" || first == "-V") {
        std::cout << "velkor " << VELKOR_VERSION << "\n";
        return 0;
    }
    const auto [verb, count] = FindVerb(words);
    if (!verb) {
        const auto group = VerbsOfGroup(first);
        const bool groupHelp =
            !group.empty() && words.size() >= 2 && (words[1] == "--help" || words[1] == "-h");
        std::ostream& out = groupHelp ? std::cout : std::cerr;
        if (group.empty())
            out << "velkor: unknown verb '" << first << "'\n\n";
        else if (!groupHelp)
            out << "velkor: " << GroupError(words) << "\n\n";
        if (group.empty()) {
            PrintUsage(out);
        } else {
            out << "Usage:\n";
            for (const Verb* v : group) out << "  velkor " << ShortUsage(v->usage) << "\n";
        }
        return groupHelp ? 0 : UsageStatus;
    }
    std::string name = first;
    if (count == 2) name += " " + words[1];
    const std::optional<Args> args = ParseVerbArguments(
        name, *verb, std::vector<std::string>(words.begin() + count, words.end()));
    if (!args) return 0;
    const auto app = MakeApplication(argc, argv, verb->drawsPages && args->Has("--pdf"));
    velkor::TTerminalStatus::CatchInterrupts();
    velkor::RemoveStaleProgramTemporaries();  // what a killed run left in the temporary folder
    const int status = verb->function(*args);
    // A verb that finished (its save committed) reports its success even
    // when Ctrl-C came meanwhile: the file is there.
    if (status == 0 || !velkor::TTerminalStatus::Interrupted()) return status;
    std::cerr << "velkor: stopped\n";
    return InterruptedStatus;
}

// Qt's notes for developers ("QStandardPaths: XDG_RUNTIME_DIR not set") are
// no business of the tool's user; warnings and worse still show.
void FilterQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message.startsWith(QLatin1String("QStandardPaths: "))) return;
    std::cerr << Printable(message) << std::endl;
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

VerbRegistration::VerbRegistration(std::string name, std::string usage,
                                   std::vector<TVerbOption> options, VerbFunction function,
                                   bool drawsPages) {
    Verbs()[std::move(name)] =
        Verb{std::move(usage), std::move(options), std::move(function), drawsPages};
}

bool TakeFlag(const Args& args, const std::string& flag) { return args.Has(flag); }

std::string TakeOption(const Args& args, const std::string& name, const std::string& fallback) {
    return args.Has(name) ? args.Value(name) : fallback;
}

int TakeLanguageOption(const Args& args) {
    return TakeIntOption(args, "--language", 0, 0, MaxLanguages - 1);
}

int TakeDeviceLanguageOption(const Args& args, int fallback) {
    return TakeIntOption(args, "--device-language", fallback, 0, MaxDeviceLanguage);
}

void RefuseOverwritingInput(const QString& output, const QStringList& inputs) {
    const QString input = InputOverwrittenBy(output, inputs);
    if (input.isEmpty()) return;
    const bool sameName = QDir::cleanPath(QFileInfo(output).absoluteFilePath()) ==
                          QDir::cleanPath(QFileInfo(input).absoluteFilePath());
    UsageError("the output " + Printable(QDir::toNativeSeparators(output)) +
               (sameName ? " is" : " is the same file as") + " the input " +
               Printable(QDir::toNativeSeparators(input)) +
               "; it would be overwritten (choose another output file)");
}

QStringList ValveCacheFiles(const QString& folder) {
    const QDir dir(folder);
    return {dir.filePath(TValveDatabase::ManufacturersFile),
            dir.filePath(TValveDatabase::ValvesFile)};
}

TUnits DeskUnits() {
    const TUnits fallback{LitresPerHourUnit, DefaultPressureUnit};
    return ReadUnits(TIniTexts(DeskSettingsFileFor(QCoreApplication::applicationFilePath())),
                     fallback);
}

bool StoppedBeforeSave() { return TTerminalStatus::Interrupted(); }

void FinishWhatComes() {
    // Blocked on this thread, a signal can no longer break off the writing
    // of the result (a write to a full pipe would fail with EINTR).
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void WarnAboutBranchesLeftOut(const QString& path, int branchesInFile) {
    if (branchesInFile <= MaxBranches) return;
    std::cerr << "velkor: warning: " << Printable(QDir::toNativeSeparators(path)) << " holds "
              << branchesInFile << " branches; a project holds at most " << MaxBranches
              << ", so only the first " << MaxBranches << " are used" << std::endl;
}

int TakeIntOption(const Args& args, const std::string& name, int fallback, int low, int high) {
    const std::string text = TakeOption(args, name, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end || end == text.c_str() || errno == ERANGE || value < low || value > high)
        UsageError(name + " needs a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
    return static_cast<int>(value);
}

QString TakeCacheFolder(const Args& args) {
    if (args.Has("--cache")) return QString::fromStdString(args.Value("--cache"));
    return AppFolders().CacheFolder;
}

std::string Printable(const QString& text) {
    QString safe = text;
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control) c = u'?';
    return safe.toStdString();
}

void PrintTable(const std::vector<QStringList>& rows, int leftColumns, int lastLeftColumns) {
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (static_cast<std::size_t>(c) >= widths.size()) widths.push_back(0);
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], row[c].size());
        }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const auto width = widths[static_cast<std::size_t>(c)];
            const bool left = c < leftColumns || c >= row.size() - lastLeftColumns;
            if (c) line += QStringLiteral("  ");
            line += left ? row[c].leftJustified(width) : row[c].rightJustified(width);
        }
        std::cout << Printable(line.trimmed()) << "\n";
    }
}

int Fail(const QString& message) {
    std::cerr << "velkor: " << Printable(message) << std::endl;
    return FailureStatus;
}

void UsageError(const std::string& message) {
    std::cerr << "velkor: " << message << "\n";
    std::exit(UsageStatus);
}

}  // namespace velkor::cli

int main(int argc, char** argv) {
    qInstallMessageHandler(velkor::cli::FilterQtMessages);
    return velkor::cli::CheckStandardOutput(velkor::cli::RunVerb(argc, argv));
}
