#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "device/DeviceText.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

using Bytes = std::vector<std::uint8_t>;

struct TGroupCase {
    const char* Name;
    std::vector<std::uint16_t> Languages;
    // Characters written as the given bytes.
    std::u16string WriteChars;
    Bytes WriteBytes;
    // Bytes read as the given characters.
    Bytes ReadBytes;
    std::u16string ReadChars;
};

const std::vector<TGroupCase>& GroupCases() {
    static const std::vector<TGroupCase> cases{
        {"Czech",
         {0},
         u"ÁÉÍÚÝáéíúýČčĚěŘřŠšŮůŽž",
         {0xC1, 0xC9, 0xCD, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xFA, 0xFD, 0xC8,
          0xE8, 0xCC, 0xEC, 0xD8, 0xF8, 0x8A, 0x9A, 0xD9, 0xF9, 0x8E, 0x9E},
         {0x8A, 0x8E, 0x9A, 0x9E, 0xC1, 0xC8, 0xC9, 0xCC, 0xCD, 0xD8, 0xD9,
          0xDA, 0xDD, 0xE1, 0xE8, 0xE9, 0xEC, 0xED, 0xF8, 0xF9, 0xFA, 0xFD},
         u"ŠŽšžÁČÉĚÍŘŮÚÝáčéěířůúý"},
        {"German",
         {1, 2},
         u"ÄÖÜäöü",
         {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC},
         {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC},
         u"ÄÖÜäöü"},
        {"Croatian", {3, 4, 5, 6}, u"ĆĐ", {'C', 'D'}, {0xC6, 0xD0}, u"ĆĐ"},
        {"Polish", {7, 8, 9}, u"ĄĘŹŻ", {'A', 'E', 'Z', 'Z'}, {0x8F, 0xA5, 0xAF, 0xCA}, u"ŹĄŻĘ"},
        {"Romanian", {10}, u"ĂŞŢ", {'A', 'S', 'T'}, {0xAA, 0xC3, 0xDE}, u"ŞĂŢ"},
    };
    return cases;
}

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(DeviceText, EveryGroupWritesAndReadsItsLetters) {
    for (const auto& c : GroupCases()) {
        ASSERT_EQ(c.WriteChars.size(), c.WriteBytes.size()) << c.Name;
        ASSERT_EQ(c.ReadChars.size(), c.ReadBytes.size()) << c.Name;
        for (const auto language : c.Languages) {
            TDeviceTextCodec codec;
            codec.DeviceLanguage = language;
            Bytes field(c.WriteBytes.size());
            codec.EncodeDeviceText(Q(c.WriteChars), field.data(), static_cast<int>(field.size()));
            EXPECT_EQ(field, c.WriteBytes) << c.Name << " language " << language;

            EXPECT_EQ(
                codec.DecodeDeviceText(c.ReadBytes.data(), static_cast<int>(c.ReadBytes.size())),
                Q(c.ReadChars))
                << c.Name << " language " << language;
        }
    }
}

TEST(DeviceText, RussianMapsTheWholeBasicCyrillicBlock) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 11;
    for (int i = 0; i < 64; ++i) {
        const char16_t letter = static_cast<char16_t>(0x0410 + i);
        const auto byte = static_cast<std::uint8_t>(0xC0 + i);
        std::uint8_t field = 0;
        codec.EncodeDeviceText(QString(QChar(letter)), &field, 1);
        EXPECT_EQ(field, byte) << i;
        EXPECT_EQ(codec.DecodeDeviceText(&byte, 1), QString(QChar(letter))) << i;
    }
    // Outside А..я the low byte is kept unless it is a control byte, and
    // bytes below 0xC0 read as Latin-1.
    std::uint8_t yo = 0;
    codec.EncodeDeviceText(u"Ё"_s, &yo, 1);
    EXPECT_EQ(yo, '?');
    std::uint8_t smallYo = 0;
    codec.EncodeDeviceText(u"ё"_s, &smallYo, 1);
    EXPECT_EQ(smallYo, 0x51);
    const std::uint8_t byteBelow = 0xBF;
    EXPECT_EQ(codec.DecodeDeviceText(&byteBelow, 1), QString(QChar(0xBF)));
}

