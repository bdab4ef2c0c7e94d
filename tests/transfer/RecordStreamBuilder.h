/*
 * Each header or sample is laid out at fixed offsets in a zeroed buffer, with its kind in byte 0,
 * and appended to one growing stream. The appending methods return the builder, so calls chain and
 * their order is the order of the stream. Writing into an emulator leaves the stream as it was, so
 * one builder can fill several.
 */
#pragma once
// Record streams as the instrument writes them, built item by item for tests
// and benchmarks, and stored into an emulated instrument's record area.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/Emulator.h"
#include "transfer/RecordTransfer.h"

namespace velkor::test {

struct THeaderItem {
    std::string Name = "Record";  // the instrument's bytes
    std::uint8_t Language = 3;
    // The hex escape ends at V, which is no hex digit; a name starting with A to F there would be
    // drawn into the escape.
    std::string Valve = "Maker\x10Valve DN15";
    float Presetting = 2.5f;
    std::uint16_t Year = 2011;
    std::uint16_t Medium = 0;
    std::uint16_t Temperature = 20;
    std::uint16_t Concentration = 0;
};

struct TSampleItem {
    std::uint8_t Month = 3;
    float Pressure = 12500.5f;
    float Flow = 410.25f;
    std::uint8_t Day = 5;
    std::uint8_t Hour = 14;
    std::uint8_t Minute = 7;
    std::uint8_t Second = 9;
};

class TRecordStreamBuilder {
  public:
    TRecordStreamBuilder& Header(const THeaderItem& h = {}) {
        std::vector<std::uint8_t> item(record_stream::HeaderSize, 0);
        item[0] = record_stream::HeaderKind;
        item[1] = h.Language;
        // Cut to 16 bytes so that it cannot run into the valve at offset 18; a shorter name keeps
        // zeros behind it, a full one has no terminator.
        std::memcpy(item.data() + 2, h.Name.data(), std::min<std::size_t>(h.Name.size(), 16));
        std::memcpy(item.data() + 18, h.Valve.data(), std::min<std::size_t>(h.Valve.size(), 32));
        std::memset(item.data() + 50, 0xA5, 4);  // not interpreted
        Put(item, 54, h.Presetting);
        Put(item, 58, h.Year);
        Put(item, 60, h.Medium);
        Put(item, 62, h.Temperature);
        Put(item, 64, h.Concentration);
        std::memset(item.data() + 66, 0x5A, 2);  // not interpreted
        return Append(item);
    }
    TRecordStreamBuilder& Sample(const TSampleItem& s = {}) {
        std::vector<std::uint8_t> item(record_stream::SampleSize, 0);
        item[0] = record_stream::SampleKind;
        item[1] = s.Month;
        Put(item, 2, s.Pressure);
        Put(item, 6, s.Flow);
        item[10] = s.Day;
        item[11] = s.Hour;
        item[12] = s.Minute;
        item[13] = s.Second;
        return Append(item);
    }
    TRecordStreamBuilder& Samples(int count, TSampleItem s = {}) {
        // Only the second advances, and it wraps without a carry: from 9, the 52nd sample has (9 +
        // 51) % 60 = 0 in the same minute.
        for (int i = 0; i < count; ++i, s.Second = std::uint8_t((s.Second + 1) % 60)) Sample(s);
        return *this;
    }
    // Appended unchecked, so a test can add cut-off or malformed items.
    TRecordStreamBuilder& Bytes(const std::vector<std::uint8_t>& bytes) { return Append(bytes); }

    const std::vector<std::uint8_t>& Stream() const { return stream_; }

    // Erases the record area and writes the stream at its start.
    void WriteInto(sim::TEmulator& emulator) const {
        // Division rounds down to the block holding Start, and the loop runs through the block
        // holding the last byte before End.
        for (std::uint32_t block = record_area::Start / sim::FlashBlockSize;
             block * sim::FlashBlockSize < record_area::End; ++block)
            emulator.EraseFlashBlock(static_cast<std::uint8_t>(block));
        // Programming flash can only clear bits, so the erase has to come first.
        emulator.Flash().Write(record_area::Start, stream_, /*andWithOld=*/true);
    }

  private:
    std::vector<std::uint8_t> stream_;

    template <typename T>
    static void Put(std::vector<std::uint8_t>& item, std::size_t at, T value) {
        // Copied bytewise because fields may be unaligned, such as the float at 54. The type of
        // value sets the width written.
        std::memcpy(item.data() + at, &value, sizeof value);  // little-endian host
    }
    TRecordStreamBuilder& Append(const std::vector<std::uint8_t>& bytes) {
        stream_.insert(stream_.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

}  // namespace velkor::test
