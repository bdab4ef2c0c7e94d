/*
 * Fills a simulated instrument's memory with demo data, laid out byte by byte at fixed offsets.
 * ValveSource first reads the valve table from flash; the project and the records then take valve
 * texts and ranges from it, or generic ones if it has no usable table. Configuration and project
 * go to EEPROM, each built in a zeroed buffer and written in one piece. The records form one
 * stream, written to flash after its blocks are erased.
 */
#include "sim/DemoSeed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace velkor::sim {

namespace {

// The instrument's layouts, as far as the seed fills them.
constexpr std::uint32_t ConfigAddress = 0x100;
constexpr std::uint32_t ProjectAddress = 0x1000;
// Sizes and offsets belong together: the last header field is 16 bytes at 28, ending at 44, and
// the last branch field is a double at 70, ending at 78.
constexpr std::size_t HeaderSize = 44;
constexpr std::size_t BranchSize = 78;
constexpr std::uint32_t MakerTable = 0x158600;
constexpr std::uint32_t ValveRecords = 0x158840;
constexpr std::size_t ValveSize = 126;
constexpr std::uint32_t RecordArea = 0x180000;
constexpr int FirstRecordBlock = 24, LastRecordBlock = 28;
constexpr std::uint16_t Czech = 0;
constexpr std::uint16_t English = 3;
constexpr double NoValue = -9999999.0;
constexpr double NoPresetting = -1000.0;

// Values that single precision holds exactly, so that they survive the
// project file (which keeps numbers as floats) unchanged.
double Quarter(double value) { return std::round(value * 4.0) / 4.0; }

class Bytes {
  public:
    explicit Bytes(std::size_t size) : data_(size, 0) {}
    std::vector<std::uint8_t>& Data() { return data_; }
    // Longer text is cut at width and shorter text leaves the zeros behind it. Text that fills the
    // field has no terminator. The caller keeps the field inside the buffer.
    void Text(std::size_t at, const std::string& text, std::size_t width) {
        std::copy_n(text.begin(), std::min(width, text.size()), data_.begin() + at);
    }
    template <typename T>
    void Put(std::size_t at, T value) {
        // T sets how many bytes are written, so callers name it: a plain literal would go in as a
        // four-byte int. Copying also allows unaligned offsets, such as a double at 22.
        std::memcpy(data_.data() + at, &value, sizeof value);  // little-endian host
    }

  private:
    std::vector<std::uint8_t> data_;
};

struct ValveInfo {
    std::string desc;  // manufacturer, 0x10, valve type
    float min = 0, max = 0;
    bool presetting = false;
    std::uint16_t checksum = 0;
};

class ValveSource {
  public:
    explicit ValveSource(TEmulator& emulator) : emulator_(emulator) {
        std::array<std::uint8_t, 17> table{};
        emulator.Flash().Read(MakerTable, table);
        // The first byte says how many counts follow, and the table has room for 16. Any other
        // value leaves count_ at 0, which selects the generic valves.
        if (table[0] == 0 || table[0] > 16) return;
        for (int m = 0; m < table[0]; ++m) count_ += table[1 + m];
        count_ = std::min(count_, 1000);
    }
    int Count() const { return count_; }
    // The n-th of k valves spread over the database.
    int Spread(int n, int k) const { return count_ ? (n * count_ / k + n) % count_ : n; }
    ValveInfo Info(int index) const {
        ValveInfo info;
        if (index >= count_) {
            // The escape ends at V, which is no hex digit; a letter from A to F there would become
            // part of it.
            info.desc = "Demo\x10Valve " + std::to_string(index);
            info.max = 8;
            info.presetting = true;
            return info;
        }
        std::array<std::uint8_t, ValveSize> record{};
        emulator_.Flash().Read(ValveRecords + std::uint32_t(ValveSize * index), record);
        const auto* desc = reinterpret_cast<const char*>(record.data() + 16);
        // The text may fill all 32 bytes without a terminator, so the length is bounded.
        info.desc.assign(desc, strnlen(desc, 32));
        const int typ = record[48];
        info.presetting = typ < 17 && typ != 2 && typ != 3 && typ != 7 && typ != 9 && typ != 14;
        std::memcpy(&info.min, record.data() + 50, 4);
        std::memcpy(&info.max, record.data() + 54, 4);
        // An unusable range becomes 0 to 0, so that the values computed from it stay finite.
        if (!std::isfinite(info.min) || !std::isfinite(info.max) || info.max < info.min)
            info.min = info.max = 0;
        // Adds up all 126 bytes of the record. The most they can give is 126 * 255 = 32130, so the
        // sum never wraps. Generic valves keep 0.
        for (std::uint8_t b : record) info.checksum = std::uint16_t(info.checksum + b);
        return info;
    }

