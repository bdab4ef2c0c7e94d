/*
 * Fetches the first bytes of the staged firmware image from flash and extracts the version text
 * from them. Parsing is separate from reading, so it works on any byte span without a link.
 */
#include "device/FirmwareVersion.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "device/MemoryMap.h"
#include "link/Fix64usb.h"

namespace velkor {

namespace {

constexpr std::size_t SignatureOffset = 2;  // after the block count
constexpr std::string_view Signature = "V10FW-";
constexpr std::size_t MaxVersionLength = 16;

bool IsVersionCharacter(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

std::optional<QString> FirmwareVersionOfHeader(std::span<const std::uint8_t> header) {
    const std::size_t start = SignatureOffset + Signature.size();
    if (header.size() < start ||
        !std::equal(Signature.begin(), Signature.end(), header.begin() + SignatureOffset))
        return std::nullopt;
    QString version;
    // The version starts at 2 + 6 = 8, leaving 24 of the 32 header bytes for it. The zero is
    // tested before the length, so a version of exactly 16 characters is accepted, while a 17th
    // character ends the loop without a result. A zero right after the signature gives nothing
    // either.
    for (std::size_t i = start; i < header.size(); ++i) {
        const std::uint8_t c = header[i];
        if (c == 0) return version.isEmpty() ? std::nullopt : std::optional(version);
        if (!IsVersionCharacter(c) || version.size() >= qsizetype(MaxVersionLength)) break;
        version += QChar(c);
    }
    return std::nullopt;  // no end within the header, or not a version
}

std::optional<QString> ReadFirmwareVersion(TFix64& link) {
    std::array<std::uint8_t, FirmwareHeaderSize> header{};
    link.ReadFlash(memory_map::FirmwareStaging, header.data(), std::uint16_t(header.size()));
    return FirmwareVersionOfHeader(header);
}

}  // namespace velkor
