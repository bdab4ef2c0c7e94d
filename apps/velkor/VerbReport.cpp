// velkor project report / records report: the printed reports of Velkordesk,
// as the lines the print preview holds (--text) or printed to a PDF file;
// velkor project handover: the commissioning report an engineer hands over,
// drawn by the desk session's command.

#include <QDir>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "device/TerminalStatus.h"
#include "device/ValveDatabase.h"
#include "fileio/AppFolders.h"
#include "handover/HandoverReport.h"
#include "lang/Lang.h"
#include "output/PrintReport.h"
#include "output/ProjectReport.h"
#include "project/Commissioning.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "records/RecordsReport.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

// Where the report goes: standard output as text, or a PDF file.
struct ReportOutput {
    // Exactly one of Text and Pdf is set once TakeOutput has returned, so later code tests Text
    // alone and takes Pdf as non-empty when Text is false.
    bool Text = false;
    QString Pdf;
};

// Equal values are the error here, since Text is compared with "a PDF name was given": --text with
// --pdf a.pdf gives true == true, neither option gives false == false. An empty --pdf value counts
// as not given. UsageError exits the process, so a return means the choice is valid.
ReportOutput TakeOutput(const Args& args, const char* verb) {
    ReportOutput output;
    output.Text = TakeFlag(args, "--text");
    output.Pdf = QString::fromStdString(TakeOption(args, "--pdf", ""));
    if (output.Text == !output.Pdf.isEmpty())
        UsageError(std::string(verb) + " needs either --text or --pdf OUT.pdf");
    return output;
}

// ParseVerbArguments has already split off the options, so args counts positional words and one
// word is the one file. The texts in verb and file serve the error message only.
QString FileArgument(const Args& args, const char* verb, const char* file) {
    if (args.size() != 1 || args.front().starts_with("--"))
        UsageError(std::string(verb) + " needs one " + file);
    return QString::fromStdString(args.front());
}

// The interface language of the report's texts, from the language folder
// beside the program; nothing when it is not there.
std::unique_ptr<TLanguages> LoadLanguage(int language) {
    auto languages = std::make_unique<TLanguages>();
    languages->LoadLanguageList();
    // Language 0 passes even with an empty language list; a higher number must be below
    // LanguageCount(). With 3 languages, 2 is accepted and 3 ends the program with a usage error.
    if (language >= languages->LanguageCount() && language > 0)
        UsageError("there is no language " + std::to_string(language) + " in " +
                   Printable(QDir::toNativeSeparators(languages->LanguageFolder())));
    // The choice comes before LoadCatalog(), which takes no language number of its own.
    languages->SetCurrentLanguage(language);
    languages->LoadCatalog();
    return languages;
}

// A build stopped by Ctrl-C; nothing is shown while it runs, so that the
// text on standard output is the report alone.
class QuietHost : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
    bool StopRequested() const override { return TTerminalStatus::Interrupted(); }
};