  private:
    TEmulator& emulator_;
    int count_ = 0;
};

void SeedConfig(TEmulator& emulator) {
    Bytes config(100);
    config.Text(0, "V10-SIM-000042", 16);  // stands for the instrument's own settings
    // The cast keeps the low eight bits: i = 37 gives 259, stored as 3.
    for (std::size_t i = 16; i < 48; ++i) config.Put<std::uint8_t>(i, std::uint8_t(i * 7));
    config.Put<std::uint16_t>(48, English);
    config.Put<std::uint16_t>(50, 0);
    config.Put<std::uint16_t>(52, 1);
    for (std::size_t i = 54; i < 100; ++i) config.Put<std::uint8_t>(i, std::uint8_t(0xA0 + i));
    emulator.Eeprom().Write(ConfigAddress, config.Data());
}

int SeedProject(TEmulator& emulator, const ValveSource& valves) {
    static const char* const names[] = {"Boiler room",  "Riser A",      "Riser B",
                                        "Riser C",      "Floor 1 east", "Floor 1 west",
                                        "Floor 2 east", "Floor 2 west", "Floor 3 east",
                                        "Floor 3 west", "Attic unit",   "Garage heater"};
    constexpr int count = std::size(names);
    // Twelve names give 44 + 78 * 12 = 980 bytes; a name added to the list enlarges the buffer and
    // the stored count with it.
    Bytes project(HeaderSize + BranchSize * count);
    project.Text(0, "Demo building", 16);
    project.Put<std::uint16_t>(16, 0x0003);  // instrument bits, not the lock
    project.Put<std::int16_t>(18, count);
    for (std::size_t i = 0; i < 8; ++i)
        project.Put<std::uint8_t>(20 + i, std::uint8_t(0x11 * (i + 1)));
    project.Text(28, "14.12.2026 10:30", 16);
    for (int b = 0; b < count; ++b) {
        const std::size_t at = HeaderSize + BranchSize * b;
        // With 120 valves, branch 3 gets 3 * 120 / 12 + 3 = 33, and branch 11 gets 121, which
        // wraps to 1.
        const int valve = valves.Spread(b, count);
        const ValveInfo info = valves.Info(valve);
        const double request = 150.0 + 60.0 * b;
        const double span = info.max - info.min;
        const bool measured = b < count - 2;  // the last two are not measured yet
        project.Text(at, names[b], 16);
        project.Put<std::uint16_t>(at + 16, std::uint16_t(b % 3));
        project.Put<std::uint16_t>(at + 18, std::uint16_t(valve));
        project.Put<std::uint16_t>(at + 20, info.checksum);
        project.Put<double>(at + 22, request);
        // For a range of 0 to 8 this is 6.4, rounded to 6.5; -1 marks a valve without presetting.
        project.Put<double>(at + 30, info.presetting ? Quarter(info.min + 0.8 * span) : -1.0);
        project.Put<double>(at + 38, measured ? 4000.0 + 1700.0 * b : NoValue);
        project.Put<double>(at + 46, measured ? Quarter(request * (1.25 - 0.04 * b)) : NoValue);
        // Three cases: -1 without presetting, a value at 55 percent of the range once measured,
        // and NoPresetting while a valve that has one is unmeasured.
        project.Put<double>(at + 54, !info.presetting ? -1.0
                                     : measured       ? Quarter(info.min + 0.55 * span)
                                                      : NoPresetting);
        project.Put<double>(at + 62, measured ? 3000.0 + 1100.0 * b : NoValue);
        project.Put<double>(at + 70,
                            measured ? Quarter(request * (1.0 + 0.005 * (b % 4))) : NoValue);
    }
    emulator.Eeprom().Write(ProjectAddress, project.Data());
    return count;
}

struct RecordPlan {
    const char* name;        // in the instrument's bytes of its language
    std::uint16_t language;  // in which the name was entered
    int valve;               // -1: a description without the line break byte
    int samples;
    double pressure, flow;  // around these
};

// Appends one 68-byte header and then 14 bytes for each sample. The first byte tells them apart,
// 0x1E for a header and 0x1F for a sample. Header bytes not set here stay zero.
void AppendRecord(std::vector<std::uint8_t>& stream, const RecordPlan& plan, const ValveInfo& info,
                  int day, int hour) {
    Bytes header(68);
    header.Put<std::uint8_t>(0, 0x1E);
    header.Put<std::uint8_t>(1, std::uint8_t(plan.language));
    header.Text(2, plan.name, 16);
    header.Text(18, plan.valve < 0 ? "Unknown valve DN20" : info.desc, 32);
    header.Put<float>(54, plan.valve < 0 || !info.presetting
                              ? -1.0f
                              : float(info.min + 0.6 * (info.max - info.min)));
    header.Put<std::uint16_t>(58, 2026);
    header.Put<std::uint16_t>(60, 0);   // water
    header.Put<std::uint16_t>(62, 20);  // temperature
    header.Put<std::uint16_t>(64, 0);   // concentration
    stream.insert(stream.end(), header.Data().begin(), header.Data().end());
    for (int s = 0; s < plan.samples; ++s) {
        Bytes sample(14);
        const double wave = std::sin(s * 0.45);
        // Samples are ten seconds apart. Hour 12 and s = 7 give 43270, stored as 12, 1 and 10.
        const int seconds = hour * 3600 + 10 * s;
        sample.Put<std::uint8_t>(0, 0x1F);
        sample.Put<std::uint8_t>(1, 12);
        sample.Put<float>(2, float(plan.pressure * (1.0 + 0.03 * wave)));
        // Flow swings half as far as pressure, close to a square root relation: the root of 1.03
        // is about 1.015.
        sample.Put<float>(6, float(plan.flow * (1.0 + 0.015 * wave)));
        sample.Put<std::uint8_t>(10, std::uint8_t(day));
        sample.Put<std::uint8_t>(11, std::uint8_t(seconds / 3600));
        sample.Put<std::uint8_t>(12, std::uint8_t(seconds / 60 % 60));
        sample.Put<std::uint8_t>(13, std::uint8_t(seconds % 60));
        stream.insert(stream.end(), sample.Data().begin(), sample.Data().end());
    }
}

// The name literal below is split after \xE8 because the following e is a hex digit and would be
// read into the escape.
void SeedRecords(TEmulator& emulator, const ValveSource& valves, DemoSummary& summary) {
    // "Staré čerpadlo" (old pump), entered in Czech: there the byte 0xE8 is č,
    // read as English it would be è.
    static const char oldPump[] =
        "Star\xE9 \xE8"
        "erpadlo";
    // Spread gets the branch's position and the branch count, so a record names the same valve as
    // the branch of that name. The 12 must follow the length of the name list in SeedProject.
    const RecordPlan plans[] = {{"Riser A", English, valves.Spread(1, 12), 24, 12500, 410},
                                {"Floor 2 east", English, valves.Spread(6, 12), 36, 8200, 265},
                                {"Boiler room", English, valves.Spread(0, 12), 18, 21000, 1250},
                                {oldPump, Czech, -1, 30, 15400, 720}};
    std::vector<std::uint8_t> stream;
    int day = 8;
    for (const RecordPlan& plan : plans) {
        // Info must not get a negative index, so -1 reads valve 0, whose data AppendRecord then
        // ignores. Days 8 to 11 start at hours 12, 13, 9 and 10.
        AppendRecord(stream, plan, valves.Info(std::max(plan.valve, 0)), day, 9 + day % 5);
        ++day;
        ++summary.records;
        summary.samples += plan.samples;
    }
    // The write below ANDs with the old content and can only clear bits, so the blocks must be
    // erased first or old records would corrupt the new ones.
    for (int block = FirstRecordBlock; block <= LastRecordBlock; ++block)
        emulator.EraseFlashBlock(std::uint8_t(block));
    emulator.Flash().Write(RecordArea, stream, /*andWithOld=*/true);
}

}  // namespace

DemoSummary SeedDemo(TEmulator& emulator) {
    DemoSummary summary;
    // Built first because both the project and the records choose their valves through it.
    const ValveSource valves(emulator);
    summary.valvesInFlash = valves.Count();
    SeedConfig(emulator);
    summary.branches = SeedProject(emulator, valves);
    SeedRecords(emulator, valves, summary);
    return summary;
}

}  // namespace velkor::sim
