/*
 * Checks the in-memory store of records and the functions that turn it into summaries and table
 * rows. Headers and samples lie in two separate lists, joined by the RecordIndex of each sample,
 * so samples of different records may be mixed. SelectRecord copies one header and decides which
 * samples CurrentSamples and RecordTableRows return. The lists have fixed limits, and additions
 * beyond them are refused.
 */
#include <gtest/gtest.h>

#include "records/Records.h"
#include "tests/records/RecordPrinters.h"
#include "tests/xml/TestDocuments.h"

namespace velkor {
namespace {

TZaznam Named(const QString& description) {
    TZaznam header;
    header.Description = description;
    return header;
}

// The stamp is the same for each sample, so this suits tests that do not look at time.
TZaznamData SampleOf(int record, const char* pressure = "1.000000", const char* flow = "2.000000") {
    return {record, "01.02.2026", "03:04:05", pressure, flow};
}

// AddHeader accepts 2101 headers and AddSample 21001 samples, then both return false.
// ReplaceSamples has a limit one lower and cuts a longer list to 21000 without reporting it.
TEST(RecordStore, TablesFillTheirRoomAndARecordFileBringsOneSampleLess) {
    TRecordStore store;
    for (int i = 0; i < 2101; ++i) ASSERT_TRUE(store.AddHeader(Named(QString::number(i))));
    EXPECT_FALSE(store.AddHeader(Named("one too many")));
    EXPECT_EQ(store.RecordCount(), 2101);
    EXPECT_EQ(store.Headers().back().Description, "2100");

    for (int i = 0; i < 21001; ++i) ASSERT_TRUE(store.AddSample(SampleOf(0)));
    // The refused sample belongs to record 1, so finding record 0 at the end proves that it was
    // not stored.
    EXPECT_FALSE(store.AddSample(SampleOf(1)));
    EXPECT_EQ(store.SampleCount(), 21001);
    EXPECT_EQ(store.Samples().back().RecordIndex, 0);

    std::vector<TZaznamData> many(21005, SampleOf(0));
    store.ReplaceSamples(many);
    EXPECT_EQ(store.SampleCount(), 21000);
}

// Record 1 owns the samples at positions 1, 3 and 4, which must come back in that order.
TEST(RecordStore, SelectingARecordCopiesItsHeaderAndPicksItsSamples) {
    TRecordStore store;
    store.AddHeader({"A", "Maker A", "Type A", "1.00", 0, 0, 20});
    store.AddHeader({"B", "Maker B", "Type B", "None", 2, 35, 7});
    for (int record : {0, 1, 0, 1, 1}) store.AddSample(SampleOf(record, record ? "9" : "1"));

    ASSERT_TRUE(store.SelectRecord(1));
    EXPECT_EQ(store.CurrentRecord, 1);
    EXPECT_EQ(store.CurrentHeader, store.Headers()[1]);
    const auto current = store.CurrentSamples();
    ASSERT_EQ(current.size(), 3u);
    // CurrentSamples returns pointers into the store's own list and not copies, so they should not
    // be used after the samples have been replaced.
    EXPECT_EQ(current[0], &store.Samples()[1]);
    EXPECT_EQ(current[2], &store.Samples()[4]);

    // Tries a negative index, the first one past the two headers and one far outside. A refused
    // selection must keep both the number and the copied header.
    for (int outside : {-1, 2, 1000}) {
        EXPECT_FALSE(store.SelectRecord(outside)) << outside;
        EXPECT_EQ(store.CurrentRecord, 1) << outside;
        EXPECT_EQ(store.CurrentHeader.Description, "B") << outside;
    }
}

TEST(RecordStore, SummaryTellsEachRecordsFirstSampleDurationAndCount) {
    TRecordStore store;
    for (const char* name : {"A", "B", "C", "D"}) store.AddHeader(Named(name));
    // Interleaved as in the instrument's memory; C has no samples; D's clock
    // went back, and one sample belongs to no listed record.
    const TZaznamData samples[] = {
        {0, "31.12.2026", "23:59:30", "1", "2"}, {1, "05.03.2011", "10:00:00", "1", "2"},
        {0, "01.01.2027", "01:00:05", "1", "2"}, {3, "05.03.2011", "10:00:00", "1", "2"},
        {3, "05.03.2011", "09:59:59", "1", "2"}, {7, "01.01.2000", "00:00:00", "1", "2"},
        {1, "05.03.2011", "10:00:10", "1", "2"},
    };
    for (const TZaznamData& sample : samples) store.AddSample(sample);
    const std::vector<TRecordSummary> summaries = RecordSummaries(store);
    // One summary for each header, also for the record without samples. The sample of record 7 has
    // no header and adds none.
    ASSERT_EQ(summaries.size(), 4u);
    EXPECT_EQ(summaries[0].FirstDate + " " + summaries[0].FirstTime, "31.12.2026 23:59:30");
    // From 23:59:30 to midnight is 30 seconds, and 1:00:05 more gives 1:00:35. Using the times
    // without their dates would give a negative span.
    EXPECT_EQ(DurationText(summaries[0].DurationSeconds), "1:00:35");  // across the new year
    EXPECT_EQ(summaries[0].Samples, 2);
    EXPECT_EQ(DurationText(summaries[1].DurationSeconds), "0:00:10");
    EXPECT_EQ(summaries[2].Samples, 0);
    EXPECT_FALSE(summaries[2].DurationSeconds);
    EXPECT_EQ(summaries[3].Samples, 2);
    EXPECT_FALSE(summaries[3].DurationSeconds) << "no negative durations";
    // Hours are not wrapped into days: 100 hours and 61 seconds read as 100:01:01.
    EXPECT_EQ(DurationText(qint64(100 * 3600 + 61)), "100:01:01");
}

TEST(RecordStore, MediumNames) {
    struct Case {
        int index;
        const char* name;
    };
    // Any index tried other than 1 and 2 gives water, including -1, so an unknown medium still has
    // a name.
    for (const Case& c : {Case{1, "Ethylenglykol"}, Case{2, "Propylenglykol"}, Case{0, "Water"},
                          Case{3, "Water"}, Case{-1, "Water"}})
        EXPECT_EQ(MediumName(c.index), c.name) << c.index;
}

TEST(RecordStore, TableShowsTheCurrentRecordInTheChosenUnits) {
    TRecordStore store;
    store.AddHeader(Named("A"));
    store.AddHeader(Named("B"));
    store.AddSample(SampleOf(0, "99.000000", "99.000000"));
    store.AddSample({1, "05.03.2011", "14:07:09", "12500.500000", "410.250000"});
    store.AddSample({1, "05.03.2011", "14:07:19", "not a number", ""});
    store.SelectRecord(1);

    struct Case {
        const char* name;
        QLocale::Language locale;
        int pressureUnit, flowUnit;
        QStringList head, first, second;
    };
    const Case cases[] = {
        {"kPa and l/h",
         QLocale::English,
         2,
         5,
         {"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
         {"05.03.2011", "14:07:09", "12.5", "410.3"},
         {"05.03.2011", "14:07:19", "0.0", "0.0"}},
        {"Pa and m3/h, where a comma is the decimal mark",
         QLocale::German,
         0,
         2,
         {"Date", "Time", "Pressure [Pa]", "Flow [m3/h]"},
         {"05.03.2011", "14:07:09", "12501", "0,4"},
         {"05.03.2011", "14:07:19", "0", "0,0"}},
    };
    for (const Case& c : cases) {
        // Must be in place before the rows are built, since the decimal mark follows the default
        // locale. The German case expects 12501, so thousands are not grouped.
        const test::DefaultLocale locale(c.locale);
        const QList<QStringList> rows = RecordTableRows(store, c.pressureUnit, c.flowUnit);
        // The column titles and the two samples of record 1; the 99 of record 0 must not appear.
        ASSERT_EQ(rows.size(), 3) << c.name;
        EXPECT_EQ(rows[0], c.head) << c.name;
        EXPECT_EQ(rows[1], c.first) << c.name;
        EXPECT_EQ(rows[2], c.second) << c.name;
    }
}

}  // namespace
}  // namespace velkor
