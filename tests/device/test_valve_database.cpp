/*
 * Fills a valve database from an emulated device and checks what reaches its tables, the status
 * texts and the cache files manufacturers.bin and valves.bin. ReadValveDatabase copies the
 * device's data into a TValveDatabase and saves it to a folder, from which a second database can
 * load. Valves lie in one flat list in manufacturer order, so lookups add up the counts in
 * ManufacturerTable, whose first byte is the number of manufacturers. Further tests set the tables
 * by hand to check index limits, or stop a save partway to check that old and new files do not
 * load as a mix.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "device/MemoryMap.h"
#include "tests/device/DeviceFixture.h"
#include "tests/device/ValveFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

using test::MakerSpec;
using test::NumberedMaker;

// The declaration order matters: folder takes its path from dir and database takes the codec from
// device, so both sources come first. gtest builds a new fixture for each test, so the folder
// starts out without cache files.
struct ValveReading : ::testing::Test {
    test::EmulatedDevice device;
    test::TempDir dir;
    QString folder = QString::fromStdString(dir.Path().string());
    TValveDatabase database{device.Codec};

    TResult<ValveReadResult> Read() { return ReadValveDatabase(device.Session, database, folder); }
    bool CacheExists(const char* name) const { return QFile::exists(QDir(folder).filePath(name)); }
};

TEST_F(ValveReading, ShowsEveryStepAndWritesBothCacheFiles) {
    test::WriteValveDatabase(device.Emulator,
                             {{"Alpha", {{"A1"}, {"A2"}}}, {"Beta", {{"B1", 15}}}});
    const TResult<ValveReadResult> result = Read();
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result->CacheWritten);
    EXPECT_FALSE(result->Cut);
    EXPECT_EQ(device.Status.Texts,
              QStringList({"", "Reading manufacturers...", "Number of manufacturers: 2",
                           "Reading manufacturer names...", "Manufacturers were read",
                           "Reading valves...", " Reading Valves from device 1/3",
                           " Reading Valves from device 2/3", " Reading Valves from device 3/3"}));
    EXPECT_EQ(database.ManufacturerNameList(), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(database.ValveTypeNames(0), QStringList({"A1", "A2"}));
    // 289 bytes are the 17-byte table and 272 bytes of names at 16 each. 126000 bytes come to 126
    // for each of the 1000 valves the table can hold. The sizes follow the tables, not the three
    // valves read.
    EXPECT_EQ(QFileInfo(QDir(folder).filePath("manufacturers.bin")).size(), 289);
    EXPECT_EQ(QFileInfo(QDir(folder).filePath("valves.bin")).size(), 126000);
    EXPECT_EQ(device.Status.EventRounds, 3) << "the window breathes after each valve";

    TValveDatabase loaded(device.Codec);
    ASSERT_TRUE(loaded.LoadValveCache(folder));
    EXPECT_EQ(loaded.ManufacturerTable, database.ManufacturerTable);
    EXPECT_EQ(loaded.ManufacturerNames, database.ManufacturerNames);
    EXPECT_EQ(loaded.ValveName(2), "B1");
    EXPECT_TRUE(loaded.HasPresetting(2));
}

TEST_F(ValveReading, TableStaysAsReadAndOnlyNamesBeyondTheManufacturersAreZero) {
    test::WriteValveDatabase(device.Emulator, {{"Alpha", {{"A1"}, {"A2"}}}, {"Beta", {{"B1"}}}});
    // Erased flash after the two counts in use, and a stale name after theirs.
    device.Emulator.Flash().Fill(memory_map::ManufacturerTableAddress + 3, 14, 0xFF);
    std::vector<std::uint8_t> stale(16, 0);
    test::PutText(stale.data(), 16, "Stale");
    device.Emulator.Flash().Write(memory_map::ManufacturerNamesAddress + 32, stale);
    std::array<std::uint8_t, TValveDatabase::TableSize> table{};
    device.Emulator.Flash().Read(memory_map::ManufacturerTableAddress, table);

    const TResult<ValveReadResult> result = Read();
    ASSERT_TRUE(result.Ok() && result->CacheWritten);
    EXPECT_FALSE(result->Cut);
    // The 0xFF bytes are kept as read, yet the valve count is 2 + 1 = 3, since the sum stops after
    // the number of manufacturers in the first byte. Name slots past that number are zeroed
    // instead, so the stale text does not reach the cache.
    EXPECT_EQ(database.ManufacturerTable, table);
    EXPECT_EQ(database.ValveCount(), 3);
    QFile cache(QDir(folder).filePath("manufacturers.bin"));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QByteArray bytes = cache.readAll();
    ASSERT_EQ(bytes.size(), 289);
    EXPECT_EQ(bytes.left(17), QByteArray(reinterpret_cast<const char*>(table.data()), 17));
    EXPECT_EQ(bytes.mid(17, 5), "Alpha");
    EXPECT_EQ(bytes.mid(17 + 32), QByteArray(289 - 17 - 32, '\0')) << "names beyond M";
}

TEST_F(ValveReading, OnlyOneCacheFilePresentCountsAsNone) {
    test::WriteValveDatabase(device.Emulator, {{"Alpha", {{"A1"}}}});
    ASSERT_TRUE(Read()->CacheWritten);
    // Each round copies one file and leaves the other out. The load has to find both before it
    // changes the tables, so the count stays 0.
    for (const char* removed : {"valves.bin", "manufacturers.bin"}) {
        SCOPED_TRACE(removed);
        test::TempDir other;
        const QString otherFolder = QString::fromStdString(other.Path().string());
        for (const char* name : {"valves.bin", "manufacturers.bin"})
            if (std::string(name) != removed)
                QFile::copy(QDir(folder).filePath(name), QDir(otherFolder).filePath(name));
        TValveDatabase loaded(device.Codec);
        EXPECT_FALSE(loaded.LoadValveCache(otherFolder));
        EXPECT_EQ(loaded.ManufacturerCount(), 0);
    }
}

TEST_F(ValveReading, ShortCacheFileIsRefusedAndLeavesTheTablesAlone) {
    test::WriteValveDatabase(device.Emulator, {{"Alpha", {{"A1"}}}});
    ASSERT_TRUE(Read()->CacheWritten);
    QFile valves(QDir(folder).filePath("valves.bin"));
    // Cuts the 126000-byte valve file to 1000 bytes while manufacturers.bin stays whole, so the
    // refusal has to come from the length of the valve file.
    ASSERT_TRUE(valves.resize(1000));
    TValveDatabase loaded(device.Codec);
    loaded.ManufacturerTable[0] = 1;
    loaded.ManufacturerTable[1] = 1;
    EXPECT_FALSE(loaded.LoadValveCache(folder));
    EXPECT_EQ(loaded.ManufacturerCount(), 1);
}

TEST_F(ValveReading, FailureMidReadKeepsTablesAndWritesNoCache) {
    test::WriteValveDatabase(device.Emulator, {NumberedMaker("Alpha", 20)});
    database.ManufacturerTable[0] = 1;
    // The old count of 5 differs from the 20 valves on the device, so a table overwritten before
    // the device went away would show in the comparison below.
    database.ManufacturerTable[1] = 5;
    const auto before = database.ManufacturerTable;
    device.Emulator.Faults.vanishAfter = 15;
    const TResult<ValveReadResult> result = Read();
    ASSERT_TRUE(result.Failed());
    EXPECT_STREQ(result.Failure().Text, "Device is not responding");
    EXPECT_EQ(database.ManufacturerTable, before);
    EXPECT_FALSE(CacheExists("manufacturers.bin"));
    EXPECT_FALSE(CacheExists("valves.bin"));
}

// The limits are 16 manufacturers and 1000 valves. Seventeen makers of 2 valves shrink to 16 with
// 32 valves; five of 250 shrink to four, since 4 x 250 = 1000 leaves the fifth no room. A cut read
// still succeeds and is cached, and the status text gives the numbers kept.
TEST_F(ValveReading, MoreThanTheTablesHoldIsCutAndSaidSo) {
    struct Case {
        const char* name;
        std::vector<MakerSpec> makers;
        int announced;
        int wantMakers, wantValves;
    };
    std::vector<MakerSpec> seventeen;
    for (int m = 0; m < 17; ++m) seventeen.push_back(NumberedMaker("M" + std::to_string(m), 2));
    std::vector<MakerSpec> big;  // 5 makers of 250 valves: 1250
    for (int m = 0; m < 5; ++m) big.push_back(NumberedMaker("Big" + std::to_string(m), 250));
    const Case cases[] = {
        {"17 makers", seventeen, 17, 16, 32},
        {"announced 200 makers", seventeen, 200, 16, 32},
        {"1250 valves", big, 5, 4, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EmulatedDevice fresh;
        test::WriteValveDatabase(fresh.Emulator, c.makers, c.announced);
        TValveDatabase db(fresh.Codec);
        const TResult<ValveReadResult> result = ReadValveDatabase(fresh.Session, db, folder);
        ASSERT_TRUE(result.Ok());
        EXPECT_TRUE(result->Cut);
        EXPECT_EQ(db.ManufacturerCount(), c.wantMakers);
        EXPECT_EQ(db.ValveCount(), c.wantValves);
        EXPECT_TRUE(
            fresh.Status.Texts.contains(QString("The valve database was cut to what fits: %1 / %2")
                                            .arg(c.wantMakers)
                                            .arg(c.wantValves)));
        // The last index kept has a name and the next has none. With 1000 valves that next index
        // lies past the end of the table, so the lookup has to check its range.
        EXPECT_FALSE(db.ValveName(c.wantValves - 1).isEmpty());
        EXPECT_TRUE(db.ValveName(c.wantValves).isEmpty());
        TValveDatabase loaded(fresh.Codec);
        ASSERT_TRUE(loaded.LoadValveCache(folder));
        EXPECT_EQ(loaded.ValveCount(), c.wantValves);
    }
}

// Needs no device: the constructor fills the tables by hand. Two manufacturers with 81 and 28
// valves take the indexes 0 to 80 and 81 to 108.
struct ValveLookups : ::testing::Test {
    TDeviceTextCodec codec;
    TValveDatabase db{codec};
    ValveLookups() {
        db.ManufacturerTable = {2, 81, 28};
        test::PutText(db.ManufacturerNames.data(), 16, "First");
        test::PutText(db.ManufacturerNames.data() + 16, 16, "Second");
        for (int i = 0; i < 109; ++i)
            db.Valves[i] = test::MakeValve("x", {"V" + std::to_string(i), std::uint8_t(i % 20)});
        db.Valves[109] = test::MakeValve("x", {"Beyond", 0});  // stale bytes after V
    }
};

// The position is the index minus the valves of the manufacturers before it: 108 - 81 = 27. An
// index outside 0 to 108 gives manufacturer 0 and position 0, just as the first valve does, so it
// is the empty names that tell the two apart.
TEST_F(ValveLookups, IndexesMapToManufacturerAndPosition) {
    struct Case {
        int index, maker, position;
        const char* makerName;
        const char* valveName;
    };
    const Case cases[] = {{0, 0, 0, "First", "V0"},    {80, 0, 80, "First", "V80"},
                          {81, 1, 0, "Second", "V81"}, {108, 1, 27, "Second", "V108"},
                          {109, 0, 0, "", ""},         {5000, 0, 0, "", ""},
                          {-1, 0, 0, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(db.ManufacturerOfValve(c.index), c.maker);
        EXPECT_EQ(db.ValvePositionInManufacturer(c.index), c.position);
        EXPECT_EQ(db.ManufacturerNameOfValve(c.index), c.makerName);
        EXPECT_EQ(db.ValveName(c.index), c.valveName);
    }
}

// Index 109 has kind 0 in its stale bytes, and kind 0 has presetting, so the false expected for it
// can come only from the range check.
TEST_F(ValveLookups, PresettingDependsOnTheValveKind) {
    struct Case {
        int index;  // kind = index % 20
        bool has;
    };
    for (const Case& c : {Case{15, true}, Case{2, false}, Case{17, false}, Case{0, true},
                          Case{14, false}, Case{16, true}, Case{19, false}, Case{109, false}}) {
        EXPECT_EQ(db.HasPresetting(c.index), c.has) << c.index;
    }
}

TEST_F(ValveLookups, ATypeOfAManufacturerNamesItsValve) {
    // Manufacturer 1 starts at index 81, so its type 3 is 81 + 3 = 84. Type 28 is one past its
    // last and lands on 109, where ValveAt gives a default valve instead of the stale one stored
    // there.
    EXPECT_EQ(db.ValveIndexOf(1, 3), 84);
    EXPECT_EQ(db.ValveAt(84).Bytes, db.Valves[84].Bytes);
    EXPECT_EQ(db.ValveIndexOf(1, 28), 109);  // beyond the valves read
    EXPECT_EQ(db.ValveAt(109).Bytes, TValve{}.Bytes);
    EXPECT_EQ(db.ValveTypeNames(1).size(), 28);
    EXPECT_EQ(db.ValveTypeNames(1).front(), "V81");
    EXPECT_TRUE(db.ValveTypeNames(2).isEmpty());
}

TEST_F(ValveLookups, CacheMadeOfAnyBytesNeverReachesBeyondTheTables) {
    // The bytes stay in the table as they are, and the lookups apply the limits. 16 x 255 would be
    // 4080 valves, cut to 1000. Manufacturer 3 starts at 3 x 255 = 765 and gets the remaining 235,
    // index 999 among them; manufacturer 4 gets none but still counts among the 16.
    db.ManufacturerTable.fill(0xFF);  // 255 makers of 255 valves
    EXPECT_EQ(db.ManufacturerCount(), 16);
    EXPECT_EQ(db.ValveCount(), 1000);
    EXPECT_EQ(db.ManufacturerOfValve(999), 3);
    EXPECT_EQ(db.ValveCountOf(3), 1000 - 3 * 255);
    EXPECT_EQ(db.ValveCountOf(4), 0);
    EXPECT_EQ(db.ManufacturerNameList().size(), 16);
}

// A database of one manufacturer with two valves, told apart by its name.
TValveDatabase OneMaker(const TDeviceTextCodec& codec, const std::string& maker) {
    TValveDatabase db(codec);
    db.ManufacturerTable[0] = 1;
    db.ManufacturerTable[1] = 2;
    test::PutText(db.ManufacturerNames.data(), TValveDatabase::NameSize, maker);
    db.Valves[0] = test::MakeValve(maker, {maker + "-1"});
    db.Valves[1] = test::MakeValve(maker, {maker + "-2"});
    return db;
}

// The pair that loads from the folder ("maker/first valve"), or "" for none.
QString LoadedPair(const TDeviceTextCodec& codec, const QString& folder) {
    TValveDatabase db(codec);
    if (!db.LoadValveCache(folder)) return {};
    // One name comes from each file, so a mixed pair would read "Old/New-1" and not pass for a
    // whole one.
    return db.Manufacturer(0).Name + "/" + db.ValveName(0);
}

// Wherever the save stops, the folder holds the old pair, the new pair, or
// no pair that loads: never new valves under old manufacturers.
TEST(ValveCache, PairIsAllOrNothingWhereverTheSaveStops) {
    // The expected files follow from the save order: write both temporaries, remove the old
    // manufacturers.bin, rename valves.bin, then rename manufacturers.bin. A failed write comes
    // before the removal, so the old pair stays. A failed rename comes after it, so valves.bin is
    // left alone, old in one case and new in the other, and a single file does not load.
    const TDeviceTextCodec codec;
    const QStringList both{"manufacturers.bin", "valves.bin"};
    const TSaveFault renameFails{-1, true, EIO};
    const struct Case {
        const char* name;
        TSaveFault manufacturers, valves;
        TFailureCode code;
        const char* loads;
        QStringList files;
    } cases[] = {
        {"saved", {}, {}, {}, "New/New-1", both},
        {"manufacturers not written", {100}, {}, FileErrorCode::DiskFull, "Old/Old-1", both},
        {"valves not written", {}, {60000}, FileErrorCode::DiskFull, "Old/Old-1", both},
        {"valves not renamed", {}, renameFails, FileErrorCode::WriteFailed, "", {"valves.bin"}},
        {"between the renames", renameFails, {}, FileErrorCode::WriteFailed, "", {"valves.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString folder = QString::fromStdString(dir.Path().string());
        ASSERT_FALSE(OneMaker(codec, "Old").SaveValveCache(folder).Failed());
        const TFailure error =
            OneMaker(codec, "New").SaveValveCache(folder, c.manufacturers, c.valves);
        EXPECT_EQ(error.Code, c.code);
        EXPECT_EQ(LoadedPair(codec, folder), c.loads);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), c.files) << "temporaries left behind?";
    }
}

// The system refuses the bytes below every buffer, as a full disk does: the
// small manufacturer file is the one a buffered save would commit cut.
TEST_F(ValveReading, CacheTheDiskRefusesKeepsTheOldPairAndSaysWhy) {
    test::WriteValveDatabase(device.Emulator, {{"New", {{"N1"}}}});
    ASSERT_TRUE(OneMaker(device.Codec, "Old").WriteValveCache(folder));
    TResult<ValveReadResult> result = ValveReadResult{};
    {
        // manufacturers.bin with its 289 bytes crosses the 200-byte limit. The inner block lifts
        // the limit before the checks, and result is declared outside it to outlive the block.
        test::FileSizeLimit limit(200);
        result = Read();
    }
    // A cache that cannot be written does not fail the read: the valves are in memory, and
    // CacheWritten, CacheError and the last status text report the loss.
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result->CacheWritten);
    EXPECT_EQ(database.CacheError.Code, FileErrorCode::WriteFailed);
    EXPECT_EQ(database.CacheError.Path, QDir(folder).filePath("manufacturers.bin"));
    EXPECT_EQ(device.Status.Last(), "The valve cache files could not be written!");
    EXPECT_EQ(LoadedPair(device.Codec, folder), "Old/Old-1");
    EXPECT_EQ(database.ManufacturerNameList(), QStringList{"New"}) << "the read itself holds";
}

}  // namespace
}  // namespace velkor
