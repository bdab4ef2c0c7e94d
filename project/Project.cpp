/*
 * Edits the fixed-size project record in place. The first BranchCount entries of the table form
 * the branch list; inserting and removing shift whole records as raw bytes so that the list has no
 * gaps, then store the new count. Entries behind the list keep the bytes they had. Names pass
 * through the codec, while the time stamp is written directly.
 */
#include "project/Project.h"

#include <algorithm>
#include <cstring>

#include "project/BranchFields.h"

namespace velkor {

namespace {

bool IsBranch(const TProject& project, int index) {
    return index >= 0 && index < BranchCount(project);
}

}  // namespace

int BranchCount(const TProject& project) {
    // The stored count is a signed 16-bit number and may lie outside the table: -3 reads as 0 and
    // 2000 as 1500, so loops and index checks built on it stay within the array.
    return std::clamp<int>(project.Branch_Count, 0, MaxBranches);
}

void ResetProject(TProject& project) {
    project.Name.fill(0);
    project.Last_Change.fill(0);
    project.Branch_Count = 0;
    SetLocked(project, false);
}

void InitBranch(TProject& project, int index) {
    // Checked against the table, not the branch count, so entries behind the list can be
    // initialised too; TProjectDocument does this while the count is still 0.
    if (index < 0 || index >= MaxBranches) return;
    TBranch& branch = project.Branches[static_cast<std::size_t>(index)];
    branch.Name.fill(0);
    branch.Reserved = 0;
    branch.Valve_Index = 0;
    branch.Valve_Chksm = 0;
    for (const TBranchField& field : BranchFields) SetBranchValue(branch, field, EmptyValue(field));
}

int InsertBranch(TProject& project, int after) {
    const int count = BranchCount(project);
    if (count >= MaxBranches) return -1;
    // With 3 branches, after = -1 gives index 0 (the front), 1 gives 2, and 99 gives 3 (the end).
    const int index = count == 0 ? 0 : std::clamp(after, -1, count - 1) + 1;
    TBranch* const at = project.Branches.data() + index;
    // The ranges overlap, hence memmove. With 5 branches and index 2, three records (234 bytes)
    // move up. The freed slot is not cleared: it still holds the old record until the caller fills
    // it or calls InitBranch.
    std::memmove(at + 1, at, static_cast<std::size_t>(count - index) * BranchSize);
    project.Branch_Count = static_cast<std::int16_t>(count + 1);
    return index;
}

bool RemoveBranch(TProject& project, int index) {
    if (!IsBranch(project, index)) return false;
    const int count = BranchCount(project);
    TBranch* const at = project.Branches.data() + index;
    // Removing the last branch moves 0 bytes; only the count drops.
    std::memmove(at, at + 1, static_cast<std::size_t>(count - index - 1) * BranchSize);
    project.Branch_Count = static_cast<std::int16_t>(count - 1);
    return true;
}

bool SwapBranches(TProject& project, int first, int second) {
    if (!IsBranch(project, first) || !IsBranch(project, second)) return false;
    std::swap(project.Branches[static_cast<std::size_t>(first)],
              project.Branches[static_cast<std::size_t>(second)]);
    return true;
}

void SetLocked(TProject& project, bool locked) {
    // Only the lock bit changes: a state of 0x03 becomes 0x83 when locked and 0x03 again when
    // unlocked.
    project.State = static_cast<std::uint16_t>(locked ? project.State | StateLocked
                                                      : project.State & ~StateLocked);
}

bool IsLocked(const TProject& project) { return (project.State & StateLocked) != 0; }

void StampLastChange(TProject& project, const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    // Day and month are not padded, hours and minutes are: 5 March, 7:04 starts with "5.3." and
    // ends with "07:04". With a two-digit day and month the text takes all 16 bytes, leaving no
    // terminating zero.
    const QByteArray stamp = QStringLiteral("%1.%2.%3 %4:%5")
                                 .arg(date.day())
                                 .arg(date.month())
                                 .arg(date.year(), 4, 10, QLatin1Char('0'))
                                 .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                 .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                 .toLatin1();
    // Cleared first, so that a shorter stamp is not followed by the tail of a longer one.
    project.Last_Change.fill(0);
    std::memcpy(project.Last_Change.data(), stamp.constData(),
                std::min<std::size_t>(static_cast<std::size_t>(stamp.size()), DeviceTextWidth));
}

QString ProjectName(const TProject& project, const TDeviceTextCodec& codec) {
    return codec.DecodeDeviceText(project.Name.data(), DeviceTextWidth);
}

void SetProjectName(TProject& project, const TDeviceTextCodec& codec, const QString& name) {
    codec.EncodeDeviceText(name, project.Name.data(), DeviceTextWidth);
}

QString LastChange(const TProject& project, const TDeviceTextCodec& codec) {
    return codec.DecodeDeviceText(project.Last_Change.data(), DeviceTextWidth);
}

void SetLastChange(TProject& project, const TDeviceTextCodec& codec, const QString& text) {
    codec.EncodeDeviceText(text, project.Last_Change.data(), DeviceTextWidth);
}

QString BranchName(const TBranch& branch, const TDeviceTextCodec& codec) {
    return codec.DecodeDeviceText(branch.Name.data(), DeviceTextWidth);
}

void SetBranchName(TBranch& branch, const TDeviceTextCodec& codec, const QString& name) {
    codec.EncodeDeviceText(name, branch.Name.data(), DeviceTextWidth);
}

}  // namespace velkor
