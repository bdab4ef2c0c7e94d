#pragma once
// The instrument's valve database: manufacturers and, grouped by
// manufacturer, the valves that project branches name by index. Read once
// from the instrument's flash, kept in two cache files and loaded from them at
// every start.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "device/DeviceSession.h"
#include "fileio/FileError.h"
#include "fileio/SafeSave.h"

namespace velkor {

class TDeviceTextCodec;

// One 126-byte valve record as the instrument stores it. The program uses the
// name, the kind and the presetting range; the rest is for the instrument.
struct TValve {
    static constexpr std::size_t Size = 126;
    static constexpr std::size_t NameSize = 16;
    static constexpr std::size_t DescSize = 32;
    static constexpr std::size_t DescOffset = 16;
    static constexpr std::size_t TypOffset = 48;
    static constexpr std::size_t ImgOffset = 49;
    static constexpr std::size_t MinOffset = 50;
    static constexpr std::size_t MaxOffset = 54;
    static constexpr std::size_t RefOffset = 58;
    static constexpr std::size_t ValuesOffset = 62;

    std::array<std::uint8_t, Size> Bytes{};

    const std::uint8_t* Name() const { return Bytes.data(); }
    const std::uint8_t* Desc() const { return Bytes.data() + DescOffset; }
    std::uint8_t Typ() const { return Bytes[TypOffset]; }
    std::uint8_t Img() const { return Bytes[ImgOffset]; }
    float Min() const { return FloatAt(MinOffset); }
    float Max() const { return FloatAt(MaxOffset); }
    float Ref() const { return FloatAt(RefOffset); }
    float Value(int i) const { return FloatAt(ValuesOffset + 4 * std::size_t(i)); }  // 0..15

    float FloatAt(std::size_t offset) const;
};
static_assert(sizeof(TValve) == TValve::Size);

struct TManufacturer {
    QString Name;
    std::uint8_t ValveCount = 0;
};

class TValveDatabase {
  public:
    static constexpr int MaxManufacturers = 16;
    static constexpr int MaxValves = 1000;
    static constexpr std::size_t TableSize = 17;
    static constexpr std::size_t NamesSize = 272;  // room for 17 names
    static constexpr std::size_t NameSize = 16;
    static inline const char* const ManufacturersFile = "manufacturers.bin";
    static inline const char* const ValvesFile = "valves.bin";
    static constexpr std::size_t ManufacturersFileSize = TableSize + NamesSize;  // 289
    static constexpr std::size_t ValvesFileSize = MaxValves * TValve::Size;      // 126,000

    // Names are decoded with the codec's language at the time of the lookup.
    explicit TValveDatabase(const TDeviceTextCodec& codec);
    const TDeviceTextCodec& Codec() const { return *codec_; }

    // The tables as the instrument holds them; the counts below never reach
    // beyond what the tables have room for, whatever the bytes say.
    std::array<std::uint8_t, TableSize> ManufacturerTable{};
    std::array<std::uint8_t, NamesSize> ManufacturerNames{};
    std::vector<TValve> Valves = std::vector<TValve>(MaxValves);

    int ManufacturerCount() const;             // M, at most 16
    int ValveCountOf(int manufacturer) const;  // valves of one manufacturer that fit
    int ValveCount() const;                    // V, at most 1000
    TManufacturer Manufacturer(int position) const;

    // Both files from the folder; false, with the tables unchanged, when
    // either file is missing or not of its size: one file alone is no cache.
    bool LoadValveCache(const QString& folder);
    // Both files into the folder, all or nothing: both are written to
    // temporaries first, then manufacturers.bin is removed, valves.bin
    // replaced and manufacturers.bin put last. Whatever fails or stops in
    // between leaves the old pair whole or no pair that loads. The error is
    // empty when both were written; the faults are for tests.
    TFailure SaveValveCache(const QString& folder, const TSaveFault& manufacturersFault = {},
                            const TSaveFault& valvesFault = {}) const;
    // SaveValveCache, keeping its error in CacheError; false when it failed.
    bool WriteValveCache(const QString& folder);
    // Why the last WriteValveCache failed; empty after one that succeeded.
    TFailure CacheError;

    // Lookups by valve index; an index at or beyond V gives empty names,
    // position 0 and no presetting.
    QString ValveName(int index) const;
    int ManufacturerOfValve(int index) const;
    int ValvePositionInManufacturer(int index) const;
    QString ManufacturerNameOfValve(int index) const;
    bool HasPresetting(int index) const;
    // The index of a manufacturer's valve type (from the branch page's lists).
    int ValveIndexOf(int manufacturer, int typePosition) const;
    // The valve's record; an empty one (no presetting range) for an index at or beyond V.
    TValve ValveAt(int index) const { return Valid(index) ? Valves[std::size_t(index)] : TValve{}; }

    // What the manufacturer and valve-type lists of the branch page show.
    QStringList ManufacturerNameList() const;
    QStringList ValveTypeNames(int manufacturer) const;

    // Cuts the tables to what they have room for: at most 16 manufacturers
    // and 1000 valves. True when something was cut.
    bool CutToFit();

  private:
    int FirstValveOf(int manufacturer) const;
    bool Valid(int index) const { return index >= 0 && index < ValveCount(); }

    const TDeviceTextCodec* codec_;
};

struct ValveReadResult {
    bool Cut = false;           // the instrument announced more than the tables hold
    bool CacheWritten = false;  // both cache files were written
};

// Reads the database from the instrument as one session. The tables are
// replaced, and the cache files written into cacheFolder, only after the whole
// database was read; the caller then refills its manufacturer list.
TResult<ValveReadResult> ReadValveDatabase(TDeviceSession& session, TValveDatabase& database,
                                           const QString& cacheFolder);

// Its two halves, for a program that reads on a worker thread: the read into
// a fresh database (of the same codec), which touches nothing else; then, on
// the thread that owns the database and only after a read that ended whole,
// the tables replaced (the current valve kept) and the cache files written
// (CacheWritten); the caller says what came of it.
TResult<ValveReadResult> ReadValveDatabaseCopy(TDeviceSession& session, TOperationHost& host,
                                               TValveDatabase& fresh);
void AdoptValveDatabase(ValveReadResult& result, TValveDatabase& database, TValveDatabase fresh,
                        const QString& cacheFolder);

}  // namespace velkor
