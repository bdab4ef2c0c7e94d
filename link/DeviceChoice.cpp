/*
 * Turns the text of VELKOR_DEVICE into a device choice; matching is exact and case-sensitive, so
 * "USB" gives Unknown.
 */
#include "link/DeviceChoice.h"

#include <cstdlib>
#include <string_view>

namespace velkor {

TDeviceChoice DeviceChoiceOf(const char* value) {
    // getenv returns null for an unset variable, and a string_view must not be built from null.
    const std::string_view choice = value ? value : "";
    constexpr std::string_view simPrefix = "sim:";
    if (choice.starts_with(simPrefix))
        return {TDeviceChoice::Kind::Simulator, std::string(choice.substr(simPrefix.size()))};
    if (choice.empty() || choice == "usb") return {};
    return {TDeviceChoice::Kind::Unknown, {}};
}

TDeviceChoice DeviceChoiceFromEnvironment() { return DeviceChoiceOf(std::getenv("VELKOR_DEVICE")); }

}  // namespace velkor
