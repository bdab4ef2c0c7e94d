#pragma once
// The ".proj" file: the project as a small document with one element per line,
// every value in internal units (l/h, Pa).

#include <QString>

#include "device/DeviceText.h"
#include "fileio/FileError.h"
#include "project/Project.h"
#include "xml/DocumentDamage.h"

namespace velkor {

class CXmlSave;

// What is wrong with a project file that was read but cannot be used: the
// project file domain of TFailure.
using ProjectDamage = TDocumentDamage<FailureDomain::ProjectFile>::Code;

// The damage's English text for the catalog, with "%s" where the argument goes.
const char* ProjectDamageText(ProjectDamage damage);
// The file named as damaged, the damage as the reason.
TFailure ProjectFileFailure(ProjectDamage damage, const QString& path,
                            const QString& argument = {});

// Writes the project through a temporary that replaces the file only when
// everything was written; on failure an existing file stays whole.
TFailure WriteProjectFile(const TProject& project, const QString& path,
                          const TDeviceTextCodec& codec);
TFailure WriteProjectFile(const TProject& project, const QString& path,
                          const TDeviceTextCodec& codec, CXmlSave& writer);

// Replaces the project by the file's content. Elements missing from the file
// keep the values the project had; the stored branch count is not trusted,
// the <Branch> elements are counted (at most MaxBranches). On failure the
// project stays exactly as it was. Failures are of the file domain, or of
// the project file domain for a file that was read but cannot be used.
// branchesInFile, when given, receives the number of <Branch> elements of
// the file, those beyond MaxBranches too.
TFailure ReadProjectFile(TProject& project, const QString& path, const TDeviceTextCodec& codec,
                         int* branchesInFile = nullptr);

}  // namespace velkor
