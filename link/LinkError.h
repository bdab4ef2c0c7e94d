#pragma once

#include <stdexcept>

namespace velkor {

// The one failure type of the device link; what() is one of the short
// English texts below.
class LinkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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
