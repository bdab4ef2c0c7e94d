#pragma once
// The instrument's record stream: header items (0x1E, 68 bytes) and sample
// items (0x1F, 14 bytes) one after another; any other byte is skipped. The
// parser is a pure function over the bytes, apart from the link, so that it
// can be fuzzed and measured on its own.

#include <cstdint>
#include <span>

#include "records/Records.h"

namespace velkor {

class TDeviceTextCodec;

namespace record_stream {
inline constexpr std::uint8_t HeaderKind = 0x1E;
inline constexpr std::uint8_t SampleKind = 0x1F;
inline constexpr std::size_t HeaderSize = 68;
inline constexpr std::size_t SampleSize = 14;
// The byte that separates manufacturer and valve type in a valve description.
inline constexpr std::uint8_t ValveSeparator = 0x10;
}  // namespace record_stream

struct TRecordStreamParse {
    // Headers and samples found, the last header current.
    TRecordStore Store;
    // Items found but not stored: headers beyond MaxRecords, samples beyond
    // MaxSamples or of a header left out, and samples ahead of the first
    // header, which belong to no record.
    int HeadersLeftOut = 0;
    int SamplesLeftOut = 0;
    int SamplesWithoutHeader = 0;
};

// Parses the stream into a fresh store. Record names are decoded in the
// language their header names, valve descriptions in the codec's language.
// An item cut off by the end of the stream is dropped.
TRecordStreamParse ParseRecordStream(std::span<const std::uint8_t> stream,
                                     const TDeviceTextCodec& codec);

}  // namespace velkor
