#include "mainwin/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "lang/IniText.h"
#include "mainwin/IniPaths.h"

namespace velkor {

namespace {

constexpr char Section[] = "Folders";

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

TDialogFolders::TDialogFolders(QString settingsPath) : settingsPath_(std::move(settingsPath)) {}

QString TDialogFolders::FallbackFolder() {
    QString current = QDir::currentPath();
    if (QFileInfo(current).isDir()) return current;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString TDialogFolders::StartFolder(FileKind kind) const {
    // Read each time: another window may have remembered a folder since.
    const QString folder = PathOfIniValue(TIniTexts(settingsPath_).Text(Section, KeyOf(kind), {}));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : FallbackFolder();
}

QString TDialogFolders::SuggestedPath(FileKind kind, const QString& fileName) const {
    if (fileName.contains(u'/')) return fileName;
    return QDir(StartFolder(kind)).filePath(fileName);
}

TFailure TDialogFolders::Remember(FileKind kind, const QString& chosenFile,
                                  const TSaveFault& fault) {
    const QString folder = QDir::cleanPath(QFileInfo(chosenFile).absolutePath());
    return WriteIniValues(settingsPath_,
                          {{Section, KeyOf(kind), IniPathValue(folder, settingsPath_)}}, fault);
}

}  // namespace velkor
