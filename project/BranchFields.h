#pragma once
// The seven values of a branch, listed once for every reader and writer: the
// project file, the transfer, the pages, the tree and the command-line tool.
// TBranch is packed, so its doubles are copied in and out, never bound to
// references or pointers.

#include <QStringView>
#include <array>
#include <cstddef>
#include <cstring>

#include "project/Project.h"
#include "units/Units.h"

namespace velkor {

enum class BranchValueKind { Flow, Pressure, Presetting };

struct TBranchField {
    std::size_t Offset;  // in TBranch
    BranchValueKind Kind;
    QStringView Tag;      // element name in the project file
    const char* Key;      // name in machine-readable output
    const char* Caption;  // English caption of the branch page
};

// Positions in BranchFields.
enum BranchFieldIndex : std::size_t {
    RequestFlowField,
    InitialPresettingField,
    InitialPressureField,
    InitialFlowField,
    FinalPresettingField,
    FinalPressureField,
    FinalFlowField,
    BranchFieldCount
};

// In the order of the record, which is also the order of the branch page.
inline constexpr std::array<TBranchField, BranchFieldCount> BranchFields{{
    {offsetof(TBranch, Request_Flow), BranchValueKind::Flow, u"Request_Flow", "request_flow",
     "Requested flow"},
    {offsetof(TBranch, Initial_Presetting), BranchValueKind::Presetting, u"Initial_Presetting",
     "initial_presetting", "Initial presetting"},
    {offsetof(TBranch, Initial_Pressure), BranchValueKind::Pressure, u"Initial_Pressure",
     "initial_pressure", "Initial pressure"},
    {offsetof(TBranch, Initial_Flow), BranchValueKind::Flow, u"Initial_Flow", "initial_flow",
     "Initial flow"},
    {offsetof(TBranch, Final_Presetting), BranchValueKind::Presetting, u"Final_Presetting",
     "final_presetting", "Final presetting"},
    {offsetof(TBranch, Final_Pressure), BranchValueKind::Pressure, u"Final_Pressure",
     "final_pressure", "Final pressure"},
    {offsetof(TBranch, Final_Flow), BranchValueKind::Flow, u"Final_Flow", "final_flow",
     "Final flow"},
}};

// The order in which project files hold the values.
inline constexpr std::array<BranchFieldIndex, BranchFieldCount> BranchFileOrder{
    RequestFlowField,     InitialPressureField, InitialPresettingField, InitialFlowField,
    FinalPresettingField, FinalFlowField,       FinalPressureField};

inline double BranchValue(const TBranch& branch, const TBranchField& field) {
    double value;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(&branch) + field.Offset, sizeof value);
    return value;
}

inline double BranchValue(const TBranch& branch, BranchFieldIndex index) {
    return BranchValue(branch, BranchFields[index]);
}

inline void SetBranchValue(TBranch& branch, const TBranchField& field, double value) {
    std::memcpy(reinterpret_cast<std::byte*>(&branch) + field.Offset, &value, sizeof value);
}

inline void SetBranchValue(TBranch& branch, BranchFieldIndex index, double value) {
    SetBranchValue(branch, BranchFields[index], value);
}

// What a branch holds where nothing was entered or measured.
inline double EmptyValue(const TBranchField& field) {
    return field.Kind == BranchValueKind::Presetting ? NoPresetting : NoValue;
}

// A value as the branch page and the command-line tool show it.
inline QString ShownBranchValue(const TBranchField& field, double value, const TUnits& units) {
    switch (field.Kind) {
        case BranchValueKind::Flow:
            return units.FormatFlow(value);
        case BranchValueKind::Pressure:
            return units.FormatPressure(value);
        case BranchValueKind::Presetting:
            return FormatPresetting(value);
    }
    return {};
}

}  // namespace velkor
