#pragma once
// File > Recent projects and Recent records: the last files of each kind the
// user opened or saved, most recent first, kept in the settings file's
// [Recent] section (Project1..Project8, Record1..Record8). Every change is
// written at once, so a program that ends without closing keeps the list.
// Two names of one file (a link, "..", a second slash) are one entry.

#include <QString>
#include <QStringList>
#include <array>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"

namespace velkor {

enum class RecentKind { Project, Record };

class TRecentFiles {
  public:
    static constexpr int Capacity = 8;

    // Reads the lists from the settings file; a missing file gives empty lists.
    explicit TRecentFiles(QString settingsPath);

    // Absolute paths as they were added, most recent first.
    const QStringList& Files(RecentKind kind) const { return lists_[Index(kind)]; }

    // Puts the file first (its older entry goes) and keeps the first eight.
    TFailure Add(RecentKind kind, const QString& path, const TSaveFault& fault = {});
    TFailure Remove(RecentKind kind, const QString& path, const TSaveFault& fault = {});
    // Removes the entries whose files are gone and returns their paths, so
    // that the caller can say so; writes only when one went.
    QStringList DropMissing(RecentKind kind, TFailure* error = nullptr);

  private:
    QString settingsPath_;
    std::array<QStringList, 2> lists_;

    static int Index(RecentKind kind) { return kind == RecentKind::Project ? 0 : 1; }
    TFailure Save(RecentKind kind, const TSaveFault& fault);
};

// Whether two paths name the same file: their canonical paths when both
// exist, else their cleaned absolute paths.
bool SameFile(const QString& a, const QString& b);

// The status-bar note for an entry whose file is gone (translated).
QString RecentFileGoneText(const QString& path);

}  // namespace velkor
