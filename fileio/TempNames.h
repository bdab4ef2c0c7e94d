#pragma once
// The programs' temporaries carry names a later run knows as its own, so that
// what a killed run left behind (a save's temporary beside its file, a
// workbook being built, a spreadsheet program's profile) is removed at the
// next start or the next save, once it is stale: older than an hour and no
// longer in use.

#include <QString>
#include <QStringList>
#include <chrono>

namespace velkor {

// Folder prefixes in the temporary folder: a workbook export being built,
// and a .xls conversion's folder with the spreadsheet program's profile.
inline constexpr char XlsxTempPrefix[] = "velkor-xlsx-";
inline constexpr char XlsTempPrefix[] = "velkor-xls-";
// Between a saved file's name and the random letters of its temporary.
inline constexpr char SaveTempMarker[] = ".velkor-save-";

inline constexpr std::chrono::seconds StaleAge = std::chrono::hours(1);

// A template for QTemporaryDir/QTemporaryFile in the temporary folder:
// QDir::tempPath()/prefix + "XXXXXX".
QString TempFolderTemplate(const char* prefix);

// The name patterns (wildcards) of the temporaries the programs leave in the
// temporary folder.
QStringList ProgramTempPatterns();

// Removes the entries of folder, files or folders, whose names match one of
// the patterns, that belong to this user, were last changed more than maxAge
// ago (for a folder: nothing inside either) and are not in use (a file still
// locked by its writer). Links are removed, never followed. Returns how many
// entries were removed.
int RemoveStaleTemporaries(const QString& folder, const QStringList& patterns,
                           std::chrono::seconds maxAge = StaleAge);

// At start: the stale temporaries of ProgramTempPatterns in the temporary folder.
int RemoveStaleProgramTemporaries();

}  // namespace velkor