// Anything not in a group's table passes through its low byte, unless that
// is a control byte.
TEST(DeviceText, UnlistedCharactersAndBytesPassThrough) {
    struct TCase {
        std::uint16_t Language;
        char16_t Char;
        std::uint8_t Byte;  // what Char is written as
        char16_t ReadBack;  // what Byte reads as
    };
    const std::array cases{
        TCase{0, u'ł', 0x42, u'B'},   // foreign letter above U+00FF
        TCase{9, u'ą', '?', u'?'},    // tables hold capitals only: 0x05 is no letter
        TCase{9, u'ń', 0x44, u'D'},   // small letters go by their low byte
        TCase{3, u'é', 0xE9, u'é'},   // Latin-1 without a table entry
        TCase{0, u'é', 0xE9, u'é'},   // the same through the Czech table
        TCase{3, u'Æ', 0xC6, u'Ć'},   // Croatian reading wins over Latin-1
        TCase{2, u'Č', '?', u'?'},    // Czech letter in German: 0x0C is no letter
        TCase{2, u'Ő', 0x50, u'P'},   // foreign letter in German
        TCase{11, u'ä', 0xE4, u'д'},  // Latin-1 high byte in Russian
        TCase{12, u'Ř', 0x58, u'X'}, TCase{13, u'Ж', '?', u'?'},      TCase{14, u'ö', 0xF6, u'ö'},
        TCase{15, u'Š', 0x8A, u'Š'}, TCase{0xFFFF, u'Ő', 0x50, u'P'},
    };
    for (const auto& c : cases) {
        TDeviceTextCodec codec;
        codec.DeviceLanguage = c.Language;
        std::uint8_t byte = 0xFF;
        codec.EncodeDeviceText(QString(QChar(c.Char)), &byte, 1);
        EXPECT_EQ(byte, c.Byte) << "language " << c.Language;
        EXPECT_EQ(codec.DecodeDeviceText(&byte, 1), QString(QChar(c.ReadBack)))
            << "language " << c.Language;
    }
}

// Latin-1 for every byte, but where Latin-1 has invisible control codes
// (0x7F..0x9F) the Windows-1250 letters the instrument shows, or "?".
TEST(DeviceText, LanguagesWithoutTableUseLatin1AndTheCodePageForItsControls) {
    for (const std::uint16_t language : {12, 13, 14, 15, 200}) {
        Bytes all(255);
        for (int i = 0; i < 255; ++i) all[i] = static_cast<std::uint8_t>(i + 1);
        const QString text = TDeviceTextCodec::DecodeDeviceTextAs(all.data(), 255, language);
        ASSERT_EQ(text.size(), 255);
        for (int i = 0; i < 255; ++i) {
            const int b = i + 1;
            if (b < 0x20 || (b >= 0x7F && b < 0xA0)) continue;
            EXPECT_EQ(text[i].unicode(), b) << language;
        }
        EXPECT_EQ(text.mid(0x7F - 1, 0xA0 - 0x7F), u"?€?‚?„…†‡?‰Š‹ŚŤŽŹ?‘’“”•–—?™š›śťžź"_s)
            << language;
    }
}

// A valve maker's byte that the interface language has no letter for showed
// as an empty box: every byte reads as a visible character in every language,
// the code page's own where it has one ("Šumavent" also in English).
TEST(DeviceText, EveryByteReadsAsAVisibleCharacter) {
    for (std::uint16_t language = 0; language <= 15; ++language) {
        for (int b = 1; b <= 0xFF; ++b) {
            const QChar c = TDeviceTextCodec::DecodeByte(std::uint8_t(b), language);
            EXPECT_FALSE(c.category() == QChar::Other_Control ||
                         c.category() == QChar::Other_NotAssigned)
                << "byte " << b << " in language " << language;
        }
    }
    const Bytes maker{0x8A, 'u', 'm', 'a', 'v', 'e', 'n', 't', 0x9E};
    const struct {
        std::uint16_t Language;
        QString Read;
    } cases[] = {
        {5, u"Šumaventž"_s},   // English and French interfaces
        {0, u"Šumaventž"_s},   // through the Czech table
        {2, u"Šumaventž"_s},   // German
        {9, u"Šumaventž"_s},   // Polish
        {11, u"Љumaventћ"_s},  // Windows-1251
        {13, u"Šumaventž"_s},  // no table of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDeviceTextCodec::DecodeDeviceTextAs(maker.data(), int(maker.size()), c.Language),
                  c.Read)
            << c.Language;
    // Bytes the code page leaves undefined.
    for (const auto& [language, b] : {std::pair{5, 0x81}, std::pair{0, 0x98}, std::pair{11, 0x98}})
        EXPECT_EQ(TDeviceTextCodec::DecodeByte(std::uint8_t(b), std::uint16_t(language)), u'?');
}

