// The upgrade script language: encodings, number rules, blocks, passes and
// failures.

#include <gtest/gtest.h>

#include <QLocale>

#include "tests/upgrader/ScriptFixture.h"

namespace velkor::upgrade::test {
namespace {

// Takes its own copy of head and zero-fills it to width, the form the fixed-width cstr cases
// expect. A head longer than width would be cut, so width must be at least its length.
Bytes WithZeros(Bytes head, std::size_t width) {
    head.resize(width, 0);
    return head;
}

// The sink is taken by value and returned after the pass has filled it, so the caller's own sink
// stays unchanged. Handing in the sink of an earlier writing pass gives a verifying pass the
// memory it reads back.
RecordingSink RunPass(const QByteArray& text, PassMode mode = PassMode::Writing,
                      RecordingSink sink = {}) {
    MemoryScript script(text);
    TUpgradeScript pass(script.Device(), sink);
    pass.ScriptPass(mode);
    return sink;
}

// Turns the outcome of a pass into text that a test can compare. Only ScriptError is caught: any
// other exception leaves the function and fails the test. What the sink recorded up to the failure
// is dropped.
std::string FailureOf(const QByteArray& text, PassMode mode = PassMode::Writing) {
    try {
        RunPass(text, mode);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "no failure";
}

// One script fragment and all the bytes it must emit, without the address line, which the test
// itself puts in front.
struct EmitCase {
    const char* name;
    QByteArray script;
    Bytes expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EmitCase& c, std::ostream* out) { *out << c.name; }

class EmittedBytes : public ::testing::TestWithParam<EmitCase> {};

TEST_P(EmittedBytes, MatchTheEncoding) {
    const EmitCase& c = GetParam();
    // The address line gives the data a place to go, and the added line feed ends the fragment's
    // last line, so the cases can leave both out.
    EXPECT_EQ(RunPass("#0\n" + c.script + "\n").Written(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Script, EmittedBytes,
    ::testing::Values(
        EmitCase{"float_one", "$const float F=1.0", {0x00, 0x00, 0x80, 0x3F}},
        EmitCase{"float_comma", "$const float F=0,32", {0x0A, 0xD7, 0xA3, 0x3E}},
        EmitCase{"float_point", "$const float F=0.32", {0x0A, 0xD7, 0xA3, 0x3E}},
        EmitCase{"float_unreadable_is_zero", "$const float F=abc", {0, 0, 0, 0}},
        EmitCase{"pfloat_one", "$const pfloat P=1.0", {0x7F, 0x00, 0x00, 0x00}},
        EmitCase{"pfloat_negative", "$const pfloat P=-2.5", {0x80, 0xA0, 0x00, 0x00}},
        EmitCase{"pfloat_fraction", "$const pfloat P=0.32", {0x7D, 0x23, 0xD7, 0x0A}},
        EmitCase{"pfloat_comma", "$const pfloat P=0,32", {0x7D, 0x23, 0xD7, 0x0A}},
        EmitCase{"cstr16_short", "$const cstr16 N=\"ABC\"", WithZeros({0x41, 0x42, 0x43}, 16)},
        EmitCase{"cstr16_cut_at_width", "$const cstr16 N=\"ABCDEFGHIJKLMNOPQRST\"",
                 Bytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
                        'P'})},
        EmitCase{"cstr32_line_break", "$const cstr32 D=\"a\\nb\"", WithZeros({'a', 0x10, 'b'}, 32)},
        EmitCase{"cstr32_backslash", "$const cstr32 D=\"a\\\\b\"", WithZeros({'a', '\\', 'b'}, 32)},
        EmitCase{"cstr32_quote", "$const cstr32 D=\"a\\\"b\"", WithZeros({'a', '"', 'b'}, 32)},
        EmitCase{"cstr64_empty", "$const cstr64 A=\"\"", Bytes(64, 0)},
        EmitCase{"char", "$const char C=\"x\"", {'x'}},
        EmitCase{"string_any_opening_delimiter", "$const string S='AB\"", {'A', 'B'}},
        EmitCase{"cstring", "$const cstring S=\"AB\"", {'A', 'B', 0}},
        EmitCase{"pstring", "$const pstring S=\"AB\"", {2, 'A', 'B'}},
        EmitCase{"byte_low_byte", "$const byte B=0x1FF", {0xFF}},
        EmitCase{"int_negative", "$const int I=-2", {0xFE, 0xFF}},
        EmitCase{"long", "$const long L=305419896", {0x78, 0x56, 0x34, 0x12}},
        EmitCase{"fill", "$fill 3 255", {0xFF, 0xFF, 0xFF}},
        EmitCase{"fill_zero", "$fill 0 255", {}},
        EmitCase{"fill_count_modulo_256", "$fill 256 255", {}},
        EmitCase{"fill_low_byte", "$fill 258 0x1AB", {0xAB, 0xAB}},
        EmitCase{"raw_text", "\"Hi; #$\"", {'H', 'i', ';', ' ', '#', '$'}},
        EmitCase{"hex_pairs", "0A FF\r\n0AFF", {0x0A, 0xFF, 0x0A, 0xFF}},
        EmitCase{"comments",
                 "; 00\n// 11\n/ 22\n\x1A"
                 "33",
                 {0x33}},
        EmitCase{"unknown_directive", "$nothing\n41", {0x41}},
        EmitCase{"unknown_type_then_top_level", "$const word N=41", {0x41}}),
    [](const auto& info) { return std::string(info.param.name); });

// A script that must fail and the exact text of its ScriptError.
struct FailureCase {
    const char* name;
    QByteArray script;
    const char* failure;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ScriptFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ScriptFailures, EndThePass) {
    // No line feed is added here, unlike in EmittedBytes, because several cases depend on the
    // script breaking off in the middle of a pair, a string or a directive. FailureOf returns a
    // std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(FailureOf("#0\n" + GetParam().script), GetParam().failure);
}

// Data lines are stricter than numbers: "ff" fails here, while "$ff" is a valid number elsewhere
// in these tests. A number takes in the rest of its line, so a comment glued to it or a space
// after the equals sign spoils it.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptFailures,
    ::testing::Values(
        FailureCase{"lower_case_hex", "ff\n", script_text::InputNumber},
        FailureCase{"tab_line", "\t41\n", script_text::InputNumber},
        FailureCase{"bad_second_digit", "4g\n", script_text::InputNumber},
        FailureCase{"half_pair_at_end", "A", script_text::InputNumber},
        FailureCase{"comment_glued_to_number", "#8800;address\n", script_text::NumberFormat},
        FailureCase{"empty_address", "#\n", script_text::NumberFormat},
        FailureCase{"prefix_only", "#0x\n", script_text::NumberFormat},
        FailureCase{"number_too_large", "#99999999999\n", script_text::NumberFormat},
        FailureCase{"spaces_around_equals", "$const byte Height = 37\n", script_text::NumberFormat},
        FailureCase{"fill_without_value", "$fill 3", script_text::NumberFormat},
        FailureCase{"raw_text_unclosed", "\"abc\n", script_text::UnexpectedEnd},
        FailureCase{"cstr_unclosed", "$const cstr16 N=\"abc", script_text::UnexpectedEnd},
        FailureCase{"cstr_ends_in_escape", "$const cstr16 N=\"abc\\", script_text::UnexpectedEnd},
        FailureCase{"char_cut_short", "$const char C=\"x", script_text::UnexpectedEnd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptAddress, DecimalAndHexadecimalNameTheSameAddress) {
    // 0x2260 is 2 * 4096 + 2 * 256 + 6 * 16 = 8800, so each spelling must lead to the same block
    // address.
    for (const QByteArray line : {"#8800", "#0x2260", "#$2260", "#X2260", "#+8800"}) {
        const RecordingSink sink = RunPass(line + "\n41\n");
        ASSERT_EQ(sink.events.size(), 1u) << line.constData();
        EXPECT_EQ(sink.events[0].address, 8800u) << line.constData();
    }
}

// A block is sent once it holds 52 bytes, and the end of the script sends the remainder. The
// second block therefore starts at 0x100 + 52 = 0x134.
TEST(ScriptBlocks, SixtyBytesGoOutAsFiftyTwoAndEight) {
    const RecordingSink sink = RunPass("#0x100\n" + HexData(60));
    EXPECT_EQ(sink.BlockLengths(), (std::vector<std::size_t>{52, 8}));
    EXPECT_EQ(sink.events[1].address, 0x100u + 52);
}

// The 30 pending bytes must go out before the erase, or the order in the script would be lost. The
// erase leaves the running address alone, so the data after it continues at 30.
TEST(ScriptBlocks, AnEraseSplitsTheDataAndComesBetween) {
    const RecordingSink sink = RunPass("#0\n" + HexData(30) + "$erase 5\n" + HexData(30));
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[0].length, 30u);
    EXPECT_EQ(sink.events[1].kind, SinkEvent::Kind::Erase);
    EXPECT_EQ(sink.events[1].number, 5);
    EXPECT_EQ(sink.events[2].address, 30u);
    EXPECT_EQ(sink.events[2].length, 30u);
}

// The constant's byte lands between its neighbours in one block of three. The address line sends
// that block although it is far from full, since a block covers consecutive addresses only.
TEST(ScriptBlocks, ConstantsJoinTheBlockWhileAddressLinesEndIt) {
    const RecordingSink sink = RunPass("#0\n41\n$const byte B=1\n42\n#100\n43\n");
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].data, (Bytes{0x41, 0x01, 0x42}));
    EXPECT_EQ(sink.events[1].address, 100u);
}

TEST(ScriptDirectives, CodepageAndFirmwareFlags) {
    RecordingSink sink;
    MemoryScript script("$codepage rusky\n$firmwaretoprogram\n");
    TUpgradeScript pass(script.Device(), sink);
    pass.ScriptPass(PassMode::Writing);
    EXPECT_TRUE(pass.CodepageRusky);
    EXPECT_FALSE(pass.CodepageRuskyLatin);
    EXPECT_TRUE(pass.FirmwareToProgram);

    MemoryScript other("$codepage latin\n");
    TUpgradeScript second(other.Device(), sink);
    // Set beforehand so that the check below proves the latin directive clears the flag, rather
    // than finding it at its initial value.
    second.CodepageRusky = true;
    second.ScriptPass(PassMode::Writing);
    EXPECT_FALSE(second.CodepageRusky);
}

TEST(ScriptVerifyingPass, ReadsBackWithoutErasingButStillReadsTheEraseNumber) {
    RecordingSink written = RunPass("#0\n$erase 7\n41 42\n");
    // Drops the record of the writing pass but keeps the memory, so the one event expected below
    // can only come from the verifying pass.
    written.events.clear();
    const RecordingSink verified = RunPass("#0\n$erase 7\n41 42\n", PassMode::Verifying, written);
    ASSERT_EQ(verified.events.size(), 1u);
    EXPECT_EQ(verified.events[0].kind, SinkEvent::Kind::Read);
    // The erase is skipped when verifying, yet its number is still parsed, so a malformed one ends
    // this pass too.
    EXPECT_EQ(FailureOf("#0\n$erase seven\n", PassMode::Verifying), script_text::NumberFormat);
}

TEST(ScriptVerifyingPass, ADifferenceInTheLastBlockFails) {
    RecordingSink sink = RunPass("#0\n" + HexData(104));
    // 104 bytes make two full blocks, and index 103 is the very last byte. One flipped bit there
    // is noticed only if the final block is compared as well.
    sink.memory[103] ^= 0x01;
    MemoryScript script("#0\n" + HexData(104));
    TUpgradeScript pass(script.Device(), sink);
    EXPECT_THROW(pass.ScriptPass(PassMode::Verifying), ScriptError);
}

// Consumed counts in steps of 256, not in bytes handed out: it is 256 after the first byte and 768
// once the added line feed has been read, more than the 300 bytes of the script. The end marker
// repeats on further reads, and Rewind starts the count again.
TEST(ScriptReader, EndsWithOneLineFeedAndCountsWholeChunks) {
    MemoryScript script(QByteArray(300, 'x'));
    TScriptReader reader(script.Device());
    reader.Rewind();
    EXPECT_EQ(reader.Get(), 'x');
    EXPECT_EQ(reader.Consumed(), 256);
    for (int i = 1; i < 300; ++i) ASSERT_EQ(reader.Get(), 'x');
    EXPECT_EQ(reader.Get(), '\n');
    EXPECT_EQ(reader.Consumed(), 768);
    EXPECT_EQ(reader.Get(), TScriptReader::EndOfScript);
    EXPECT_EQ(reader.Get(), TScriptReader::EndOfScript);
    reader.Rewind();
    EXPECT_EQ(reader.Get(), 'x');
    EXPECT_EQ(reader.Consumed(), 256);
}

// Nineteen blocks hold 988 bytes and the twentieth brings them to 1040, past a thousand. The 200
// blocks therefore give 200 / 20 = 10 calls.
TEST(ScriptPass, GivesTheWindowAChanceEveryThousandBytes) {
    RecordingSink sink;
    MemoryScript script("#0\n" + HexData(52 * 200));
    TUpgradeScript pass(script.Device(), sink);
    int chances = 0;
    // Must be set before ScriptPass, which calls it while running. The other tests leave it unset,
    // and their passes run without it.
    pass.Yield = [&] { ++chances; };
    pass.ScriptPass(PassMode::Writing);
    EXPECT_EQ(chances, 10);  // every 20 blocks of 52 bytes
}

// An empty optional means the text is refused, which keeps it apart from a valid zero. Decimal
// numbers must fit the signed 32-bit range, while hexadecimal ones may fill all 32 bits, so
// 0xFFFFFFFF becomes -1; nine digits are refused.
TEST(ScriptNumbers, FollowTheNumberRules) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"17", 17},
        {"+5", 5},
        {"-2", -2},
        {"0x1F", 31},
        {"0XfF", 255},
        {"$ff", 255},
        {"x10", 16},
        {"X10", 16},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"2147483648", {}},
        {"", {}},
        {"-", {}},
        {"12a", {}},
        {"0x", {}},
        {"1 2", {}},
        {"0x123456789", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseScriptNumber(text), expected) << text;
}

// German writes the decimal comma and groups thousands with a point, and the C locale does the
// reverse, so a parser using the default locale would fail in one of the two rounds. Even 1.000,5,
// valid in German, must give zero.
TEST(ScriptFloats, DoNotDependOnTheLocale) {
    const QLocale saved;
    for (const auto language : {QLocale::C, QLocale::German}) {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ(ParseScriptFloat("0,32"), 0.32f);
        EXPECT_EQ(ParseScriptFloat("0.32"), 0.32f);
        EXPECT_EQ(ParseScriptFloat("1,5"), 1.5f);  // never read as a thousands group
        EXPECT_EQ(ParseScriptFloat("x"), 0.0f);
        EXPECT_EQ(ParseScriptFloat("+2,5"), 2.5f);
        EXPECT_EQ(ParseScriptFloat("1.000,5"), 0.0f);  // two kinds of separator
        EXPECT_EQ(ParseScriptFloat(""), 0.0f);
    }
    // The default locale is shared by the whole process and would leak into later tests. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace velkor::upgrade::test
