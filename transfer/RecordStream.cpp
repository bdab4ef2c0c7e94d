#include "transfer/RecordStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#include "device/DeviceText.h"
#include "units/Units.h"

namespace velkor {

namespace {

using namespace record_stream;

// Field offsets of a header item.
constexpr std::size_t NameLanguageAt = 1;
constexpr std::size_t NameAt = 2;
constexpr int NameSize = 16;
constexpr std::size_t ValveAt = 18;
constexpr int ValveSize = 32;
constexpr std::size_t PresettingAt = 54;
constexpr std::size_t YearAt = 58;
constexpr std::size_t MediumAt = 60;
constexpr std::size_t TemperatureAt = 62;
constexpr std::size_t ConcentrationAt = 64;
// Field offsets of a sample item.
constexpr std::size_t MonthAt = 1;
constexpr std::size_t PressureAt = 2;
constexpr std::size_t FlowAt = 6;
constexpr std::size_t DayAt = 10;
constexpr std::size_t HourAt = 11;
constexpr std::size_t MinuteAt = 12;
constexpr std::size_t SecondAt = 13;

// Little-endian fields, whatever the host.
std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

float Single(const std::uint8_t* at) {
    const std::uint32_t bits = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
                               std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
    return std::bit_cast<float>(bits);
}

// Writes "%0<width>i" of the value.
void PutNumber(char16_t*& out, unsigned value, int width) {
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    for (auto n = end - digits.data(); n < width; ++n) *out++ = u'0';
    for (const char* d = digits.data(); d != end; ++d) *out++ = static_cast<char16_t>(*d);
}

// "%0Ai<sep>%0Bi<sep>%0Ci" of three numbers.
QString ThreeNumbers(std::array<unsigned, 3> values, std::array<int, 3> widths, char16_t sep) {
    std::array<char16_t, 24> text{};
    char16_t* out = text.data();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) *out++ = sep;
        PutNumber(out, values[i], widths[i]);
    }
    return QString(reinterpret_cast<const QChar*>(text.data()), out - text.data());
}

// "%f": six decimals and a point, whatever the locale. A single times 10^6 is
// exact in a double (24 + 20 bits of mantissa), so below 2^53 the text comes
// from one whole number, rounded to even as printf rounds; a read of a full
// record area formats 42,000 of them, and the general formatter cost it a
// tenth of its time.
QString Decimal(float value) {
    const double scaled = static_cast<double>(value) * 1e6;
    if (!(std::fabs(scaled) < 0x1p53)) {  // and infinities, NaN
        std::array<char, 64> text{};
        const auto result = std::to_chars(text.data(), text.data() + text.size(),
                                          static_cast<double>(value), std::chars_format::fixed, 6);
        return QString::fromLatin1(text.data(), result.ptr - text.data());
    }
    // Every step is exact: the whole part, the rest, and the rounding of a half.
    const double magnitude = std::fabs(scaled);
    auto units = static_cast<std::uint64_t>(magnitude);
    const double rest = magnitude - static_cast<double>(units);
    if (rest > 0.5 || (rest == 0.5 && units % 2 == 1)) ++units;
    std::array<char16_t, 32> text{};
    char16_t* out = text.data();
    if (std::signbit(value)) *out++ = u'-';  // "-0.000000" too, as printf writes it
    std::array<char, 20> whole{};
    const char* end = std::to_chars(whole.data(), whole.data() + whole.size(), units / 1000000).ptr;
    for (const char* d = whole.data(); d != end; ++d) *out++ = static_cast<char16_t>(*d);
    *out++ = u'.';
    auto fraction = static_cast<unsigned>(units % 1000000);
    for (int i = 6; i-- > 0; fraction /= 10) out[i] = static_cast<char16_t>(u'0' + fraction % 10);
    out += 6;
    return QString(reinterpret_cast<const QChar*>(text.data()), out - text.data());
}

TZaznam HeaderAt(const std::uint8_t* item, const TDeviceTextCodec& codec) {
    TZaznam header;
    header.Description =
        TDeviceTextCodec::DecodeDeviceTextAs(item + NameAt, NameSize, item[NameLanguageAt]);
    // Split on the raw byte: the separator is a control byte, which the text
    // conversion does not pass through.
    const std::uint8_t* valve = item + ValveAt;
    const std::uint8_t* end = std::find(valve, valve + ValveSize, std::uint8_t{0});
    const std::uint8_t* split = std::find(valve, end, ValveSeparator);
    if (split == end) {
        header.Valve_Type = codec.DecodeDeviceText(valve, ValveSize);
    } else {
        header.Valve_Manufacturer = codec.DecodeDeviceText(valve, int(split - valve));
        header.Valve_Type = codec.DecodeDeviceText(split + 1, int(end - split - 1));
    }
    header.Presetting = FormatPresetting(Single(item + PresettingAt));
    header.Medium_Index = Word(item + MediumAt);
    header.Temperature = Word(item + TemperatureAt);
    header.Concentration = Word(item + ConcentrationAt);
    return header;
}

// The date of the sample before: samples of one day share its text.
struct TLastDate {
    unsigned Day = 0, Month = 0, Year = 0;
    QString Text;
};

TZaznamData SampleAt(const std::uint8_t* item, int recordIndex, unsigned year, TLastDate& last) {
    TZaznamData sample;
    sample.RecordIndex = recordIndex;
    if (last.Text.isEmpty() || last.Day != item[DayAt] || last.Month != item[MonthAt] ||
        last.Year != year)
        last = {item[DayAt], item[MonthAt], year,
                ThreeNumbers({item[DayAt], item[MonthAt], year}, {2, 2, 4}, u'.')};
    sample.Date = last.Text;
    sample.Time = ThreeNumbers({item[HourAt], item[MinuteAt], item[SecondAt]}, {2, 2, 2}, u':');
    sample.Pressure = Decimal(Single(item + PressureAt));
    sample.Flow = Decimal(Single(item + FlowAt));
    return sample;
}

}  // namespace

TRecordStreamParse ParseRecordStream(std::span<const std::uint8_t> stream,
                                     const TDeviceTextCodec& codec) {
    TRecordStreamParse parse;
    TRecordStore& store = parse.Store;
    TLastDate lastDate;
    bool headerSeen = false;
    bool headerStored = false;
    unsigned year = 0;
    std::size_t p = 0;
    while (p < stream.size()) {
        const std::uint8_t* item = stream.data() + p;
        const std::size_t left = stream.size() - p;
        if (item[0] == HeaderKind) {
            if (left < HeaderSize) break;
            headerSeen = true;
            year = Word(item + YearAt);
            headerStored =
                store.RecordCount() < MaxRecords && store.AddHeader(HeaderAt(item, codec));
            if (!headerStored) ++parse.HeadersLeftOut;
            p += HeaderSize;
        } else if (item[0] == SampleKind) {
            if (left < SampleSize) break;
            if (!headerSeen)
                ++parse.SamplesWithoutHeader;
            else if (!headerStored || store.SampleCount() >= MaxSamples)
                ++parse.SamplesLeftOut;
            else
                store.AddSample(SampleAt(item, store.RecordCount() - 1, year, lastDate));
            p += SampleSize;
        } else {
            ++p;
        }
    }
    store.SelectRecord(store.RecordCount() - 1);
    return parse;
}

}  // namespace velkor
