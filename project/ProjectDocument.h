#pragma once
// The project in memory together with its document state: under which name it
// is known, whether it changed and where it belongs. The transitions below are
// the only way the commands change that state.

#include <QString>
#include <memory>

#include "device/DeviceText.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

namespace velkor {

class TProjectDocument {
  public:
    TProjectDocument();
    TProjectDocument(const TProjectDocument&) = delete;
    TProjectDocument& operator=(const TProjectDocument&) = delete;

    TProject& Project() { return *project_; }
    const TProject& Project() const { return *project_; }

    // The file path; "Velkor 10: " and the project name for the instrument's
    // project; empty for a new project.
    QString DocumentName;
    bool Untitled = true;
    bool Modified = false;
    bool DeviceBound = false;
    bool HasFile = false;
    // Index of the branch shown on the branch page; 0 on the project page.
    int CurrentBranch = 0;

    // New: empties the project (see velkor::ResetProject) and unties it.
    void ResetProject();
    // After ReadProjectFile succeeded for the path.
    void OpenedFile(const QString& path);
    // After WriteProjectFile succeeded for the path chosen in Save as.
    void SavedAs(const QString& path);
    // A confirmed page, an added, deleted or moved branch.
    void Changed();
    // After the project was read from the instrument; unlocks it.
    void ReadFromDevice(const TDeviceTextCodec& codec);
    void SavedToDevice(const TDeviceTextCodec& codec);
    // After the workbook import filled the project; locks it.
    void ImportedFromWorkbook(const QString& workbookPath);
    void ExportedToWorkbook();

    // Writes the project file; clears Modified only on success.
    TFailure WriteProjectFile(const QString& path, const TDeviceTextCodec& codec);

    // "Velkor 10 User Software - " and the translated "New project" or the
    // document name with "*" while modified.
    QString WindowTitle(const QString& translatedNewProject) const;
    bool CanSave() const { return Modified && HasFile; }

  private:
    std::unique_ptr<TProject> project_;

    QString DeviceDocumentName(const TDeviceTextCodec& codec) const;
};

}  // namespace velkor
