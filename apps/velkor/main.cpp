// velkor: the command-line tool over the Velkor libraries.

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "TerminalStatus.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

struct Verb {
    std::string usage;
    VerbFunction function;
    bool drawsPages = false;
};

std::map<std::string, Verb>& Verbs() {
    static std::map<std::string, Verb> verbs;
    return verbs;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: velkor VERB [options]\n\nVerbs:\n";
    for (const auto& [name, verb] : Verbs()) out << "  " << verb.usage << "\n";
    out << "\nThe device is chosen by VELKOR_DEVICE (unset or usb: USB; sim:PATH: velkor-sim).\n";
}

// The verb the arguments name and the number of words of its name: two-word
// verbs first ("project show"), then one-word verbs ("ping").
std::pair<const Verb*, int> FindVerb(const Args& args) {
    for (int words = 2; words >= 1; --words) {
        if (static_cast<int>(args.size()) < words) continue;
        std::string name = args[0];
        if (words == 2) name += " " + args[1];
        const auto it = Verbs().find(name);
        if (it != Verbs().end()) return {&it->second, words};
    }
    return {nullptr, 0};
}

// Verbs that draw pages (PDF reports) need Qt's GUI part; they draw
// offscreen unless a platform was chosen.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv, bool gui) {
    if (!gui) return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

VerbRegistration::VerbRegistration(std::string name, std::string usage, VerbFunction function,
                                   bool drawsPages) {
    Verbs()[std::move(name)] = Verb{std::move(usage), std::move(function), drawsPages};
}

bool TakeFlag(Args& args, const std::string& flag) {
    const auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::string TakeOption(Args& args, const std::string& name, const std::string& fallback) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return fallback;
    if (it + 1 == args.end()) UsageError(name + " needs a value");
    std::string value = *(it + 1);
    args.erase(it, it + 2);
    return value;
}

int TakeIntOption(Args& args, const std::string& name, int fallback, int low, int high) {
    const std::string text = TakeOption(args, name, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end || end == text.c_str() || value < low || value > high)
        UsageError(name + " needs a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
    return static_cast<int>(value);
}

std::string Printable(const QString& text) {
    QString safe = text;
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control) c = u'?';
    return safe.toStdString();
}

void UsageError(const std::string& message) {
    std::cerr << "velkor: " << message << "\n";
    std::exit(2);
}

}  // namespace velkor::cli

int main(int argc, char** argv) {
    using namespace velkor::cli;
    Args args(argv + 1, argv + argc);
    const auto [verb, words] = FindVerb(args);
    const bool pdf = std::find(args.begin(), args.end(), "--pdf") != args.end();
    const auto app = MakeApplication(argc, argv, verb && verb->drawsPages && pdf);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    if (!verb) {
        std::cerr << "velkor: unknown verb '" << args[0] << "'\n\n";
        PrintUsage(std::cerr);
        return 2;
    }
    args.erase(args.begin(), args.begin() + words);
    velkor::TTerminalStatus::CatchInterrupts();
    const int status = verb->function(args);
    if (!velkor::TTerminalStatus::Interrupted()) return status;
    std::cerr << "velkor: stopped\n";
    return 130;
}
