#pragma once
// File > Recent projects and Recent records: the last files of each kind the
// user opened or saved, most recent first, kept in the settings file's
// [Recent] section (Project1..Project8, Record1..Record8). Every change is
// written at once, so a program that ends without closing keeps the list.
// Two names of one file (a link, "..", a second slash) are one entry.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "fileio/FileError.h"
#include "fileio/FileIdentity.h"
#include "fileio/SafeSave.h"
#include "mainwin/SettingsFile.h"

namespace velkor {

enum class RecentKind { Project, Record };

class TRecentFiles {
  public:
    static constexpr int Capacity = 8;

    // Takes the lists from the settings file read at start; a missing file
    // gives empty lists. The file outlives the object.
    explicit TRecentFiles(TSettingsFile& settings);
    // The same, reading the file at settingsPath for this object alone.
    explicit TRecentFiles(const QString& settingsPath);

    // Absolute paths as they were added, most recent first.
    const QStringList& Files(RecentKind kind) const { return lists_[Index(kind)]; }

    // Puts the file first (its older entry goes) and keeps the first eight.
    TFailure Add(RecentKind kind, const QString& path, const TSaveFault& fault = {});
    TFailure Remove(RecentKind kind, const QString& path, const TSaveFault& fault = {});
    // Removes the entries whose files are gone and returns their paths, so
    // that the caller can say so; writes only when one went.
    QStringList DropMissing(RecentKind kind, TFailure* error = nullptr);

  private:
    std::unique_ptr<TSettingsFile> own_;
    TSettingsFile& settings_;
    std::array<QStringList, 2> lists_;

    static int Index(RecentKind kind) { return kind == RecentKind::Project ? 0 : 1; }
    void ReadLists();
    TFailure Save(RecentKind kind, const TSaveFault& fault);
};

// The status-bar note for an entry whose file is gone (translated).
QString RecentFileGoneText(const QString& path);
// Why an entry cannot be opened, for the status bar: gone, or no file a
// project or record is read from (a FIFO, a device, a folder); empty when it
// is a regular file. Translated, with the path in native separators.
QString RecentEntryProblem(RecentKind kind, const QString& path);

}  // namespace velkor
