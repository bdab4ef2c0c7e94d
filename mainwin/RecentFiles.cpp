/*
 * Keeps two path lists, one for projects and one for records, newest first, in step with the
 * settings file. The constructors fill both lists from the file's texts, and from then on the
 * lists in memory are what callers see. Add, Remove and DropMissing each change one list and pass
 * it whole to Save, so a failed write leaves the list changed in memory and is only reported to
 * the caller.
 */
#include "mainwin/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "lang/IniText.h"
#include "lang/Lang.h"
#include "mainwin/IniPaths.h"

namespace velkor {

namespace {

constexpr char Section[] = "Recent";

const char* PrefixOf(RecentKind kind) { return kind == RecentKind::Project ? "Project" : "Record"; }

// An entry made from a path the user gave: absolute and cleaned (".." and
// double slashes go), links kept as the user named them.
QString Entry(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QString RecentFileGoneText(const QString& path) {
    return TranslateFormat("%s no longer exists and was removed from the recent files", path);
}

// Existence is tested first, so a folder or device under that name gets the second text, not the
// one for a file that is gone.
QString RecentEntryProblem(RecentKind kind, const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists()) return RecentFileGoneText(shown);
    if (info.isFile()) return {};
    return TranslateFormat(kind == RecentKind::Project
                               ? "%s is not a project file and was removed from the recent files"
                               : "%s is not a record file and was removed from the recent files",
                           shown);
}

// settings_ refers to what own_ holds, so own_ must stay declared before settings_ in the class:
// members are initialised in declaration order.
TRecentFiles::TRecentFiles(const QString& settingsPath)
    : own_(std::make_unique<TSettingsFile>(settingsPath)), settings_(*own_) {
    ReadLists();
}

TRecentFiles::TRecentFiles(TSettingsFile& settings) : settings_(settings) { ReadLists(); }

void TRecentFiles::ReadLists() {
    for (const RecentKind kind : {RecentKind::Project, RecentKind::Record}) {
        QStringList& list = lists_[Index(kind)];
        // A hand-edited file may name one file twice: the first one counts.
        for (const QString& path :
             ReadIniPathList(settings_.Texts(), Section, PrefixOf(kind), Capacity))
            if (std::none_of(list.cbegin(), list.cend(),
                             [&](const QString& kept) { return SameFile(kept, path); }))
                list.append(path);
    }
}

TFailure TRecentFiles::Add(RecentKind kind, const QString& path, const TSaveFault& fault) {
    QStringList& list = lists_[Index(kind)];
    // Dropping the old entry before the new one goes in front makes a reopened file move up: a, b,
    // c becomes c, a, b. The name given last replaces the older name of the same file.
    list.removeIf([&](const QString& kept) { return SameFile(kept, path); });
    list.prepend(Entry(path));
    while (list.size() > Capacity) list.removeLast();
    return Save(kind, fault);
}

TFailure TRecentFiles::Remove(RecentKind kind, const QString& path, const TSaveFault& fault) {
    if (lists_[Index(kind)].removeIf([&](const QString& kept) { return SameFile(kept, path); }) ==
        0)
        return {};
    return Save(kind, fault);
}

QStringList TRecentFiles::DropMissing(RecentKind kind, TFailure* error) {
    QStringList gone;
    lists_[Index(kind)].removeIf([&](const QString& kept) {
        // A folder or a link whose target is gone fails this test too, so its entry goes as well.
        if (QFileInfo(kept).isFile()) return false;
        gone.append(kept);
        return true;
    });
    if (!gone.isEmpty()) {
        const TFailure saved = Save(kind, {});
        // Set only when an entry was dropped; otherwise the caller's value stays as it was.
        if (error) *error = saved;
    }
    return gone;
}

TFailure TRecentFiles::Save(RecentKind kind, const TSaveFault& fault) {
    return settings_.Write(IniPathListValues(lists_[Index(kind)], settings_.Encoding(), Section,
                                             PrefixOf(kind), Capacity),
                           fault);
}

}  // namespace velkor
