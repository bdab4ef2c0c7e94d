/*
 * Refills the chunk behind Get and ends the script with one LF, then EndOfScript.
 */
#include "upgrader/ScriptReader.h"

namespace velkor::upgrade {

void TScriptReader::Rewind() {
    script_.seek(0);
    position_ = 0;
    length_ = 0;
    consumed_ = 0;
    exhausted_ = false;
}

int TScriptReader::NextChunk() {
    if (exhausted_) return EndOfScript;
    const qint64 got = script_.read(reinterpret_cast<char*>(chunk_.data()), ChunkSize);
    // Counts whole chunks: a 300-byte script ends at 768, after two filled reads and an empty one.
    consumed_ += ChunkSize;
    position_ = 0;
    length_ = got > 0 ? static_cast<int>(got) : 0;
    if (length_ == 0) {
        exhausted_ = true;
        return '\n';
    }
    return chunk_[position_++];
}

}  // namespace velkor::upgrade
