/*
 * Keeps a memory as a byte vector and, when a file is open, writes each changed range through to
 * it. Write and Fill clip the range to the memory, change bytes_ first and then call Persist for
 * the same range. Without a file fd_ stays -1 and Persist does nothing, so the other methods need
 * not know which kind of memory they serve.
 */
#include "sim/PersistentMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velkor::sim {

namespace {
std::runtime_error FileError(const std::filesystem::path& file, const std::string& what) {
    return std::runtime_error(file.string() + ": " + what);
}
}  // namespace

PersistentMemory::PersistentMemory(std::size_t size) : bytes_(size, 0xFF) {}

PersistentMemory::PersistentMemory(std::size_t size, const std::filesystem::path& file)
    : bytes_(size, 0xFF) {
    // Asked before open, because O_CREAT would make the file and hide that it was new.
    const bool existed = std::filesystem::exists(file);
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw FileError(file, std::strerror(errno));
    if (existed) {
        struct stat st {};
        ::fstat(fd_, &st);
        // A file of another size is refused, not padded or cut. The descriptor is closed by hand
        // because no destructor runs when this constructor throws.
        if (static_cast<std::size_t>(st.st_size) != size) {
            ::close(fd_);
            fd_ = -1;
            throw FileError(file, "has " + std::to_string(st.st_size) + " bytes, expected " +
                                      std::to_string(size));
        }
        if (::pread(fd_, bytes_.data(), size, 0) != static_cast<ssize_t>(size)) {
            ::close(fd_);
            fd_ = -1;
            throw FileError(file, "cannot be read");
        }
    } else {
        Persist(0, size);
    }
}

PersistentMemory::~PersistentMemory() {
    if (fd_ >= 0) ::close(fd_);
}

void PersistentMemory::Read(std::uint32_t address, std::span<std::uint8_t> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Summed in 64 bits, so an address near the top of the 32-bit range cannot wrap round to
        // the start.
        const std::uint64_t a = std::uint64_t(address) + i;
        out[i] = a < bytes_.size() ? bytes_[a] : 0xFF;
    }
}

void PersistentMemory::Write(std::uint32_t address, std::span<const std::uint8_t> data,
                             bool andWithOld) {
    // Also keeps the subtraction below from wrapping. Four bytes written 2 before the end are cut
    // to 2.
    if (address >= bytes_.size()) return;
    const std::size_t n = std::min<std::size_t>(data.size(), bytes_.size() - address);
    for (std::size_t i = 0; i < n; ++i)
        bytes_[address + i] = andWithOld ? (bytes_[address + i] & data[i]) : data[i];
    Persist(address, n);
}

void PersistentMemory::Fill(std::uint32_t address, std::size_t length, std::uint8_t value) {
    if (address >= bytes_.size()) return;
    const std::size_t n = std::min<std::size_t>(length, bytes_.size() - address);
    std::fill_n(bytes_.begin() + address, n, value);
    Persist(address, n);
}

void PersistentMemory::Persist(std::size_t offset, std::size_t length) {
    if (fd_ < 0 || length == 0) return;
    if (::pwrite(fd_, bytes_.data() + offset, length, static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(length))
        throw std::runtime_error("cannot write the simulator's state: " +
                                 std::string(std::strerror(errno)));
}

}  // namespace velkor::sim
