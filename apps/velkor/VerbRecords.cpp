// velkor records list / pull / show: the instrument's measurement records, one
// of them into a ".r780" file, and a record file as the records window shows it.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "units/Units.h"

namespace velkor::cli {

// Outside the unnamed namespace because the project verbs and records export call it too. Each
// unit falls back on its own: giving only --flow-unit leaves the pressure unit at the desktop
// program's. The result holds flow first, then pressure.
UnitOptions TakeUnitOptions(const Args& args) {
    const TUnits desk = DeskUnits();
    const int flow = TakeIntOption(args, "--flow-unit", desk.FlowUnit, 0, FlowUnitCount - 1);
    const int pressure =
        TakeIntOption(args, "--pressure-unit", desk.PressureUnit, 0, PressureUnitCount - 1);
    return {flow, pressure};
}

// Tells the reason itself, so callers only have to return a failure status. Shared by records show
// and records export.
bool ReadRecordFileOrSay(TRecordStore& store, const QString& path) {
    const TFailure read = ReadRecordFile(store, path);
    if (read.Failed()) Fail(TerminalMessage(read));
    return !read.Failed();
}

namespace {

// The instrument's records, read through the session; its messages (no
// records) go to standard error.
struct DeviceRecords {
    TTerminalSession terminal;
    // A reference into terminal, so it must stay declared below it. It shows whatever Read brings
    // in, without being fetched again; before Read there is nothing useful in it.
    const TRecordStore& store = terminal.Session().Records();

