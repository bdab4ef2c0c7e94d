// velkor records export: the table of a record file, as the records window
// shows it, exported by the window's own writers.

#include <QDir>
#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <string>

#include "apps/velkor/Verb.h"
#include "lang/Lang.h"
#include "output/TableExport.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

struct TFormatOption {
    const char* Name;
    TableFormat Format;
};

// Ties each option to its writer. A new format needs a row here, an entry in the verb's option
// list and its name in the usage messages, which are written out by hand.
constexpr std::array<TFormatOption, 4> FormatOptions{{{"--csv", TableFormat::Csv},
                                                      {"--html", TableFormat::Html},
                                                      {"--xls", TableFormat::Xls},
                                                      {"--xlsx", TableFormat::Xlsx}}};

// Chosen is the path as typed; the path reported at the end comes from the result of ExportTable.
struct TTarget {
    TableFormat Format;
    QString Chosen;
};

// Walks all the formats instead of stopping at the first, so that a second one is noticed: --csv a
// --xls b fails when the loop comes to --xls.
TTarget TakeTarget(const Args& args) {
    std::optional<TTarget> target;
    for (const TFormatOption& option : FormatOptions) {
        // The empty default makes an option left out and one given with an empty path look the
        // same; both are passed over, and if nothing else is given the call ends in the "needs
        // one" message.
        const std::string chosen = TakeOption(args, option.Name, "");
        if (chosen.empty()) continue;
        if (target) UsageError("records export takes one of --csv, --html, --xls, --xlsx");
        target = TTarget{option.Format, QString::fromStdString(chosen)};
    }
    if (!target) UsageError("records export needs one of --csv, --html, --xls, --xlsx OUT");
    // Relies on UsageError above not returning, since an empty optional must not be dereferenced.
    return *target;
}

// The interface language that translates the column heads and chooses the
// XLS code page; none means the program's English.
void LoadLanguage(TLanguages& languages, int index) {
    // The list has to be loaded first, because the count checked below comes from it. With five
    // languages the message names 0 to 4; max keeps an empty list from giving -1 as the upper end.
    languages.LoadLanguageList();
    if (index >= languages.LanguageCount())
        UsageError("--language needs a number of the language list, from 0 to " +
                   std::to_string(std::max(languages.LanguageCount() - 1, 0)));
    languages.SetCurrentLanguage(index);
    // Not a reason to stop: the export goes on with English heads, and the warning goes to
    // standard error.
    if (!languages.LoadCatalog())
        std::cerr << "velkor: the texts of language " << index
                  << " could not be read; the table stays in English" << std::endl;
}

int Export(const Args& given) {
    const Args& args = given;
    const TTarget target = TakeTarget(args);
    const UnitOptions units = TakeUnitOptions(args);
    // The default -1 lies outside the accepted range and so marks "not given". The upper bound is
    // only the program's limit; LoadLanguage checks against the languages really found.
    const int language = TakeIntOption(args, "--language", -1, 0, MaxLanguages - 1);
    if (args.size() != 1 || args.front().starts_with("--"))
        UsageError("records export needs one FILE.r780");
    const QString path = QString::fromStdString(args.front());
    // Checked before any reading or writing, so the record file cannot be named as its own output.
    RefuseOverwritingInput(target.Chosen, {path});

    // Read before a language is installed: failures are told in English.
    TRecordStore store;
    if (!ReadRecordFileOrSay(store, path)) return 1;
    // Declared before the scope that refers to it: locals are destroyed in reverse order, so the
    // scope ends while languages still exists.
    TLanguages languages;
    const TCatalogScope catalog(languages);
    if (language >= 0) LoadLanguage(languages, language);
    if (StoppedBeforeSave()) return FailureStatus;
    // The rows are built only now, after LoadLanguage, so that their heads come out in the chosen
    // language. Pressure goes before flow, as in records show.
    const TFailure written = ExportTable(RecordTableRows(store, units.Pressure, units.Flow),
                                         target.Chosen, target.Format);
    if (written.Failed()) {
        std::cerr << "velkor: " << TerminalMessage(written).toStdString() << std::endl;
        return 1;
    }
    FinishWhatComes();
    // Prints the path the writer reports, not the one typed, so the line names the file as
    // ExportTable gives it.
    std::cout << QDir::toNativeSeparators(written.Path).toStdString() << " written" << std::endl;
    return 0;
}

// These names must match FormatOptions without the dashes, because TakeTarget looks the options up
// by that table.
const VerbRegistration exportVerb(
    "records export",
    std::string("records export FILE.r780 (--csv OUT | --html OUT | --xls OUT | --xlsx OUT)\n"
                "                            [--flow-unit N] [--pressure-unit N] [--language N]\n"
                "                            export a record file's table as the records window\n"
                "                            does (units: Velkordesk's, else l/h and kPa)\n") +
        InterfaceLanguageHelp,
    {{"csv", "OUT"},
     {"html", "OUT"},
     {"xls", "OUT"},
     {"xlsx", "OUT"},
     FlowUnitOption,
     PressureUnitOption,
     {"language", "N"}},
    Export);

}  // namespace

}  // namespace velkor::cli
