#pragma once
// Where the blocks of an upgrade script go: the instrument over the link, the
// simulator's flash, or a test's recorder.

#include <cstdint>
#include <span>

namespace velkor::upgrade {

class TScriptSink {
  public:
    virtual ~TScriptSink() = default;
    // data holds 1..52 bytes.
    virtual void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) = 0;
    // Fills out (1..52 bytes) with what the memory holds at address.
    virtual void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) = 0;
    virtual void Erase(std::uint8_t number) = 0;
};

}  // namespace velkor::upgrade
