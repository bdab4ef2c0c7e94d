// The upgrade script language on any script: the check that runs before
// anything is sent, then the writing pass and the verifying pass, both into a
// memory that behaves like the instrument's flash (erased blocks read 0xFF,
// outside the flash nothing is kept). A script fails only with its own error,
// the check fails exactly when the writing pass would, and blocks never
// exceed 52 bytes.

#include <QBuffer>
#include <array>
#include <unordered_map>

#include "tests/fuzz/FuzzSupport.h"
#include "upgrader/UpgradeScript.h"

using namespace velkor;
using namespace velkor::upgrade;
using fuzz::Check;

namespace {

constexpr std::uint32_t FlashSize = 2 * 1024 * 1024;
constexpr std::uint32_t PageSize = 4096;
constexpr std::uint32_t EraseBlockSize = 64 * 1024;

// Flash pages created on first write, so that a run costs what the script
// touches.
class MemorySink : public TScriptSink {
  public:
    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override {
        CheckBlock(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::uint64_t at = std::uint64_t(address) + i;
            if (at < FlashSize) Page(std::uint32_t(at))[at % PageSize] = data[i];
        }
    }
    void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) override {
        CheckBlock(out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint64_t at = std::uint64_t(address) + i;
            const auto page =
                at < FlashSize ? pages_.find(std::uint32_t(at / PageSize)) : pages_.end();
            out[i] = page == pages_.end() ? 0xFF : page->second[at % PageSize];
        }
    }
    void Erase(std::uint8_t number) override {
        const std::uint32_t first = number * EraseBlockSize / PageSize;
        for (std::uint32_t p = first; p < first + EraseBlockSize / PageSize; ++p) pages_.erase(p);
    }

  private:
    using TPage = std::array<std::uint8_t, PageSize>;
    std::unordered_map<std::uint32_t, TPage> pages_;

    TPage& Page(std::uint32_t address) {
        auto [it, fresh] = pages_.try_emplace(address / PageSize);
        if (fresh) it->second.fill(0xFF);
        return it->second;
    }
    static void CheckBlock(std::size_t size) {
        Check(size >= 1 && size <= std::size_t(TUpgradeScript::BlockSize),
              "a block holds 1 to 52 bytes");
    }
};

// The error text of a script that fails, empty when it runs through.
template <typename Run>
std::string ScriptFailure(const Run& run) {
    try {
        run();
    } catch (const ScriptError& e) {
        Check(*e.what() != 0, "a script error explains itself");
        return e.what();
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = fuzz::InputBytes(data, size);
    QBuffer script(&bytes);
    script.open(QIODevice::ReadOnly);
    const std::string checked = ScriptFailure([&] { CheckScript(script); });

    MemorySink sink;
    TUpgradeScript pass(script, sink);
    const std::string written = ScriptFailure([&] { pass.ScriptPass(PassMode::Writing); });
    Check(written == checked, "the check before Start fails exactly as the writing pass",
          QString::fromStdString(checked + " / " + written));
    if (!written.empty()) return 0;
    ScriptFailure([&] { pass.ScriptPass(PassMode::Verifying); });
    Check(pass.PercentRead() >= 0 && pass.PercentRead() <= 100, "progress stays within 0..100");
    return 0;
}
