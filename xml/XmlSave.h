#pragma once
// Element writer for the program's documents (project and record files):
// UTF-16LE with byte-order mark, one element or tag per line, tab indentation,
// LF line ends, texts written as given (nothing is escaped) except control
// characters, which would end a value early and become "?".
//
// The file is written through TSafeSave and replaces the target only when
// Close() succeeds, so a failed save leaves the previous document whole.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"

namespace velkor {

class CXmlSave {
  public:
    // The fault makes the disk fail, for tests.
    explicit CXmlSave(const TSaveFault& fault = {});
    ~CXmlSave();
    CXmlSave(const CXmlSave&) = delete;
    CXmlSave& operator=(const CXmlSave&) = delete;

    // Current nesting depth: the number of tabs in front of the next line.
    std::int32_t Depth = 0;

    // Starts a new document for the path; false when it cannot be created.
    bool Open(const QString& path);
    void WriteHeader();
    void OpenElement(QStringView name);
    void CloseElement(QStringView name);
    void WriteString(QStringView name, QStringView text);
    void WriteInt(QStringView name, std::int32_t value);
    void WriteShort(QStringView name, std::int16_t value);
    void WriteDouble(QStringView name, double value);
    // Replaces the target with what was written. False, leaving the target as
    // it was, when anything failed since Open.
    bool Close();
    // Drops what was written; the target stays as it was.
    void Cancel();

    bool IsOpen() const { return file_ != nullptr; }
    // Why Open or Close failed.
    const TFailure& Error() const { return error_; }
    // The same in English, one line; never to be translated.
    QString ErrorString() const { return TerminalMessage(error_); }

  private:
    TSaveFault fault_;
    std::unique_ptr<TSafeSave> file_;
    QByteArray buffer_;
    TFailure error_;

    void Indent();
    void Append(QStringView text);
    void AppendAscii(const char* text, std::size_t size);
    void WriteValue(QStringView name, const char* text, std::size_t size);
    void Flush();
};

}  // namespace velkor
