// Device texts: encoding into and decoding from fixed fields of any size
// never touches a byte outside the field, never yields a control character
// (it would break the documents the texts are saved in), and in the groups
// whose tables map both ways a text survives the trip to the instrument.
//
// Input: language, field size, then the payload, used both as the field's
// bytes and as UTF-16LE text.

#include <QString>
#include <memory>

#include "device/DeviceText.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

constexpr int MaxField = 64;
constexpr std::uint8_t FirstPrintable = 0x20;

// Czech, German, Russian and the languages without a table.
bool Symmetric(std::uint16_t language) { return language <= 2 || language >= 11; }

bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < FirstPrintable) return true;
    return false;
}

QString Utf16Text(const std::uint8_t* data, std::size_t size) {
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
    return text;
}

// A field of exactly n bytes on the heap, so that any access beyond it is caught.
std::unique_ptr<std::uint8_t[]> Field(int n) {
    return std::make_unique<std::uint8_t[]>(std::size_t(n));
}

void CheckEncoded(const QString& text, const std::uint8_t* field, int n) {
    const int used = std::min<int>(int(text.size()), n);
    for (int i = 0; i < n; ++i) {
        if (i < used)
            Check(field[i] == 0 || field[i] >= FirstPrintable,
                  "an encoded text holds no control byte", text);
        else
            Check(field[i] == 0, "the rest of the field is zero-filled", text);
    }
}

void CheckBytesRoundTrip(const TDeviceTextCodec& codec, const std::uint8_t* bytes, int n) {
    const QString text = codec.DecodeDeviceText(bytes, n);
    Check(text.size() <= n, "a decoded text is no longer than its field");
    Check(!HasControl(text), "a decoded text holds no control character", text);
    if (!Symmetric(codec.DeviceLanguage)) return;
    auto again = Field(n);
    codec.EncodeDeviceText(text, again.get(), n);
    for (int i = 0; i < text.size(); ++i) {
        // Controls, and bytes the code page has no character for, read as "?"
        // and are written back as one.
        const std::uint8_t expected = text[i] == u'?' ? std::uint8_t('?') : bytes[i];
        Check(again[i] == expected, "field bytes survive decode and encode", text);
    }
    Check(codec.DecodeDeviceText(again.get(), n) == text, "a decoded text decodes alike again",
          text);
}

void CheckTextRoundTrip(const TDeviceTextCodec& codec, const QString& text, int n) {
    auto field = Field(n);
    codec.EncodeDeviceText(text, field.get(), n);
    CheckEncoded(text, field.get(), n);
    const QString stored = codec.DecodeDeviceText(field.get(), n);
    Check(!HasControl(stored), "a stored text reads back without control characters", stored);
    if (!Symmetric(codec.DeviceLanguage)) return;
    codec.EncodeDeviceText(stored, field.get(), n);
    Check(codec.DecodeDeviceText(field.get(), n) == stored,
          "a text read from the instrument survives the next write", stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    TDeviceTextCodec codec;
    codec.DeviceLanguage = data[0] % 16;
    const int n = data[1] % (MaxField + 1);
    data += 2;
    size -= 2;

    auto bytes = Field(n);
    std::copy_n(data, std::min<std::size_t>(size, std::size_t(n)), bytes.get());
    CheckBytesRoundTrip(codec, bytes.get(), n);
    CheckTextRoundTrip(codec, Utf16Text(data, size), n);
    return 0;
}
