#pragma once
// Where a program keeps its settings and its valve cache, and where it finds
// its language folder. A program run from its own folder (a build or an
// unpacked folder it may write to) keeps everything beside itself: settings
// next to the program file, the language folder in "language" there, the
// valve cache in the current folder. An installed program cannot write
// beside itself: its settings go to $XDG_CONFIG_HOME/velkor, its cache to
// $XDG_DATA_HOME/velkor, and the language folder is the prefix's
// share/velkor/language, found from the program's own place so that a moved
// prefix still works.

#include <QProcessEnvironment>
#include <QString>

namespace velkor {

struct TAppFolders {
    bool Installed = false;
    QString SettingsFile;    // the program's name with ".ini"
    QString CacheFolder;     // where the valve cache files live
    QString LanguageFolder;  // ends with '/'
};

// The folders of the program file at programFile (an absolute path). It
// counts as installed when its folder cannot be written, or when that folder
// is the bin folder of a prefix holding share/velkor/language (and no
// language folder of its own): a program run by root under /usr still keeps
// its settings in root's home. XDG_CONFIG_HOME and XDG_DATA_HOME come from
// environment, falling back to HOME's .config and .local/share.
TAppFolders AppFoldersFor(const QString& programFile, const QProcessEnvironment& environment =
                                                          QProcessEnvironment::systemEnvironment());

// Velkordesk's settings file as a program at programFile finds it: beside
// it when run from its own folder, in the user's XDG folder when installed.
// velkor reads its display units there.
QString DeskSettingsFileFor(
    const QString& programFile,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The folders of the running program, with the user's settings and cache
// folders created when installed (a folder that cannot be made shows later,
// when a file cannot be written there).
TAppFolders AppFolders();

}  // namespace velkor
