/*
 * Keeps the project record together with the flags that tell where it belongs and whether it has
 * unsaved changes. The transitions set these flags after the matching operation has filled or
 * stored the record; WindowTitle and CanSave are derived from them.
 */
#include "project/ProjectDocument.h"

#include <QFileInfo>

namespace velkor {

TProjectDocument::TProjectDocument() : project_(std::make_unique<TProject>()) {
    // ResetProject leaves the branch entries alone, so they get their defaults here, once for the
    // whole table.
    for (int i = 0; i < MaxBranches; ++i) InitBranch(*project_, i);
    ResetProject();
}

void TProjectDocument::ResetProject() {
    // Qualified because the member of the same name hides the free function.
    velkor::ResetProject(*project_);
    DocumentName.clear();
    Untitled = true;
    Modified = false;
    DeviceBound = false;
    HasFile = false;
    CurrentBranch = 0;
}

void TProjectDocument::OpenedFile(const QString& path) {
    DocumentName = path;
    Untitled = false;
    Modified = false;
    DeviceBound = false;
    HasFile = true;
    CurrentBranch = 0;
}

// Unlike OpenedFile, this keeps CurrentBranch and DeviceBound, since the project in memory is
// still the same one.
void TProjectDocument::SavedAs(const QString& path) {
    DocumentName = path;
    Untitled = false;
    Modified = false;
    HasFile = true;
}

void TProjectDocument::Changed() { Modified = true; }

void TProjectDocument::ReadFromDevice(const TDeviceTextCodec& codec) {
    // The name is built from the record, so the project must already hold the data read from the
    // instrument.
    DocumentName = DeviceDocumentName(codec);
    Untitled = false;
    Modified = false;
    DeviceBound = true;
    HasFile = false;
    CurrentBranch = 0;
    SetLocked(*project_, false);
}

void TProjectDocument::SavedToDevice(const TDeviceTextCodec& codec) {
    DocumentName = DeviceDocumentName(codec);
    Modified = false;
    HasFile = false;
}

void TProjectDocument::ImportedFromWorkbook(const QString& workbookPath) {
    // Only the last suffix is replaced: "plan.v2.xlsx" loses 5 characters and becomes
    // "plan.v2.proj"; a path without a suffix just gains ".proj".
    const QString suffix = QFileInfo(workbookPath).suffix();
    DocumentName = (suffix.isEmpty() ? workbookPath : workbookPath.chopped(suffix.size() + 1)) +
                   QStringLiteral(".proj");
    Untitled = false;
    // Together with HasFile this makes CanSave true at once, although the import itself writes no
    // project file.
    Modified = true;
    DeviceBound = false;
    HasFile = true;
    CurrentBranch = 0;
    SetLocked(*project_, true);
}

void TProjectDocument::ExportedToWorkbook() {
    Untitled = false;
    Modified = true;
    DeviceBound = false;
    HasFile = true;
}

TFailure TProjectDocument::WriteProjectFile(const QString& path, const TDeviceTextCodec& codec) {
    TFailure result = velkor::WriteProjectFile(*project_, path, codec);
    // After a failure the title keeps its "*". The name and HasFile are not touched here; for a
    // new path, SavedAs sets them afterwards.
    if (!result.Failed()) Modified = false;
    return result;
}

QString TProjectDocument::WindowTitle(const QString& translatedNewProject) const {
    const QString title = QStringLiteral("Velkor 10 User Software - ");
    const QString mark = Modified ? QStringLiteral("*") : QString();
    return title + (Untitled ? translatedNewProject : DocumentName) + mark;
}

QString TProjectDocument::DeviceDocumentName(const TDeviceTextCodec& codec) const {
    return QStringLiteral("Velkor 10: ") + ProjectName(*project_, codec);
}

}  // namespace velkor
