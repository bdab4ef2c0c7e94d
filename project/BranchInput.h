#pragma once
// A branch's values as a person types them (the branch page, a command line,
// a pasted cell), read in the display units and checked against the limits
// and the chosen valve's presetting range. Nothing is stored here: the
// caller applies what passed, so a refused input changes nothing.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "project/BranchFields.h"

namespace velkor {

class TValveDatabase;

struct TBranchInput {
    QString Name;
    // The valve as the page's lists choose it: a manufacturer's position and
    // the type's position among its valves; -1: none chosen.
    int Manufacturer = -1;
    int Type = -1;
    // A value's text in the display units; nullopt keeps the stored value
    // (the page passes nullopt for a text it showed and nobody changed, so
    // that a value is not rounded to its shown decimals).
    std::array<std::optional<QString>, BranchFieldCount> Values;
};

// The branch's values once every check passed.
struct TBranchEntry {
    QString Name;
    std::uint16_t Valve = 0;
    std::array<double, BranchFieldCount> Values{};
};

// Which input a refusal is about, so that a page can put the cursor there.
enum class BranchInputPart { Name, Manufacturer, Type, Value };

struct TInputRefusal {
    BranchInputPart Part = BranchInputPart::Name;
    BranchFieldIndex Field = RequestFlowField;  // for a value
    QString Message;                            // translated
};

using TBranchReading = std::variant<TBranchEntry, TInputRefusal>;

// The branch as it is, every value kept; a valve the database does not hold
// is not chosen (no type), so it is never replaced by another behind the
// user's back.
TBranchInput InputOf(const TBranch& branch, const TValveDatabase& valves,
                     const TDeviceTextCodec& codec);

// The checks of the branch page, in its order: the name, the manufacturer,
// the type, then the values (pressures, flows, presettings). stored: the
// branch as it is now.
TBranchReading ReadBranchInput(const TBranchInput& input, const TBranch& stored,
                               const TValveDatabase& valves, const TUnits& units);

// The project page's one check.
std::optional<TInputRefusal> CheckProjectName(const QString& name);

}  // namespace velkor
