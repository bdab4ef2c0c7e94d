#pragma once
// Conversion between the instrument's single-byte text fields and QString.
// The instrument uses the Windows-1250 code page for its Latin-script
// languages and Windows-1251 for Russian; only the letters each language
// needs are mapped, everything else passes through its low byte. A control
// byte (below 0x20) is never a letter: it is neither written nor read, "?"
// stands in for it both ways. Bytes 0x80..0x9F, control codes in Latin-1,
// read as the language's code page has them, or "?".

#include <QString>
#include <cstdint>

namespace velkor {

class TDeviceTextCodec {
  public:
    // Instrument language index, 0..14; indexes above 11 have no table.
    std::uint16_t DeviceLanguage = 0;

    // Zero-fills the n-byte field, then stores at most n characters (no
    // terminator when the text fills the field).
    void EncodeDeviceText(const QString& text, std::uint8_t* field, int n) const;
    // The distinct characters of the text that the current language cannot
    // store (they would read back as something else), in order of appearance.
    QString UnstorableCharacters(const QString& text) const;
    // Reads up to the first zero byte or n bytes.
    QString DecodeDeviceText(const std::uint8_t* field, int n) const;
    static QString DecodeDeviceTextAs(const std::uint8_t* field, int n, std::uint16_t language);

    // Follows the interface language: CurrentLanguage 0..5 selects the
    // instrument languages 3, 0, 2, 5, 9, 11; any other value keeps the index.
    void ApplyInterfaceLanguage(int currentLanguage);

    static std::uint8_t EncodeChar(char16_t c, std::uint16_t language);
    static char16_t DecodeByte(std::uint8_t b, std::uint16_t language);
};

}  // namespace velkor
