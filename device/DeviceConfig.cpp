#include "device/DeviceConfig.h"

#include <QScopeGuard>

#include "device/DeviceText.h"
#include "device/MemoryMap.h"
#include "link/Fix64usb.h"

namespace velkor {

void LimitProjectCount(DeviceConfig& config) {
    // An erased block (never written) reads 0xFFFF: no project, not one.
    if (config.ProjectCount() == 0xFFFF)
        config.SetProjectCount(0);
    else if (config.ProjectCount() > 1)
        config.SetProjectCount(1);
    if (config.ProjectIndex() != 0) config.SetProjectIndex(0);
}

void ReadDeviceConfig(TFix64& link, DeviceConfig& config, TDeviceTextCodec& codec) {
    // The block's language field is the conversion's language: a read that
    // fails after the first chunk has still switched it.
    config.SetDeviceLanguage(codec.DeviceLanguage);
    const auto adoptLanguage = qScopeGuard([&] { codec.DeviceLanguage = config.DeviceLanguage(); });
    link.ReadEeprom(memory_map::ConfigAddress, config.Bytes.data(),
                    std::uint16_t(DeviceConfig::Size));
    LimitProjectCount(config);
}

void WriteDeviceConfig(TFix64& link, DeviceConfig& config, const TDeviceTextCodec& codec) {
    config.SetDeviceLanguage(codec.DeviceLanguage);
    link.WriteEeprom(memory_map::ConfigAddress, config.Bytes.data(),
                     std::uint16_t(DeviceConfig::Size));
}

}  // namespace velkor
