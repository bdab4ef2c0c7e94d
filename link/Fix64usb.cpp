/*
 * Exchanges command frames with an instrument through whichever driver was loaded. Command fills
 * RequestFrame, sends it, waits in ReceiveBlock and has CheckReply compare ReplyFrame with the
 * request; the memory loops split longer blocks into such exchanges and copy read data out of
 * ReplyFrame. A driver must be loaded and an instance opened first, because sending and receiving
 * use the current ReadHandle and WriteHandle. The frames are members, so data from a reply must be
 * copied out before the next exchange.
 */
#include "link/Fix64usb.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace velkor {

TFix64::TFix64(std::uint8_t pingCommand) : pingCommand_(pingCommand) {
    // The arrays have no initialiser of their own, and Close reads them even for an instance that
    // was never opened.
    ReadHandles.fill(InvalidHandle);
    WriteHandles.fill(InvalidHandle);
    Pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TFix64::~TFix64() = default;

bool TFix64::LoadDriver() { return LoadDriver(MakeDriverFromEnvironment()); }

bool TFix64::LoadDriver(std::unique_ptr<TUsbDriver> driver) {
    // A driver loaded earlier is destroyed here. Null is accepted and simply counts as not loaded.
    driver_ = std::move(driver);
    return driver_ != nullptr;
}

std::uint32_t TFix64::DeviceCount() { return driver_ ? driver_->GetDeviceCount() : 0; }

// Makes this instance the current one for later exchanges. If only one of the two pipes opens, the
// result is false, but the good handle stays recorded so that Close can give it back.
bool TFix64::Open(std::uint32_t instance) {
    ReadHandle = driver_ ? driver_->OpenPipe(instance, PipeDirection::Receive) : InvalidHandle;
    WriteHandle = driver_ ? driver_->OpenPipe(instance, PipeDirection::Send) : InvalidHandle;
    if (instance < MaxInstances) {
        ReadHandles[instance] = ReadHandle;
        WriteHandles[instance] = WriteHandle;
    }
    return ReadHandle != InvalidHandle && WriteHandle != InvalidHandle;
}

void TFix64::Close(std::uint32_t instance) {
    if (!driver_ || instance >= MaxInstances) return;
    // Either handle may be InvalidHandle after a failed Open, so a driver has to tolerate closing
    // a handle it does not know.
    driver_->ClosePipe(ReadHandles[instance]);
    driver_->ClosePipe(WriteHandles[instance]);
    // The current handles are cleared only if they belong to the closed instance; another open
    // instance stays usable.
    if (ReadHandle == ReadHandles[instance]) ReadHandle = InvalidHandle;
    if (WriteHandle == WriteHandles[instance]) WriteHandle = InvalidHandle;
    ReadHandles[instance] = InvalidHandle;
    WriteHandles[instance] = InvalidHandle;
}

bool TFix64::SendBlock() {
    return driver_ && driver_->Write(WriteHandle, RequestFrame.data(), Timeout);
}

bool TFix64::ReceiveBlock() {
    if (!driver_) return false;
    if (!Waiting || Timeout <= WaitSliceMs)
        return driver_->Read(ReadHandle, ReplyFrame.data(), BytesRead, Timeout);
    // The slices add up to the time limit; the host's turns come on top.
    for (int left = Timeout; left > 0; left -= WaitSliceMs) {
        // With Timeout at 120 the slices are 50, 50 and 20 ms, and Waiting runs twice: it is
        // skipped after the last slice, when there is nothing left to wait for.
        const auto slice = static_cast<std::uint16_t>(std::min<int>(left, WaitSliceMs));
        if (driver_->Read(ReadHandle, ReplyFrame.data(), BytesRead, slice)) return true;
        if (left > WaitSliceMs) Waiting();
    }
    return false;
}

// Runs one complete exchange. A missing or mismatched reply throws LinkError, so callers need not
// test the result.
bool TFix64::Command(std::uint8_t number, std::uint8_t param1, std::uint8_t param2,
                     std::uint8_t param3, std::optional<std::uint32_t> address,
                     std::span<const std::uint8_t> data) {
    // Clearing first keeps bytes of the previous request out of unused fields, which the check
    // byte covers as well.
    RequestFrame.fill(0);
    RequestFrame[frame::Start] = frame::StartByte;
    RequestFrame[frame::Master] = frame::MasterPc;
    RequestFrame[frame::Slave] = SlaveAddress;
    RequestFrame[frame::Command] = number;
    RequestFrame[frame::Param1] = param1;
    RequestFrame[frame::Param2] = param2;
    RequestFrame[frame::Param3] = param3;
    if (address) SetFrameAddress(RequestFrame, *address);
    if (!data.empty()) {
        // param1 doubles as the data length: 60 bytes with param1 at 52 send 52, and with param1
        // at 0 no data is copied at all.
        const std::size_t n = std::min<std::size_t>({data.size(), param1, frame::MaxData});
        std::memcpy(RequestFrame.data() + frame::Data, data.data(), n);
    }
    // This has to come last, since any later change to bytes 1 to 62 would make the check byte
    // wrong.
    RequestFrame[frame::Check] = CheckByte(RequestFrame);

    // The send's result is not acted on; it only explains a missing reply.
    const bool sent = SendBlock();
    // Slave 253 is sent to without waiting for an answer, so ReplyFrame is left untouched.
    if (RequestFrame[frame::Slave] == frame::NoReplySlave) return true;
    if (!ReceiveBlock()) throw LinkError(link_text::NoReply, NoReplyCause(sent));
    CheckReply();
    return true;
}

// Tests the possible causes from the earliest stage to the latest, so a pipe that never opened is
// not reported as a timeout. An empty LastFailure at the end means plain silence.
std::string TFix64::NoReplyCause(bool sent) const {
    if (!driver_) return "no driver could be started (libusb, or VELKOR_DEVICE names none)";
    std::string driver = driver_->LastFailure();
    if (ReadHandle == InvalidHandle || WriteHandle == InvalidHandle)
        return "the instrument could not be opened" + (driver.empty() ? "" : ": " + driver);
    if (!sent) return "the request could not be sent" + (driver.empty() ? "" : ": " + driver);
    if (!driver.empty()) return driver;
    return "nothing came back within " + std::to_string(Timeout) + " ms";
}

namespace {

LinkError FlashLengthError(std::uint8_t length) {
    return LinkError(link_text::FlashLength, "a chunk of " + std::to_string(length) +
                                                 " bytes, where a frame carries 1 to 52");
}

std::string Hex(std::uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // The high four bits come first: 165 is 10 and 5, which gives "0xA5".
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

}  // namespace

// Each failed check says what came instead, so that a damaged frame (cable,
// interference) reads differently from a reply to something else (firmware).
void TFix64::CheckReply() const {
    const auto mismatch = [this](int byte, const char* what) {
        return std::string("the reply's ") + what + " is " + std::to_string(ReplyFrame[byte]) +
               ", the request's " + std::to_string(RequestFrame[byte]);
    };
    // The check byte is compared last, so damage that hits the command or an address byte is
    // reported as that mismatch instead.
    if (ReplyFrame[frame::Command] != RequestFrame[frame::Command])
        throw LinkError(link_text::CommandNumber, mismatch(frame::Command, "command number"));
    if (ReplyFrame[frame::Master] != RequestFrame[frame::Master])
        throw LinkError(link_text::MasterAddress, mismatch(frame::Master, "master address"));
    // A request to slave 254 accepts a reply from whatever address answers.
    if (ReplyFrame[frame::Slave] != RequestFrame[frame::Slave] &&
        RequestFrame[frame::Slave] != frame::AnySlave)
        throw LinkError(link_text::SlaveAddressText, mismatch(frame::Slave, "slave address"));
    if (const std::uint8_t computed = CheckByte(ReplyFrame); computed != ReplyFrame[frame::Check])
        throw LinkError(link_text::Crc, "the reply's check byte is " +
                                            Hex(ReplyFrame[frame::Check]) + ", its bytes give " +
                                            Hex(computed) + ": the frame was damaged on its way");
}

bool TFix64::Ping() { return Command(pingCommand_); }

// Reads in chunks of up to 52 bytes: a length of 120 becomes 52, 52 and 16. Length 0 sends
// nothing. If an exchange throws, the buffer already holds the chunks read before it.
bool TFix64::ReadLoop(Memory memory, std::uint32_t address, std::uint8_t* buffer,
                      std::uint32_t length) {
    const std::uint8_t number = memory == Memory::Flash ? command::ReadFlash : command::ReadEeprom;
    while (length != 0) {
        const auto chunk =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(length, frame::MaxData));
        length -= chunk;
        Command(number, chunk, 0, 0, address);
        std::memcpy(buffer, ReplyFrame.data() + frame::Data, chunk);
        buffer += frame::MaxData;
        address += frame::MaxData;
        if (memory == Memory::Eeprom) Pause(5);
    }
    return true;
}

// Waits 10 ms before and 5 ms after each chunk, so 104 bytes take two exchanges and 30 ms of
// pauses. A throw part way does not undo the chunks already sent.
bool TFix64::WriteLoop(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
    while (length != 0) {
        const auto chunk =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(length, frame::MaxData));
        length -= chunk;
        Pause(10);
        Command(command::WriteEeprom, chunk, 0, 0, address, {data, chunk});
        data += frame::MaxData;
        address += frame::MaxData;
        Pause(5);
    }
    return true;
}

