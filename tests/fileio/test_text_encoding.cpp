// Text files in the encoding another program chose: found from the bytes and
// written back in it.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <utility>

#include "fileio/TextEncoding.h"

namespace velkor {
namespace {

// Checks that detecting, decoding and encoding agree, so text can go from bytes to QString and
// back unchanged. Detection is tested on fixed samples and again on what EncodeText produces, with
// the byte order mark put in front. The last test covers a separate lookup, the characters that
// two code pages place at 0x80 to 0x9F.
TEST(TextEncoding, FoundFromTheBytes) {
    const struct Case {
        const char* name;
        // Samples holding zero bytes need an explicit length: from a plain literal, QByteArray
        // stops at the first NUL, and the UTF-16LE row would shrink to FF FE 5B.
        QByteArray bytes;
        // Bytes that are not valid UTF-8 are expected as Windows1252, whichever page wrote them:
        // E9 opens a three-byte sequence that 'm' cannot continue, and a final C3 lacks its second
        // byte.
        TextEncoding encoding;
    } cases[] = {
        {"empty", QByteArray(), TextEncoding::Utf8},
        {"ASCII", "[Units]\r\nFlow=1\r\n", TextEncoding::Utf8},
        {"UTF-8", "name=Pl\xC3\xA9mo", TextEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF[a]", TextEncoding::Utf8WithBom},
        {"UTF-16LE mark", QByteArray("\xFF\xFE[\0a\0]\0", 8), TextEncoding::Utf16Le},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0[\0a\0]", 8), TextEncoding::Utf16Be},
        {"Windows-1250", "sheet_password=Pl\xE9mo\x9A", TextEncoding::Windows1252},
        {"cut UTF-8", "x=\xC3", TextEncoding::Windows1252},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.encoding) << c.name;
}

TEST(TextEncoding, Windows1252GivesBackEveryByte) {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    const QString text = DecodeText(all, TextEncoding::Windows1252);
    // Stops the test here on a wrong length, since the lines below index up to 0xE9.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeText(text, TextEncoding::Windows1252), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));  // euro sign
    EXPECT_EQ(text[0x8A], QChar(0x0160));  // S with caron
    EXPECT_EQ(text[0x9F], QChar(0x0178));  // Y with diaeresis
    EXPECT_EQ(text[0xE9], QChar(0x00E9));  // e with acute
    // A character outside the page becomes '?' per UTF-16 unit: U+010D gives one, the euro sign
    // gives 80, and the emoji, a surrogate pair, gives two.
    EXPECT_EQ(EncodeText(u"\u010D\u20AC\U0001F600", TextEncoding::Windows1252), "?\x80??");
}

TEST(TextEncoding, EachEncodingRoundTrips) {
    const QString text = QStringLiteral("Pl\u00E9mo Kr\u00E4nt \u010D\u0416 \U0001F600\r\n");
    const struct Case {
        TextEncoding encoding;
        QByteArray mark;
        int unit;
    } cases[] = {
        {TextEncoding::Utf8, {}, 1},
        {TextEncoding::Utf8WithBom, "\xEF\xBB\xBF", 1},
        {TextEncoding::Utf16Le, "\xFF\xFE", 2},
        {TextEncoding::Utf16Be, "\xFE\xFF", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        const QByteArray bytes = EncodeText(text, c.encoding);
        EXPECT_EQ(DecodeText(bytes, c.encoding), text);
        EXPECT_EQ(ByteOrderMarkOf(c.encoding), c.mark);
        EXPECT_EQ(UnitSize(c.encoding), c.unit);
        // EncodeText returns no mark, so it is added by hand.
        EXPECT_EQ(DetectEncoding(c.mark + bytes), c.encoding);
    }
    EXPECT_EQ(EncodeText(u"A\u0416", TextEncoding::Utf16Le), QByteArray("A\0\x16\x04", 4));
    EXPECT_EQ(EncodeText(u"A\u0416", TextEncoding::Utf16Be), QByteArray("\0A\x04\x16", 4));
}

// The instrument's code pages where Latin-1 has only control codes: checked
// against the system's own converter where Qt has one, and by hand.
TEST(TextEncoding, CodePagesFillTheControlRange) {
    for (const auto& [page, name] : {std::pair{CodePage::Windows1250, "windows-1250"},
                                     std::pair{CodePage::Windows1251, "windows-1251"}}) {
        QStringDecoder system(name);
        for (int b = 0x80; b < 0xA0; ++b) {
            const char16_t c = CodePageControlRangeChar(std::uint8_t(b), page);
            // Without a system converter for the page, only the fixed values after the loop judge
            // the result.
            if (!system.isValid()) continue;
            const char byte = char(b);
            const QString expected = system(QByteArrayView(&byte, 1));
            // Zero means the page has no character there; converters may then give nothing, U+FFFD
            // or the control code of the same number.
            if (c)
                EXPECT_EQ(QString(QChar(c)), expected) << name << ' ' << b;
            else
                EXPECT_TRUE(expected.isEmpty() || expected[0].unicode() == 0xFFFD ||
                            expected[0].unicode() == b)
                    << name << ' ' << b;
        }
    }
    EXPECT_EQ(CodePageControlRangeChar(0x8A, CodePage::Windows1250), u'Š');
    EXPECT_EQ(CodePageControlRangeChar(0x8A, CodePage::Windows1251), u'Љ');
    EXPECT_EQ(CodePageControlRangeChar(0x81, CodePage::Windows1250), 0);
    EXPECT_EQ(CodePageControlRangeChar(0x98, CodePage::Windows1251), 0);
    // 7F and A0 lie just outside the range on either side, and give 0 as well.
    EXPECT_EQ(CodePageControlRangeChar(0x7F, CodePage::Windows1250), 0);
    EXPECT_EQ(CodePageControlRangeChar(0xA0, CodePage::Windows1251), 0);
}

}  // namespace
}  // namespace velkor
