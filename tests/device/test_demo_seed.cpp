/*
 * Seeds an emulated instrument with demo data and checks the outcome from two sides: the
 * configuration as a device session reads it, and the record area parsed straight from the
 * emulator's flash. The valve database has to be written before the seeding, because the record
 * descriptions are expected to start with its makers' names.
 */
#include <gtest/gtest.h>

#include "device/DeviceConfig.h"
#include "sim/DemoSeed.h"
#include "tests/device/DeviceFixture.h"
#include "tests/device/ValveFixture.h"

namespace velkor {
namespace {

struct Item {
    std::uint8_t kind;
    std::string desc;  // header items only
};

// Walks the record area as the instrument wrote it: 68-byte headers (0x1E)
// and 14-byte samples (0x1F) up to erased flash.
std::vector<Item> RecordItems(sim::TEmulator& emulator) {
    std::vector<std::uint8_t> area(0x10000);
    emulator.Flash().Read(memory_map::RecordAreaStart, area);
    std::vector<Item> items;
    // Only a byte in the kind position ends the walk; 0xFF inside an item is skipped with it.
    for (std::size_t p = 0; p < area.size() && area[p] != 0xFF;) {
        if (area[p] == 0x1E) {
            // The description takes up to 32 bytes from offset 18; strnlen also copes with a full
            // field that has no terminating zero.
            const char* desc = reinterpret_cast<const char*>(&area[p + 18]);
            items.push_back({0x1E, std::string(desc, strnlen(desc, 32))});
            p += 68;
        } else if (area[p] == 0x1F) {
            items.push_back({0x1F, {}});
            p += 14;
        } else {
            // An unknown kind gives no length to step over, so the walk ends with the items found
            // so far.
            ADD_FAILURE() << "unknown item at " << p;
            break;
        }
    }
    return items;
}

TEST(DemoSeed, AnnouncesOneEnglishProjectAndRecordsOfDatabaseValves) {
    test::EmulatedDevice device;
    test::WriteValveDatabase(device.Emulator,
                             {test::NumberedMaker("Alpha", 5), test::NumberedMaker("Beta", 4)});
    const sim::DemoSummary summary = sim::SeedDemo(device.Emulator);
    // 5 Alpha valves plus 4 Beta valves.
    EXPECT_EQ(summary.valvesInFlash, 9);
    EXPECT_EQ(summary.branches, 12);

    DeviceConfig config;
    device.Session.Run([&](TFix64& link) { ReadDeviceConfig(link, config, device.Codec); });
    EXPECT_EQ(config.DeviceLanguage(), 3);
    EXPECT_EQ(config.ProjectCount(), 1);

    const std::vector<Item> items = RecordItems(device.Emulator);
    int headers = 0, withoutBreak = 0, samples = 0;
    for (const Item& item : items) {
        if (item.kind == 0x1F) {
            ++samples;
            continue;
        }
        ++headers;
        // Byte 0x10 is the break after the maker's name; exactly one header is expected to lack
        // it.
        if (item.desc.find('\x10') == std::string::npos)
            ++withoutBreak;
        else
            EXPECT_TRUE(item.desc.starts_with("Alpha\x10") || item.desc.starts_with("Beta\x10"));
    }
    EXPECT_EQ(headers, summary.records);
    EXPECT_EQ(samples, summary.samples);
    EXPECT_EQ(withoutBreak, 1);
    EXPECT_EQ(items.front().kind, 0x1E);
}

}  // namespace
}  // namespace velkor
