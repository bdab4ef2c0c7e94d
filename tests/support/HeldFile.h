#pragma once
// A file whose bytes arrive only when the test lets them: a named pipe at the
// path. Work that reads it waits in the open until the test has done its
// part (pressed Cancel, say), as it would on a slow network share.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace velkor::test {

class THeldFile {
  public:
    THeldFile(const QString& path, QByteArray bytes);
    // Whatever a reader still waits for ends with the file.
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    // Until a reader has opened the file.
    ::testing::AssertionResult Reached();
    // Hands the reader the bytes and the end of the file.
    void Release();

  private:
    QByteArray path_;
    QByteArray bytes_;
    int writer_ = -1;
};

}  // namespace velkor::test
