/*
 * Loads an upgrade script into the emulator's flash by running its writing pass against a sink.
 * FlashSink goes straight to the flash memory, so no frames are built and no exchange is counted.
 * A ScriptError, from the check or from the pass, leaves as a runtime_error that names the script.
 */
#include "sim/ScriptFlash.h"

#include <stdexcept>

#include "sim/Emulator.h"
#include "upgrader/BundledScript.h"
#include "upgrader/UpgradeScript.h"

namespace velkor::sim {

namespace {

class FlashSink : public upgrade::TScriptSink {
  public:
    explicit FlashSink(TEmulator& emulator) : emulator_(emulator) {}
    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override {
        // The same AND rule as the WriteFlash command: data written over a block that was not
        // erased mixes with the old bits.
        emulator_.Flash().Write(address, data, /*andWithOld=*/true);
    }
    void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) override {
        emulator_.Flash().Read(address, out);
    }
    void Erase(std::uint8_t number) override { emulator_.EraseFlashBlock(number); }

  private:
    TEmulator& emulator_;
};

}  // namespace

void ApplyScriptToFlash(const QString& path, TEmulator& emulator) {
    // Used in messages only; OpenScript gets the path as it came, empty or not.
    const QString name = path.isEmpty() ? QStringLiteral("bundled") : path;
    const auto script = upgrade::OpenScript(path);
    if (!script) throw std::runtime_error("cannot open the upgrade script " + name.toStdString());
    FlashSink sink(emulator);
    upgrade::TUpgradeScript pass(*script, sink);
    try {
        // Parsed whole first, so a faulty script leaves the flash as it was.
        upgrade::CheckScript(*script);
        pass.ScriptPass(upgrade::PassMode::Writing);
    } catch (const upgrade::ScriptError& e) {
        throw std::runtime_error("upgrade script " + name.toStdString() + ": " + e.what());
    }
}

}  // namespace velkor::sim
