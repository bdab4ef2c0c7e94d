#pragma once
// Text files written by other programs (settings and language lists): the
// encoding a file has, found from its bytes, and conversion both ways, so that
// a file is written back in the encoding it came in.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace velkor {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16Le, Utf16Be, Windows1252 };

// A byte-order mark names UTF-8, UTF-16LE or UTF-16BE; without one the bytes
// are UTF-8 when they are valid UTF-8, otherwise Windows-1252.
TextEncoding DetectEncoding(QByteArrayView bytes);

// The byte-order mark a file in the encoding starts with; empty for none.
QByteArray ByteOrderMarkOf(TextEncoding encoding);
// Bytes per code unit: 2 for UTF-16, else 1.
int UnitSize(TextEncoding encoding);

// The text of bytes (without the byte-order mark). Windows-1252 maps every
// byte to one character, the five bytes it leaves undefined included, so
// that its text encodes back to the same bytes.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);
// Characters the encoding cannot hold become "?".
QByteArray EncodeText(QStringView text, TextEncoding encoding);

// The single-byte code pages of the instrument's languages.
enum class CodePage { Windows1250, Windows1251 };

// The character of a byte 0x80..0x9F in the code page, the range where
// Latin-1 has only invisible control codes; 0 where the code page leaves the
// byte undefined, and for any other byte.
char16_t CodePageControlRangeChar(std::uint8_t byte, CodePage page);

}  // namespace velkor
