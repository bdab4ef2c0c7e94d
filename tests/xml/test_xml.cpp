/*
 * Checks the XML writer and loader against literal documents, raw bytes and each other. The writer
 * tests save into a temporary directory and compare the file with the expected text, or make the
 * disk refuse bytes and check that the old file survives. The loader tests go through ReadAll,
 * which collects name, text and depth of each read until the input ends, or through LoadedElement,
 * which stands on a single element for the get operations. Loader calls need a fixed order: Open,
 * CheckHeader, then ReadNext. Locale tests switch the default locale, since neither the layout nor
 * the loaded numbers may depend on it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/xml/TestDocuments.h"
#include "units/Units.h"
#include "xml/XmlLoad.h"
#include "xml/XmlSave.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

using test::Declaration;
using test::DocumentText;
using test::FailingSave;
using test::PathText;
using test::ReadBytes;
using test::TempDir;
using test::Utf16Bytes;
using test::WriteBytes;

// Shared by the layout, line-end and read-back tests, so a change here needs the same change in
// SampleText and in the list expected by ReadsBackWhatTheWriterWrote. The caller opens the writer
// before and closes it after.
void WriteSample(CXmlSave& writer) {
    writer.WriteHeader();
    writer.OpenElement(u"Doc");
    writer.WriteString(u"Text", u"a<b&c>\"q\" Čerpadlo");
    writer.WriteString(u"Empty", u"");
    writer.OpenElement(u"Inner");
    writer.WriteShort(u"Short", -2);
    // Written as a difference because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    writer.WriteInt(u"Int", -2147483647 - 1);
    writer.WriteDouble(u"NoValue", -9999999.0);
    writer.WriteDouble(u"Half", 1234.5);
    writer.WriteDouble(u"Tenth", 0.1);
    writer.WriteDouble(u"Big", 1e20);
    writer.CloseElement(u"Inner");
    writer.CloseElement(u"Doc");
}

// Declaration is defined earlier in this translation unit through the header, so it is initialised
// before this text is built from it. Markup characters and quotes in a value stand unescaped, and
// doubles carry six decimals with a point.
const QString SampleText = Declaration + QStringLiteral(
                                             "<Doc>\n"
                                             "\t<Text>a<b&c>\"q\" Čerpadlo</Text>\n"
                                             "\t<Empty></Empty>\n"
                                             "\t<Inner>\n"
                                             "\t\t<Short>-2</Short>\n"
                                             "\t\t<Int>-2147483648</Int>\n"
                                             "\t\t<NoValue>-9999999.000000</NoValue>\n"
                                             "\t\t<Half>1234.500000</Half>\n"
                                             "\t\t<Tenth>0.100000</Tenth>\n"
                                             "\t\t<Big>100000000000000000000.000000</Big>\n"
                                             "\t</Inner>\n"
                                             "</Doc>\n");

// German writes a decimal comma, so a writer that followed the default locale would give
// 1234,500000 for Half and fail the comparison on the second pass.
TEST(XmlSave, WritesTheLayoutExactlyWhateverTheLocale) {
    for (const auto language : {QLocale::English, QLocale::German}) {
        test::DefaultLocale locale(language);
        TempDir dir;
        CXmlSave writer;
        ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
        WriteSample(writer);
        ASSERT_TRUE(writer.Close());
        const QByteArray bytes = ReadBytes(dir / "doc.xml");
        // Looks at the raw bytes because DocumentText drops the first two unseen: a missing or
        // wrong byte-order mark needs a check of its own.
        EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("FFFE3C003F0078006D006C00")));
        EXPECT_EQ(DocumentText(bytes), SampleText);
        // Each CloseElement takes back one OpenElement, so a balanced document ends at depth 0.
        EXPECT_EQ(writer.Depth, 0);
    }
}

// Walks the file in steps of two bytes, one UTF-16 unit at a time, so that a 0D or 0A byte
// belonging to another character is not mistaken for a line end. The sample has 13 line ends: the
// declaration and twelve lines of elements.
TEST(XmlSave, EveryLineEndsWithOneLfUnit) {
    TempDir dir;
    CXmlSave writer;
    ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
    WriteSample(writer);
    ASSERT_TRUE(writer.Close());
    const QByteArray bytes = ReadBytes(dir / "doc.xml");
    ASSERT_EQ(bytes.size() % 2, 0);
    int lineEnds = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        // The explicit length 2 keeps the zero byte, which would otherwise end the literal after
        // one byte.
        EXPECT_NE(bytes.mid(i, 2), QByteArray("\x0D\x00", 2)) << "CR at byte " << i;
        if (bytes.mid(i, 2) == QByteArray("\x0A\x00", 2)) ++lineEnds;
    }
    EXPECT_EQ(lineEnds, SampleText.count(u'\n'));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x0A\x00", 2)));
}

// Budget 0 refuses the first byte; 70000 runs out part way, since the 5000 values take 50 to 56
// bytes each, about 278000 together. Both must end alike, with the old document in place.
TEST(XmlSave, FailedWriteKeepsTheOldFileAndReportsIt) {
    TempDir dir;
    const QByteArray old = Utf16Bytes(QStringLiteral("old document"));
    WriteBytes(dir / "doc.xml", old);
    // Enough elements to pass the writer's buffer several times.
    for (const qint64 budget : {qint64{0}, qint64{70000}}) {
        FailingSave writer(budget);
        // Open succeeds even with nothing to spend, and the write calls return nothing that is
        // checked here: the failure has to be kept by the writer and come out of Close.
        ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
        writer.WriteHeader();
        writer.OpenElement(u"Doc");
        for (int i = 0; i < 5000; ++i) writer.WriteDouble(u"Value", i);
        writer.CloseElement(u"Doc");
        EXPECT_FALSE(writer.Close()) << budget;
        EXPECT_EQ(writer.Error().Code, FileErrorCode::DiskFull);
        EXPECT_FALSE(writer.ErrorString().isEmpty());
        EXPECT_EQ(ReadBytes(dir / "doc.xml"), old);
        // Only doc.xml may remain. The second budget runs in the same directory, so a file left by
        // the first would be counted there too.
        EXPECT_EQ(QDir(PathText(dir.Path())).entryList(QDir::Files).size(), 1)
            << "temporary left behind";
    }
}

// The system refuses the bytes below every buffer, as a full disk does. A
// small document is the one a buffered save would commit cut.
TEST(XmlSave, DiskRefusingTheBytesKeepsTheOldFileAndSaysWhy) {
    // Even the run with 3 values passes the limit of 100, as the declaration alone is 64
    // characters or 128 bytes.
    TempDir dir;
    const QByteArray old = Utf16Bytes(QStringLiteral("old document"));
    WriteBytes(dir / "doc.xml", old);
    for (const int values : {3, 5000}) {
        CXmlSave writer;
        ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
        // Declared outside the block so that the result outlives the limit, and set to true so
        // that only Close can make it false.
        bool closed = true;
        {
            // The limit holds for this block alone; it ends before the file is read back and the
            // directory listed.
            test::FileSizeLimit limit(100);
            writer.WriteHeader();
            writer.OpenElement(u"Doc");
            for (int i = 0; i < values; ++i) writer.WriteDouble(u"Value", i);
            writer.CloseElement(u"Doc");
            closed = writer.Close();
        }
        EXPECT_FALSE(closed) << values;
        // A refusal by the system is told apart from the spent budget of the test before, which
        // gives DiskFull.
        EXPECT_EQ(writer.Error().Code, FileErrorCode::WriteFailed);
        // The error names the path given to Open, the one the user knows.
        EXPECT_EQ(writer.Error().Path, PathText(dir / "doc.xml"));
        EXPECT_EQ(ReadBytes(dir / "doc.xml"), old);
        EXPECT_EQ(QDir(PathText(dir.Path())).entryList(QDir::Files).size(), 1);
    }
}

// The parent directory is missing, so Open itself fails. Close after a failed Open must also
// return false, so that a caller who checks only Close still learns that nothing was saved.
TEST(XmlSave, OpenFailsWhereNoFileCanBeCreated) {
    TempDir dir;
    CXmlSave writer;
    EXPECT_FALSE(writer.Open(PathText(dir / "missing" / "doc.xml")));
    EXPECT_EQ(writer.Error().Code, FileErrorCode::NotFound);
    EXPECT_FALSE(writer.ErrorString().isEmpty());
    EXPECT_FALSE(writer.Close());
}

// One read of the loader. Depth is the value ReadNext returned, that is, the depth after the read;
// a closing tag shows as a name beginning with "/". The defaulted comparison lets whole vectors of
// reads be compared.
struct TRead {
    QString Name;
    QString Text;
    int Depth;
    bool operator==(const TRead&) const = default;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside TRead. A
// failed comparison then shows reads as {Short, "-2", 2}.
void PrintTo(const TRead& read, std::ostream* out) {
    *out << "{" << read.Name.toStdString() << ", \"" << read.Text.toStdString() << "\", "
         << read.Depth << "}";
}

// Every read until the end of input; empty reads only when asked for.
std::vector<TRead> ReadAll(const std::filesystem::path& path, bool withEmpty = false) {
    // EXPECT instead of ASSERT, because the fatal kind returns without a value and cannot be used
    // in a function that returns one.
    CXmlLoad loader;
    EXPECT_TRUE(loader.Open(PathText(path)));
    EXPECT_TRUE(loader.CheckHeader());
    std::vector<TRead> reads;
    // The guard ends the loop after 10000 reads, so a loader that never reached its end would fail
    // the comparison instead of hanging the run.
    for (int guard = 0; !loader.AtEnd() && guard < 10000; ++guard) {
        const int depth = loader.ReadNext();
        if (withEmpty || !loader.ElementName.isEmpty())
            reads.push_back({loader.ElementName, loader.ElementText, depth});
    }
    // At the end a read returns at once, empty, with the depth unchanged.
    const int depth = loader.Depth;
    // Reading on past the end is allowed and must not disturb the depth a caller relies on.
    EXPECT_EQ(loader.ReadNext(), depth);
    EXPECT_TRUE(loader.ElementName.isEmpty());
    return reads;
}

// Doc raises the depth to 1 and Inner to 2. A value closed on its own line leaves the depth as it
// was, hence 2 for Short to Big; /Inner brings it back to 1 and /Doc to 0. Empty reads like a
// value whose text is empty, not like a container.
TEST(XmlLoad, ReadsBackWhatTheWriterWrote) {
    TempDir dir;
    CXmlSave writer;
    ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
    WriteSample(writer);
    ASSERT_TRUE(writer.Close());
    const std::vector<TRead> expected{
        {"Doc", "", 1},
        {"Text", "a<b&c>\"q\" Čerpadlo", 1},
        {"Empty", "", 1},
        {"Inner", "", 2},
        {"Short", "-2", 2},
        {"Int", "-2147483648", 2},
        {"NoValue", "-9999999.000000", 2},
        {"Half", "1234.500000", 2},
        {"Tenth", "0.100000", 2},
        {"Big", "100000000000000000000.000000", 2},
        {"/Inner", "", 1},
        {"/Doc", "", 0},
    };
    EXPECT_EQ(ReadAll(dir / "doc.xml"), expected);
}

// A line break or tab written raw would end the value early and could close
// the elements around it: the writer puts "?" in place of every control
// character, and the document reads back line for line.
TEST(XmlSave, ControlCharactersInValuesBecomeQuestionMarks) {
    // Each character is replaced by itself, so CR LF gives two marks. The fourth value ends in a
    // zero character, which a QString holds like any other. U+007F stays as it is.
    const struct {
        QString Written;
        QString Read;
    } values[] = {
        {u"\tRiser"_s, u"?Riser"_s},
        {u"a\nb"_s, u"a?b"_s},
        {u"a\r\nb"_s, u"a??b"_s},
        {QString(QChar(1)) + QChar(0x1F) + QChar(0), u"???"_s},
        {u"Čerpadlo \u007F"_s, u"Čerpadlo \u007F"_s},
    };
    TempDir dir;
    CXmlSave writer;
    ASSERT_TRUE(writer.Open(PathText(dir / "doc.xml")));
    writer.WriteHeader();
    writer.OpenElement(u"Doc");
    writer.OpenElement(u"Inner");
    for (const auto& value : values) writer.WriteString(u"N", value.Written);
    writer.CloseElement(u"Inner");
    writer.CloseElement(u"Doc");
    ASSERT_TRUE(writer.Close());

    const QString text = DocumentText(ReadBytes(dir / "doc.xml"));
    // One line for the declaration, four for the tags of Doc and Inner, and one for each of the
    // five values: 10. The raw line breaks in two of the values would raise the count.
    EXPECT_EQ(text.count(u'\n'), 1 + 4 + int(std::size(values)));
    // One tab before each tag of Inner and two before each value: 12. A raw tab kept from the
    // first value would make it 13.
    EXPECT_EQ(text.count(u'\t'), 1 + 2 * int(std::size(values)) + 1);
    std::vector<TRead> expected{{"Doc", "", 1}, {"Inner", "", 2}};
    for (const auto& value : values) expected.push_back({"N", value.Read, 2});
    expected.push_back({"/Inner", "", 1});
    expected.push_back({"/Doc", "", 0});
    EXPECT_EQ(ReadAll(dir / "doc.xml"), expected);
}

// Blanks between tags cost reads: one between A and B, two between B and C, where two tabs stand,
// and one for the line end after C. A caller of ReadNext must therefore skip empty names, as
// ReadAll does unless asked otherwise.
TEST(XmlLoad, TabsAndLineEndsGiveEmptyReads) {
    TempDir dir;
    WriteBytes(dir / "doc.xml", Utf16Bytes(Declaration + "<A>\n\t<B>\n\t\t<C>x</C>\n"));
    const std::vector<TRead> expected{
        {"A", "", 1}, {"", "", 1},   {"B", "", 2}, {"", "", 2},
        {"", "", 2},  {"C", "x", 2}, {"", "", 2},
    };
    EXPECT_EQ(ReadAll(dir / "doc.xml", true), expected);
}

// Reads lists what ReadAll gives for the body without the empty reads, so a case shows only names,
// texts and depths.
struct TLoadCase {
    const char* Name;
    QString Body;  // after the declaration
    std::vector<TRead> Reads;
};

// Makes GoogleTest name the case in its messages instead of dumping the structure.
void PrintTo(const TLoadCase& c, std::ostream* out) { *out << c.Name; }

class XmlLoadCases : public testing::TestWithParam<TLoadCase> {};

// The declaration goes in front of each body because ReadAll expects CheckHeader to accept the
// first line.
TEST_P(XmlLoadCases, ReadsElementsAndDepths) {
    TempDir dir;
    WriteBytes(dir / "doc.xml", Utf16Bytes(Declaration + GetParam().Body));
    EXPECT_EQ(ReadAll(dir / "doc.xml"), GetParam().Reads);
}

// Depth follows the tags as read, not a checked structure: "<E/>" counts as an opening tag named
// "E/", and a name cut by the end of the file still opens, so "<Na" gives depth 2. A lone "<" at
// the end of the file is dropped from the text. The names become parts of test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, XmlLoadCases,
    testing::Values(
        TLoadCase{
            "CrLf", "<A>\r\n\t<B>x</B>\r\n</A>\r\n", {{"A", "", 1}, {"B", "x", 1}, {"/A", "", 0}}},
        // Only the element's own closing tag closes it: a text holding "</"
        // (an instrument name may) reads back whole.
        TLoadCase{
            "OtherClosingTagIsText", "<A>\n<N>ab</cd</N>\n", {{"A", "", 1}, {"N", "ab</cd", 1}}},
        TLoadCase{"LessThanKeptInText", "<N>a<b</N>\n", {{"N", "a<b", 0}}},
        // A text ending in "<" (an instrument name may) reads back whole.
        TLoadCase{
            "TextEndingInLessThan", "<N>ab<</N>\n<M>x<<</M>\n", {{"N", "ab<", 0}, {"M", "x<<", 0}}},
        TLoadCase{"DoubleLessThanInText", "<N>a<<b</N>\n", {{"N", "a<<b", 0}}},
        TLoadCase{"CharacterAfterLessThanTakenAsIs", "<N>a<\tb</N>\n", {{"N", "a<\tb", 0}}},
        // The rest of a line cut short is no closing tag.
        TLoadCase{
            "TabEndsText", "<A>\n<N>a\tb</N>\n", {{"A", "", 1}, {"N", "a", 1}, {"/N", "", 1}}},
        TLoadCase{"ClosingTagInTextKeepsDepth",
                  "<A>\n\t<N>a</b></N>\n\t<M>b\nc</M>\n</A>\n",
                  {{"A", "", 1}, {"N", "a</b>", 1}, {"M", "b", 1}, {"/M", "", 1}, {"/A", "", 0}}},
        TLoadCase{"BlanksBeforeTag", "  <A>\n \t<B>\n", {{"A", "", 1}, {"B", "", 2}}},
        TLoadCase{"SelfClosingCountsAsOpening", "<E/>\n", {{"E/", "", 1}}},
        TLoadCase{"WrongClosingNameIsText", "<N>v</Other>\n", {{"N", "v</Other>", 0}}},
        TLoadCase{"CutInsideText", "<A>\n\t<N>ab", {{"A", "", 1}, {"N", "ab", 1}}},
        TLoadCase{"CutInsideName", "<A>\n\t<Na", {{"A", "", 1}, {"Na", "", 2}}},
        TLoadCase{"CutAfterLessThan", "<A>\n\t<N>ab<", {{"A", "", 1}, {"N", "ab", 1}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A reader that stops where its root closes asks whether anything follows.
TEST(XmlLoad, NothingFollowsOnlyWhenNoElementRemains) {
    // Stray text counts as nothing, since only a "<" could begin an element; a closing tag or a
    // tag cut short counts as something.
    const struct {
        const char* Name;
        QString Rest;  // after "<A>\n</A>\n"
        bool Nothing;
    } cases[] = {
        {"End", u""_s, true},
        {"Blanks", u"\n\t \r\n"_s, true},
        {"TextWithoutTags", u"stray text\n"_s, true},
        {"Element", u"<B>x</B>\n"_s, false},
        {"ClosingTag", u"\t</Branches>\n"_s, false},
        {"OpeningTagCut", u"\t\t<Bra"_s, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir / "doc.xml", Utf16Bytes(Declaration + u"<A>\n</A>\n"_s + c.Rest));
        CXmlLoad loader;
        ASSERT_TRUE(loader.Open(PathText(dir / "doc.xml")));
        ASSERT_TRUE(loader.CheckHeader());
        // Runs to the opening tag of A, passing over empty reads, and the next loop to its closing
        // tag, so that the question is asked exactly where the root has closed.
        while (loader.ReadNext() != 1) {
        }
        while (loader.ReadNext() != 0) {
        }
        EXPECT_EQ(loader.NothingFollows(), c.Nothing) << c.Name;
    }
}

// The extra byte is half a UTF-16 unit. It must not turn into a text for B or an additional read.
TEST(XmlLoad, OddTrailingByteIsNoCharacter) {
    TempDir dir;
    QByteArray bytes = Utf16Bytes(Declaration + "<A>\n\t<B>");
    bytes.append('x');
    WriteBytes(dir / "doc.xml", bytes);
    EXPECT_EQ(ReadAll(dir / "doc.xml"), (std::vector<TRead>{{"A", "", 1}, {"B", "", 2}}));
}

// Holds bytes and not a QString, because the cases differ in encoding and byte-order mark.
struct THeaderCase {
    const char* Name;
    QByteArray Bytes;
    bool Accepted;
};

void PrintTo(const THeaderCase& c, std::ostream* out) { *out << c.Name; }

class XmlHeaderCases : public testing::TestWithParam<THeaderCase> {};

// Open succeeds for each case, even the empty file; the refusal comes from CheckHeader alone.
TEST_P(XmlHeaderCases, FirstLineMustMentionXml) {
    TempDir dir;
    WriteBytes(dir / "doc.xml", GetParam().Bytes);
    CXmlLoad loader;
    ASSERT_TRUE(loader.Open(PathText(dir / "doc.xml")));
    EXPECT_EQ(loader.CheckHeader(), GetParam().Accepted);
}

// The search wants lower-case "xml" in the first line. UTF-8 fails because its bytes, taken in
// pairs as UTF-16 units, no longer spell it, and 1100 blanks push it further than the loader
// looks. The byte-order mark is optional.
INSTANTIATE_TEST_SUITE_P(
    Files, XmlHeaderCases,
    testing::Values(
        THeaderCase{"WithByteOrderMark", Utf16Bytes(Declaration + "<A>\n"), true},
        THeaderCase{"WithoutByteOrderMark", Utf16Bytes(Declaration + "<A>\n", false), true},
        THeaderCase{"DeclarationOnSecondLine", Utf16Bytes("\n" + Declaration), false},
        THeaderCase{"Capitals", Utf16Bytes(Declaration.toUpper()), false},
        THeaderCase{"Utf8", Declaration.toUtf8(), false}, THeaderCase{"Empty", QByteArray(), false},
        THeaderCase{"XmlBeyondTheLineLimit", Utf16Bytes(QString(1100, u' ') + "xml\n"), false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(XmlLoad, OpenFailsForMissingFile) {
    TempDir dir;
    CXmlLoad loader;
    EXPECT_FALSE(loader.Open(PathText(dir / "none.xml")));
    EXPECT_FALSE(loader.ErrorString().isEmpty());
}

// A loader positioned on one element, for the get operations.
class LoadedElement {
  public:
    // The first ReadNext after the header lands on the element, since nothing stands before its
    // tag. The text goes in unescaped, so a case can hold exactly the characters it tests.
    LoadedElement(const QString& name, const QString& text) {
        WriteBytes(dir_ / "doc.xml",
                   Utf16Bytes(Declaration + "<" + name + ">" + text + "</" + name + ">\n"));
        loader_.Open(PathText(dir_ / "doc.xml"));
        loader_.CheckHeader();
        loader_.ReadNext();
    }
    // The get operations work on a const loader: several may be asked about the same element
    // without moving on. The reference lives no longer than this object.
    const CXmlLoad& Loader() const { return loader_; }

  private:
    // Declared before loader_ and so destroyed after it: the loader is gone before its directory
    // is given up.
    TempDir dir_;
    CXmlLoad loader_;
};

// GetShort keeps the low 16 bits instead of refusing a larger number: 65535 becomes -1, 70000
// becomes 70000 - 65536 = 4464, and -2147483648 becomes 0.
TEST(XmlLoad, GetIntConvertsDecimalIntegers) {
    const struct {
        const char* Text;
        std::int32_t Int;
        std::int16_t Short;
    } cases[] = {{"12", 12, 12},       {"-2", -2, -2},         {"+7", 7, 7},
                 {"65535", 65535, -1}, {"70000", 70000, 4464}, {"-2147483648", -2147483647 - 1, 0}};
    for (const auto& c : cases) {
        LoadedElement element("Count", c.Text);
        std::int32_t wide = 0;
        std::int16_t narrow = 0;
        EXPECT_TRUE(element.Loader().GetInt(u"Count", wide)) << c.Text;
        EXPECT_TRUE(element.Loader().GetShort(u"Count", narrow)) << c.Text;
        EXPECT_EQ(wide, c.Int) << c.Text;
        EXPECT_EQ(narrow, c.Short) << c.Text;
    }
}

// 2147483648 is one more than the largest 32-bit integer and is refused, not wrapped. The target
// must still hold 99 after the exception, so a caller's default survives a bad text.
TEST(XmlLoad, GetIntRejectsWhatIsNoInteger) {
    for (const char* text : {"", "1.5", "abc", "12x", "-", "2147483648", "1 2"}) {
        LoadedElement element("Count", text);
        std::int32_t value = 99;
        try {
            element.Loader().GetInt(u"Count", value);
            // Reached only when GetInt returned without throwing.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const TXmlConversionError& error) {
            EXPECT_EQ(error.Element(), "Count");
            EXPECT_EQ(error.Text(), text);
            EXPECT_TRUE(error.Message().contains("<Count>"));
            EXPECT_TRUE(error.Message().contains(QStringLiteral("'%1'").arg(text)));
        }
        EXPECT_EQ(value, 99);
    }
}

// True means that the name matched, not that the text was a number: an empty text and "abc" give
// 0.0 and still true. Values pass through single precision, so "0.1" comes back as the float
// nearest to it, widened to double.
TEST(XmlLoad, GetDoubleIsTolerantAndSinglePrecision) {
    const struct {
        const char* Text;
        double Value;
    } cases[] = {{"2,5", 2.5},
                 {"2.5", 2.5},
                 {"", 0.0},
                 {"abc", 0.0},
                 {"0.1", static_cast<double>(0.1f)},
                 {"-9999999.000000", -9999999.0}};
    for (const auto language : {QLocale::English, QLocale::German}) {
        test::DefaultLocale locale(language);
        for (const auto& c : cases) {
            LoadedElement element("Flow", c.Text);
            double value = -1;
            EXPECT_TRUE(element.Loader().GetDouble(u"Flow", value));
            EXPECT_EQ(value, c.Value) << c.Text << " in " << QLocale().name().toStdString();
        }
    }
}

// The expected value comes from ParseNumber under the same locale, so the test fixes agreement and
// not the numbers themselves. 16777217 is 2 to the 24th plus 1, the first whole number a float
// cannot hold, and shows whether both round alike.
TEST(XmlLoad, GetDoubleAgreesWithTheTolerantParserInEveryLocale) {
    const char* texts[] = {"-9999999.000000",
                           "123.456789",
                           "0.100000",
                           "1.500",
                           "7",
                           "-0.5",
                           "16777217.000000",
                           "1e5",
                           "+3",
                           "2,5",
                           "-",
                           "1.2.3",
                           "12."};
    for (const auto language :
         {QLocale::English, QLocale::German, QLocale::French, QLocale::Czech, QLocale::Swedish}) {
        test::DefaultLocale locale(language);
        for (const char* text : texts) {
            LoadedElement element("Flow", text);
            double value = -1;
            element.Loader().GetDouble(u"Flow", value);
            EXPECT_EQ(value, static_cast<double>(ParseNumber(text)))
                << text << " in " << QLocale().name().toStdString();
        }
    }
}

// Where the decimal mark is neither "." nor "," the tolerant parser finds no
// number in the writer's texts; the loader still reads them as written.
TEST(XmlLoad, GetDoubleReadsTheWritersNumbersWhateverTheDecimalMark) {
    test::DefaultLocale locale(QLocale::Arabic);
    // Floats near 123 lie about 0.0000076 apart, so 123.456789 becomes 123.456787109375; the other
    // two are whole numbers a float holds exactly.
    const struct {
        const char* Text;
        double Value;
    } cases[] = {{"-9999999.000000", -9999999.0}, {"123.456789", 123.456787109375}, {"7", 7}};
    for (const auto& c : cases) {
        LoadedElement element("Flow", c.Text);
        double value = -1;
        element.Loader().GetDouble(u"Flow", value);
        EXPECT_EQ(value, c.Value) << c.Text;
    }
}

TEST(XmlLoad, GetOperationsMatchOnlyTheExactName) {
    LoadedElement element("Flow", "12");
    QString text = "kept";
    std::int32_t wide = 5;
    std::int16_t narrow = 5;
    double number = 5;
    // Different case, a shortened name, a trailing blank and an empty name must each miss. A miss
    // returns false and leaves the target alone, so a caller can try one name after another on the
    // same element.
    for (const char16_t* other : {u"flow", u"Flo", u"Flow ", u""}) {
        EXPECT_FALSE(element.Loader().GetString(other, text));
        EXPECT_FALSE(element.Loader().GetInt(other, wide));
        EXPECT_FALSE(element.Loader().GetShort(other, narrow));
        EXPECT_FALSE(element.Loader().GetDouble(other, number));
    }
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(wide, 5);
    EXPECT_EQ(narrow, 5);
    EXPECT_EQ(number, 5);
    // The misses used nothing up: the element still answers to its own name.
    EXPECT_TRUE(element.Loader().GetString(u"Flow", text));
    EXPECT_EQ(text, "12");
}

}  // namespace
}  // namespace velkor
