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

// Decimal digits of a whole number, at least one.
int DigitCount(std::uint64_t value) {
    int count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// Writes the last `count` decimal digits of the value, zeros in front.
void PutDigits(char16_t* out, std::uint64_t value, int count) {
    for (int i = count; i-- > 0; value /= 10) out[i] = static_cast<char16_t>(u'0' + value % 10);
}

// A read of a full record area writes 63,000 of the texts below: each is
// written straight into its string, which is sized first.
char16_t* Characters(QString& text) { return reinterpret_cast<char16_t*>(text.data()); }

// "%0Ai<sep>%0Bi<sep>%0Ci" of three numbers.
QString ThreeNumbers(std::array<unsigned, 3> values, std::array<int, 3> widths, char16_t sep) {
    std::array<int, 3> digits{};
    qsizetype length = 2;
    for (std::size_t i = 0; i < values.size(); ++i) {
        digits[i] = std::max(widths[i], DigitCount(values[i]));
        length += digits[i];
    }
    QString text(length, Qt::Uninitialized);
    char16_t* out = Characters(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) *out++ = sep;
        PutDigits(out, values[i], digits[i]);
        out += digits[i];
    }
    return text;
}

// "%f": six decimals and a point, whatever the locale. A single times 10^6 is
// exact in a double (24 + 20 bits of mantissa), so below 2^53 the text comes
// from one whole number, rounded to even as printf rounds; the general
// formatter took a third of the parse of a full record area.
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
    const std::uint64_t whole = units / 1000000;
    const int wholeDigits = DigitCount(whole);
    const bool negative = std::signbit(value);  // "-0.000000" too, as printf writes it
    QString text(qsizetype{negative} + wholeDigits + 7, Qt::Uninitialized);
    char16_t* out = Characters(text);
    if (negative) *out++ = u'-';
    PutDigits(out, whole, wholeDigits);
    out += wholeDigits;
    *out++ = u'.';
    PutDigits(out, units % 1000000, 6);
    return text;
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
