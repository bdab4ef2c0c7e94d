/*
 * Tests the reading of measurement records at two levels. The RecordStream tests build a byte
 * stream with TRecordStreamBuilder and hand it straight to ParseRecordStream, so they check
 * decoding alone. The RecordTransfer tests write the same kind of stream into an emulated
 * instrument's flash and fetch it through ReadRecords or ReadRecordsFromDevice, so they also cover
 * chunked reading, progress, prompts and failures. These share a fixture whose store starts with
 * the contents of ShownStore, which lets ExpectSameStore prove that a read without a usable result
 * changed nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "records/Records.h"
#include "sim/DemoSeed.h"
#include "tests/device/DeviceFixture.h"
#include "tests/records/RecordPrinters.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/transfer/RecordStreamBuilder.h"
#include "transfer/RecordTransfer.h"
#include "units/SentinelValues.h"

namespace velkor {
namespace {

using test::THeaderItem;
using test::TRecordStreamBuilder;
using test::TSampleItem;

TDeviceTextCodec CodecFor(std::uint16_t language) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = language;
    return codec;
}

// Language 3 is the English instrument of the cases below. Only tests about text decoding need to
// pass another one.
TRecordStreamParse Parse(const TRecordStreamBuilder& builder, std::uint16_t language = 3) {
    return ParseRecordStream(builder.Stream(), CodecFor(language));
}

// Gives one entry per sample in stored order, so comparing with a list such as {0, 0, 1} checks
// the number of samples, their order and their owners at once.
std::vector<int> RecordIndexes(const TRecordStore& store) {
    std::vector<int> indexes;
    for (const TZaznamData& sample : store.Samples()) indexes.push_back(sample.RecordIndex);
    return indexes;
}

std::vector<QString> Descriptions(const TRecordStore& store) {
    std::vector<QString> names;
    for (const TZaznam& header : store.Headers()) names.push_back(header.Description);
    return names;
}

// A store that a read must leave alone when it fails or finds nothing.
TRecordStore ShownStore() {
    TRecordStore store;
    store.AddHeader({"Shown before", "Maker", "Valve", "1.00", 2, 30, 40});
    store.AddSample({0, "01.01.2020", "10:00:00", "1.000000", "2.000000"});
    // Selecting the record fills in the current record and header, which ExpectSameStore compares
    // along with the two lists.
    store.SelectRecord(0);
    return store;
}

// Uses EXPECT rather than ASSERT so that a store changed in several places reports all the
// differences in one run.
void ExpectSameStore(const TRecordStore& actual, const TRecordStore& expected) {
    EXPECT_EQ(actual.Headers(), expected.Headers());
    EXPECT_EQ(actual.Samples(), expected.Samples());
    EXPECT_EQ(actual.CurrentRecord, expected.CurrentRecord);
    EXPECT_EQ(actual.CurrentHeader, expected.CurrentHeader);
}

TEST(RecordStream, HeaderAndSampleFieldsAreDecoded) {
    THeaderItem header;
    header.Name = "Riser A";
    // Byte 0x10 divides the valve text into manufacturer and type. A hex escape takes in every hex
    // digit that follows it, so this works because V is not one.
    header.Valve = "Maker\x10Valve DN15";
    header.Presetting = 2.3f;
    header.Year = 2011;
    header.Medium = 2;
    header.Temperature = 7;
    header.Concentration = 35;
    // The order is month, pressure, flow, day, hour, minute, second: 3, 5 and 14, 7, 9 become
    // 05.03 and 14:07:09. A sample carries no year; 2011 comes from its header.
    const TSampleItem sample{3, 12500.5f, 410.25f, 5, 14, 7, 9};
    const TRecordStreamParse parse =
        Parse(TRecordStreamBuilder().Header(header).Sample(sample).Sample(sample).Sample(sample));

    ASSERT_EQ(parse.Store.RecordCount(), 1);
    // The last three values are medium, concentration and temperature. The header sets them to 2,
    // 35 and 7, all different, so that a swap of two fields shows up.
    const TZaznam expected{"Riser A", "Maker", "Valve DN15", "2.30", 2, 35, 7};
    EXPECT_EQ(parse.Store.Headers()[0], expected);
    EXPECT_EQ(parse.Store.CurrentHeader, expected);
    EXPECT_EQ(parse.Store.CurrentRecord, 0);
    ASSERT_EQ(parse.Store.SampleCount(), 3);
    for (const TZaznamData& s : parse.Store.Samples())
        EXPECT_EQ(s, (TZaznamData{0, "05.03.2011", "14:07:09", "12500.500000", "410.250000"}));
}

TEST(RecordStream, PresettingBecomesItsDisplayText) {
    struct Case {
        float stored;
        const char* shown;
    };
    // Two stored values are markers and not positions: one gives an empty text, the other the word
    // None. Zero is an ordinary presetting and must come out as 0.00, not as a missing value.
    for (const Case& c : {Case{float(NoPresetting), ""}, Case{float(PresettingNone), "None"},
                          Case{2.5f, "2.50"}, Case{0.0f, "0.00"}}) {
        THeaderItem header;
        header.Presetting = c.stored;
        const TRecordStreamParse parse = Parse(TRecordStreamBuilder().Header(header));
        ASSERT_EQ(parse.Store.RecordCount(), 1);
        EXPECT_EQ(parse.Store.Headers()[0].Presetting, c.shown) << c.stored;
    }
}

TEST(RecordStream, OddValuesKeepTheInstrumentsFormat) {
    struct Case {
        const char* name;
        TSampleItem sample;
        std::uint16_t year;
        TZaznamData expected;
    };
    // Field widths are minimums and nothing is range-checked: year 7 is padded to 0007, while day
    // 200, month 255 and hour 99 pass through as they are. A parser that validated or clipped
    // dates would fail the second case.
    const Case cases[] = {
        {"single digits padded",
         {1, -0.5f, 0.0f, 2, 3, 4, 5},
         7,
         {0, "02.01.0007", "03:04:05", "-0.500000", "0.000000"}},
        {"bytes beyond two digits",
         {255, 1e6f, 3.25f, 200, 99, 255, 61},
         65535,
         {0, "200.255.65535", "99:255:61", "1000000.000000", "3.250000"}},
    };
    for (const Case& c : cases) {
        THeaderItem header;
        header.Year = c.year;
        const TRecordStreamParse parse =
            Parse(TRecordStreamBuilder().Header(header).Sample(c.sample));
        ASSERT_EQ(parse.Store.SampleCount(), 1) << c.name;
        EXPECT_EQ(parse.Store.Samples()[0], c.expected) << c.name;
    }
}

// Pressures and flows are "%f" of the single's value, whatever the bits:
// halves round to even, a negative zero keeps its sign, and values too large
// for the whole-number path still come out as printf writes them.
TEST(RecordStream, SampleValuesAreWrittenAsPrintfWritesThem) {
    // For the halves, 65536.0078125 x 10^6 is 65536007812.5, which goes down to the even
    // 65536007812 and prints as 65536.007812. The next value gives 65536023437.5 and goes up to
    // 65536.023438. A single holds both values exactly, so these are true ties.
    std::vector<float> values = {0.1f,
                                 -0.0f,
                                 -1e-7f,
                                 65536.0078125f,  // x 10^6 ends in exactly .5: stays even
                                 65536.0234375f,  // ... and rounds up to even
                                 -65536.0078125f,
                                 9007199254.740992f,
                                 1e15f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // A fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 bits(34);
    // Two values go into each sample, so the total must stay even for values[i + 1] below to
    // exist. The 20,000 samples also fit under the store's limit of 21,001, so none is dropped.
    while (values.size() < 2 * 20000) {
        const float value = std::bit_cast<float>(std::uint32_t(bits()));
        // Random bits cover subnormals and huge values as well as ordinary ones. NaN patterns are
        // skipped without being counted, which is why the loop tests the size and not a number of
        // rounds.
        if (!std::isnan(value)) values.push_back(value);
    }
    TRecordStreamBuilder stream;
    stream.Header();
    for (std::size_t i = 0; i < values.size(); i += 2)
        stream.Sample(TSampleItem{3, values[i], values[i + 1], 5, 14, 7, 9});
    const TRecordStreamParse parse = Parse(stream);
    ASSERT_EQ(std::size_t(parse.Store.SampleCount()) * 2, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The longest text is the negative of the largest single: a sign, 39 digits, the point, 6
        // decimals and the terminator, 48 characters in all.
        std::array<char, 64> expected{};
        std::snprintf(expected.data(), expected.size(), "%f", double(values[i]));
        const TZaznamData& sample = parse.Store.Samples()[i / 2];
        // Even positions were stored as pressure and odd ones as flow, both in sample i / 2.
        // ASSERT stops at the first mismatch instead of printing thousands, and hexfloat shows the
        // value exactly.
        ASSERT_EQ((i % 2 ? sample.Flow : sample.Pressure).toStdString(), expected.data())
            << std::hexfloat << values[i];
    }
}

TEST(RecordStream, ItemsAreFoundWhereverTheStreamPutsThem) {
    THeaderItem first, second, third;
    first.Name = "First";
    second.Name = "Second";
    third.Name = "Third";
    struct Case {
        const char* name;
        TRecordStreamBuilder stream;
        std::vector<QString> records;
        std::vector<int> sampleRecords;
        // Counts samples that came before any header. Cases that leave it out expect none.
        int withoutHeader = 0;
    };
    // Headers start with 0x1E and samples with 0x1F, so junk must contain neither. 0x1D and 0x20
    // are the nearest values on either side and catch a start test that is too wide.
    const std::vector<std::uint8_t> junk = {0x00, 0x1D, 0x20, 0xFF, 0x7E};
    // A sample belongs to the last header before it. In the case with an empty middle record the
    // indexes are therefore {0, 2}: Second still takes up index 1 although it owns nothing. An
    // item cut off by the end is dropped without disturbing those before it.
    const std::vector<Case> cases = {
        {"junk between items",
         TRecordStreamBuilder().Bytes(junk).Header(first).Bytes(junk).Sample().Bytes(junk).Sample(),
         {"First"},
         {0, 0}},
        {"three records, each with its samples",
         TRecordStreamBuilder()
             .Header(first)
             .Samples(2)
             .Header(second)
             .Samples(1)
             .Header(third)
             .Samples(3),
         {"First", "Second", "Third"},
         {0, 0, 1, 2, 2, 2}},
        {"a record without samples between two",
         TRecordStreamBuilder().Header(first).Sample().Header(second).Header(third).Sample(),
         {"First", "Second", "Third"},
         {0, 2}},
        {"samples ahead of the first header belong to no record",
         TRecordStreamBuilder().Samples(2).Header(first).Sample(),
         {"First"},
         {0},
         2},
        {"only samples", TRecordStreamBuilder().Samples(3), {}, {}, 3},
        {"a header cut off by the end",
         TRecordStreamBuilder().Header(first).Sample().Bytes({0x1E, 0x03, 'X'}),
         {"First"},
         {0}},
        {"a sample cut off by the end",
         TRecordStreamBuilder().Header(first).Sample().Bytes({0x1F, 0x03}),
         {"First"},
         {0}},
        {"nothing", TRecordStreamBuilder(), {}, {}},
    };
    for (const Case& c : cases) {
        const TRecordStreamParse parse = Parse(c.stream);
        EXPECT_EQ(Descriptions(parse.Store), c.records) << c.name;
        EXPECT_EQ(RecordIndexes(parse.Store), c.sampleRecords) << c.name;
        EXPECT_EQ(parse.SamplesWithoutHeader, c.withoutHeader) << c.name;
        // The last header parsed is the current one. With no headers the expression would give -1,
        // but the index then stays at 0.
        EXPECT_EQ(parse.Store.CurrentRecord, std::max(0, int(c.records.size()) - 1)) << c.name;
    }
}

// A header stores the language of its own name, while the valve text follows the instrument's
// language. The cases give the two different values, so mixing up the sources produces wrong
// letters.
TEST(RecordStream, NamesAreReadInTheirOwnLanguageValvesInTheInstruments) {
    struct Case {
        const char* name;
        std::string nameBytes;
        std::uint8_t nameLanguage;
        std::string valveBytes;
        std::uint16_t deviceLanguage;
        QString description, manufacturer, type;
    };
    // The literal for Čerpadlo is split after \xC8 because e is a hex digit and would join the
    // escape. The full valve text is 20 + 1 + 11 = 32 bytes and the full name 16, which checks
    // that text filling its field is read to the last character.
    const Case cases[] = {
        {"Russian name, English instrument", "\xCD\xE0\xF1\xEE\xF1", 11, "Maker\x10Type", 3,
         QStringLiteral("Насос"), "Maker", "Type"},
        {"Czech name, English instrument",
         "\xC8"
         "erpadlo",
         0, "Maker\x10Type", 3, QStringLiteral("Čerpadlo"), "Maker", "Type"},
        {"English name, Czech instrument", "Caf\xE8", 3,
         "\x8A"
         "kod\x10Typ \xC8",
         0, QStringLiteral("Cafè"), QStringLiteral("Škod"), QStringLiteral("Typ Č")},
        {"no separator: all of it is the type", "Pump", 3, "Unknown valve DN20", 3, "Pump", "",
         "Unknown valve DN20"},
        {"separator first", "Pump", 3, "\x10Type only", 3, "Pump", "", "Type only"},
        {"a full description field", "Pump", 3,
         std::string(20, 'M') + "\x10" + std::string(11, 'T'), 3, "Pump", QString(20, u'M'),
         QString(11, u'T')},
        {"a full name field", std::string(16, 'N'), 3, "Maker\x10Type", 3, QString(16, u'N'),
         "Maker", "Type"},
    };
    for (const Case& c : cases) {
        THeaderItem header;
        header.Name = c.nameBytes;
        header.Language = c.nameLanguage;
        header.Valve = c.valveBytes;
        const TRecordStreamParse parse =
            Parse(TRecordStreamBuilder().Header(header), c.deviceLanguage);
        ASSERT_EQ(parse.Store.RecordCount(), 1) << c.name;
        const TZaznam& read = parse.Store.Headers()[0];
        EXPECT_EQ(read.Description, c.description) << c.name;
        EXPECT_EQ(read.Valve_Manufacturer, c.manufacturer) << c.name;
        EXPECT_EQ(read.Valve_Type, c.type) << c.name;
    }
}

TEST(RecordStream, StoringStopsAtTheCapacities) {
    {
        SCOPED_TRACE("headers");
        TRecordStreamBuilder stream;
        // Two headers too many, each with one sample, so the records and samples left out can both
        // be checked against 2.
        for (int i = 0; i < MaxRecords + 2; ++i) {
            THeaderItem header;
            header.Name = "R" + std::to_string(i);
            stream.Header(header).Sample();
        }
        const TRecordStreamParse parse = Parse(stream);
        EXPECT_EQ(parse.Store.RecordCount(), MaxRecords);
        EXPECT_EQ(parse.HeadersLeftOut, 2);
        // The samples of a header left out do not join the last stored record.
        EXPECT_EQ(parse.Store.SampleCount(), MaxRecords);
        EXPECT_EQ(parse.SamplesLeftOut, 2);
        EXPECT_EQ(parse.Store.Samples().back().RecordIndex, MaxRecords - 1);
        // The current header is the last one stored, not the last one in the stream.
        EXPECT_EQ(parse.Store.CurrentHeader.Description, QString("R%1").arg(MaxRecords - 1));
    }
    {
        SCOPED_TRACE("samples");
        // The first record leaves room for one sample. Of the three in the second record one is
        // stored, so the last sample has index 1 and two are left out.
        const TRecordStreamParse parse =
            Parse(TRecordStreamBuilder().Header().Samples(MaxSamples - 1).Header().Samples(3));
        EXPECT_EQ(parse.Store.RecordCount(), 2);
        EXPECT_EQ(parse.Store.SampleCount(), MaxSamples);
        EXPECT_EQ(parse.SamplesLeftOut, 2);
        EXPECT_EQ(parse.Store.Samples().back().RecordIndex, 1);
    }
}

// The reads that find where the records end before they are read: halving
// the area's 6,302 chunks.
constexpr std::uint64_t ProbeReads = 13;

// Each test gets a new emulated instrument and a store that already shows one record.
class RecordTransfer : public ::testing::Test {
  protected:
    test::EmulatedDevice device;
    TScriptedPrompt prompt;
    TRecordStore store = ShownStore();
    // Members are initialised in the order of declaration, so the context must stay below the
    // device, prompt and store it is built from.
    TRecordTransferContext context{device.Session, device.Codec, prompt, store};

    void Store(const TRecordStreamBuilder& stream) { stream.WriteInto(device.Emulator); }
    std::uint64_t Exchanges() const { return device.Emulator.ExchangeCount(); }
};

TEST_F(RecordTransfer, ErasedAreaIsOneExchangeAndLeavesTheStoreAlone) {
    Store(TRecordStreamBuilder());
    const TResult<RecordReadResult> read = ReadRecords(context);
    // An instrument without records is a successful read with a count of 0, not a failure; the
    // user learns of it through the prompt.
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read->Records, 0);
    // The first chunk is already erased, so the read ends there without searching for the end of
    // the records.
    EXPECT_EQ(Exchanges(), 1u);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"There are no records in device"});
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].title, "Records");
    ExpectSameStore(store, ShownStore());
}

TEST_F(RecordTransfer, OnlySamplesCountAsNoRecords) {
    Store(TRecordStreamBuilder().Samples(5));
    bool asked = false;
    // The callback stands for the user's choice of a record. It must not run when there is nothing
    // to choose from, although the stream does hold five samples.
    const TResult<RecordReadResult> read = ReadRecordsFromDevice(context, [&](TRecordStore&) {
        asked = true;
        return true;
    });
    EXPECT_EQ(read->Records, 0);
    EXPECT_FALSE(read->Chosen);
    EXPECT_FALSE(asked);
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"There are no records in device"});
    ExpectSameStore(store, ShownStore());
}

TEST_F(RecordTransfer, ReadStopsAtTheFirstErasedChunk) {
    // One header and three samples: 110 bytes, three chunks, then erased flash.
    Store(TRecordStreamBuilder().Header().Samples(3));
    const TResult<RecordReadResult> read = ReadRecords(context);
    ASSERT_TRUE(read.Ok());
    // And a dozen reads that look for the end first, for the progress.
    EXPECT_GE(Exchanges(), 4u);
    // The four are three chunks with data and the erased one that ends the read. Halving 6,302
    // chunks takes at most 13 steps, since 2^12 = 4,096 is too few and 2^13 = 8,192 is enough.
    EXPECT_LE(Exchanges(), 4u + ProbeReads);
    EXPECT_EQ(read->Records, 1);
    EXPECT_EQ(read->Samples, 3);
    EXPECT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(RecordIndexes(store), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(device.Status.Texts.value(1), "Reading records...");
}

TEST_F(RecordTransfer, ErasedBytesInsideAChunkDoNotEndTheRead) {
    // A chunk ends the read only when it begins with six erased bytes.
    TRecordStreamBuilder stream;
    // The first header ends at byte 68, which is 16 bytes into the second chunk of 52. The filler
    // is 36 bytes to complete that chunk plus 5 at the start of the next, one short of the six
    // that would end the read. The second header begins right after them.
    stream.Header().Bytes(std::vector<std::uint8_t>(52 - 68 % 52 + 5, 0xFF)).Header();
    Store(stream);
    const TResult<RecordReadResult> read = ReadRecords(context);
    EXPECT_EQ(read->Records, 2);
}

TEST_F(RecordTransfer, FullAreaIsReadToItsLimitAndCutToTheStoresRoom) {
    // One header and samples up to the end of the area, no erased chunk.
    const std::size_t area = record_area::End - record_area::Start;
    // The division rounds down, so a remainder too short for another sample stays erased at the
    // end.
    const int samples = int((area - record_stream::HeaderSize) / record_stream::SampleSize);
    Store(TRecordStreamBuilder().Header().Samples(samples));
    const TResult<RecordReadResult> read = ReadRecords(context);
    ASSERT_TRUE(read.Ok());
    EXPECT_GE(Exchanges(), std::uint64_t(record_area::MaxChunks));
    // The store fills up before the area ends, yet the chunks are fetched to the last. No erased
    // chunk follows, so only the search for the end may add exchanges.
    EXPECT_LE(Exchanges(), std::uint64_t(record_area::MaxChunks) + ProbeReads);
    EXPECT_EQ(read->Records, 1);
    EXPECT_EQ(store.SampleCount(), MaxSamples);
    EXPECT_EQ(read->SamplesLeftOut, samples - MaxSamples);
    EXPECT_EQ(device.Status.Last(), "Only the first 21001 samples were read");
}

// The progress runs over the records the instrument holds, however few, and
// stops short of 100 % until they are read and parsed.
TEST_F(RecordTransfer, ProgressShowsTheShareOfTheRecordsAndLetsTheHostBreathe) {
    const std::size_t area = record_area::End - record_area::Start;
    const struct {
        const char* Name;
        TRecordStreamBuilder Stream;
        // The number of progress messages expected, one for each chunk with data. The erased chunk
        // that ends the read adds none.
        int Chunks;
        // A text that must appear about halfway. Percentages are cut, not rounded: 780 of 1,508
        // bytes is 51.7 % and shows as 51.
        const char* Middle;
    } cases[] = {
        // 1,468 bytes: 29 chunks, then erased; the 15th is 780 of 1,508 bytes.
        {"a few records", TRecordStreamBuilder().Header().Samples(100), 29,
         "Reading records...51 %"},
        // Just short of half the area: 3,149 chunks of 6,302.
        {"half the area",
         TRecordStreamBuilder().Bytes(std::vector<std::uint8_t>(area / 2 - 100, 0x20)), 3149,
         "Reading records...50 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Erases the whole area so that nothing left by the previous case can lengthen this one's
        // read.
        device.Emulator.Flash().Write(record_area::Start, std::vector<std::uint8_t>(area, 0xFF));
        Store(c.Stream);
        device.Status.Texts.clear();
        device.Status.Kinds.clear();
        device.Status.EventRounds = 0;
        // With no minimum interval each chunk reports its progress. Otherwise the number of
        // messages would depend on the speed of the machine.
        context.ProgressInterval = std::chrono::milliseconds(0);
        ReadRecords(context);
        QStringList progress;
        // Texts and Kinds run in parallel, so one index serves both. The filter drops the other
        // status messages, such as the final result.
        for (qsizetype i = 0; i < device.Status.Texts.size(); ++i)
            if (device.Status.Kinds[i] == StatusKind::Progress) progress << device.Status.Texts[i];
        ASSERT_EQ(progress.size(), c.Chunks);
        EXPECT_TRUE(progress.contains(c.Middle));
        EXPECT_EQ(progress.back(), "Reading records...99 %");
        EXPECT_GE(device.Status.EventRounds, c.Chunks);
    }
}

TEST_F(RecordTransfer, FailedOrStoppedReadLeavesTheStoreAsItWas) {
    // The stream is 68 + 40 x 14 = 628 bytes, or 13 chunks, which leaves room for both
    // interruptions below to strike before the read is complete.
    Store(TRecordStreamBuilder().Header().Samples(40));
    {
        SCOPED_TRACE("the instrument vanishes");
        device.Emulator.Faults.vanishAfter = 5;
        const TResult<RecordReadResult> read = ReadRecords(context);
        // The instrument has to answer again for the second block, whose read must end by the stop
        // and not by this fault.
        device.Emulator.Faults.vanishAfter.reset();
        ASSERT_TRUE(read.Failed());
        EXPECT_STREQ(read.Failure().Text, "Device is not responding");
        ExpectSameStore(store, ShownStore());
    }
    {
        SCOPED_TRACE("the window closes during the read");
        context.ProgressInterval = std::chrono::milliseconds(0);
        int rounds = 0;
        // The stop is requested from inside the event handling, as when a user closes the window
        // in the middle of a read. It ends as Stopped, which callers can tell apart from Failed.
        device.Status.OnEvents = [this, &rounds] {
            if (++rounds == 3) device.Session.RequestStop();
        };
        const TResult<RecordReadResult> read = ReadRecords(context);
        EXPECT_TRUE(read.Stopped());
        ExpectSameStore(store, ShownStore());
    }
    EXPECT_TRUE(prompt.Shown().isEmpty());
}

TEST_F(RecordTransfer, TheChosenRecordBecomesCurrent) {
    THeaderItem a, b;
    a.Name = "A";
    b.Name = "B";
    Store(TRecordStreamBuilder().Header(a).Samples(2).Header(b).Samples(1));
    // The callback runs once the store holds the new records, so it can select one directly. Its
    // return value tells whether a record was chosen.
    const TResult<RecordReadResult> chosen = ReadRecordsFromDevice(context, [](TRecordStore& s) {
        EXPECT_EQ(s.RecordCount(), 2);
        return s.SelectRecord(0);
    });
    EXPECT_TRUE(chosen->Chosen);
    EXPECT_EQ(store.CurrentRecord, 0);
    EXPECT_EQ(store.CurrentHeader.Description, "A");
    EXPECT_EQ(store.CurrentSamples().size(), 2u);
    EXPECT_EQ(device.Status.Last(), "The record was successfully read");

    // Cancelled: the new records stay, the last one current.
    store = ShownStore();
    const TResult<RecordReadResult> cancelled =
        ReadRecordsFromDevice(context, [](TRecordStore&) { return false; });
    EXPECT_FALSE(cancelled->Chosen);
    EXPECT_EQ(Descriptions(store), (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(store.CurrentRecord, 1);
    EXPECT_EQ(store.CurrentHeader.Description, "B");
    // The first read left the success text as the last status, so this also shows that the second
    // read has replaced it.
    EXPECT_NE(device.Status.Last(), "The record was successfully read");
}

TEST_F(RecordTransfer, DemoRecordsIncludeACzechName) {
    sim::SeedDemo(device.Emulator);
    device.Codec.DeviceLanguage = 3;  // the name is read in its own language all the same
    ASSERT_EQ(ReadRecords(context)->Records, 4);
    EXPECT_EQ(Descriptions(store).back(), QStringLiteral("Staré čerpadlo"));
    // This valve text has no separator, so all of it goes to the type.
    EXPECT_EQ(store.Headers().back().Valve_Manufacturer, "");
}

}  // namespace
}  // namespace velkor
