#pragma once
// The folder each kind of file dialog opens in: where the user last opened or
// saved a file of that kind, kept in the settings file's [Folders] section.
// A folder that is gone (an unplugged stick, a renamed share) is passed over
// for the folder the dialogs used before anything was remembered.

#include <QString>
#include <memory>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "mainwin/SettingsFile.h"

namespace velkor {

enum class FileKind { Project, Record, Export, Workbook, Report };

class TDialogFolders {
  public:
    // The folders of the settings file read at start, which outlives the object.
    explicit TDialogFolders(TSettingsFile& settings);
    // The same, reading the file at settingsPath for this object alone.
    explicit TDialogFolders(const QString& settingsPath);

    // The remembered folder while it exists, else the fallback.
    QString StartFolder(FileKind kind) const;
    // A save dialog's suggestion: the file name in the start folder (a name
    // that carries its own folder is kept as it is).
    QString SuggestedPath(FileKind kind, const QString& fileName) const;
    // Remembers the folder of a file the user chose; written at once.
    TFailure Remember(FileKind kind, const QString& chosenFile, const TSaveFault& fault = {});

    // The current folder, as the dialogs opened before; the documents folder
    // when the current one is gone.
    static QString FallbackFolder();

  private:
    std::shared_ptr<TSettingsFile> own_;
    TSettingsFile& settings_;
};

}  // namespace velkor
