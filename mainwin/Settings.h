#pragma once
// The user's choices carried from one run to the next: velkordesk.ini beside
// the executable. Read once at start, written when the main window closes.
// The workbook columns and the sheet password are read but never written, so
// whatever the user put into the file stays there.

#include <QString>

#include "fileio/FileError.h"
#include "fileio/SafeSave.h"
#include "mainwin/SettingsFile.h"
#include "output/PrintSettings.h"
#include "project/Commissioning.h"
#include "spreadsheet/WorkbookSettings.h"

namespace velkor {

// Where each window was last (TWindowPlace's text); empty: never shown.
struct TWindowGeometries {
    QString Main, Records, Preview;
};

// The commissioning check's band, who signs the handover report and, when
// given, for whom and where.
struct TCommissioningSettings {
    TToleranceBand Band;
    QString Engineer;
    QString Company;
    QString Client;
    QString Site;
};

struct TSettings {
    int FlowUnit = 1;      // m3/min
    int PressureUnit = 2;  // kPa
    int Language = 0;
    TPageMargins Margins;
    TWorkbookSettings Workbook;
    TWindowGeometries Windows;
    TCommissioningSettings Commissioning;
};

// The program file's path with ".ini" in place of its extension.
QString DefaultSettingsPath();

// Missing file or keys give the defaults; the unit indices are clamped to
// their lists, a band that is no valid band gives the default band,
// everything else is used as read.
TSettings LoadSettings(const TSettingsFile& file);
TSettings LoadSettings(const QString& path);
// Writes the units, the language, the four margins, the windows' geometry and
// the commissioning keys (those the file holds or that differ from their
// defaults); the error is empty
// when the file was written (or already held them). The fault is for tests.
TFailure SaveSettings(const TSettings& settings, TSettingsFile& file, const TSaveFault& fault = {});
TFailure SaveSettings(const TSettings& settings, const QString& path, const TSaveFault& fault = {});

}  // namespace velkor
