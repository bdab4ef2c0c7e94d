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

QString Canonical(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// An entry made from a path the user gave: absolute and cleaned (".." and
// double slashes go), links kept as the user named them.
QString Entry(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

bool SameFile(const QString& a, const QString& b) { return Canonical(a) == Canonical(b); }

QString RecentFileGoneText(const QString& path) {
    return TranslateFormat("%s no longer exists and was removed from the recent files", path);
}

TRecentFiles::TRecentFiles(QString settingsPath) : settingsPath_(std::move(settingsPath)) {
    for (const RecentKind kind : {RecentKind::Project, RecentKind::Record}) {
        QStringList& list = lists_[Index(kind)];
        // A hand-edited file may name one file twice: the first one counts.
        for (const QString& path :
             ReadIniPathList(settingsPath_, Section, PrefixOf(kind), Capacity))
            if (std::none_of(list.cbegin(), list.cend(),
                             [&](const QString& kept) { return SameFile(kept, path); }))
                list.append(path);
    }
}

TFailure TRecentFiles::Add(RecentKind kind, const QString& path, const TSaveFault& fault) {
    QStringList& list = lists_[Index(kind)];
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
        if (QFileInfo(kept).isFile()) return false;
        gone.append(kept);
        return true;
    });
    if (!gone.isEmpty()) {
        const TFailure saved = Save(kind, {});
        if (error) *error = saved;
    }
    return gone;
}

TFailure TRecentFiles::Save(RecentKind kind, const TSaveFault& fault) {
    return WriteIniValues(
        settingsPath_,
        IniPathListValues(lists_[Index(kind)], settingsPath_, Section, PrefixOf(kind), Capacity),
        fault);
}

}  // namespace velkor
