/*
 * Writes record files from a TRecordStore, reads them back and compares the bytes, the stored
 * values and the reported failures. A write takes the current header and the current record's
 * samples; a read replaces those two and sets CurrentRecord to 0, but leaves the list of headers
 * alone. The stores built by InstrumentStore and ShownStore share no header text or sample, so a
 * value left over from before a read shows up in the comparisons. Both directions report through a
 * TFailure whose Code holds either a RecordDamage or a FileErrorCode, and a failed read must leave
 * the store as it was.
 */
#include <gtest/gtest.h>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "records/RecordFile.h"
#include "tests/records/RecordPrinters.h"
#include "tests/support/TempDir.h"
#include "tests/xml/TestDocuments.h"

namespace velkor {
namespace {

using test::Declaration;
using test::DocumentText;
using test::PathText;
using test::ReadBytes;
using test::Utf16Bytes;
using test::WriteBytes;

// Two records read from the instrument, the second one current.
TRecordStore InstrumentStore() {
    // The samples of the two records alternate, so a writer that took the first ones or a
    // contiguous block would pick wrong ones. The second description holds a letter outside
    // Latin-1 and angle brackets, which tests the encoding and the lack of escaping.
    TRecordStore store;
    store.AddHeader({"First", "Maker A", "Type A", "1.00", 0, 0, 20});
    store.AddHeader({QStringLiteral("Čerpadlo <2>"), "Maker B", "Type B", "2.30", 2, 35, 7});
    store.AddSample({0, "01.01.2011", "08:00:00", "100.000000", "10.000000"});
    store.AddSample({1, "05.03.2011", "14:07:09", "12500.500000", "410.250000"});
    store.AddSample({0, "01.01.2011", "08:00:10", "101.000000", "11.000000"});
    store.AddSample({1, "05.03.2011", "14:07:19", "12600.000000", "-0.500000"});
    // Selecting comes after the headers are added, because it copies the chosen header into
    // CurrentHeader and refuses an index that has no header yet.
    store.SelectRecord(1);
    return store;
}

// A store whose every value differs from what a file would give it.
TRecordStore ShownStore() {
    // Both samples carry the same stamp and differ in their values alone.
    TRecordStore store;
    store.AddHeader({"Kept header", "Kept maker", "Kept type", "9.99", 1, 50, 90});
    store.AddSample({0, "31.12.1999", "23:59:59", "1.000000", "1.000000"});
    store.AddSample({0, "31.12.1999", "23:59:59", "2.000000", "2.000000"});
    store.SelectRecord(0);
    // Set directly, past the single header, since SelectRecord would refuse 3. A successful read
    // must turn it into 0, which could not be seen if it already were 0.
    store.CurrentRecord = 3;
    return store;
}

// Compares the list of headers and the current header separately, because CurrentHeader is a copy
// that can change on its own. EXPECT is used so that one run reports each part that differs.
void ExpectSameStore(const TRecordStore& actual, const TRecordStore& expected) {
    EXPECT_EQ(actual.Headers(), expected.Headers());
    EXPECT_EQ(actual.Samples(), expected.Samples());
    EXPECT_EQ(actual.CurrentRecord, expected.CurrentRecord);
    EXPECT_EQ(actual.CurrentHeader, expected.CurrentHeader);
}

// A record document around the given lines of the record's elements.
QString Document(const QString& body) { return Declaration + "<Record>\n" + body + "</Record>\n"; }

// GoogleTest builds a new fixture object for each test, so a file written by one test is not found
// by the next.
class RecordFile : public ::testing::Test {
  protected:
    // Declared in the fixture so that the directory lasts as long as the test body that uses its
    // paths.
    test::TempDir dir;
    QString Path(const char* name = "r.r780") const { return PathText(dir / name); }
    // Encodes the text as UTF-16 but does not check it, so a test can pass a damaged document as
    // well. Tests that need another encoding write their bytes directly.
    void WriteDocument(const QString& text, const char* name = "r.r780") {
        WriteBytes(dir / name, Utf16Bytes(text));
    }
};

// Checks the raw start of the file first and then the decoded text, since decoding alone would not
// show which byte order was written.
TEST_F(RecordFile, WrittenByteForByteWithTheCurrentRecordsSamplesOnly) {
    const TRecordStore store = InstrumentStore();
    ASSERT_FALSE(WriteRecordFile(store, Path()).Failed());
    const QByteArray bytes = ReadBytes(dir / "r.r780");
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first one. It is 2 bytes of byte order mark, FF FE for little-endian, plus 5 characters of 2
    // bytes each, 12 in all.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12)));
    // The description keeps its "<2>" unescaped, so the format is not strict XML and a general XML
    // parser would stumble over it. An Item names no record, which is why samples come back with
    // index 0.
    const QString expected =
        Declaration + QStringLiteral(
                          "<Record>\n"
                          "\t<Device>Velkor 10</Device>\n"
                          "\t<Version>0.2.4</Version>\n"
                          "\t<Description>Čerpadlo <2></Description>\n"
                          "\t<Valve_Manufacturer>Maker B</Valve_Manufacturer>\n"
                          "\t<Valve_Type>Type B</Valve_Type>\n"
                          "\t<Presetting>2.30</Presetting>\n"
                          "\t<Medium_Index>2</Medium_Index>\n"
                          "\t<Concentration>35</Concentration>\n"
                          "\t<Temperature>7</Temperature>\n"
                          "\t<Items>\n"
                          "\t\t<Item>\n"
                          "\t\t\t<Date>05.03.2011</Date>\n"
                          "\t\t\t<Time>14:07:09</Time>\n"
                          "\t\t\t<Pressure>12500.500000</Pressure>\n"
                          "\t\t\t<Flow>410.250000</Flow>\n"
                          "\t\t</Item>\n"
                          "\t\t<Item>\n"
                          "\t\t\t<Date>05.03.2011</Date>\n"
                          "\t\t\t<Time>14:07:19</Time>\n"
                          "\t\t\t<Pressure>12600.000000</Pressure>\n"
                          "\t\t\t<Flow>-0.500000</Flow>\n"
                          "\t\t</Item>\n"
                          "\t</Items>\n"
                          "</Record>\n");
    EXPECT_EQ(DocumentText(bytes), expected);
}

// Writes record 1 and reads it into a store that shows something else, once for each form a
// presetting can take, including empty text and a comma as decimal mark.
TEST_F(RecordFile, RoundTripKeepsTheHeaderAndTheSamples) {
    struct Case {
        const char* name;
        QString presetting;
    };
    // The presetting is a display text: it comes back as written, whatever
    // valve is selected elsewhere in the program.
    for (const Case& c :
         {Case{"two decimals", "2.30"}, Case{"a comma", "2,50"}, Case{"no presetting", ""},
          Case{"none", "None"}, Case{"translated none", QStringLiteral("Žádné")}}) {
        TRecordStore written = InstrumentStore();
        // Changes the copy in CurrentHeader and not the entry in Headers(), which still says 2.30.
        // The later comparison therefore also proves that the writer takes its values from
        // CurrentHeader.
        written.CurrentHeader.Presetting = c.presetting;
        ASSERT_FALSE(WriteRecordFile(written, Path()).Failed()) << c.name;

        // Starts from a filled store, so samples that were appended and not replaced would make
        // the comparison fail.
        TRecordStore read = ShownStore();
        const TFailure result = ReadRecordFile(read, Path());
        ASSERT_FALSE(result.Failed()) << c.name << ": " << FailureMessage(result).toStdString();
        EXPECT_EQ(read.CurrentHeader, written.CurrentHeader) << c.name;
        EXPECT_EQ(read.CurrentRecord, 0) << c.name;
        // Opening a file does not add to the records read from the instrument; the list stays as
        // it was.
        EXPECT_EQ(read.Headers(), ShownStore().Headers()) << c.name;
        std::vector<TZaznamData> expected;
        for (const TZaznamData* sample : written.CurrentSamples()) {
            expected.push_back(*sample);
            // The samples were stored under record 1, but the file does not keep that number, so
            // the expected copies are moved to 0.
            expected.back().RecordIndex = 0;
        }
        EXPECT_EQ(read.Samples(), expected) << c.name;
    }
}

// The loop runs to 21000 inclusive and so writes 21001 items, one more than fits. The surplus is
// dropped without a failure.
TEST_F(RecordFile, AtMost21000SamplesAreRead) {
    QString body = "\t<Items>\n";
    for (int i = 0; i <= 21000; ++i)
        body += QStringLiteral(
                    "\t\t<Item>\n\t\t\t<Date>%1</Date>\n\t\t\t<Time>t</Time>\n"
                    "\t\t\t<Pressure>p</Pressure>\n\t\t\t<Flow>f</Flow>\n\t\t</Item>\n")
                    .arg(i);
    WriteDocument(Document(body + "\t</Items>\n"));
    TRecordStore store = ShownStore();
    ASSERT_FALSE(ReadRecordFile(store, Path()).Failed());
    ASSERT_EQ(store.SampleCount(), 21000);
    // Dates count from 0, so the last of 21000 kept samples is "20999"; this shows that the end is
    // cut and not the start. The extra parentheses keep the macro from splitting the braces at
    // their commas.
    EXPECT_EQ(store.Samples().back(), (TZaznamData{0, "20999", "t", "p", "f"}));
}

// Every page of the records report repeats the header: a file's texts are
// kept only as long as the instrument's fields.
TEST_F(RecordFile, TextsAreCutToTheRoomOfTheirField) {
    // The letter is one UTF-16 unit but two bytes in UTF-8, so a limit counted in bytes would keep
    // too few letters and fail here.
    const QString longText(100000, QChar(u'\u010C'));
    const QString sample = "\t\t<Item>\n\t\t\t<Date>" + longText + "</Date>\n\t\t\t<Time>" +
                           longText + "</Time>\n\t\t\t<Pressure>" + longText +
                           "</Pressure>\n\t\t\t<Flow>" + longText + "</Flow>\n\t\t</Item>\n";
    WriteDocument(Document("\t<Description>" + longText + "</Description>\n" +
                           "\t<Valve_Manufacturer>" + longText + "</Valve_Manufacturer>\n" +
                           "\t<Valve_Type>" + longText + "</Valve_Type>\n" + "\t<Presetting>" +
                           longText + "</Presetting>\n" + "\t<Items>\n" + sample + "\t</Items>\n"));
    TRecordStore store = ShownStore();
    ASSERT_FALSE(ReadRecordFile(store, Path()).Failed());
    // The room differs by field: 16 characters for the description, 32 for the other header texts
    // and 48 for each text of a sample.
    EXPECT_EQ(store.CurrentHeader.Description, longText.left(16));
    EXPECT_EQ(store.CurrentHeader.Valve_Manufacturer, longText.left(32));
    EXPECT_EQ(store.CurrentHeader.Valve_Type, longText.left(32));
    EXPECT_EQ(store.CurrentHeader.Presetting, longText.left(32));
    ASSERT_EQ(store.SampleCount(), 1);
    EXPECT_EQ(store.Samples()[0], (TZaznamData{0, longText.left(48), longText.left(48),
                                               longText.left(48), longText.left(48)}));
    // The longest value the program writes itself comes back whole.
    const QString largest = "-340282346638528859811704183484516925440.000000";
    // Checks the limits from below: the description has exactly 16 characters, and the pressure
    // has 47 (a sign, 39 digits, a point and 6 decimals), one less than its room of 48. Neither
    // may lose a character.
    WriteDocument(
        Document("\t<Description>0123456789abcdef</Description>\n\t<Items>\n"
                 "\t\t<Item>\n\t\t\t<Pressure>" +
                 largest + "</Pressure>\n\t\t</Item>\n\t</Items>\n"));
    ASSERT_FALSE(ReadRecordFile(store, Path()).Failed());
    EXPECT_EQ(store.CurrentHeader.Description, "0123456789abcdef");
    EXPECT_EQ(store.Samples()[0].Pressure, largest);
}

// Fields missing from a file are treated in two ways. The description and the presetting become
// empty, while manufacturer, type, concentration and temperature keep the values shown before. An
// empty Items element clears the old samples.
TEST_F(RecordFile, MissingFieldsKeepTheRecordShownOrBecomeEmpty) {
    WriteDocument(Document("\t<Medium_Index>0</Medium_Index>\n\t<Items>\n\t</Items>\n"));
    TRecordStore store = ShownStore();
    ASSERT_FALSE(ReadRecordFile(store, Path()).Failed());
    // Medium_Index goes from 1 to 0, so a zero in the file counts as a value and not as a missing
    // field.
    const TZaznam expected{"", "Kept maker", "Kept type", "", 0, 50, 90};
    EXPECT_EQ(store.CurrentHeader, expected);
    EXPECT_EQ(store.SampleCount(), 0);
    EXPECT_EQ(store.CurrentRecord, 0);
}

TEST_F(RecordFile, DamagedFilesChangeNothingAndSayWhy) {
    // Holds a new description and one sample, so a reader that filled the store before it reached
    // the damage would be caught.
    const QString good = Document(
        "\t<Description>New</Description>\n"
        "\t<Items>\n\t\t<Item>\n\t\t\t<Date>d</Date>\n\t\t</Item>\n\t</Items>\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        RecordDamage damage;
        QString element;
    };
    // The declaration must come first and in UTF-16, and Record must follow it, or the file is of
    // the wrong kind. Cutting 12 characters removes the closing Record line and the end of the
    // closing Items tag. The medium case puts a good description before the bad number, so fields
    // read earlier must not reach the store either.
    const Case cases[] = {
        {"declaration on the second line", Utf16Bytes("\n" + good), RecordDamage::WrongKind, ""},
        {"no declaration", Utf16Bytes(good.mid(Declaration.size())), RecordDamage::WrongKind, ""},
        {"UTF-8", good.toUtf8(), RecordDamage::WrongKind, ""},
        {"empty", QByteArray(), RecordDamage::WrongKind, ""},
        {"a project file", Utf16Bytes(Declaration + "<Project>\n\t<Name>P</Name>\n</Project>\n"),
         RecordDamage::WrongKind, ""},
        {"cut short", Utf16Bytes(good.left(good.size() - 12)), RecordDamage::EndsEarly, ""},
        {"a closing tag first", Utf16Bytes(Declaration + "</Record>\n"), RecordDamage::StrayClose,
         "</Record>"},
        {"a closing tag too many", Utf16Bytes(Declaration + "<Record>\n</Record>\n</Items>\n"),
         RecordDamage::MoreAfterEnd, ""},
        {"a line break in an old file's value",
         Utf16Bytes(Document("\t<Description>two\n</Description>\n")), RecordDamage::MoreAfterEnd,
         ""},
        {"a medium that is no number",
         Utf16Bytes(Document("\t<Description>New</Description>\n"
                             "\t<Medium_Index>water</Medium_Index>\n")),
         RecordDamage::NotAWholeNumber, "<Medium_Index>"},
        {"an empty temperature", Utf16Bytes(Document("\t<Temperature></Temperature>\n")),
         RecordDamage::NotAWholeNumber, "<Temperature>"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "r.r780", c.bytes);
        // Built anew for each case, so one case cannot hide a change made by another.
        TRecordStore store = ShownStore();
        const TFailure result = ReadRecordFile(store, Path());
        EXPECT_EQ(result.Code, c.damage) << c.name;
        EXPECT_EQ(result.Path, Path()) << c.name;
        // The element is named for a stray closing tag and for a bad number; the other kinds of
        // damage leave it empty.
        EXPECT_EQ(result.Argument, c.element) << c.name;
        ExpectSameStore(store, ShownStore());
    }
}

TEST_F(RecordFile, MessageNamesTheFileAndTheElement) {
    WriteDocument(Document("\t<Concentration>12.5</Concentration>\n"));
    // An empty store is enough here, because only the failure is examined.
    TRecordStore store;
    const TFailure result = ReadRecordFile(store, Path());
    EXPECT_EQ(FailureMessage(result),
              Path() +
                  " is damaged and cannot be read (the element <Concentration> does not "
                  "hold a whole number)");
    EXPECT_EQ(TerminalMessage(result),
              Path() +
                  " is damaged and cannot be read (the element <Concentration> does not "
                  "hold a whole number)");
    // A default TFailure means success and gives no text, so a caller can ask for the message
    // without checking Failed() first.
    EXPECT_EQ(FailureMessage({}), "");
}

TEST_F(RecordFile, DamageTextsAreInTheCatalog) {
    const auto master = ReadMasterList(VELKOR_LANGUAGE_SOURCE "/messages_uk.txt");
    // ASSERT ends the test here, since the loop below dereferences the optional.
    ASSERT_TRUE(master.has_value());
    // The values are listed by hand, so a RecordDamage added later is not checked until it is
    // added here too. The text is looked up as it stands, which means that rewording it also calls
    // for a change in the list.
    for (const RecordDamage damage :
         {RecordDamage::WrongKind, RecordDamage::EndsEarly, RecordDamage::MoreAfterEnd,
          RecordDamage::StrayClose, RecordDamage::NotAWholeNumber})
        EXPECT_TRUE(master->contains(QString::fromLatin1(RecordDamageText(damage))))
            << RecordDamageText(damage);
}

TEST_F(RecordFile, MissingFileOrFolderFailsWithoutChange) {
    TRecordStore store = ShownStore();
    const TFailure read = ReadRecordFile(store, Path("missing.r780"));
    EXPECT_EQ(read.Code, FileErrorCode::NotFound);
    ExpectSameStore(store, ShownStore());

    // Writing does not create the missing folder "no"; it fails with the same code as reading a
    // missing file.
    const TFailure written = WriteRecordFile(store, PathText(dir / "no" / "r.r780"));
    EXPECT_EQ(written.Code, FileErrorCode::NotFound);
    EXPECT_FALSE(FailureMessage(written).isEmpty());
}

// The first write succeeds and the second is made to fail. The two stores differ, so even a partly
// replaced file would not match the bytes kept in between.
TEST_F(RecordFile, FailedWriteKeepsThePreviousFileWhole) {
    ASSERT_FALSE(WriteRecordFile(ShownStore(), Path()).Failed());
    const QByteArray before = ReadBytes(dir / "r.r780");
    test::FailingSave writer(64);
    const TFailure result = WriteRecordFile(InstrumentStore(), Path(), writer);
    EXPECT_EQ(result.Code, FileErrorCode::DiskFull);
    EXPECT_EQ(ReadBytes(dir / "r.r780"), before);
}

}  // namespace
}  // namespace velkor
