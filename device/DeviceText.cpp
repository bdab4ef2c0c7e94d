/*
 * Translates names one UTF-16 unit at a time into the instrument's bytes and back. The language
 * index is first reduced to a group, which picks the letter tables and the code page; Russian
 * letters are computed instead of looked up. Encoding falls back on the decoder to find a byte the
 * tables lack, so a change to decoding also changes what is written. The field methods apply these
 * two conversions with the shared DeviceLanguage, so it has to be set before they run, while the
 * static ones take the language as an argument.
 */
#include "device/DeviceText.h"

#include <algorithm>
#include <array>
#include <span>

#include "fileio/TextEncoding.h"

namespace velkor {

namespace {

struct TCharByte {
    char16_t Char;
    std::uint8_t Byte;
};

// Letters that keep their Windows-1250 codes both ways.
constexpr std::array CzechTable{
    TCharByte{u'Á', 0xC1}, TCharByte{u'É', 0xC9}, TCharByte{u'Í', 0xCD}, TCharByte{u'Ú', 0xDA},
    TCharByte{u'Ý', 0xDD}, TCharByte{u'á', 0xE1}, TCharByte{u'é', 0xE9}, TCharByte{u'í', 0xED},
    TCharByte{u'ú', 0xFA}, TCharByte{u'ý', 0xFD}, TCharByte{u'Č', 0xC8}, TCharByte{u'č', 0xE8},
    TCharByte{u'Ě', 0xCC}, TCharByte{u'ě', 0xEC}, TCharByte{u'Ř', 0xD8}, TCharByte{u'ř', 0xF8},
    TCharByte{u'Š', 0x8A}, TCharByte{u'š', 0x9A}, TCharByte{u'Ů', 0xD9}, TCharByte{u'ů', 0xF9},
    TCharByte{u'Ž', 0x8E}, TCharByte{u'ž', 0x9E}};

// These codes equal the letters' Latin-1 values, so the tables agree with the low-byte fallback.
// That is also why ß works without an entry: U+00DF is written as 0xDF and read back unchanged.
constexpr std::array GermanTable{TCharByte{u'Ä', 0xC4}, TCharByte{u'Ö', 0xD6},
                                 TCharByte{u'Ü', 0xDC}, TCharByte{u'ä', 0xE4},
                                 TCharByte{u'ö', 0xF6}, TCharByte{u'ü', 0xFC}};

// The instrument shows these letters, but the PC writes their base letters.
constexpr std::array CroatianWrite{TCharByte{u'Ć', 'C'}, TCharByte{u'Đ', 'D'}};
// Reading differs from writing here: Ć goes out as 'C', while 0xC6 coming in is shown as Ć. A Ć
// read from the instrument and written again therefore becomes a plain C, and UnstorableCharacters
// reports it.
constexpr std::array CroatianRead{TCharByte{u'Ć', 0xC6}, TCharByte{u'Đ', 0xD0}};
constexpr std::array PolishWrite{TCharByte{u'Ą', 'A'}, TCharByte{u'Ę', 'E'}, TCharByte{u'Ź', 'Z'},
                                 TCharByte{u'Ż', 'Z'}};
constexpr std::array PolishRead{TCharByte{u'Ź', 0x8F}, TCharByte{u'Ą', 0xA5}, TCharByte{u'Ż', 0xAF},
                                TCharByte{u'Ę', 0xCA}};
constexpr std::array RomanianWrite{TCharByte{u'Ă', 'A'}, TCharByte{u'Ş', 'S'},
                                   TCharByte{u'Ţ', 'T'}};
constexpr std::array RomanianRead{TCharByte{u'Ş', 0xAA}, TCharByte{u'Ă', 0xC3},
                                  TCharByte{u'Ţ', 0xDE}};

enum class TGroup { Czech, German, Croatian, Polish, Romanian, Russian, None };

// Several indexes share one group because they need the same letters. An index above 11 ends in
// None, which has no tables and reads 0x80..0x9F through Windows-1250.
TGroup GroupOf(std::uint16_t language) {
    switch (language) {
        case 0:
            return TGroup::Czech;
        case 1:
        case 2:
            return TGroup::German;
        case 3:
        case 4:
        case 5:
        case 6:
            return TGroup::Croatian;
        case 7:
        case 8:
        case 9:
            return TGroup::Polish;
        case 10:
            return TGroup::Romanian;
        case 11:
            return TGroup::Russian;
        default:
            return TGroup::None;
    }
}

// Russian and None get an empty span, so the search in EncodeChar finds nothing and moves on to
// its fallbacks.
std::span<const TCharByte> WriteTable(TGroup group) {
    switch (group) {
        case TGroup::Czech:
            return CzechTable;
        case TGroup::German:
            return GermanTable;
        case TGroup::Croatian:
            return CroatianWrite;
        case TGroup::Polish:
            return PolishWrite;
        case TGroup::Romanian:
            return RomanianWrite;
        default:
            return {};
    }
}

std::span<const TCharByte> ReadTable(TGroup group) {
    switch (group) {
        case TGroup::Czech:
            return CzechTable;
        case TGroup::German:
            return GermanTable;
        case TGroup::Croatian:
            return CroatianRead;
        case TGroup::Polish:
            return PolishRead;
        case TGroup::Romanian:
            return RomanianRead;
        default:
            return {};
    }
}

// The 64 letters from U+0410 to U+044F are contiguous in Unicode and in Windows-1251, so an offset
// replaces a table: U+0430 lies 0x20 above the first letter and becomes 0xC0 + 0x20 = 0xE0. The
// last one lands exactly on 0xFF, so the sum cannot overflow a byte.
constexpr char16_t CyrillicFirst = u'\u0410';
constexpr char16_t CyrillicLast = u'\u044F';
constexpr std::uint8_t CyrillicFirstByte = 0xC0;

// Bytes below this are line breaks, tabs and the like, never letters: in a
// name they would break every document and table the name goes into.
constexpr std::uint8_t FirstPrintableByte = 0x20;
constexpr std::uint8_t DeleteByte = 0x7F;
constexpr char16_t Unprintable = u'?';

// Where Latin-1 has only invisible control codes (0x80..0x9F) the instrument
// shows its code page's character; a byte the code page lacks reads as "?".
char16_t CodePageChar(std::uint8_t b, TGroup group) {
    const char16_t c = CodePageControlRangeChar(
        b, group == TGroup::Russian ? CodePage::Windows1251 : CodePage::Windows1250);
    return c ? c : Unprintable;
}

}  // namespace

// Tries the exact mappings first, then the code page range, and takes the low byte last. The
// tables have to come before the low byte: Č is U+010C, whose low byte 0x0C is a control code,
// whereas the Czech table gives 0xC8.
std::uint8_t TDeviceTextCodec::EncodeChar(char16_t c, std::uint16_t language) {
    const TGroup group = GroupOf(language);
    if (group == TGroup::Russian && c >= CyrillicFirst && c <= CyrillicLast)
        return static_cast<std::uint8_t>(CyrillicFirstByte + (c - CyrillicFirst));
    const auto table = WriteTable(group);
    const auto it =
        std::find_if(table.begin(), table.end(), [c](const TCharByte& e) { return e.Char == c; });
    if (it != table.end()) return it->Byte;
    // The inverse of reading 0x80..0x9F through the code page: a name read
    // from the instrument ("Šumavent" in German) is written back as it came.
    if (c > 0xFF && c != Unprintable)
        for (int b = 0x80; b < 0xA0; ++b)
            if (DecodeByte(static_cast<std::uint8_t>(b), language) == c)
                return static_cast<std::uint8_t>(b);
    // A character such as U+0100 has the low byte 0, which would end the name early when the field
    // is read back; it is stored as "?" like the control codes.
    const auto low = static_cast<std::uint8_t>(c & 0xFF);
    return low < FirstPrintableByte ? static_cast<std::uint8_t>(Unprintable) : low;
}

// The same byte can mean different letters: 0xE8 is č in the Czech table, but in German it matches
// no entry, lies above 0x9F and is returned as Latin-1 è.
char16_t TDeviceTextCodec::DecodeByte(std::uint8_t b, std::uint16_t language) {
    if (b < FirstPrintableByte || b == DeleteByte) return Unprintable;
    const TGroup group = GroupOf(language);
    // Russian takes all bytes from 0xC0 up here, so the later steps see only its bytes below that.
    if (group == TGroup::Russian && b >= CyrillicFirstByte)
        return static_cast<char16_t>(CyrillicFirst + (b - CyrillicFirstByte));
    const auto table = ReadTable(group);
    const auto it =
        std::find_if(table.begin(), table.end(), [b](const TCharByte& e) { return e.Byte == b; });
    if (it != table.end()) return it->Char;
    if (b >= 0x80 && b < 0xA0) return CodePageChar(b, group);
    return static_cast<char16_t>(b);
}

// Lengths count UTF-16 units, so a character outside the basic plane uses two bytes of the field.
// With n = 16, a text of 20 units keeps its first 16, and a text of 5 is followed by 11 zeros.
void TDeviceTextCodec::EncodeDeviceText(const QString& text, std::uint8_t* field, int n) const {
    if (n <= 0) return;
    std::fill(field, field + n, std::uint8_t{0});
    const int count = std::min<qsizetype>(text.size(), n);
    for (int i = 0; i < count; ++i) field[i] = EncodeChar(text[i].unicode(), DeviceLanguage);
}

// Judges each character by a round trip through both conversions, so it follows table changes
// without a list of its own. A typed "?" survives the trip and is not reported. Length is not
// considered: text cut off by a short field does not show up here.
QString TDeviceTextCodec::UnstorableCharacters(const QString& text) const {
    QString unstorable;
    for (const QChar c : text) {
        const bool stored =
            DecodeByte(EncodeChar(c.unicode(), DeviceLanguage), DeviceLanguage) == c.unicode();
        if (!stored && !unstorable.contains(c)) unstorable += c;
    }
    return unstorable;
}

QString TDeviceTextCodec::DecodeDeviceText(const std::uint8_t* field, int n) const {
    return DecodeDeviceTextAs(field, n, DeviceLanguage);
}

QString TDeviceTextCodec::DecodeDeviceTextAs(const std::uint8_t* field, int n,
                                             std::uint16_t language) {
    QString text;
    // The length test has to come first: a full field has no zero byte, and field[n] lies outside
    // it.
    for (int i = 0; i < n && field[i] != 0; ++i) text.append(QChar(DecodeByte(field[i], language)));
    return text;
}

void TDeviceTextCodec::ApplyInterfaceLanguage(int currentLanguage) {
    // The position in this array is the interface language. Through GroupOf the entries lead to
    // the Croatian, Czech, German, Croatian, Polish and Russian letters, so the Romanian tables
    // are used only when the language is set some other way.
    static constexpr std::array<std::uint16_t, 6> DeviceLanguageOf{3, 0, 2, 5, 9, 11};
    if (currentLanguage >= 0 && currentLanguage < static_cast<int>(DeviceLanguageOf.size()))
        DeviceLanguage = DeviceLanguageOf[currentLanguage];
}

}  // namespace velkor
