/*
 * Interprets the upgrade script one character at a time and turns it into addressed memory blocks.
 * ScriptPass hands each leading character to TopLevel, whose handlers read the rest of their item
 * and emit bytes into one shared block. FlushBlock writes that block or compares it with the
 * memory, then advances CurrentAddress. Both passes parse alike, so the verifying pass cuts the
 * same blocks as the writing pass. A number or word consumes the character that ends it, so the
 * next item must start right behind it.
 */
#include "upgrader/UpgradeScript.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace velkor::upgrade {

namespace {

constexpr int Eof = TScriptReader::EndOfScript;
constexpr int SubChar = 0x1A;
// What "\n" inside a cstr16, cstr32 or cstr64 value becomes, in place of the usual 0x0A.
constexpr std::uint8_t DeviceLineBreak = 0x10;

bool IsBlank(int c) { return c == '\n' || c == '\r' || c == ' ' || c == SubChar; }
// TAB ends a number or word but is not blank: at the top level it reaches HexPair and is an input
// number error.
bool EndsNumber(int c) { return IsBlank(c) || c == '\t' || c == Eof; }
bool EndsWord(int c) { return EndsNumber(c) || c == '='; }

// Capitals only: "4a" in the script's plain hex bytes is an error, though numbers after "0x" or
// "$" take either case.
int UpperHexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the blocks and erases of a pass and keeps none of them.
class TDiscardSink : public TScriptSink {
  public:
    void WriteBlock(std::uint32_t, std::span<const std::uint8_t>) override {}
    void ReadBlock(std::uint32_t, std::span<std::uint8_t> out) override {
        std::fill(out.begin(), out.end(), std::uint8_t{0xFF});
    }
    void Erase(std::uint8_t) override {}
};

}  // namespace

// Boundary stays empty here, so the caller's block callback does not mistake the discarded blocks
// for real changes.
void CheckScript(QIODevice& script, const std::function<void()>& yield) {
    TDiscardSink sink;
    TUpgradeScript pass(script, sink);
    pass.Yield = yield;
    // The writing pass reads nothing back, so only the script can fail it.
    pass.ScriptPass(PassMode::Writing);
}

// The sign comes before the prefix: "-$10" is -16, while "$-10" is refused. A bare sign or prefix
// leaves no digits and gives nothing.
std::optional<std::int32_t> ParseScriptNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            base = 16;
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Hexadecimal may use all 32 bits; decimal must fit a signed 32-bit value.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (magnitude > limit) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negating as unsigned avoids signed overflow for -2147483648. Hexadecimal keeps its bit
    // pattern: "0xFFFFFFFF" becomes -1, and casting back restores the address or constant.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

// "+1,5" gives 1.5; "1.000,5" mixes separators and "1.2.3" leaves a rest unread, so both give 0.
float ParseScriptFloat(const std::string& text) {
    // Trying the locale's separator, then "." as ",", then "," as "." accepts
    // exactly the decimal numbers written with one kind of separator, on
    // every locale; reading them directly keeps the locale lookup out of a
    // pass that converts thousands of values.
    std::string normal = text.starts_with('+') ? text.substr(1) : text;
    const bool hasPoint = normal.find('.') != std::string::npos;
    const bool hasComma = normal.find(',') != std::string::npos;
    if (hasPoint && hasComma) return 0.0f;
    std::replace(normal.begin(), normal.end(), ',', '.');
    double value = 0.0;
    const char* end = normal.data() + normal.size();
    const auto result = std::from_chars(normal.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || normal.empty()) return 0.0f;
    return static_cast<float>(value);
}

