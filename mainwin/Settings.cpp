#include "mainwin/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "fileio/AppFolders.h"
#include "lang/IniText.h"
#include "units/Units.h"

namespace velkor {

namespace {

constexpr char CommissioningSection[] = "Commissioning";

// Percentages as C numbers, whatever the locale: the file travels between desks.
std::optional<double> ReadPercent(const TIniTexts& ini, const char* key) {
    bool ok = false;
    const double value = ini.Text(CommissioningSection, key, {}).trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

TCommissioningSettings ReadCommissioning(const TIniTexts& ini) {
    TCommissioningSettings settings;
    const TToleranceBand band{ReadPercent(ini, "BandLower").value_or(settings.Band.LowerPercent),
                              ReadPercent(ini, "BandUpper").value_or(settings.Band.UpperPercent)};
    if (IsValidBand(band)) settings.Band = band;
    settings.Engineer = ini.Text(CommissioningSection, "Engineer", {});
    settings.Company = ini.Text(CommissioningSection, "Company", {});
    settings.Client = ini.Text(CommissioningSection, "Client", {});
    settings.Site = ini.Text(CommissioningSection, "Site", {});
    return settings;
}

// A key goes into the file once it differs from its default; one the file
// holds is kept current, so that going back to the default is written too.
QList<TIniValue> CommissioningValues(const TCommissioningSettings& settings, const TIniTexts& ini) {
    const TCommissioningSettings defaults;
    // The shortest text that reads back as the same number: a band set by
    // hand near an edge (-99.9999999999999) stays as it was.
    const auto percent = [](double value) {
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    };
    const struct {
        const char* Key;
        QString Value, Default;
    } keys[] = {
        {"BandLower", percent(settings.Band.LowerPercent), percent(defaults.Band.LowerPercent)},
        {"BandUpper", percent(settings.Band.UpperPercent), percent(defaults.Band.UpperPercent)},
        {"Engineer", settings.Engineer, defaults.Engineer},
        {"Company", settings.Company, defaults.Company},
        {"Client", settings.Client, defaults.Client},
        {"Site", settings.Site, defaults.Site}};
    QList<TIniValue> values;
    const QString absent = QStringLiteral("\n");  // no value the file can hold
    for (const auto& key : keys)
        if (key.Value != key.Default || ini.Text(CommissioningSection, key.Key, absent) != absent)
            values.append({CommissioningSection, key.Key, key.Value});
    return values;
}

}  // namespace

QString DefaultSettingsPath() {
    return AppFoldersFor(QCoreApplication::applicationFilePath()).SettingsFile;
}

TSettings LoadSettings(const QString& path) { return LoadSettings(TSettingsFile(path)); }

TSettings LoadSettings(const TSettingsFile& file) {
    const TIniTexts& ini = file.Texts();
    TSettings settings;
    const TUnits units = ReadUnits(ini, {settings.FlowUnit, settings.PressureUnit});
    settings.FlowUnit = units.FlowUnit;
    settings.PressureUnit = units.PressureUnit;
    settings.Language = ini.Int("Options", "Language", settings.Language);
    settings.Margins = ReadPageMargins(ini);
    settings.Workbook = ReadWorkbookSettings(ini);
    settings.Windows = {ini.Text("Windows", "Main", {}), ini.Text("Windows", "Records", {}),
                        ini.Text("Windows", "Preview", {})};
    settings.Commissioning = ReadCommissioning(ini);
    return settings;
}

TFailure SaveSettings(const TSettings& settings, const QString& path, const TSaveFault& fault) {
    TSettingsFile file(path);
    return SaveSettings(settings, file, fault);
}

TFailure SaveSettings(const TSettings& settings, TSettingsFile& file, const TSaveFault& fault) {
    // Written line by line: whatever else the user put into the file, and how,
    // stays as it was.
    const auto number = [](int value) { return QString::number(value); };
    QList<TIniValue> values{{"Units", "Flow", number(settings.FlowUnit)},
                            {"Units", "Pressure", number(settings.PressureUnit)},
                            {"Options", "Language", number(settings.Language)}};
    values << PageMarginValues(settings.Margins);
    const TWindowGeometries& windows = settings.Windows;
    for (const auto& [key, geometry] :
         {std::pair{"Main", windows.Main}, std::pair{"Records", windows.Records},
          std::pair{"Preview", windows.Preview}})
        if (!geometry.isEmpty()) values.append({"Windows", key, geometry});
    values << CommissioningValues(settings.Commissioning, file.Texts());
    return file.Write(values, fault);
}

}  // namespace velkor
