/*
 * Turns one 64-byte request into a change of two simulated memories and at most one reply.
 * Exchange checks the length and the check byte, then hands the request to Execute, which acts on
 * the memories and fills in the reply; the fault flags are applied to that reply last. Because
 * Execute runs before the no-reply tests, a request that gets no answer may still have changed
 * memory. With a state directory, the memories and the programming count live in files and are
 * picked up by the next emulator opened there.
 */
#include "sim/Emulator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace velkor::sim {

namespace {

std::string Describe(const Frame& f) {
    char line[96];
    std::snprintf(line, sizeof line, "cmd=%u p1=%u slave=%u addr=0x%06X", f[frame::Command],
                  f[frame::Param1], f[frame::Slave], FrameAddress(f));
    return line;
}

// A missing, empty or unreadable count gives 0, so a fresh state directory needs no preparation.
std::uint64_t ReadCount(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::uint64_t n = 0;
    return (in >> n) ? n : 0;
}

}  // namespace

TEmulator::TEmulator()
    : eeprom_(std::make_unique<PersistentMemory>(EepromSize)),
      flash_(std::make_unique<PersistentMemory>(FlashSize)) {}

TEmulator::TEmulator(const std::filesystem::path& stateDir) : stateDir_(stateDir) {
    // Must come first: the memories create their files inside this directory.
    std::filesystem::create_directories(stateDir);
    eeprom_ = std::make_unique<PersistentMemory>(EepromSize, stateDir / "eeprom.bin");
    flash_ = std::make_unique<PersistentMemory>(FlashSize, stateDir / "flash.bin");
    programCount_ = ReadCount(stateDir / "program_count");
}

void TEmulator::Say(const std::string& line) const {
    if (Log) Log(line);
}

void TEmulator::EraseFlashBlock(std::uint8_t block) {
    // Blocks 0 to 31 lie inside the flash. Block 32 would start at 32 * 65536 = 2097152, which is
    // FlashSize, so it and higher numbers erase nothing.
    const std::size_t start = std::size_t(block) * FlashBlockSize;
    if (start < FlashSize) flash_->Fill(static_cast<std::uint32_t>(start), FlashBlockSize, 0xFF);
}

void TEmulator::RecordProgramming() {
    ++programCount_;
    // Opening truncates the file, so it holds just the latest total for ReadCount to parse.
    if (stateDir_) std::ofstream(*stateDir_ / "program_count") << programCount_ << '\n';
    Say("firmware programming requested (" + std::to_string(programCount_) + " so far)");
}

std::optional<Frame> TEmulator::Exchange(std::span<const std::uint8_t> message) {
    // Counted before the checks, so dropped messages raise ExchangeCount too.
    const std::uint64_t number = ++exchanges_;
    // Log lines cost more than the exchange itself: build them only when asked.
    const std::string tag = Log ? "#" + std::to_string(number) + " " : std::string();
    // Has to precede the copy, which writes as many bytes as the message holds into a single
    // frame.
    if (message.size() != Frame{}.size()) {
        Say(tag + "dropped: " + std::to_string(message.size()) + " bytes instead of 64");
        return std::nullopt;
    }
    Frame request;
    std::copy(message.begin(), message.end(), request.begin());
    if (CheckByte(request) != request[frame::Check]) {
        Say(tag + "dropped: wrong check byte, " + Describe(request));
        return std::nullopt;
    }
    // Like an instrument alone on its bus, it answers requests for any slave
    // address, from its own; the host then sees the mismatch.
    const std::uint8_t slave = request[frame::Slave];

    // Zero-filled, so the data area goes out as zeros for commands that return no data.
    Frame reply{};
    if (!Execute(request, reply)) {
        Say(tag + "dropped: unknown command, " + Describe(request));
        return std::nullopt;
    }
    if (slave == frame::NoReplySlave) {
        if (Log) Say(tag + Describe(request) + " (no reply asked)");
        return std::nullopt;
    }
    if (Faults.noReply) {
        Say(tag + Describe(request) + " -> fault: no reply");
        return std::nullopt;
    }
    std::string fault;
    // XOR with a nonzero mask is sure to change the byte: 0x03 goes out as 0x83.
    if (Faults.wrongCommand) reply[frame::Command] ^= 0x80, fault += " wrong-command";
    if (Faults.wrongMaster) reply[frame::Master] ^= 0x01, fault += " wrong-master";
    // Computed over the altered bytes, so the two faults above still carry a matching check byte
    // and only badCheck breaks it.
    reply[frame::Check] = CheckByte(reply);
    if (Faults.badCheck) reply[frame::Check] ^= 0x5A, fault += " bad-check";
    if (Log) Say(tag + Describe(request) + " -> reply" + (fault.empty() ? "" : " fault:" + fault));
    return reply;
}

bool TEmulator::Execute(const Frame& request, Frame& reply) {
    const std::uint8_t cmd = request[frame::Command];
    const std::uint32_t address = FrameAddress(request);
    // For reads and writes Param1 is the byte count, capped at MaxData. For an erase the same byte
    // is the block number, and the spans go unused.
    const std::size_t count = std::min<std::size_t>(request[frame::Param1], frame::MaxData);
    const std::span<const std::uint8_t> data(request.data() + frame::Data, count);
    const std::span<std::uint8_t> out(reply.data() + frame::Data, count);
    switch (cmd) {
        case command::PingFlash:
        case command::PingDesk:
            break;
        case command::ReadEeprom:
            eeprom_->Read(address, out);
            break;
        case command::WriteEeprom:
            eeprom_->Write(address, data);
            break;
        case command::EraseFlashBlock:
            EraseFlashBlock(request[frame::Param1]);
            break;
        case command::ReadFlash:
            flash_->Read(address, out);
            break;
        case command::WriteFlash:
            // Programming only clears bits: 0xF0 written over 0x3C leaves 0x30.
            flash_->Write(address, data, /*andWithOld=*/true);
            break;
        case command::ProgramFirmware:
            RecordProgramming();
            break;
        default:
            return false;
    }
    reply[frame::Start] = frame::StartByte;
    reply[frame::Master] = request[frame::Master];
    reply[frame::Slave] = OwnAddress;
    reply[frame::Command] = cmd;
    // The parameters are echoed as received, so Param1 in the reply is the count asked for, even
    // when the cap moved fewer bytes.
    std::copy_n(request.begin() + frame::Param1, 3, reply.begin() + frame::Param1);
    SetFrameAddress(reply, address);
    return true;
}

}  // namespace velkor::sim
