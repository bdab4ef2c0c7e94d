/*
 * Looks up and stores one folder per kind of file under a key of its own in the settings. Remember
 * writes the folder with IniPathValue, and StartFolder reads it back with PathOfIniValue, so the
 * two must stay a pair. A remembered folder counts only while it is still a directory.
 */
#include "mainwin/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "lang/IniText.h"
#include "mainwin/IniPaths.h"

namespace velkor {

namespace {

constexpr char Section[] = "Folders";

// These keys stand in users' settings files: with one renamed, the folder stored under the old
// name is no longer found.
const char* KeyOf(FileKind kind) {
    switch (kind) {
        case FileKind::Project:
            return "Projects";
        case FileKind::Record:
            return "Records";
        case FileKind::Export:
            return "Exports";
        case FileKind::Workbook:
            return "Workbooks";
        case FileKind::Report:
            return "Reports";
    }
    return "Projects";
}

}  // namespace

TDialogFolders::TDialogFolders(TSettingsFile& settings) : settings_(settings) {}

// settings_ refers to the object own_ holds, so own_ must stay declared before it; the other
// constructor leaves own_ null.
TDialogFolders::TDialogFolders(const QString& settingsPath)
    : own_(std::make_shared<TSettingsFile>(settingsPath)), settings_(*own_) {}

QString TDialogFolders::FallbackFolder() {
    QString current = QDir::currentPath();
    if (QFileInfo(current).isDir()) return current;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString TDialogFolders::StartFolder(FileKind kind) const {
    // The settings file's current values: another window may have remembered a folder since.
    const QString folder = PathOfIniValue(settings_.Texts().Text(Section, KeyOf(kind), {}));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : FallbackFolder();
}

QString TDialogFolders::SuggestedPath(FileKind kind, const QString& fileName) const {
    // "x.proj" gets the start folder in front; "/data/x.proj" stays.
    if (fileName.contains(u'/')) return fileName;
    return QDir(StartFolder(kind)).filePath(fileName);
}

TFailure TDialogFolders::Remember(FileKind kind, const QString& chosenFile,
                                  const TSaveFault& fault) {
    const QString folder = QDir::cleanPath(QFileInfo(chosenFile).absolutePath());
    return settings_.Write({{Section, KeyOf(kind), IniPathValue(folder, settings_.Encoding())}},
                           fault);
}

}  // namespace velkor
