#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "AppFolders.h"
#include "IniText.h"
#include "Units.h"

namespace velkor {

QString DefaultSettingsPath() {
    return AppFoldersFor(QCoreApplication::applicationFilePath()).SettingsFile;
}

TSettings LoadSettings(const QString& path) {
    const TIniTexts ini(path);
    TSettings settings;
    settings.FlowUnit =
        std::clamp(ini.Int("Units", "Flow", settings.FlowUnit), 0, FlowUnitCount - 1);
    settings.PressureUnit =
        std::clamp(ini.Int("Units", "Pressure", settings.PressureUnit), 0, PressureUnitCount - 1);
    settings.Language = ini.Int("Options", "Language", settings.Language);
    settings.Margins = ReadPageMargins(ini);
    settings.Workbook = ReadWorkbookSettings(ini);
    settings.Windows = {ini.Text("Windows", "Main", {}), ini.Text("Windows", "Records", {}),
                        ini.Text("Windows", "Preview", {})};
    return settings;
}

TFileError SaveSettings(const TSettings& settings, const QString& path, const TSaveFault& fault) {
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
    return WriteIniValues(path, values, fault);
}

}  // namespace velkor
