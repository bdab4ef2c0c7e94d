/*
 * Works out where a program keeps its settings and cache and finds its language files, starting
 * from the path of the program file. AppFoldersFor decides between the two layouts and builds the
 * paths without creating anything; the other two functions build on it. Only AppFolders creates
 * folders, and only for an installed program.
 */
#include "fileio/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velkor {

namespace {

constexpr char ProgramFolderLanguage[] = "language";
constexpr char PrefixLanguage[] = "../share/velkor/language";

// $name if set and absolute (relative values are ignored, as XDG says), else
// HOME with fallback appended.
QString XdgFolder(const QProcessEnvironment& environment, const char* name, const char* fallback) {
    const QString value = environment.value(name);
    // Cleaning drops a trailing slash, so that the caller can append "/velkor" to the result.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    QString home = environment.value("HOME");
    if (home.isEmpty()) home = QDir::homePath();
    return QDir::cleanPath(home + '/' + fallback);
}

bool IsPrefixBin(const QDir& bin) {
    return !bin.exists(ProgramFolderLanguage) && QFileInfo(bin.filePath(PrefixLanguage)).isDir();
}

}  // namespace

TAppFolders AppFoldersFor(const QString& programFile, const QProcessEnvironment& environment) {
    const QFileInfo program(programFile);
    const QDir bin(program.absolutePath());
    // Only the last suffix is dropped: "velkor.bin" gives "velkor.ini", while "velkor.a.bin" gives
    // "velkor.a.ini".
    const QString settingsName = program.completeBaseName() + ".ini";
    TAppFolders folders;
    folders.Installed = !QFileInfo(bin.path()).isWritable() || IsPrefixBin(bin);
    if (!folders.Installed) {
        folders.SettingsFile = bin.filePath(settingsName);
        folders.CacheFolder = QStringLiteral(".");
        folders.LanguageFolder = bin.filePath(ProgramFolderLanguage) + '/';
        return folders;
    }
    const QString velkor = QStringLiteral("/velkor");
    folders.SettingsFile =
        XdgFolder(environment, "XDG_CONFIG_HOME", ".config") + velkor + '/' + settingsName;
    folders.CacheFolder = XdgFolder(environment, "XDG_DATA_HOME", ".local/share") + velkor;
    // From /usr/bin this gives /usr/share/velkor/language/. The slash is added last because
    // cleanPath would remove it.
    folders.LanguageFolder = QDir::cleanPath(bin.filePath(PrefixLanguage)) + '/';
    return folders;
}

QString DeskSettingsFileFor(const QString& programFile, const QProcessEnvironment& environment) {
    // Only the folder of programFile matters here; its own name is replaced, and velkordesk need
    // not exist there.
    const QString desk =
        QFileInfo(programFile).absoluteDir().filePath(QStringLiteral("velkordesk"));
    return AppFoldersFor(desk, environment).SettingsFile;
}

TAppFolders AppFolders() {
    TAppFolders folders = AppFoldersFor(QCoreApplication::applicationFilePath());
    if (folders.Installed) {
        QDir().mkpath(QFileInfo(folders.SettingsFile).absolutePath());
        QDir().mkpath(folders.CacheFolder);
    }
    return folders;
}

}  // namespace velkor
