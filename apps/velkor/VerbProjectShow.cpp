// velkor project show: a project file as a table or as one JSON object, with
// the values as the branch page shows them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "project/BranchFields.h"
#include "project/Project.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

// The defaults matter only until Show fills in all three; both printers then get the same set, so
// they cannot differ in units.
struct ShowOptions {
    bool Json = false;
    int FlowUnit = DefaultFlowUnit;
    int PressureUnit = DefaultPressureUnit;
};

// Used for the table cells and for the "shown" part of the JSON alike, so the two outputs give the
// same text for a value.
QString Shown(const TBranchField& column, double value, const ShowOptions& options) {
    return ShownBranchValue(column, value, TUnits{options.FlowUnit, options.PressureUnit});
}

// Flow and pressure heads depend on the chosen unit, a presetting has none and keeps its plain
// caption. There is no default case, so that a compiler can warn when a new kind is left out.
QString Caption(const TBranchField& column, const ShowOptions& options) {
    switch (column.Kind) {
        case BranchValueKind::Flow:
            return FlowCaption(column.Caption, options.FlowUnit);
        case BranchValueKind::Pressure:
            return PressureCaption(column.Caption, options.PressureUnit);
        case BranchValueKind::Presetting:
            return column.Caption;
    }
    // Reached only by a value outside the listed kinds, which gets an empty head.
    return {};
}

// JSON has no infinities: a value that is not finite is null.
QJsonValue JsonNumber(double value) {
    // NaN counts as not finite too, so a reader of the JSON has to expect null under any field
    // key.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Each field goes out twice under the same key: at the top level as the number held in the branch,
// and inside "shown" as text in the display units. Only the second follows --flow-unit and
// --pressure-unit, so scripts can rely on the first whatever the desktop settings are.
QJsonObject JsonBranch(const TBranch& branch, const TDeviceTextCodec& codec,
                       const ShowOptions& options) {
    QJsonObject json{{"name", BranchName(branch, codec)},
                     {"valve_index", int(branch.Valve_Index)},
                     {"valve_chksm", int(branch.Valve_Chksm)}};
    QJsonObject shown;
    for (const TBranchField& column : BranchFields) {
        const double value = BranchValue(branch, column);
        json.insert(column.Key, JsonNumber(value));
        shown.insert(column.Key, Shown(column, value, options));
    }
    // Inserted after the loop because insert stores a copy: fields added to shown later would not
    // reach json.
    json.insert("shown", shown);
    return json;
}

void PrintJson(const TProject& project, const TDeviceTextCodec& codec, const ShowOptions& options) {
    QJsonArray branches;
    for (int i = 0; i < BranchCount(project); ++i)
        branches.append(JsonBranch(project.Branches[static_cast<std::size_t>(i)], codec, options));
    // QJsonObject sorts its keys, so the output is alphabetical and not in the order written here.
    // The branches are an array and keep the project's order.
    const QJsonObject json{{"name", ProjectName(project, codec)},
                           {"last_change", LastChange(project, codec)},
                           {"state", int(project.State)},
                           {"branches", branches}};
    // Indented output already ends with a newline, so none is added.
    std::cout << QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

void PrintReadable(const TProject& project, const TDeviceTextCodec& codec,
                   const ShowOptions& options) {
    std::cout << "Project:      " << Printable(ProjectName(project, codec)) << "\n"
              << "Last change:  " << Printable(LastChange(project, codec)) << "\n"
              << "State:        " << project.State << (IsLocked(project) ? " (locked)" : "") << "\n"
              << "Branches:     " << BranchCount(project) << "\n";
    // An empty project ends after the summary, without a table that has heads only.
    if (BranchCount(project) == 0) return;
    std::vector<QStringList> rows;
    // The four fixed heads must match the four cells each row starts with. The rest line up
    // because heads and rows both walk BranchFields in the same order.
    QStringList header{"#", "Name", "Valve", "Checksum"};
    for (const TBranchField& column : BranchFields) header << Caption(column, options);
    rows.push_back(header);
    for (int i = 0; i < BranchCount(project); ++i) {
        const TBranch& branch = project.Branches[static_cast<std::size_t>(i)];
        // Numbered from 1, so the figure can be typed as --branch N in project set and project
        // delete-branch.
        QStringList row{QString::number(i + 1), BranchName(branch, codec),
                        QString::number(branch.Valve_Index), QString::number(branch.Valve_Chksm)};
        for (const TBranchField& column : BranchFields)
            row << Shown(column, BranchValue(branch, column), options);
        rows.push_back(row);
    }
    std::cout << "\n";
    PrintTable(rows, 2);
}

int Show(const Args& given) {
    const Args& args = given;
    ShowOptions options;
    options.Json = TakeFlag(args, "--json");
    const UnitOptions units = TakeUnitOptions(args);
    options.FlowUnit = units.Flow;
    options.PressureUnit = units.Pressure;
    TDeviceTextCodec codec;
    // Set before the file is read, as ReadProjectFile takes the codec; the printers decode the
    // names with the same one.
    codec.DeviceLanguage = static_cast<std::uint16_t>(TakeDeviceLanguageOption(args, 3));
    if (args.size() != 1 || args.front().starts_with("--"))
        UsageError("project show needs one FILE.proj");
    const QString path = QString::fromStdString(args.front());

    // Owns the project that the printers take by reference, so it has to live until they are done.
    TProjectDocument document;
    // Receives the number of branches in the file, which can be more than the project holds.
    // Showing goes on after a warning, where the editing verbs refuse such a file, because nothing
    // is written back here.
    int branches = 0;
    const TFailure read = ReadProjectFile(document.Project(), path, codec, &branches);
    if (read.Failed()) return Fail(TerminalMessage(read));
    WarnAboutBranchesLeftOut(path, branches);
    if (options.Json)
        PrintJson(document.Project(), codec, options);
    else
        PrintReadable(document.Project(), codec, options);
    return 0;
}

// The {"json"} entry has no value name since it is a plain flag, read with TakeFlag; the others
// each take a number.
const VerbRegistration show(
    "project show",
    std::string("project show FILE.proj [--json] [--flow-unit N] [--pressure-unit N]\n"
                "                            [--device-language N]\n"
                "                            print a project file as the branch page shows it\n"
                "                            (units: Velkordesk's, else l/h and kPa)\n") +
        DeviceLanguageHelp,
    {{"json"}, FlowUnitOption, PressureUnitOption, {"device-language", "N"}}, Show);

}  // namespace

}  // namespace velkor::cli
