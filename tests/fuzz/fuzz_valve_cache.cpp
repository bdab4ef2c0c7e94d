// The valve cache on any bytes: the first 289 bytes are manufacturers.bin,
// the rest valves.bin (filled up to its size with 0xFF, as erased flash). A
// cache that loads answers every lookup within its tables, and writing it
// back gives the same files.

#include <QDir>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

// ValveName and ValvePositionInManufacturer are asked before the range test on purpose:
// CheckLookups also passes -1 and ValveCount(), and those two must be answered as well, with an
// empty name and position 0.
void CheckValve(const TValveDatabase& db, int index) {
    const QString name = db.ValveName(index);
    Check(name.size() <= int(TValve::NameSize), "a valve name fits its field");
    const int position = db.ValvePositionInManufacturer(index);
    if (index < 0 || index >= db.ValveCount()) {
        Check(name.isEmpty() && db.ManufacturerNameOfValve(index).isEmpty() && position == 0 &&
                  !db.HasPresetting(index),
              "a valve outside the table has no name, no position and no presetting");
        return;
    }
    const int m = db.ManufacturerOfValve(index);
    Check(m >= 0 && m < db.ManufacturerCount(), "a valve's manufacturer is one of the list");
    Check(position >= 0 && position < db.ValveCountOf(m),
          "a valve's position lies within its manufacturer");
    // Either answer is right for a valve inside the table, so the result is dropped; the call only
    // has to get through whatever bytes the valve holds.
    db.HasPresetting(index);
}

void CheckLookups(TValveDatabase& db) {
    Check(db.ManufacturerCount() >= 0 && db.ManufacturerCount() <= TValveDatabase::MaxManufacturers,
          "the manufacturers fit their table");
    Check(db.ValveCount() >= 0 && db.ValveCount() <= TValveDatabase::MaxValves,
          "the valves fit their table");
    int sum = 0;
    // The range takes in one manufacturer before the list and one behind it. Their valves go into
    // the sum too, so the check after the loop leaves no room for valves outside the list.
    for (int m = -1; m <= db.ManufacturerCount(); ++m) {
        sum += db.ValveCountOf(m);
        Check(db.ValveTypeNames(m).size() == db.ValveCountOf(m), "a type list has every valve");
        db.Manufacturer(m);
        // The types probed are one before the first, the first, the last and one past the last:
        // -1, 0, 2 and 3 for a manufacturer with three valves. With no valves they fall together
        // to -1 and 0.
        for (int t : {-1, 0, db.ValveCountOf(m) - 1, db.ValveCountOf(m)}) {
            const int index = db.ValveIndexOf(m, t);
            const bool held = index >= 0 && index < db.ValveCount();
            Check(held || db.ValveAt(index).Bytes == TValve{}.Bytes,
                  "a valve beyond the database reads as none");
        }
    }
    Check(sum == db.ValveCount(), "the manufacturers' valves add up to the valve count");
    Check(db.ManufacturerNameList().size() == db.ManufacturerCount(),
          "the manufacturer list has every manufacturer");
    for (int index = -1; index <= db.ValveCount(); ++index) CheckValve(db, index);
}

// The input as the cache pair; true when manufacturers.bin got its size.
bool WritePair(const QString& folder, const QByteArray& bytes) {
    const qsizetype tableSize = TValveDatabase::ManufacturersFileSize;
    const qsizetype valvesSize = TValveDatabase::ValvesFileSize;
    const QByteArray manufacturers = bytes.left(tableSize);
    // Input that ends within the first table leaves nothing here, so the valves become 0xFF
    // throughout; input beyond both sizes is dropped. As valves.bin thus has its full size
    // whatever comes in, the size of manufacturers.bin alone decides whether the pair should load.
    QByteArray valves = bytes.mid(tableSize).left(valvesSize);
    valves.append(valvesSize - valves.size(), char(0xFF));
    fuzz::WriteScratchFile(QDir(folder).filePath(TValveDatabase::ManufacturersFile), manufacturers);
    fuzz::WriteScratchFile(QDir(folder).filePath(TValveDatabase::ValvesFile), valves);
    return manufacturers.size() == tableSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::ScratchFolder();
    const bool sized = WritePair(folder, fuzz::InputBytes(data, size));

    TDeviceTextCodec codec;
    // The last input byte picks a language from 0 to 15 and still counts as file content: 0x25
    // gives 5. Empty input has no last byte, hence the test.
    codec.DeviceLanguage = size > 0 ? data[size - 1] % 16 : 0;
    TValveDatabase db(codec);
    const bool loaded = db.LoadValveCache(folder);
    Check(loaded == sized, "a cache pair of the right sizes loads");
    if (!loaded) return 0;
    CheckLookups(db);
    // The lookups already keep within the tables: cutting them loses no valve.
    const int valveCount = db.ValveCount();
    const int manufacturerCount = db.ManufacturerCount();
    db.CutToFit();
    Check(db.ValveCount() == valveCount && db.ManufacturerCount() <= manufacturerCount,
          "cutting the tables to fit keeps every valve");

    // A folder of its own makes the second load read what WriteValveCache wrote, not the input's
    // files.
    const QString copy = fuzz::ScratchPath("copy");
    QDir().mkpath(copy);
    Check(db.WriteValveCache(copy), "a loaded cache can be written");
    TValveDatabase again(codec);
    Check(again.LoadValveCache(copy), "a written cache loads");
    Check(again.ManufacturerTable == db.ManufacturerTable &&
              again.ManufacturerNames == db.ManufacturerNames,
          "the manufacturers survive the cache");
    // The comparison runs over the whole table, not just the first ValveCount() entries, so unused
    // entries must survive as well.
    for (int i = 0; i < TValveDatabase::MaxValves; ++i)
        Check(again.Valves[std::size_t(i)].Bytes == db.Valves[std::size_t(i)].Bytes,
              "the valves survive the cache");
    return 0;
}
