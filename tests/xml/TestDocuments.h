#pragma once
// Whole test documents as UTF-16LE bytes, and the default locale for a scope.

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <filesystem>

#include "xml/XmlSave.h"

namespace velkor::test {

// The first line of every document, written out here rather than taken from
// the writer, so that a change to the writer shows in the tests.
inline const QString Declaration =
    QStringLiteral("<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n");

inline QByteArray ReadBytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

inline QByteArray Utf16Bytes(const QString& text, bool withBom = true) {
    QByteArray bytes;
    if (withBom) bytes.append("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// The text of a written document, without its byte-order mark.
inline QString DocumentText(const QByteArray& bytes) {
    const QByteArray body = bytes.mid(2);
    return QString(reinterpret_cast<const QChar*>(body.constData()), body.size() / 2);
}

inline QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Switches the default locale (the one number input and display follow) for
// the lifetime of the object.
class DefaultLocale {
  public:
    explicit DefaultLocale(QLocale::Language language) : previous_(QLocale()) {
        QLocale::setDefault(QLocale(language));
    }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

  private:
    QLocale previous_;
};

// A writer whose disk refuses every write once the budget of bytes is spent,
// as a full disk does.
class FailingSave : public CXmlSave {
  public:
    explicit FailingSave(qint64 budget) : CXmlSave(TSaveFault{budget}) {}
};

}  // namespace velkor::test
