// Text files in the encoding another program chose: found from the bytes and
// written back in it.

#include <gtest/gtest.h>

#include "TextEncoding.h"

namespace velkor {
namespace {

TEST(TextEncoding, FoundFromTheBytes) {
    const struct Case {
        const char* name;
        QByteArray bytes;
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
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeText(text, TextEncoding::Windows1252), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));  // euro sign
    EXPECT_EQ(text[0x8A], QChar(0x0160));  // S with caron
    EXPECT_EQ(text[0x9F], QChar(0x0178));  // Y with diaeresis
    EXPECT_EQ(text[0xE9], QChar(0x00E9));  // e with acute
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
        EXPECT_EQ(DetectEncoding(c.mark + bytes), c.encoding);
    }
    EXPECT_EQ(EncodeText(u"A\u0416", TextEncoding::Utf16Le), QByteArray("A\0\x16\x04", 4));
    EXPECT_EQ(EncodeText(u"A\u0416", TextEncoding::Utf16Be), QByteArray("\0A\x04\x16", 4));
}

}  // namespace
}  // namespace velkor
