/*
 * Compares files by what stat reports for their paths, and by name only where that gives no
 * answer.
 */
#include "fileio/FileIdentity.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace velkor {

namespace {

// The file's device and inode, following links; nothing when it is not there.
std::optional<std::pair<dev_t, ino_t>> IdentityOf(const QString& path) {
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const auto first = IdentityOf(a);
    const auto second = IdentityOf(b);
    if (first && second) return *first == *second;
    // Reached when at least one path has no identity, such as an output not yet written:
    // "x/../a.txt" and "a.txt" still match.
    return CleanAbsolute(a) == CleanAbsolute(b);
}

QString InputOverwrittenBy(const QString& output, const QStringList& inputs) {
    const auto written = IdentityOf(output);
    // An output that does not exist yet can replace nothing. Past this point written has a value,
    // so a missing input never equals it.
    if (!written) return {};
    for (const QString& input : inputs)
        if (IdentityOf(input) == written) return input;
    return {};
}

}  // namespace velkor