// One language of each group, and one without a table.
constexpr std::array<std::uint16_t, 7> GroupLanguages{0, 2, 3, 9, 10, 11, 12};

// A code-page letter read from the instrument and written back (the page
// confirmed after another edit) keeps its byte: "Šumavent" read in German must
// not come back as "`umavent". Bytes the code page lacks read as "?" and
// cannot return; Polish Ź (0x8F) is written as Z, as its group writes it.
TEST(DeviceText, CodePageLettersAreWrittenBackAsTheyCame) {
    for (const std::uint16_t language : GroupLanguages) {
        for (int b = 0x80; b < 0xA0; ++b) {
            const char16_t read = TDeviceTextCodec::DecodeByte(std::uint8_t(b), language);
            if (read == u'?' || (language == 9 && b == 0x8F)) continue;
            EXPECT_EQ(TDeviceTextCodec::EncodeChar(read, language), b)
                << "byte " << b << " in language " << language;
        }
    }
    TDeviceTextCodec german;
    german.DeviceLanguage = 2;
    EXPECT_EQ(german.UnstorableCharacters(u"Šumavent Žďár"_s), u"ď"_s);
}

// A line break, tab or other control byte in a name breaks every file and
// table it reaches: no character is written as one, and none is read back.
TEST(DeviceText, NoCharacterIsWrittenAsAControlByte) {
    for (const std::uint16_t language : GroupLanguages) {
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const std::uint8_t byte = TDeviceTextCodec::EncodeChar(char16_t(c), language);
            if (byte < 0x20) {
                ADD_FAILURE() << "U+" << std::hex << unsigned(c) << " gives byte " << unsigned(byte)
                              << " in language " << std::dec << language;
                break;
            }
        }
    }
}

TEST(DeviceText, ControlBytesAreReadAsQuestionMarks) {
    for (const std::uint16_t language : GroupLanguages) {
        Bytes field{'a'};
        for (std::uint8_t b = 1; b < 0x20; ++b) field.push_back(b);
        field.push_back('z');
        EXPECT_EQ(TDeviceTextCodec::DecodeDeviceTextAs(field.data(), int(field.size()), language),
                  u"a"_s + QString(31, u'?') + u"z"_s)
            << "language " << language;
        // A zero byte still ends the text.
        const Bytes ended{'a', 0, '\n', 'b'};
        EXPECT_EQ(TDeviceTextCodec::DecodeDeviceTextAs(ended.data(), 4, language), u"a"_s);
    }
}

// The names that broke project files: "č" (U+010D), "Ċ" (U+010A), "ĉ" (U+0109)
// and a tab have control bytes as their low bytes outside the Czech group.
TEST(DeviceText, LettersWithControlLowBytesAreStoredAsQuestionMarks) {
    struct TCase {
        std::uint16_t Language;
        QString Text;
        const char* Bytes;
    };
    const TCase cases[] = {
        {3, u"Pump č1"_s, "Pump ?1"},
        {2, u"Pump č1"_s, "Pump ?1"},
        {5, u"Pump č1"_s, "Pump ?1"},
        {9, u"Pump č1"_s, "Pump ?1"},
        {3, u"ĊĉĊ"_s, "???"},
        {3, u"\tRiser"_s, "?Riser"},
        {11, u"\nНасос"_s, "?\xCD\xE0\xF1\xEE\xF1"},
        {0, u"Čerpadlo č"_s,
         "\xC8"
         "erpadlo \xE8"},                        // Czech keeps its letters
        {3, u"a"_s + QChar(0) + u"b"_s, "a?b"},  // a zero would end the name
    };
    for (const auto& c : cases) {
        TDeviceTextCodec codec;
        codec.DeviceLanguage = c.Language;
        std::array<std::uint8_t, 16> field{};
        codec.EncodeDeviceText(c.Text, field.data(), 16);
        std::array<std::uint8_t, 16> expected{};
        std::memcpy(expected.data(), c.Bytes, std::strlen(c.Bytes));
        EXPECT_EQ(field, expected) << "language " << c.Language;
    }
}

