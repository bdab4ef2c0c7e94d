/*
 * Turns what was typed for a branch into a complete entry, or into the first refusal met on the
 * way. ReadBranchInput settles the name and the valve first, because the valve decides whether and
 * in which range presettings are checked, and then hands each typed value to ReadValue. A value
 * without text is copied from the stored branch. InputOf goes the other way and builds an input
 * that keeps every stored value.
 */
#include "project/BranchInput.h"

#include "device/ValveDatabase.h"
#include "lang/Lang.h"

namespace velkor {

namespace {

// The order in which the branch page checks its values.
constexpr std::array<BranchFieldIndex, BranchFieldCount> CheckOrder{
    InitialPressureField, FinalPressureField,     RequestFlowField,    InitialFlowField,
    FinalFlowField,       InitialPresettingField, FinalPresettingField};

TInputRefusal Refuse(BranchInputPart part, const char* message,
                     BranchFieldIndex field = RequestFlowField) {
    return {part, field, Translate(message)};
}

// A typed value, or why it is refused; hasPresetting: the chosen valve has one.
std::variant<double, TInputRefusal> ReadValue(BranchFieldIndex index, const QString& text,
                                              const TValve& valve, bool hasPresetting,
                                              const TUnits& units) {
    const TBranchField& field = BranchFields[index];
    // Presetting text skips the number check when the valve has no presetting, so text in that
    // unused input cannot cause a refusal.
    const bool used = field.Kind != BranchValueKind::Presetting || hasPresetting;
    if (used && !text.isEmpty() && !ReadNumber(text))
        return TInputRefusal{BranchInputPart::Value, index,
                             TranslateFormat("%s is not a number", Translate(field.Caption))};
    switch (field.Kind) {
        case BranchValueKind::Pressure: {
            const double typed = units.ParsePressure(text);
            if (!IsValidPressure(typed))
                return Refuse(BranchInputPart::Value, "Please fill valid pressure", index);
            return typed;
        }
        case BranchValueKind::Flow: {
            const double typed = units.ParseFlow(text);
            if (!IsValidFlow(typed))
                return Refuse(BranchInputPart::Value, "Please fill valid flow", index);
            return typed;
        }
        case BranchValueKind::Presetting:
            break;
    }
    // A presetting of a valve without one is stored as typed (0 when hidden).
    const double typed = hasPresetting && text.isEmpty() ? NoPresetting : ParseNumber(text);
    // Both limits belong to the range: with limits of 1 and 6, 6 passes and 6.5 is refused. Empty
    // text skips the test because NoPresetting marks a missing value, not a setting.
    if (hasPresetting && !text.isEmpty() && (typed < valve.Min() || typed > valve.Max()))
        return Refuse(BranchInputPart::Value, "Please fill valid presetting", index);
    return typed;
}

}  // namespace

TBranchInput InputOf(const TBranch& branch, const TValveDatabase& valves,
                     const TDeviceTextCodec& codec) {
    TBranchInput input;
    input.Name = BranchName(branch, codec);
    // An index past the database leaves both positions at -1, so ReadBranchInput refuses a named
    // branch with "Select manufacturer" until a valve is chosen.
    if (branch.Valve_Index < valves.ValveCount()) {
        input.Manufacturer = valves.ManufacturerOfValve(branch.Valve_Index);
        input.Type = valves.ValvePositionInManufacturer(branch.Valve_Index);
    }
    return input;
}

TBranchReading ReadBranchInput(const TBranchInput& input, const TBranch& stored,
                               const TValveDatabase& valves, const TUnits& units) {
    if (auto refused = CheckProjectName(input.Name)) return *refused;
    if (input.Manufacturer < 0 || input.Manufacturer >= valves.ManufacturerCount())
        return Refuse(BranchInputPart::Manufacturer, "Select manufacturer");
    // Must follow the manufacturer check, since the types are counted for that manufacturer;
    // ValveIndexOf then gets two positions already in range.
    if (input.Type < 0 || input.Type >= valves.ValveCountOf(input.Manufacturer))
        return Refuse(BranchInputPart::Type, "Select type");
    TBranchEntry entry{
        input.Name, std::uint16_t(valves.ValveIndexOf(input.Manufacturer, input.Type)), {}};
    const TValve valve = valves.ValveAt(entry.Valve);
    const bool hasPresetting = valves.HasPresetting(entry.Valve);
    // The order decides which refusal is reported: if the initial pressure and the request flow
    // are both bad, the pressure is named. Results are stored by field index, not by position in
    // this order.
    for (const BranchFieldIndex index : CheckOrder) {
        const std::optional<QString>& text = input.Values[index];
        if (!text) {
            entry.Values[index] = BranchValue(stored, index);
            continue;
        }
        auto value = ReadValue(index, *text, valve, hasPresetting, units);
        if (auto* refused = std::get_if<TInputRefusal>(&value)) return std::move(*refused);
        entry.Values[index] = std::get<double>(value);
    }
    return entry;
}

std::optional<TInputRefusal> CheckProjectName(const QString& name) {
    if (name.isEmpty()) return Refuse(BranchInputPart::Name, "Please fill name");
    return std::nullopt;
}

}  // namespace velkor
