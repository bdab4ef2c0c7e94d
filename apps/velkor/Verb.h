#pragma once
// The verbs of the velkor command-line tool. Each verb lives in its own file
// and registers itself with a static VerbRegistration that names its options;
// main parses them (QCommandLineParser), so a verb sees only known options.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velkor {
class TRecordStore;
class TUnits;
struct TToleranceBand;
}  // namespace velkor

namespace velkor::cli {

// One option of a verb: a flag ("json"), or with a value name an option that
// takes a value ("cache", "DIR").
struct TVerbOption {
    const char* Name;
    const char* ValueName = nullptr;
};

// A verb's parsed command line: its positional arguments and the options
// given. Option names are written as on the command line ("--json").
class Args {
  public:
    Args() = default;
    explicit Args(std::vector<std::string> positional) : positional_(std::move(positional)) {}

    std::size_t size() const { return positional_.size(); }
    bool empty() const { return positional_.empty(); }
    const std::string& front() const { return positional_.front(); }
    const std::string& operator[](std::size_t i) const { return positional_[i]; }

    void SetFlag(const std::string& name) { values_[name]; }
    // An option given more than once keeps every value; Value is the last.
    void SetValues(const std::string& name, std::vector<std::string> values) {
        values_[name] = values.empty() ? std::string() : values.back();
        all_[name] = std::move(values);
    }
    void SetValue(const std::string& name, std::string value) {
        SetValues(name, {std::move(value)});
    }
    bool Has(const std::string& name) const { return values_.contains(name); }
    const std::string& Value(const std::string& name) const { return values_.at(name); }
    std::vector<std::string> Values(const std::string& name) const {
        const auto found = all_.find(name);
        return found == all_.end() ? std::vector<std::string>{} : found->second;
    }

  private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> all_;
};

// Returns the process exit status: 0 for success.
using VerbFunction = std::function<int(const Args& args)>;

struct VerbRegistration {
    // name: "ping", or two words such as "project show". usage: the verb's
    // line of the help, without "velkor". drawsPages: given --pdf, the verb
    // draws pages (a PDF file) and runs with Qt's GUI part.
    VerbRegistration(std::string name, std::string usage, std::vector<TVerbOption> options,
                     VerbFunction function, bool drawsPages = false);
};

// Small helpers shared by the verbs.
bool TakeFlag(const Args& args, const std::string& flag);
// The value of "--name VALUE"; fallback when absent.
std::string TakeOption(const Args& args, const std::string& name, const std::string& fallback);
int TakeIntOption(const Args& args, const std::string& name, int fallback, int low, int high);
[[noreturn]] void UsageError(const std::string& message);
// The display units of --flow-unit and --pressure-unit; when absent, those of
// Velkordesk's settings file where it keeps it, else l/h and kPa.
struct UnitOptions {
    int Flow;
    int Pressure;
};
UnitOptions TakeUnitOptions(const Args& args);
// The units Velkordesk shows, as its settings file names them; l/h and kPa
// for what it does not name, or without the file.
TUnits DeskUnits();
// --language N: the interface language, 0 to MaxLanguages - 1.
int TakeLanguageOption(const Args& args);
// --device-language N: the instrument's text language, 0 to 14.
int TakeDeviceLanguageOption(const Args& args, int fallback);
// The options of TakeUnitOptions, for the registrations.
inline const TVerbOption FlowUnitOption{"flow-unit", "N"};
inline const TVerbOption PressureUnitOption{"pressure-unit", "N"};
// The valve cache folder of --cache, or the one every verb shares by default
// (the current folder, or the XDG data folder when installed).
QString TakeCacheFolder(const Args& args);
// The tolerance band of --band LOW,HIGH (percent; default -10,10).
TToleranceBand TakeBand(const Args& args);
// Reads a record file; false, with the reason on stderr, when it cannot.
bool ReadRecordFileOrSay(TRecordStore& store, const QString& path);
// A usage error naming both files when writing output would replace one of
// inputs (the same file through any link).
void RefuseOverwritingInput(const QString& output, const QStringList& inputs);
// The valve cache files in folder: inputs of the verbs that read the cache.
QStringList ValveCacheFiles(const QString& folder);
// Whether Ctrl-C came before a save began: the verb then stops and the old
// file stays. Once a save has begun it is finished and reported.
bool StoppedBeforeSave();
// The verb's work is saved: from here Ctrl-C no longer interrupts the run,
// so that its result line is written and it ends with success.
void FinishWhatComes();
// Notes on stderr about a project file whose branches beyond the project's
// table were left out; branchesInFile as ReadProjectFile counted them.
void WarnAboutBranchesLeftOut(const QString& path, int branchesInFile);
// Text from a file or the instrument, safe for a terminal: control characters
// (escape sequences among them) become "?".
std::string Printable(const QString& text);
// Rows as aligned columns on stdout: the first leftColumns and the last
// lastLeftColumns left-aligned (names, words), the others right-aligned
// (figures); texts made printable.
void PrintTable(const std::vector<QStringList>& rows, int leftColumns, int lastLeftColumns = 0);
// One failure line on stderr: "velkor: " and the message, made printable;
// returns the failure status, 1.
int Fail(const QString& message);

// The instrument's languages (--device-language, and --language of the verbs
// that talk to the instrument) and the interface languages of the language
// folder (--language of the reports and exports): the last lines of a
// verb's help.
inline constexpr int MaxDeviceLanguage = 14;
inline constexpr char DeviceLanguageHelp[] =
    "                            N: the instrument's language, 0 Czech, 1 Danish,\n"
    "                            2 German, 3 English, 4 Spanish, 5 French, 6 Croatian,\n"
    "                            7 Italian, 8 Dutch, 9 Polish, 10 Romanian, 11 Russian,\n"
    "                            12 Serbian, 13 Finnish, 14 Swedish";
inline constexpr char InterfaceLanguageHelp[] =
    "                            N: the interface language of the language folder's\n"
    "                            list, 0 English, 1 Czech, 2 German, 3 French, 4 Polish,\n"
    "                            5 Russian";

inline constexpr int FailureStatus = 1;
inline constexpr int UsageStatus = 2;
inline constexpr int InterruptedStatus = 130;

}  // namespace velkor::cli
