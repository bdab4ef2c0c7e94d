// A simulator brought into shape by an upgrade script: the script is parsed
// whole first, so one that fails leaves the flash as it was.

#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>
#include <vector>

#include "sim/Emulator.h"
#include "sim/ScriptFlash.h"
#include "tests/support/TempDir.h"

namespace velkor::sim {
namespace {

QString WriteScript(const test::TempDir& dir, const QByteArray& text) {
    const QString path = QString::fromStdString((dir / "script.upg").string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

std::vector<std::uint8_t> FlashAt(TEmulator& emulator, std::uint32_t address, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    emulator.Flash().Read(address, bytes);
    return bytes;
}

TEST(ScriptFlash, ScriptWithAFaultOnItsLastLineLeavesTheFlash) {
    test::TempDir dir;
    TEmulator emulator;
    const std::vector<std::uint8_t> before{0x00, 0x11, 0x22};
    emulator.Flash().Write(0x20000, before);
    const QString path = WriteScript(dir, "$erase 2\n#0x20000\n41 42 43\nff\n");
    EXPECT_THROW(ApplyScriptToFlash(path, emulator), std::runtime_error);
    EXPECT_EQ(FlashAt(emulator, 0x20000, before.size()), before);
}

TEST(ScriptFlash, GoodScriptIsWritten) {
    test::TempDir dir;
    TEmulator emulator;
    ApplyScriptToFlash(WriteScript(dir, "$erase 2\n#0x20000\n41 42 43\n"), emulator);
    EXPECT_EQ(FlashAt(emulator, 0x20000, 3), (std::vector<std::uint8_t>{0x41, 0x42, 0x43}));
}

}  // namespace
}  // namespace velkor::sim
