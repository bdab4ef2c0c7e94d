#pragma once
// The one project in memory, held in the instrument's own layout: a 44-byte
// header and a table of 1500 branch records of 78 bytes, little-endian and
// packed, so that it moves to and from the instrument as one block of bytes.
// Its texts stay in the instrument's single-byte code page and are converted
// through TDeviceTextCodec whenever they are shown, edited or stored.

#include <QDateTime>
#include <QString>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "device/DeviceText.h"
#include "units/SentinelValues.h"

namespace velkor {

static_assert(std::endian::native == std::endian::little,
              "the project is kept in the instrument's little-endian layout");

inline constexpr int MaxBranches = 1500;
inline constexpr int DeviceTextWidth = 16;
inline constexpr std::uint16_t StateLocked = 0x80;

using TDeviceText = std::array<std::uint8_t, DeviceTextWidth>;

#pragma pack(push, 1)

struct TBranch {
    TDeviceText Name;
    std::uint16_t Reserved;
    std::uint16_t Valve_Index;
    std::uint16_t Valve_Chksm;
    double Request_Flow;  // l/h
    double Initial_Presetting;
    double Initial_Pressure;  // Pa
    double Initial_Flow;      // l/h
    double Final_Presetting;
    double Final_Pressure;  // Pa
    double Final_Flow;      // l/h
};

struct TProject {
    TDeviceText Name;
    std::uint16_t State;
    std::int16_t Branch_Count;
    std::array<std::uint8_t, 8> Reserved;
    TDeviceText Last_Change;
    std::array<TBranch, MaxBranches> Branches;
};

#pragma pack(pop)

inline constexpr std::size_t ProjectHeaderSize = 44;
inline constexpr std::size_t BranchSize = 78;
static_assert(sizeof(TBranch) == BranchSize);
static_assert(offsetof(TBranch, Valve_Index) == 18);
static_assert(offsetof(TBranch, Request_Flow) == 22);
static_assert(offsetof(TBranch, Final_Flow) == 70);
static_assert(offsetof(TProject, State) == 16);
static_assert(offsetof(TProject, Branch_Count) == 18);
static_assert(offsetof(TProject, Last_Change) == 28);
static_assert(offsetof(TProject, Branches) == ProjectHeaderSize);
static_assert(sizeof(TProject) == ProjectHeaderSize + MaxBranches * BranchSize);

// Empties the project for New: no name, no stamp, no branches, unlocked. The
// other State bits, the reserved bytes and the branch entries stay.
void ResetProject(TProject& project);
// The defaults of a new branch: no name, no valve, no values.
void InitBranch(TProject& project, int index);
// Makes room for a branch after the given one and returns its index (0 in an
// empty project; after an index past the end the branch is appended). Returns
// -1 and changes nothing when the project is full.
int InsertBranch(TProject& project, int after);
// False, changing nothing, for an index outside the branch list.
bool RemoveBranch(TProject& project, int index);
// Exchanges two entries, all 78 bytes; false for indices outside the list.
bool SwapBranches(TProject& project, int first, int second);

void SetLocked(TProject& project, bool locked);
bool IsLocked(const TProject& project);

// Writes "d.m.yyyy hh:mm" of the given local time into Last_Change.
void StampLastChange(TProject& project, const QDateTime& now = QDateTime::currentDateTime());

// Text fields, converted with the instrument text codec.
QString ProjectName(const TProject& project, const TDeviceTextCodec& codec);
void SetProjectName(TProject& project, const TDeviceTextCodec& codec, const QString& name);
QString LastChange(const TProject& project, const TDeviceTextCodec& codec);
void SetLastChange(TProject& project, const TDeviceTextCodec& codec, const QString& text);
QString BranchName(const TBranch& branch, const TDeviceTextCodec& codec);
void SetBranchName(TBranch& branch, const TDeviceTextCodec& codec, const QString& name);

// The number of branches, limited to the table.
int BranchCount(const TProject& project);

}  // namespace velkor
