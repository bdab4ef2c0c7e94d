#pragma once
// Blocks of an upgrade script sent to the instrument through an open link.

#include "link/Fix64usb.h"
#include "upgrader/ScriptSink.h"

namespace velkor::upgrade {

class TLinkSink : public TScriptSink {
  public:
    static constexpr std::uint16_t EraseTimeoutMs = 2400;

    explicit TLinkSink(TFix64& link) : link_(link) {}

    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override;
    void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) override;
    void Erase(std::uint8_t number) override;

  private:
    TFix64& link_;
};

}  // namespace velkor::upgrade
