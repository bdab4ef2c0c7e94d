#include <cstdlib>
#include <string_view>

#include "LibusbDriver.h"
#include "SimSocketDriver.h"

namespace velkor {

std::unique_ptr<TUsbDriver> MakeDriverFromEnvironment() {
    const char* value = std::getenv("VELKOR_DEVICE");
    const std::string_view choice = value ? value : "";
    constexpr std::string_view simPrefix = "sim:";
    if (choice.starts_with(simPrefix))
        return std::make_unique<TSimSocketDriver>(std::string(choice.substr(simPrefix.size())));
    if (!choice.empty() && choice != "usb") return nullptr;  // unknown choice: no driver
    return TLibusbDriver::Create();
}

}  // namespace velkor
