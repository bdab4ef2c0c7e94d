#pragma once
// The upgrade script language: one pass over the whole script turns it into
// 52-byte memory blocks that are written (writing pass) or read back and
// compared (verifying pass) through a sink.

#include <QIODevice>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "upgrader/ScriptReader.h"
#include "upgrader/ScriptSink.h"

namespace velkor::upgrade {

// A failure of the script itself; what() is one of the texts below.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace script_text {
inline constexpr const char* InputNumber = "Input number error";
inline constexpr const char* NumberFormat = "Error number format";
inline constexpr const char* Verification = "Verification error";
inline constexpr const char* UnexpectedEnd = "Unexpected end of script";
}  // namespace script_text

enum class PassMode { Writing, Verifying };

class TUpgradeScript {
  public:
    static constexpr int BlockSize = 52;
    // Bytes transferred between two chances for the window to run.
    static constexpr int YieldEvery = 1000;

    TUpgradeScript(QIODevice& script, TScriptSink& sink) : reader_(script), sink_(sink) {}

    // Runs the whole script once. Throws ScriptError, or whatever the sink
    // throws; bytes already sent stay sent.
    void ScriptPass(PassMode mode);

    void EmitByte(std::uint8_t b) {
        block_[length_++] = b;
        if (length_ == BlockSize) FlushBlock();
    }
    void FlushBlock();

    // Called from FlushBlock whenever more than YieldEvery bytes have passed.
    std::function<void()> Yield;
    // Called before every block and erase is sent: the only places where the
    // memory holds whole blocks, so where an upgrade may stop.
    std::function<void()> Boundary;

    bool WritePass = true;
    std::uint32_t CurrentAddress = 0;
    bool FirmwareToProgram = false;
    bool CodepageRusky = false;
    bool CodepageRuskyLatin = false;

    std::int64_t Consumed() const { return reader_.Consumed(); }
    std::int64_t ScriptSize() const { return reader_.ScriptSize(); }
    // Share of the script read in this pass, 0..100, fraction cut off.
    int PercentRead() const;

  private:
    void TopLevel(int c);
    void HexPair(int first);
    void SkipComment();
    void AddressLine();
    void Directive();
    void TypedConstant();
    void Codepage();
    void Fill();
    void Erase();
    void RawText();

    std::int32_t ReadNumber();
    std::string ReadWord();
    int GetInQuote();
    std::string ReadQuoted();
    std::string ReadEscapedQuoted(std::size_t width);
    void EmitText(const std::string& text);
    void EmitLittleEndian(std::uint32_t value, int bytes);

    TScriptReader reader_;
    TScriptSink& sink_;
    std::array<std::uint8_t, BlockSize> block_{};
    int length_ = 0;
    std::int32_t transferCounter_ = 0;
};

// Parses the whole script once without any instrument: throws the ScriptError
// of the first fault, so that a script that does not parse is refused before
// its first erase. yield runs as in a pass, every YieldEvery bytes.
void CheckScript(QIODevice& script, const std::function<void()>& yield = {});

// The number rules of the script: optional sign, then decimal digits or hex
// digits after "0x", "0X", "$", "x" or "X". Nothing when empty or invalid.
std::optional<std::int32_t> ParseScriptNumber(std::string_view text);
// A decimal number with "." or "," as separator, whatever the locale; 0 when
// it cannot be read. Rounded to single precision.
float ParseScriptFloat(const std::string& text);
// Exponent byte, sign with mantissa bits 22..16, bits 15..8, bits 7..0.
std::array<std::uint8_t, 4> EncodePfloat(float value);

}  // namespace velkor::upgrade
