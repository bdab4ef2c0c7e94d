#pragma once
// Small helpers shared by the fuzz harnesses: a scratch folder for the files
// the code under test insists on reading, and a check that stops the fuzzer
// with a readable message when a property does not hold.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace velkor::fuzz {

// A folder of this process, removed at exit (under TMPDIR).
const QString& ScratchFolder();
// A path in the scratch folder.
QString ScratchPath(const QString& name);

// Replaces the file with exactly these bytes; aborts when it cannot.
void WriteScratchFile(const QString& path, const QByteArray& bytes);
QByteArray ReadWholeFile(const QString& path);

// The fuzzer's input as a byte array (no copy).
QByteArray InputBytes(const std::uint8_t* data, std::size_t size);

// Reports the broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* property, const QString& detail = {});
inline void Check(bool holds, const char* property, const QString& detail = {}) {
    if (!holds) Fail(property, detail);
}

}  // namespace velkor::fuzz