// The sign takes the bit that the exponent's lowest bit held. -2.5 is 0xC0200000, so the exponent
// byte is 0x80 and the result is 80 A0 00 00.
std::array<std::uint8_t, 4> EncodePfloat(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto exponent = static_cast<std::uint8_t>(bits >> 23);
    const auto sign = static_cast<std::uint8_t>((bits >> 24) & 0x80);
    return {exponent, static_cast<std::uint8_t>(sign | ((bits >> 16) & 0x7F)),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

int TUpgradeScript::PercentRead() const {
    const std::int64_t size = ScriptSize();
    // An empty script counts as fully read, which also avoids dividing by zero.
    if (size <= 0) return 100;
    return static_cast<int>(std::min<std::int64_t>(Consumed() * 100 / size, 100));
}

void TUpgradeScript::ScriptPass(PassMode mode) {
    reader_.Rewind();
    // Drops bytes that a pass ended by an exception may have left in the block.
    length_ = 0;
    WritePass = mode == PassMode::Writing;
    for (int c = reader_.Get(); c != Eof; c = reader_.Get()) TopLevel(c);
    if (length_ > 0) FlushBlock();
}

void TUpgradeScript::FlushBlock() {
    const int n = length_;
    // Emptied before the callbacks and the sink run, as each of them may throw; n keeps the count
    // for this block.
    length_ = 0;
    transferCounter_ += n;
    // With full blocks the turn comes at the 20th: 19 * 52 is 988, 20 * 52 is 1040.
    if (transferCounter_ > YieldEvery) {
        if (Yield) Yield();
        transferCounter_ = 0;
    }
    if (Boundary) Boundary();
    if (WritePass) {
        sink_.WriteBlock(CurrentAddress, {block_.data(), static_cast<std::size_t>(n)});
    } else {
        std::array<std::uint8_t, BlockSize> readBack{};
        sink_.ReadBlock(CurrentAddress, {readBack.data(), static_cast<std::size_t>(n)});
        if (!std::equal(block_.begin(), block_.begin() + n, readBack.begin()))
            throw ScriptError(script_text::Verification);
    }
    // Moves on only after the block was sent or matched: a full block at 0x100 puts the next at
    // 0x134.
    CurrentAddress += static_cast<std::uint32_t>(n);
}

void TUpgradeScript::TopLevel(int c) {
    switch (c) {
        case '\n':
        case '\r':
        case ' ':
        case SubChar:
            return;
        case ';':
        case '/':
            return SkipComment();
        case '#':
            return AddressLine();
        case '$':
            return Directive();
        case '"':
            return RawText();
        default:
            return HexPair(c);
    }
}

// The two digits must be adjacent: "4A" is one byte, "4 A" is an error. A bad first digit fails
// without reading a second.
void TUpgradeScript::HexPair(int first) {
    const int high = UpperHexValue(first);
    const int low = high < 0 ? -1 : UpperHexValue(reader_.Get());
    if (low < 0) throw ScriptError(script_text::InputNumber);
    EmitByte(static_cast<std::uint8_t>(high << 4 | low));
}

// Only LF ends a comment; a CR alone is skipped with the rest.
void TUpgradeScript::SkipComment() {
    for (int c = reader_.Get(); c != '\n' && c != Eof; c = reader_.Get()) {
    }
}

void TUpgradeScript::AddressLine() {
    // The buffered bytes belong to the old address and must go out before it changes.
    if (length_ > 0) FlushBlock();
    CurrentAddress = static_cast<std::uint32_t>(ReadNumber());
}

void TUpgradeScript::Directive() {
    const std::string name = ReadWord();
    // Constants join the current block like plain hex bytes. Other directives flush first, so an
    // erase cannot overtake bytes that stand before it in the script.
    if (name == "const") return TypedConstant();
    if (length_ > 0) FlushBlock();
    if (name == "erase") return Erase();
    if (name == "fill") return Fill();
    if (name == "codepage") return Codepage();
    if (name == "firmwaretoprogram") FirmwareToProgram = true;
}

void TUpgradeScript::Erase() {
    // Read in both passes, or the verifying pass would take the number for hex bytes.
    const std::int32_t number = ReadNumber();
    if (!WritePass) return;
    if (Boundary) Boundary();
    sink_.Erase(static_cast<std::uint8_t>(number));
}

void TUpgradeScript::Fill() {
    const std::int32_t count = ReadNumber();
    const std::int32_t value = ReadNumber();
    // Only the low byte of the count is used: 255 is the most, and 256 emits nothing.
    for (int i = 0; i < (count & 0xFF); ++i) EmitByte(static_cast<std::uint8_t>(value));
}

void TUpgradeScript::Codepage() {
    const std::string word = ReadWord();
    CodepageRusky = word == "rusky";
    CodepageRuskyLatin = word == "rusky-latin";
}

void TUpgradeScript::RawText() {
    for (int c = GetInQuote(); c != '"'; c = GetInQuote()) EmitByte(static_cast<std::uint8_t>(c));
}

// In "$const int x=5" the "=" ends the name and 5 is emitted as 05 00. With "x = 5" the number
// read is "=", which throws.
void TUpgradeScript::TypedConstant() {
    const std::string type = ReadWord();
    ReadWord();  // the name only documents the script
    if (type == "char") {
        GetInQuote();
        const int c = GetInQuote();
        GetInQuote();
        EmitByte(static_cast<std::uint8_t>(c));
    } else if (type == "string") {
        EmitText(ReadQuoted());
    } else if (type == "cstring") {
        EmitText(ReadQuoted());
        EmitByte(0);
    } else if (type == "pstring") {
        const std::string text = ReadQuoted();
        EmitByte(static_cast<std::uint8_t>(text.size()));
        EmitText(text);
    } else if (type == "cstr16" || type == "cstr32" || type == "cstr64") {
        const std::size_t width = type == "cstr16" ? 16 : type == "cstr32" ? 32 : 64;
        std::string text = ReadEscapedQuoted(width);
        // The field has a fixed size: "AB" as cstr16 gives 2 characters and 14 zeros, while 16 or
        // more characters leave no closing zero.
        text.resize(width, '\0');
        EmitText(text);
    } else if (type == "byte") {
        EmitLittleEndian(static_cast<std::uint32_t>(ReadNumber()), 1);
    } else if (type == "int") {
        EmitLittleEndian(static_cast<std::uint32_t>(ReadNumber()), 2);
    } else if (type == "long") {
        EmitLittleEndian(static_cast<std::uint32_t>(ReadNumber()), 4);
    } else if (type == "float") {
        // Unlike a bad integer, an unreadable float does not throw: it is emitted as 0.
        EmitLittleEndian(std::bit_cast<std::uint32_t>(ParseScriptFloat(ReadWord())), 4);
    } else if (type == "pfloat") {
        for (std::uint8_t b : EncodePfloat(ParseScriptFloat(ReadWord()))) EmitByte(b);
    }
    // Any other type emits nothing; the rest is read at the top level.
}

// Leading blanks are not skipped, so "# 100" reads an empty number and throws. A comment needs a
// blank before it, since ";" does not end a number.
std::int32_t TUpgradeScript::ReadNumber() {
    std::string text;
    for (int c = reader_.Get(); !EndsNumber(c); c = reader_.Get())
        text.push_back(static_cast<char>(c));
    const auto value = ParseScriptNumber(text);
    if (!value) throw ScriptError(script_text::NumberFormat);
    return *value;
}

std::string TUpgradeScript::ReadWord() {
    std::string word;
    for (int c = reader_.Get(); !EndsWord(c); c = reader_.Get())
        word.push_back(static_cast<char>(c));
    return word;
}

// The loops over quoted text stop only at a quote, so without this throw an unclosed one would
// never end.
int TUpgradeScript::GetInQuote() {
    // The reader's closing LF is no part of the script: a quoted value that
    // runs into it was never closed.
    const int c = reader_.Get();
    if (c == Eof || (c == '\n' && reader_.AtEnd())) throw ScriptError(script_text::UnexpectedEnd);
    return c;
}

std::string TUpgradeScript::ReadQuoted() {
    GetInQuote();  // opening delimiter, whatever it is
    std::string text;
    for (int c = GetInQuote(); c != '"'; c = GetInQuote()) text.push_back(static_cast<char>(c));
    return text;
}

std::string TUpgradeScript::ReadEscapedQuoted(std::size_t width) {
    GetInQuote();
    std::string text;
    for (int c = GetInQuote(); c != '"'; c = GetInQuote()) {
        if (c == '\\') {
            c = GetInQuote();
            if (c == 'n') c = DeviceLineBreak;
        }
        // Characters beyond the width are read but dropped, so that parsing resumes behind the
        // closing quote.
        if (text.size() < width) text.push_back(static_cast<char>(c));
    }
    return text;
}

void TUpgradeScript::EmitText(const std::string& text) {
    for (char c : text) EmitByte(static_cast<std::uint8_t>(c));
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. More than 4 bytes would shift beyond the
// value's width.
void TUpgradeScript::EmitLittleEndian(std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) EmitByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace velkor::upgrade
