#pragma once
// Hands out an upgrade script one character at a time, reading it in 256-byte
// chunks so that a script of several megabytes is never held whole.

#include <QIODevice>
#include <array>
#include <cstdint>

namespace velkor::upgrade {

class TScriptReader {
  public:
    static constexpr int ChunkSize = 256;
    static constexpr int EndOfScript = -1;

    explicit TScriptReader(QIODevice& script) : script_(script) {}

    // Back to the first byte; the consumed-bytes counter starts again at 0.
    void Rewind();

    // The next character (0..255). When the script is exhausted it gives one
    // LF, then EndOfScript from then on.
    int Get() {
        if (position_ < length_) return chunk_[position_++];
        return NextChunk();
    }

    // Grows by a whole chunk at every read, the final empty read included.
    std::int64_t Consumed() const { return consumed_; }
    std::int64_t ScriptSize() const { return script_.size(); }
    // True once the closing LF has been handed out.
    bool AtEnd() const { return exhausted_; }

  private:
    int NextChunk();

    QIODevice& script_;
    std::array<std::uint8_t, ChunkSize> chunk_{};
    int position_ = 0;
    int length_ = 0;
    std::int64_t consumed_ = 0;
    bool exhausted_ = false;
};

}  // namespace velkor::upgrade
