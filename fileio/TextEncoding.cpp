/*
 * Tells the encoding of a byte sequence and converts between bytes and text in that encoding.
 * DetectEncoding looks for a byte-order mark first and tests for valid UTF-8 after that; its
 * result then selects the branch in DecodeText and EncodeText. Neither of these adds a mark, so a
 * writer puts ByteOrderMarkOf in front itself. The last function is a separate table lookup for
 * two other code pages.
 */
#include "fileio/TextEncoding.h"

#include <QStringDecoder>
#include <array>

namespace velkor {

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeMark("\xFF\xFE", 2);
const QByteArray Utf16BeMark("\xFE\xFF", 2);

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1
// control with their number, as Windows itself maps them.
constexpr std::array<char16_t, 32> Windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80..0x9F of Windows-1250 and Windows-1251; 0 where undefined.
constexpr std::array<char16_t, 32> Windows1250High{
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160,
    0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A};
// In both tables the index is the byte less 0x80: 0x88 is entry 8, the euro sign in Windows-1251
// and undefined in Windows-1250.
constexpr std::array<char16_t, 32> Windows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F};

bool IsUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error too, instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8(bytes);  // decoding sets the error
    return !utf8.hasError();
}

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Outside 0x80..0x9F the byte equals its Unicode number: 0xE9 becomes U+00E9, while 0x80
        // is looked up as entry 0, U+20AC.
        text[i] = byte >= 0x80 && byte < 0xA0 ? QChar(Windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// Reverses DecodeWindows1252 by searching the same table, so the undefined byte 0x81, read as
// U+0081, is written as 0x81 again. A character stored as a surrogate pair is two units and
// becomes two question marks.
char EncodeWindows1252(QChar c) {
    const char16_t unit = c.unicode();
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (std::size_t i = 0; i < Windows1252High.size(); ++i)
        if (Windows1252High[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
    // The division drops an odd last byte: five bytes give two units.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // For U+20AC the bytes are 20 AC in big-endian order and AC 20 in little-endian order.
        text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return text;
}

QByteArray EncodeUtf16(QStringView text, bool bigEndian) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The low byte goes second in big-endian order and first otherwise; surrogate pairs need
        // no care, as each half is a unit of its own.
        bytes[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(unit & 0xFF);
        bytes[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

TextEncoding DetectEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(Utf8Mark)) return TextEncoding::Utf8WithBom;
    if (bytes.startsWith(Utf16LeMark)) return TextEncoding::Utf16Le;
    if (bytes.startsWith(Utf16BeMark)) return TextEncoding::Utf16Be;
    // Windows-1252 is the last resort because any byte sequence decodes in it, so testing it
    // earlier would hide UTF-8. Plain ASCII and empty input come out as Utf8.
    return IsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QByteArray ByteOrderMarkOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithBom:
            return Utf8Mark;
        case TextEncoding::Utf16Le:
            return Utf16LeMark;
        case TextEncoding::Utf16Be:
            return Utf16BeMark;
        default:
            return {};
    }
}

int UnitSize(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 1;
}

QString DecodeText(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le:
            return DecodeUtf16(bytes, false);
        case TextEncoding::Utf16Be:
            return DecodeUtf16(bytes, true);
        case TextEncoding::Windows1252:
            return DecodeWindows1252(bytes);
        default:
            return QString::fromUtf8(bytes);
    }
}

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le:
            return EncodeUtf16(text, false);
        case TextEncoding::Utf16Be:
            return EncodeUtf16(text, true);
        case TextEncoding::Windows1252: {
            QByteArray bytes(text.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = EncodeWindows1252(text[i]);
            return bytes;
        }
        // Utf8 and Utf8WithBom share this branch; the two differ only in the mark.
        default:
            return text.toUtf8();
    }
}

char16_t CodePageControlRangeChar(std::uint8_t byte, CodePage page) {
    // Guards the index below, which must stay within 0..31.
    if (byte < 0x80 || byte >= 0xA0) return 0;
    return (page == CodePage::Windows1251 ? Windows1251High : Windows1250High)[byte - 0x80];
}

}  // namespace velkor
