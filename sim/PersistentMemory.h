#pragma once
// A memory of the simulated instrument, mirrored to a file as it changes so
// that a killed simulator keeps everything it acknowledged.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace velkor::sim {

class PersistentMemory {
  public:
    // In memory only, erased (0xFF).
    explicit PersistentMemory(std::size_t size);
    // Backed by a file; a missing file is created erased. Throws
    // std::runtime_error when the file cannot be used.
    PersistentMemory(std::size_t size, const std::filesystem::path& file);
    ~PersistentMemory();
    PersistentMemory(const PersistentMemory&) = delete;
    PersistentMemory& operator=(const PersistentMemory&) = delete;

    std::size_t Size() const { return bytes_.size(); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // Bytes outside the memory read as 0xFF.
    void Read(std::uint32_t address, std::span<std::uint8_t> out) const;
    // Parts outside the memory are ignored. andWithOld: NOR flash programming,
    // which can only clear bits.
    void Write(std::uint32_t address, std::span<const std::uint8_t> data, bool andWithOld = false);
    void Fill(std::uint32_t address, std::size_t length, std::uint8_t value);

  private:
    void Persist(std::size_t offset, std::size_t length);

    std::vector<std::uint8_t> bytes_;
    int fd_ = -1;
};

}  // namespace velkor::sim
