#pragma once
// The instrument's firmware version, for the About box. The configuration
// block does not carry it; the firmware image an upgrade stages in flash
// (and then has the instrument program) starts with its length in 192-byte
// blocks (16 bits), then "V10FW-", its version as a zero-ended text, and
// more header fields. An instrument never
// upgraded may hold no image there: then the version is not known.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace velkor {

class TFix64;

inline constexpr std::size_t FirmwareHeaderSize = 32;

// The version named by the image's first bytes; nothing when they are
// no image header or the version is no plain version text.
std::optional<QString> FirmwareVersionOfHeader(std::span<const std::uint8_t> header);

// Reads the header from flash (a device session's work: frames are sent).
// Nothing when no image is there; a failed read throws as the link does.
std::optional<QString> ReadFirmwareVersion(TFix64& link);

}  // namespace velkor
