#pragma once
// Shared pieces of the upgrader tests: a sink that records what a pass does,
// and scripts held in memory.

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "upgrader/ScriptSink.h"
#include "upgrader/UpgradeScript.h"

namespace velkor::upgrade::test {

using Bytes = std::vector<std::uint8_t>;

struct SinkEvent {
    enum class Kind { Write, Read, Erase } kind;
    std::uint32_t address = 0;  // Write, Read
    std::size_t length = 0;     // Write, Read
    std::uint8_t number = 0;    // Erase
    Bytes data;                 // Write
};

// Remembers every block; reads give back what was written (0xFF elsewhere).
class RecordingSink : public TScriptSink {
  public:
    void WriteBlock(std::uint32_t address, std::span<const std::uint8_t> data) override {
        events.push_back(
            {SinkEvent::Kind::Write, address, data.size(), 0, {data.begin(), data.end()}});
        for (std::size_t i = 0; i < data.size(); ++i) memory[address + i] = data[i];
    }
    void ReadBlock(std::uint32_t address, std::span<std::uint8_t> out) override {
        events.push_back({SinkEvent::Kind::Read, address, out.size(), 0, {}});
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto it = memory.find(address + i);
            out[i] = it == memory.end() ? 0xFF : it->second;
        }
    }
    void Erase(std::uint8_t number) override {
        events.push_back({SinkEvent::Kind::Erase, 0, 0, number, {}});
    }

    Bytes Written() const {
        Bytes all;
        for (const auto& e : events) all.insert(all.end(), e.data.begin(), e.data.end());
        return all;
    }
    std::vector<std::size_t> BlockLengths() const {
        std::vector<std::size_t> lengths;
        for (const auto& e : events)
            if (e.kind != SinkEvent::Kind::Erase) lengths.push_back(e.length);
        return lengths;
    }

    std::vector<SinkEvent> events;
    std::map<std::uint32_t, std::uint8_t> memory;
};

// A script in memory, open for reading.
class MemoryScript {
  public:
    explicit MemoryScript(QByteArray text) : bytes_(std::move(text)), buffer_(&bytes_) {
        buffer_.open(QIODevice::ReadOnly);
    }
    QIODevice& Device() { return buffer_; }

  private:
    QByteArray bytes_;
    QBuffer buffer_;
};

inline Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// count bytes as hexadecimal pairs, 0x00, 0x01, ...
inline QByteArray HexData(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i & 0xFF, 16).toUpper().rightJustified(2, '0') + ' ';
    return text + '\n';
}

}  // namespace velkor::upgrade::test