TEST(DeviceText, UnstorableCharactersAreNamedOnceInOrder) {
    const struct {
        std::uint16_t Language;
        const char* Text;
        const char* Unstorable;
    } cases[] = {
        {0, "Plain name 12", ""},       {0, "Snow\u2603man\u2603!\u263a", "\u2603\u263a"},
        {11, "\u0414\u043e\u043c", ""},  // Russian letters in the Russian table
        {3, "\u0414", "\u0414"},         // but not in the English one
        {0, "tab\there", "\t"},          // a control character is never stored
    };
    for (const auto& c : cases) {
        TDeviceTextCodec codec;
        codec.DeviceLanguage = c.Language;
        EXPECT_EQ(codec.UnstorableCharacters(QString::fromUtf8(c.Text)),
                  QString::fromUtf8(c.Unstorable))
            << c.Text;
    }
}

TEST(DeviceText, FieldIsZeroFilledAndReadUpToTheFirstZero) {
    TDeviceTextCodec codec;  // language 0 until something sets it
    std::array<std::uint8_t, 16> field;
    field.fill(0xEE);
    codec.EncodeDeviceText(u"Čerpadlo"_s, field.data(), 16);
    const std::array<std::uint8_t, 16> expected{0xC8, 'e', 'r', 'p', 'a', 'd', 'l', 'o'};
    EXPECT_EQ(field, expected);
    EXPECT_EQ(codec.DecodeDeviceText(field.data(), 16), u"Čerpadlo"_s);

    // Bytes after the first zero are not part of the text.
    field[9] = 'X';
    EXPECT_EQ(codec.DecodeDeviceText(field.data(), 16), u"Čerpadlo"_s);
    EXPECT_EQ(codec.DecodeDeviceText(field.data(), 0), QString());
}

TEST(DeviceText, LongTextFillsTheFieldWithoutTerminator) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 11;
    // The byte after the field must stay untouched.
    std::array<std::uint8_t, 17> buffer;
    buffer.fill(0x77);
    const QString name = u"АБВГДЕЖЗИЙКЛМНОПРСТ"_s + u"У"_s;  // 20 letters
    codec.EncodeDeviceText(name, buffer.data(), 16);
    EXPECT_EQ(buffer[15], 0xCF);
    EXPECT_EQ(buffer[16], 0x77);
    EXPECT_EQ(codec.DecodeDeviceText(buffer.data(), 16), name.left(16));
}

TEST(DeviceText, RussianNameRoundTrips) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 11;
    std::array<std::uint8_t, 16> field{};
    codec.EncodeDeviceText(u"Насос"_s, field.data(), 16);
    const std::array<std::uint8_t, 16> expected{0xCD, 0xE0, 0xF1, 0xEE, 0xF1};
    EXPECT_EQ(field, expected);
    EXPECT_EQ(codec.DecodeDeviceText(field.data(), 16), u"Насос"_s);
}

TEST(DeviceText, DecodeAsIgnoresTheCurrentLanguage) {
    TDeviceTextCodec codec;
    codec.DeviceLanguage = 11;
    const std::array<std::uint8_t, 3> field{0x5A, 0xA5, 0x42};
    EXPECT_EQ(TDeviceTextCodec::DecodeDeviceTextAs(field.data(), 3, 9), u"ZĄB"_s);
    EXPECT_EQ(codec.DecodeDeviceText(field.data(), 3), u"Z\u00A5B"_s);
}

TEST(DeviceText, InterfaceLanguageSelectsTheDeviceLanguage) {
    struct TCase {
        int Current;
        std::uint16_t Expected;
    };
    const std::array cases{TCase{0, 3}, TCase{1, 0},  TCase{2, 2}, TCase{3, 5},
                           TCase{4, 9}, TCase{5, 11}, TCase{6, 7}, TCase{-1, 7}};
    for (const auto& c : cases) {
        TDeviceTextCodec codec;
        codec.DeviceLanguage = 7;
        codec.ApplyInterfaceLanguage(c.Current);
        EXPECT_EQ(codec.DeviceLanguage, c.Expected) << c.Current;
    }
}

}  // namespace
}  // namespace velkor
