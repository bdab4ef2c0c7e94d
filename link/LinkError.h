#pragma once

#include <stdexcept>
#include <string>

namespace velkor {

// The one failure type of the device link; what() is one of the short
// English texts below, as the instrument's programs always gave them.
// Cause() says what was seen behind that text (a damaged frame, silence, a
// closed connection), so that a user can tell a cable from a firmware fault.
class LinkError : public std::runtime_error {
  public:
    explicit LinkError(const char* text, std::string cause = {})
        : std::runtime_error(text), cause_(std::move(cause)) {}
    const std::string& Cause() const { return cause_; }
    // The text with its cause: "Error CRC: the reply's check byte ...".
    std::string Described() const { return cause_.empty() ? what() : what() + (": " + cause_); }

  private:
    std::string cause_;
};

namespace link_text {
inline constexpr const char* NoReply = "Device not reply";
inline constexpr const char* CommandNumber = "Error command number";
inline constexpr const char* MasterAddress = "Error master adr";
inline constexpr const char* SlaveAddressText = "Error slave adr";
inline constexpr const char* Crc = "Error CRC";
inline constexpr const char* FlashLength = "FLASH ERROR LEN";
}  // namespace link_text

}  // namespace velkor
