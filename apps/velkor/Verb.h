#pragma once
// The verbs of the velkor command-line tool. Each verb lives in its own file
// and registers itself with a static VerbRegistration.

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace velkor {
class TRecordStore;
}

namespace velkor::cli {

using Args = std::vector<std::string>;
// Returns the process exit status: 0 for success.
using VerbFunction = std::function<int(const Args& args)>;

struct VerbRegistration {
    // name: "ping", or two words such as "project show". drawsPages: given
    // --pdf, the verb draws pages (a PDF file) and runs with Qt's GUI part.
    VerbRegistration(std::string name, std::string usage, VerbFunction function,
                     bool drawsPages = false);
};

// Small helpers shared by the verbs.
bool TakeFlag(Args& args, const std::string& flag);
// Removes "--name VALUE" and returns VALUE; fallback when absent. Exits with a
// message when the value is missing.
std::string TakeOption(Args& args, const std::string& name, const std::string& fallback);
int TakeIntOption(Args& args, const std::string& name, int fallback, int low, int high);
[[noreturn]] void UsageError(const std::string& message);
// The display units of --flow-unit and --pressure-unit (the defaults when absent).
struct UnitOptions {
    int Flow;
    int Pressure;
};
UnitOptions TakeUnitOptions(Args& args);
// Reads a record file; false, with the reason on stderr, when it cannot.
bool ReadRecordFileOrSay(TRecordStore& store, const QString& path);
// Text from a file or the instrument, safe for a terminal: control characters
// (escape sequences among them) become "?".
std::string Printable(const QString& text);

}  // namespace velkor::cli
