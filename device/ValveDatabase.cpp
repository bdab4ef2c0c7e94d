/*
 * Keeps the valve tables as raw instrument bytes and answers lookups by walking the
 * per-manufacturer counts. The valves lie in one list in manufacturer order, so a valve's owner
 * and position follow from running sums of those counts. All of the counting is capped to the
 * table sizes, which lets lookups work on whatever bytes were loaded. The same bytes go unchanged
 * into the two cache files and back.
 */
#include "device/ValveDatabase.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/DeviceText.h"
#include "device/MemoryMap.h"

namespace velkor {

namespace {

// Typ values of valves without a presetting; 17 and above have none either.
constexpr std::array NoPresettingKinds{2, 3, 7, 9, 14};
constexpr int FirstKindWithoutPresetting = 17;

// The buffer may be partly filled when this returns false, so callers pass scratch memory and copy
// it only after success.
bool ReadExactly(const QString& path, std::uint8_t* out, std::size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(size)) return false;
    return file.read(reinterpret_cast<char*>(out), qint64(size)) == qint64(size);
}

bool Prepare(TSafeSave& file, const std::uint8_t* data, std::size_t size) {
    return file.Open() && file.Write(QByteArrayView(data, qsizetype(size)));
}

}  // namespace

// Assembles the value from its least significant byte first, whatever the host's byte order: 00 00
// 80 3F becomes 0x3F800000, which is 1.0. Offsets such as 50 are not multiples of four, so the
// bytes are not read through a float pointer. The offset may be at most 122; Value(15) reaches
// exactly that.
float TValve::FloatAt(std::size_t offset) const {
    const std::uint32_t bits =
        std::uint32_t(Bytes[offset]) | std::uint32_t(Bytes[offset + 1]) << 8 |
        std::uint32_t(Bytes[offset + 2]) << 16 | std::uint32_t(Bytes[offset + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TValveDatabase::TValveDatabase(const TDeviceTextCodec& codec) : codec_(&codec) {}

int TValveDatabase::ManufacturerCount() const {
    return std::min<int>(ManufacturerTable[0], MaxManufacturers);
}

// With five manufacturers announcing 255 valves each, the first three use 765 places, the fourth
// gets the remaining 235 and the fifth gets 0.
int TValveDatabase::ValveCountOf(int manufacturer) const {
    if (manufacturer < 0 || manufacturer >= ManufacturerCount()) return 0;
    const int room = MaxValves - FirstValveOf(manufacturer);
    return std::clamp<int>(ManufacturerTable[1 + manufacturer], 0, std::max(room, 0));
}

// Capping at every step keeps the result within 0..1000. Passing ManufacturerCount() gives the end
// of the last group, which is how ValveCount gets its total.
int TValveDatabase::FirstValveOf(int manufacturer) const {
    int first = 0;
    for (int m = 0; m < manufacturer && m < ManufacturerCount(); ++m)
        first = std::min(first + ManufacturerTable[1 + m], MaxValves);
    return first;
}

int TValveDatabase::ValveCount() const { return FirstValveOf(ManufacturerCount()); }

TManufacturer TValveDatabase::Manufacturer(int position) const {
    if (position < 0 || position >= ManufacturerCount()) return {};
    return {codec_->DecodeDeviceText(ManufacturerNames.data() + NameSize * position, NameSize),
            std::uint8_t(ValveCountOf(position))};
}

// Makes the stored counts match what the lookups already report. In the case of five times 255,
// the fourth count becomes 235 and the manufacturer count 4.
bool TValveDatabase::CutToFit() {
    bool cut = false;
    if (ManufacturerTable[0] > MaxManufacturers) {
        ManufacturerTable[0] = MaxManufacturers;
        cut = true;
    }
    for (int m = 0; m < ManufacturerCount(); ++m) {
        const int fits = ValveCountOf(m);
        if (fits == ManufacturerTable[1 + m]) continue;
        // This manufacturer overflows the valve table: keep the valves that
        // fit and drop the manufacturers after it.
        ManufacturerTable[1 + m] = std::uint8_t(fits);
        // A manufacturer left with no room at all is dropped too, instead of staying as an empty
        // entry.
        ManufacturerTable[0] = std::uint8_t(fits > 0 ? m + 1 : m);
        cut = true;
        break;
    }
    // Clears the counts and names of unused positions. This runs even when nothing was cut, so the
    // tables can change although the result is false.
    for (std::size_t m = ManufacturerCount(); m < MaxManufacturers; ++m) {
        ManufacturerTable[1 + m] = 0;
        std::fill_n(ManufacturerNames.begin() + NameSize * m, NameSize, 0);
    }
    return cut;
}

bool TValveDatabase::LoadValveCache(const QString& folder) {
    const QDir dir(folder);
    std::array<std::uint8_t, ManufacturersFileSize> manufacturers{};
    std::vector<TValve> valves(MaxValves);
    // The records are read straight into the vector as one block, which relies on TValve being
    // exactly its 126 bytes.
    if (!ReadExactly(dir.filePath(ManufacturersFile), manufacturers.data(), manufacturers.size()) ||
        !ReadExactly(dir.filePath(ValvesFile), valves.front().Bytes.data(), ValvesFileSize))
        return false;
    std::copy_n(manufacturers.begin(), TableSize, ManufacturerTable.begin());
    std::copy_n(manufacturers.begin() + TableSize, NamesSize, ManufacturerNames.begin());
    Valves = std::move(valves);
    return true;
}

TFailure TValveDatabase::SaveValveCache(const QString& folder, const TSaveFault& manufacturersFault,
                                        const TSaveFault& valvesFault) const {
    const QDir dir(folder);
    std::array<std::uint8_t, ManufacturersFileSize> manufacturers{};
    std::copy(ManufacturerTable.begin(), ManufacturerTable.end(), manufacturers.begin());
    std::copy(ManufacturerNames.begin(), ManufacturerNames.end(),
              manufacturers.begin() + TableSize);
    TSafeSave manufacturersFile(dir.filePath(ManufacturersFile), manufacturersFault);
    TSafeSave valvesFile(dir.filePath(ValvesFile), valvesFault);
    if (!Prepare(manufacturersFile, manufacturers.data(), manufacturers.size()))
        return manufacturersFile.Error();  // the old pair, if any, is still whole
    // Writes 126,000 bytes starting at the first record, so Valves has to hold all MaxValves
    // records, used or not.
    if (!Prepare(valvesFile, Valves.front().Bytes.data(), ValvesFileSize))
        return valvesFile.Error();
    // From here until the last rename the folder holds no pair that loads, so
    // a stop in between can never pair new valves with old manufacturers.
    QFile oldManufacturers(dir.filePath(ManufacturersFile));
    // Cleared first so that a stale value from an earlier call is not reported as the reason; if
    // the removal fails without setting it, the general write error is used.
    errno = 0;
    if (oldManufacturers.exists() && !oldManufacturers.remove()) {
        const int error = errno;
        return FileFailure(error != 0 ? WriteErrorCode(error) : FileErrorCode::WriteFailed,
                           oldManufacturers.fileName(), oldManufacturers.errorString());
    }
    if (!valvesFile.Commit()) return valvesFile.Error();
    if (!manufacturersFile.Commit()) return manufacturersFile.Error();
    return {};
}

bool TValveDatabase::WriteValveCache(const QString& folder) {
    CacheError = SaveValveCache(folder);
    return !CacheError.Failed();
}

QString TValveDatabase::ValveName(int index) const {
    if (!Valid(index)) return {};
    return codec_->DecodeDeviceText(Valves[index].Name(), TValve::NameSize);
}

// The first manufacturer whose running sum exceeds the index owns the valve. With counts 3, 0 and
// 2, index 3 gives the sums 3, 3 and 5 and so belongs to manufacturer 2; one without valves is
// never chosen.
int TValveDatabase::ManufacturerOfValve(int index) const {
    if (!Valid(index)) return 0;
    int sum = 0;
    for (int m = 0; m < ManufacturerCount(); ++m) {
        sum += ValveCountOf(m);
        if (sum > index) return m;
    }
    return 0;
}

int TValveDatabase::ValvePositionInManufacturer(int index) const {
    if (!Valid(index)) return 0;
    return index - FirstValveOf(ManufacturerOfValve(index));
}

QString TValveDatabase::ManufacturerNameOfValve(int index) const {
    if (!Valid(index)) return {};
    return Manufacturer(ManufacturerOfValve(index)).Name;
}

// Kind 16 has a presetting, while 14 is excluded by the list and 17 by the limit.
bool TValveDatabase::HasPresetting(int index) const {
    if (!Valid(index)) return false;
    const int typ = Valves[index].Typ();
    return typ < FirstKindWithoutPresetting &&
           std::find(NoPresettingKinds.begin(), NoPresettingKinds.end(), typ) ==
               NoPresettingKinds.end();
}

// Neither argument is checked here: typePosition has to be below ValveCountOf(manufacturer), or
// the index falls into another group. With counts 3 and 5, position 2 of manufacturer 1 is index
// 5.
int TValveDatabase::ValveIndexOf(int manufacturer, int typePosition) const {
    return FirstValveOf(manufacturer) + typePosition;
}

// Empty names are kept, so that a row in the list equals the manufacturer's position.
QStringList TValveDatabase::ManufacturerNameList() const {
    QStringList names;
    for (int m = 0; m < ManufacturerCount(); ++m) names << Manufacturer(m).Name;
    return names;
}

// Row i is the typePosition that ValveIndexOf expects, so the order must not be changed here. An
// unknown manufacturer gives an empty list.
QStringList TValveDatabase::ValveTypeNames(int manufacturer) const {
    QStringList names;
    const int first = FirstValveOf(manufacturer);
    for (int i = 0; i < ValveCountOf(manufacturer); ++i) names << ValveName(first + i);
    return names;
}

}  // namespace velkor