    explicit DeviceRecords(int language) : terminal(language) {}
    // True when records were read.
    bool Read() {
        const TResult<RecordReadResult> read = terminal.Run<RecordReadResult>(
            [](TDeskSession& s, auto follow) { return s.ReadRecords({}, follow); });
        // False for an instrument without records as well as for a failed read, so callers treat
        // both as the end. The count is looked at only when the result is Ok, as otherwise there
        // is no value to reach.
        return read.Ok() && read->Records > 0;
    }
};

int TakeLanguage(const Args& args) {
    return TakeIntOption(args, "--language", 0, 0, MaxDeviceLanguage);
}

// Exits with 1 both when the read fails and when there are no records, so a script does not take
// empty output for success.
int List(const Args& given) {
    const Args& args = given;
    DeviceRecords device(TakeLanguage(args));
    if (!args.empty()) UsageError("records list takes no file");
    if (!device.Read()) return 1;
    // One line a record: index, name, valve maker and type, first sample,
    // duration, samples; tab-separated for scripts.
    const std::vector<TRecordSummary> summaries = RecordSummaries(device.store);
    for (int i = 0; i < device.store.RecordCount(); ++i) {
        const TZaznam& header = device.store.Headers()[static_cast<std::size_t>(i)];
        const TRecordSummary& summary = summaries[static_cast<std::size_t>(i)];
        // Trimming removes the joining space when the date or the time is missing. With both
        // missing the column is empty, but its tabs are still written, so each line keeps seven
        // columns.
        const QString first = (summary.FirstDate + u' ' + summary.FirstTime).trimmed();
        std::cout << i << "\t" << Printable(header.Description) << "\t"
                  << Printable(header.Valve_Manufacturer) << "\t" << Printable(header.Valve_Type)
                  << "\t" << Printable(first) << "\t"
                  << DurationText(summary.DurationSeconds).toStdString() << "\t" << summary.Samples
                  << " samples\n";
    }
    return 0;
}

QString FileArgument(const Args& args, const char* verb) {
    if (args.size() != 1 || args.front().starts_with("--"))
        UsageError(std::string(verb) + " needs one FILE.r780");
    return QString::fromStdString(args.front());
}

// Records count from 0 here, as records list prints them, unlike branches, which count from 1. The
// range given to TakeIntOption is only the most an instrument can hold; how many it does hold is
// known after Read.
int Pull(const Args& given) {
    const Args& args = given;
    const int index = TakeIntOption(args, "--index", 0, 0, MaxRecords - 1);
    DeviceRecords device(TakeLanguage(args));
    const QString path = FileArgument(args, "records pull");
    if (!device.Read()) return 1;
    // Has to come before the save, since SaveRecordFile gets only a path and writes the selected
    // record. With three records held, 2 is the last index that can be selected.
    if (!device.terminal.Session().SelectRecord(index)) {
        std::cerr << "velkor: there is no record " << index << "; the instrument holds "
                  << device.store.RecordCount() << " (from 0)" << std::endl;
        return 1;
    }
    if (StoppedBeforeSave()) return FailureStatus;
    const TFailure written = device.terminal.Session().SaveRecordFile(path);
    if (written.Failed()) return Fail(TerminalMessage(written));
    FinishWhatComes();
    std::cout << QDir::toNativeSeparators(path).toStdString() << " written" << std::endl;
    return 0;
}

// Name is a bare pointer and suits string literals only. Value is a QJsonValue so that one list
// can carry both texts and numbers to either printer.
struct THeaderField {
    const char* Name;
    QJsonValue Value;
};

// The order here is the order of the readable output; the JSON sorts its keys. A header field
// added here appears in both.
std::vector<THeaderField> HeaderFields(const TZaznam& header) {
    return {
        {"Description", header.Description},   {"Valve_Manufacturer", header.Valve_Manufacturer},
        {"Valve_Type", header.Valve_Type},     {"Presetting", header.Presetting},
        {"Medium_Index", header.Medium_Index}, {"Concentration", header.Concentration},
        {"Temperature", header.Temperature}};
}

// Table cells go out as strings, already formatted in the display units, while numeric header
// fields stay JSON numbers.
void PrintJson(const TZaznam& header, const QList<QStringList>& table) {
    QJsonObject fields;
    for (const THeaderField& field : HeaderFields(header)) fields.insert(field.Name, field.Value);
    QJsonArray rows;
    for (const QStringList& row : table) rows.append(QJsonArray::fromStringList(row));
    const QJsonObject document{{"header", fields}, {"table", rows}};
    std::cout << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}

void PrintReadable(const TZaznam& header, const QList<QStringList>& table) {
    for (const THeaderField& field : HeaderFields(header)) {
        // Anything that is not text is printed through toInt, which gives 0 for a number that is
        // not whole. A header field with a fraction would therefore need a case of its own.
        const QString value =
            field.Value.isString() ? field.Value.toString() : QString::number(field.Value.toInt());
        // Twenty columns fit the longest name: "Valve_Manufacturer:" has 19 characters, which
        // leaves one space before the value. A longer name would not be cut but would push its
        // value to the right.
        std::cout << (QString::fromLatin1(field.Name) + ":").leftJustified(20).toStdString()
                  << Printable(value);
        // Compared as a string_view because == on two const char* would compare addresses, not
        // text.
        if (std::string_view(field.Name) == "Medium_Index")
            std::cout << " (" << Printable(MediumName(header.Medium_Index)) << ")";
        std::cout << "\n";
    }
    std::cout << "\n";
    for (const QStringList& row : table) {
        // The tab goes before each cell but the first, so no line ends in a stray one.
        for (qsizetype c = 0; c < row.size(); ++c)
            std::cout << (c ? "\t" : "") << Printable(row[c]);
        std::cout << "\n";
    }
}

int Show(const Args& given) {
    const Args& args = given;
    const bool json = TakeFlag(args, "--json");
    const UnitOptions units = TakeUnitOptions(args);
    const QString path = FileArgument(args, "records show");
    TRecordStore store;
    if (!ReadRecordFileOrSay(store, path)) return 1;
    // Takes pressure before flow, the reverse of the order in UnitOptions, so take care not to
    // swap the two.
    const QList<QStringList> table = RecordTableRows(store, units.Pressure, units.Flow);
    if (json)
        PrintJson(store.CurrentHeader, table);
    else
        PrintReadable(store.CurrentHeader, table);
    return 0;
}

// The seven columns promised here are what scripts split on; a change to the line that List prints
// has to be made in this text too.
const VerbRegistration list(
    "records list",
    std::string("records list [--language N]\n"
                "                            list the instrument's records, one a line, seven\n"
                "                            tab-separated columns: index (from 0), description,\n"
                "                            valve manufacturer, valve type, first sample (date\n"
                "                            and time), duration, number of samples\n") +
        DeviceLanguageHelp,
    {{"language", "N"}}, List);
const VerbRegistration pull(
    "records pull",
    std::string("records pull FILE.r780 [--index N] [--language N]\n"
                "                            read the instrument's records and save record N\n"
                "                            (from 0) into a file\n") +
        DeviceLanguageHelp,
    {{"index", "N"}, {"language", "N"}}, Pull);
// Offers no --language, as this verb reads a file and opens no session with the instrument.
const VerbRegistration show(
    "records show",
    "records show FILE.r780 [--json] [--flow-unit N] [--pressure-unit N]\n"
    "                            print a record file as the records window shows it",
    {{"json"}, FlowUnitOption, PressureUnitOption}, Show);

}  // namespace

}  // namespace velkor::cli
