#pragma once
// The zip package of an .xlsx or .xlsm workbook, held in memory. Parts are
// read with a limit on their unpacked size, so that a zip bomb ends in an
// error instead of filling the memory. Saving replaces only the given parts;
// every other entry is copied as it was stored, without being unpacked.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct zip;

namespace velkor {

class TZipPackage {
  public:
    enum class PartRead { Ok, Missing, TooLarge, Damaged };

    TZipPackage() = default;
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    // False, with the reason in detail, when the bytes are no zip archive.
    bool Open(const QByteArray& bytes, QString& detail);
    bool Contains(const QString& name) const;
    // The names of the entries in the order of the archive.
    QStringList PartNames() const;
    // The entry's bytes as stored, packed; empty when there is no such entry.
    QByteArray StoredPart(const QString& name) const;
    // The unpacked part; TooLarge as soon as it outgrows limit bytes.
    PartRead ReadPart(const QString& name, qint64 limit, QByteArray& part, QString& detail) const;
    // The whole package with the named parts replaced (a null QByteArray
    // removes the part). Empty, with the reason in detail, when it could not
    // be made.
    QByteArray Rewritten(const std::vector<std::pair<QString, QByteArray>>& parts,
                         QString& detail) const;

  private:
    QByteArray bytes_;
    zip* archive_ = nullptr;

    long long Locate(zip* archive, const QString& name) const;
};

}  // namespace velkor