// Last step of both report verbs; the result is the exit status. The text branch leaves no file
// behind, so the stop check and the signal block belong to the PDF branch.
int Emit(const TReport& report, const ReportOutput& output) {
    if (output.Text) {
        // A page break has to be recognised before Printable sees the line, because Printable
        // turns control characters into '?'. It goes out as a form feed on a line of its own.
        for (const QString& line : report.Lines())
            std::cout << (IsPageBreak(line) ? std::string("\f") : Printable(line)) << "\n";
        // Flushed here so that a failed write shows in the stream state and gives status 1;
        // CheckStandardOutput then prints the reason.
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    // Last check for Ctrl-C before the PDF is written. RunVerb replaces this nonzero status with
    // the interrupted one, because Interrupted() is set.
    if (StoppedBeforeSave()) return FailureStatus;
    const TFailure error = PrintReportToPdf(report.Lines(), output.Pdf, TPageMargins{});
    if (error.Failed()) {
        std::cerr << "velkor: Print error: " << TerminalMessage(error).toStdString() << std::endl;
        return 1;
    }
    // The file is written by now, so stop signals are blocked before the result line, which one of
    // them could otherwise break off.
    FinishWhatComes();
    std::cout << QDir::toNativeSeparators(output.Pdf).toStdString() << " written, "
              << report.PageCount() << (report.PageCount() == 1 ? " page" : " pages") << std::endl;
    return 0;
}

// The valve database of the cache folder; the names stay empty without it.
void LoadValvesOrSay(TValveDatabase& valves, const QString& cache) {
    // A missing cache is a warning and no failure: the callers carry on. It goes to stderr, which
    // keeps standard output to the report.
    if (valves.LoadValveCache(cache)) return;
    std::cerr << "velkor: no valve cache in "
              << QDir::toNativeSeparators(QDir(cache).absolutePath()).toStdString()
              << "; the valve names stay empty (read it with 'velkor valves --read')" << std::endl;
}

// A project file read for a report: the report's language current, the
// project's texts read in it, the valve names from the cache.
struct ReportProject {
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. Catalog therefore ends before the languages it was made from, and Codec exists when
    // Valves is constructed with it.
    std::unique_ptr<TLanguages> Languages;
    // Optional because the scope needs loaded languages; ReadReportProject fills it with emplace.
    std::optional<TCatalogScope> Catalog;
    TDeviceTextCodec Codec;
    TProjectDocument Document;
    TValveDatabase Valves{Codec};
};

// Nothing, with the reason on stderr, when the language or the file fails.
std::unique_ptr<ReportProject> ReadReportProject(int language, const QString& path,
                                                 const QString& cache) {
    // Held on the heap, so the members keep their addresses when the result is handed to the
    // caller.
    auto source = std::make_unique<ReportProject>();
    source->Languages = LoadLanguage(language);
    if (!source->Languages) return nullptr;
    // The scope lives inside the returned object, so the caller has to keep that object while it
    // builds the report.
    source->Catalog.emplace(*source->Languages);
    // Must precede ReadProjectFile, which is given this codec for the project's texts.
    source->Codec.ApplyInterfaceLanguage(language);
    // Receives the number of branches in the file, which can exceed MaxBranches; the surplus
    // causes a warning, not a failure.
    int branches = 0;
    const TFailure read =
        ReadProjectFile(source->Document.Project(), path, source->Codec, &branches);
    if (read.Failed()) {
        Fail(TerminalMessage(read));
        return nullptr;
    }
    WarnAboutBranchesLeftOut(path, branches);
    LoadValvesOrSay(source->Valves, cache);
    return source;
}

// Arguments are checked first, then the project is read and the report built in memory. No output
// file is touched before Emit, so a failure on the way leaves none.
int ProjectReport(const Args& given) {
    const Args& args = given;
    const ReportOutput output = TakeOutput(args, "project report");
    const int flowUnit = TakeUnitOptions(args).Flow;
    const int language = TakeLanguageOption(args);
    const QString cache = TakeCacheFolder(args);
    const QString path = FileArgument(args, "project report", "FILE.proj");
    // The PDF must not land on the project or on a valve cache file, which are read below. With
    // --text there is no output file to compare.
    if (!output.Text)
        RefuseOverwritingInput(output.Pdf, QStringList{path} << ValveCacheFiles(cache));

    const auto source = ReadReportProject(language, path, cache);
    if (!source) return 1;
    TReport report;
    QuietHost host;
    try {
        // Ctrl-C reaches the build through host.StopRequested(). OperationStopped then ends the
        // verb with 1 and the partly built report is dropped.
        BuildProjectReport(
            report, {source->Document.Project(), source->Codec, source->Valves, flowUnit}, &host);
    } catch (const OperationStopped&) {
        return 1;
    }
    return Emit(report, output);
}

// Same steps as ProjectReport, but with the record file as the only input and no valve cache.
int RecordsReport(const Args& given) {
    const Args& args = given;
    const ReportOutput output = TakeOutput(args, "records report");
    const UnitOptions units = TakeUnitOptions(args);
    const int language = TakeLanguageOption(args);
    const QString path = FileArgument(args, "records report", "FILE.r780");
    if (!output.Text) RefuseOverwritingInput(output.Pdf, {path});

    const auto languages = LoadLanguage(language);
    if (!languages) return 1;
    // Declared after languages, so the scope ends before them on return; it covers both the build
    // and Emit.
    const TCatalogScope catalog(*languages);
    TRecordStore store;
    if (!ReadRecordFileOrSay(store, path)) return 1;
    TReport report;
    QuietHost host;
    try {
        // The units go in with the rows, as BuildRecordsReport takes none itself.
        BuildRecordsReport(report, store.CurrentHeader,
                           RecordTableRows(store, units.Pressure, units.Flow), &host);
    } catch (const OperationStopped&) {
        return 1;
    }
    return Emit(report, output);
}

// Knows no --text, so it bypasses TakeOutput and Emit: the session's command writes the file, and
// this method gathers the input, runs the command and prints one result line.
int ProjectHandover(const Args& args) {
    const QString pdf = QString::fromStdString(TakeOption(args, "--pdf", ""));
    if (pdf.isEmpty()) UsageError("project handover needs --pdf OUT.pdf");
    const UnitOptions units = TakeUnitOptions(args);
    const int language = TakeLanguageOption(args);
    const TToleranceBand band = TakeBand(args);
    const QString cache = TakeCacheFolder(args);
    const QString path = FileArgument(args, "project handover", "FILE.proj");
    QStringList inputs{path};
    for (const std::string& record : args.Values("--record"))
        inputs << QString::fromStdString(record);
    // The records join the project and cache files in this check, because they are read only while
    // the PDF is being made.
    RefuseOverwritingInput(pdf, inputs << ValveCacheFiles(cache));

    // Drawn by the desk session's command, as the window draws it, with the
    // statuses kept off the terminal: the one line below is the result.
    const auto languages = LoadLanguage(language);
    if (!languages) return 1;
    const TCatalogScope catalog(*languages);
    TTerminalSession terminal(0);
    terminal.Quiet();
    // The project's texts in the report's language; the valve names in the
    // code page the valve database was read in, whatever the report's.
    const std::uint16_t valveLanguage = terminal.Codec().DeviceLanguage;
    // Has to follow the saving of valveLanguage and precede OpenProjectFile, which reads the
    // project's texts.
    terminal.Codec().ApplyInterfaceLanguage(language);
    TDeskSession& session = terminal.Session();
    if (const TFailure read = session.OpenProjectFile(path); read.Failed())
        return Fail(TerminalMessage(read));
    WarnAboutBranchesLeftOut(path, session.BranchesInOpenedFile());
    LoadValvesOrSay(terminal.Valves(), cache);
    THandoverOptions options;
    options.Units.FlowUnit = units.Flow;
    options.Units.PressureUnit = units.Pressure;
    options.Band = band;
    options.Engineer = QString::fromStdString(TakeOption(args, "--engineer", ""));
    options.Company = QString::fromStdString(TakeOption(args, "--company", ""));
    options.Client = QString::fromStdString(TakeOption(args, "--client", ""));
    options.Site = QString::fromStdString(TakeOption(args, "--site", ""));
    options.ValveLanguage = valveLanguage;
    // Read on the worker, one at a time, as their pages are drawn.
    for (const std::string& record : args.Values("--record"))
        options.Records.push_back(HandoverRecordFile(QString::fromStdString(record)));
    // Counted separately because WriteHandoverReport hands back no page count. Both use the same
    // options, so these must be complete before this call.
    const int pages = HandoverPageCount(
        HandoverInputOf(session.Document().Project(), terminal.Codec(), terminal.Valves(), options),
        HandoverPageSize());
    const TResult<> written = terminal.Run<TDone>(
        [&](TDeskSession& s, auto follow) { return s.WriteHandoverReport(pdf, options, follow); });
    // A run ends in one of three ways: a failure carries a message, a stop is neither Failed() nor
    // Ok(), and success goes on to the result line.
    if (written.Failed()) {
        std::cerr << "velkor: " << Printable(TerminalMessage(written.Failure())) << std::endl;
        return 1;
    }
    if (!written.Ok()) return 1;  // stopped
    FinishWhatComes();
    std::cout << Printable(QDir::toNativeSeparators(pdf)) << " written, " << pages
              << (pages == 1 ? " page" : " pages") << std::endl;
    return 0;
}

// The constructor runs before main and enters the verb in the map where FindVerb looks it up. The
// option list is what ParseVerbArguments accepts, so an option ProjectHandover takes but this list
// lacks would be refused as unknown. The last argument marks a verb that draws pages.
const VerbRegistration handover(
    "project handover",
    "project handover FILE.proj --pdf OUT.pdf [--record FILE.r780]... [--band LOW,HIGH]\n"
    "                            [--engineer NAME] [--company NAME] [--client NAME]\n"
    "                            [--site NAME] [--flow-unit N] [--pressure-unit N]\n"
    "                            [--language N] [--cache DIR]\n"
    "                            the commissioning report as PDF: the verdict of every\n"
    "                            branch against the band (default -10,10 %), the summary,\n"
    "                            and each record given with its charts\n" +
        std::string(InterfaceLanguageHelp),
    {{"pdf", "OUT.pdf"},
     {"record", "FILE.r780"},
     {"band", "LOW,HIGH"},
     {"engineer", "NAME"},
     {"company", "NAME"},
     {"client", "NAME"},
     {"site", "NAME"},
     FlowUnitOption,
     PressureUnitOption,
     {"language", "N"},
     {"cache", "DIR"}},
    ProjectHandover, true);

// InterfaceLanguageHelp has to follow a newline: ShortUsage searches for that pair and cuts the
// text there for the verb list. An entry without a value name, such as text, is parsed as a flag.
const VerbRegistration project(
    "project report",
    "project report FILE.proj (--text | --pdf OUT.pdf) [--flow-unit N] [--language N]\n"
    "                            [--cache DIR]\n"
    "                            the printed project report: its lines as the preview\n"
    "                            holds them, or printed to a PDF file (valve names from\n"
    "                            the valve cache in DIR, default . or, installed,\n"
    "                            ~/.local/share/velkor)\n" +
        std::string(InterfaceLanguageHelp),
    {{"text"}, {"pdf", "OUT.pdf"}, FlowUnitOption, {"language", "N"}, {"cache", "DIR"}},
    ProjectReport, true);
// Although marked as drawing pages, the verb gets a QGuiApplication only with --pdf; with --text
// RunVerb makes a plain QCoreApplication.
const VerbRegistration records(
    "records report",
    "records report FILE.r780 (--text | --pdf OUT.pdf) [--flow-unit N] [--pressure-unit N]\n"
    "                            [--language N]\n"
    "                            the printed table of a record file: its lines as the\n"
    "                            preview holds them, or printed to a PDF file\n" +
        std::string(InterfaceLanguageHelp),
    {{"text"}, {"pdf", "OUT.pdf"}, FlowUnitOption, PressureUnitOption, {"language", "N"}},
    RecordsReport, true);

}  // namespace

}  // namespace velkor::cli