bool TFix64::ReadFlash(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length) {
    return ReadLoop(Memory::Flash, address, buffer, length);
}

bool TFix64::ReadEeprom(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length) {
    return ReadLoop(Memory::Eeprom, address, buffer, length);
}

bool TFix64::ReadEeprom(std::uint32_t address, std::uint8_t* buffer, std::uint32_t length) {
    return ReadLoop(Memory::Eeprom, address, buffer, length);
}

bool TFix64::WriteEeprom(std::uint32_t address, const std::uint8_t* data, std::uint16_t length) {
    return WriteLoop(address, data, length);
}

bool TFix64::WriteEeprom(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
    return WriteLoop(address, data, length);
}

bool TFix64::ReadFlashChunk(std::uint32_t address, std::uint8_t* buffer, std::uint8_t length) {
    // Refused before anything is sent; a longer length would also copy past the data field of the
    // reply.
    if (length == 0 || length > frame::MaxData) throw FlashLengthError(length);
    Command(command::ReadFlash, length, 0, 0, address);
    std::memcpy(buffer, ReplyFrame.data() + frame::Data, length);
    return true;
}

bool TFix64::WriteFlashChunk(std::uint32_t address, const std::uint8_t* data, std::uint8_t length) {
    if (length == 0 || length > frame::MaxData) throw FlashLengthError(length);
    return Command(command::WriteFlash, length, 0, 0, address, {data, length});
}

}  // namespace velkor
