#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "Units.h"

namespace velkor {

namespace {

int ReadInt(const QSettings& ini, const QString& key, int fallback) {
    bool ok = false;
    const int value = ini.value(key).toInt(&ok);
    return ok ? value : fallback;
}

TWorkbookSettings ReadWorkbook(const QSettings& ini) {
    TWorkbookSettings xls;
    xls.FirstLine = ReadInt(ini, "XLS/first_line", xls.FirstLine);
    xls.ImportName1 = ReadInt(ini, "XLS/col_name1", xls.ImportName1);
    xls.ImportName2 = ReadInt(ini, "XLS/col_name2", xls.ImportName2);
    xls.ImportName3 = ReadInt(ini, "XLS/col_name3", xls.ImportName3);
    xls.ImportValve = ReadInt(ini, "XLS/col_valve", xls.ImportValve);
    xls.ImportRequestedFlow = ReadInt(ini, "XLS/col_req_flow", xls.ImportRequestedFlow);
    xls.ImportDimension = ReadInt(ini, "XLS/col_dimension", xls.ImportDimension);
    // The export shares the import's keys; only their defaults differ.
    xls.ExportValve = ReadInt(ini, "XLS/col_valve", xls.ExportValve);
    xls.ExportFinalFlow = ReadInt(ini, "XLS/col_req_flow", xls.ExportFinalFlow);
    xls.ExportFinalPresetting = ReadInt(ini, "XLS/col_init_preset", xls.ExportFinalPresetting);
    if (ini.contains("XLS/sheet_password"))
        xls.SheetPassword = ini.value("XLS/sheet_password").toString();
    return xls;
}

}  // namespace

QString DefaultSettingsPath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + '/' + program.completeBaseName() + ".ini";
}

TSettings LoadSettings(const QString& path) {
    const QSettings ini(path, QSettings::IniFormat);
    TSettings settings;
    settings.FlowUnit =
        std::clamp(ReadInt(ini, "Units/Flow", settings.FlowUnit), 0, FlowUnitCount - 1);
    settings.PressureUnit =
        std::clamp(ReadInt(ini, "Units/Pressure", settings.PressureUnit), 0, PressureUnitCount - 1);
    settings.Language = ReadInt(ini, "Options/Language", settings.Language);
    TPageMargins& m = settings.Margins;
    m.Left = ReadInt(ini, "Print/Left", m.Left);
    m.Right = ReadInt(ini, "Print/Right", m.Right);
    m.Top = ReadInt(ini, "Print/Top", m.Top);
    m.Bottom = ReadInt(ini, "Print/Bottom", m.Bottom);
    settings.Workbook = ReadWorkbook(ini);
    return settings;
}

bool SaveSettings(const TSettings& settings, const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue("Units/Flow", settings.FlowUnit);
    ini.setValue("Units/Pressure", settings.PressureUnit);
    ini.setValue("Options/Language", settings.Language);
    ini.setValue("Print/Left", settings.Margins.Left);
    ini.setValue("Print/Right", settings.Margins.Right);
    ini.setValue("Print/Top", settings.Margins.Top);
    ini.setValue("Print/Bottom", settings.Margins.Bottom);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace velkor
