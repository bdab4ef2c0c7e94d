#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "IniText.h"
#include "Units.h"

namespace velkor {

namespace {

int ReadInt(const TIniTexts& ini, const char* section, const char* key, int fallback) {
    bool ok = false;
    const int value = ini.Text(section, key, QString()).toInt(&ok);
    return ok ? value : fallback;
}

TWorkbookSettings ReadWorkbook(const TIniTexts& ini) {
    TWorkbookSettings xls;
    xls.FirstLine = ReadInt(ini, "XLS", "first_line", xls.FirstLine);
    xls.ImportName1 = ReadInt(ini, "XLS", "col_name1", xls.ImportName1);
    xls.ImportName2 = ReadInt(ini, "XLS", "col_name2", xls.ImportName2);
    xls.ImportName3 = ReadInt(ini, "XLS", "col_name3", xls.ImportName3);
    xls.ImportValve = ReadInt(ini, "XLS", "col_valve", xls.ImportValve);
    xls.ImportRequestedFlow = ReadInt(ini, "XLS", "col_req_flow", xls.ImportRequestedFlow);
    xls.ImportDimension = ReadInt(ini, "XLS", "col_dimension", xls.ImportDimension);
    // The export shares the import's keys; only their defaults differ.
    xls.ExportValve = ReadInt(ini, "XLS", "col_valve", xls.ExportValve);
    xls.ExportFinalFlow = ReadInt(ini, "XLS", "col_req_flow", xls.ExportFinalFlow);
    xls.ExportFinalPresetting = ReadInt(ini, "XLS", "col_init_preset", xls.ExportFinalPresetting);
    // Read as written: a password may hold commas, ";" or backslashes.
    xls.SheetPassword = ini.Text("XLS", "sheet_password", xls.SheetPassword);
    return xls;
}

}  // namespace

QString DefaultSettingsPath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + '/' + program.completeBaseName() + ".ini";
}

TSettings LoadSettings(const QString& path) {
    const TIniTexts ini(path);
    TSettings settings;
    settings.FlowUnit =
        std::clamp(ReadInt(ini, "Units", "Flow", settings.FlowUnit), 0, FlowUnitCount - 1);
    settings.PressureUnit = std::clamp(ReadInt(ini, "Units", "Pressure", settings.PressureUnit), 0,
                                       PressureUnitCount - 1);
    settings.Language = ReadInt(ini, "Options", "Language", settings.Language);
    TPageMargins& m = settings.Margins;
    m.Left = ReadInt(ini, "Print", "Left", m.Left);
    m.Right = ReadInt(ini, "Print", "Right", m.Right);
    m.Top = ReadInt(ini, "Print", "Top", m.Top);
    m.Bottom = ReadInt(ini, "Print", "Bottom", m.Bottom);
    settings.Workbook = ReadWorkbook(ini);
    return settings;
}

TFileError SaveSettings(const TSettings& settings, const QString& path, const TSaveFault& fault) {
    // Written line by line: whatever else the user put into the file, and how,
    // stays as it was.
    const auto number = [](int value) { return QString::number(value); };
    return WriteIniValues(path,
                          {{"Units", "Flow", number(settings.FlowUnit)},
                           {"Units", "Pressure", number(settings.PressureUnit)},
                           {"Options", "Language", number(settings.Language)},
                           {"Print", "Left", number(settings.Margins.Left)},
                           {"Print", "Right", number(settings.Margins.Right)},
                           {"Print", "Top", number(settings.Margins.Top)},
                           {"Print", "Bottom", number(settings.Margins.Bottom)}},
                          fault);
}

}  // namespace velkor
