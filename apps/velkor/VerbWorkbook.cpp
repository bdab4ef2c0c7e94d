// velkor workbook import / export: the calculator workbook to and from a
// ".proj" file, with the valve names of the valve cache, through the desk
// session's commands.

#include <QDir>
#include <cstdio>
#include <string>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "project/ProjectFile.h"

namespace velkor::cli {

namespace {

// Unlike the reports, the workbook verbs cannot go on without the cache: the reason is printed
// here and the caller only has to return 1.
bool LoadValves(TTerminalSession& terminal, const QString& folder) {
    if (terminal.Valves().LoadValveCache(folder)) return true;
    Fail(QStringLiteral("no valve cache in %1 (manufacturers.bin and valves.bin); read it "
                        "with 'velkor valves --read'")
             .arg(QDir(folder).absolutePath()));
    return false;
}

// The session's command fills the document in memory, and the project file is written here
// afterwards. A failed or stopped import therefore leaves OUT.proj untouched.
int Import(const Args& given) {
    const Args& args = given;
    const QString cache = TakeCacheFolder(args);
    if (args.size() != 2) UsageError("workbook import needs WORKBOOK and OUT.proj");
    const QString workbook = QString::fromStdString(args[0]);
    const QString out = QString::fromStdString(args[1]);
    // Checked before the session starts, so an output that is the workbook or a cache file is
    // refused while nothing has been read.
    RefuseOverwritingInput(out, QStringList{workbook} << ValveCacheFiles(cache));
    TTerminalSession terminal(0);
    if (!LoadValves(terminal, cache)) return 1;
    // Through the desk session, as the window runs it; Ctrl-C stops it.
    const TResult<TWorkbookImport> imported =
        terminal.Run<TWorkbookImport>([&](TDeskSession& session, auto follow) {
            return session.ImportWorkbook(workbook, TWorkbookSettings{}, follow);
        });
    // A failure has a message to print; a stopped run is neither Failed() nor Ok() and returns 1
    // in silence, leaving the word to RunVerb.
    if (imported.Failed()) return Fail(TerminalMessage(imported.Failure()));
    if (!imported.Ok()) return 1;
    // Catches a Ctrl-C that came after the import finished but before the file is written.
    if (StoppedBeforeSave()) return FailureStatus;
    const TProject& project = terminal.Session().Document().Project();
    // Written with the session's codec, the one belonging to the document just imported.
    const TFailure saved = WriteProjectFile(project, out, terminal.Codec());
    if (saved.Failed()) return Fail(TerminalMessage(saved));
    FinishWhatComes();
    std::printf("%s written: %d branches\n", QDir::toNativeSeparators(out).toUtf8().constData(),
                BranchCount(project));
    return 0;
}

// Here the writing happens inside the session's command, so there is no StoppedBeforeSave() check
// as in Import; a stop comes back as a result that is not Ok().
int Export(const Args& given) {
    const Args& args = given;
    const QString cache = TakeCacheFolder(args);
    TWorkbookSettings settings;
    // The password already in a fresh TWorkbookSettings is the fallback, so leaving out --password
    // keeps the default.
    settings.SheetPassword = QString::fromStdString(
        TakeOption(args, "--password", settings.SheetPassword.toStdString()));
    if (args.size() != 2) UsageError("workbook export needs FILE.proj and WORKBOOK");
    const QString project = QString::fromStdString(args[0]);
    const QString workbook = QString::fromStdString(args[1]);
    // The workbook is edited in place; the project file and the cache are not.
    RefuseOverwritingInput(workbook, QStringList{project} << ValveCacheFiles(cache));
    TTerminalSession terminal(0);
    if (!LoadValves(terminal, cache)) return 1;
    TDeskSession& session = terminal.Session();
    // The project has to be open before the export runs, since ExportWorkbook is given only the
    // workbook and the settings and takes the branches from the session.
    const TFailure read = session.OpenProjectFile(project);
    if (read.Failed()) return Fail(TerminalMessage(read));
    WarnAboutBranchesLeftOut(project, session.BranchesInOpenedFile());
    const TResult<> exported = terminal.Run<TDone>(
        [&](TDeskSession& s, auto follow) { return s.ExportWorkbook(workbook, settings, follow); });
    if (exported.Failed()) return Fail(TerminalMessage(exported.Failure()));
    if (!exported.Ok()) return 1;
    FinishWhatComes();
    std::printf("%s written: %d lines\n", QDir::toNativeSeparators(workbook).toUtf8().constData(),
                BranchCount(session.Document().Project()));
    return 0;
}

// The two words in the name are matched as one key, "workbook import". The option list holds no
// files: WORKBOOK and OUT.proj arrive as positional words in that order.
const VerbRegistration import(
    "workbook import",
    "workbook import WORKBOOK OUT.proj [--cache DIR]\n"
    "                            the branch lines of a calculator workbook (.xlsx, .xlsm,\n"
    "                            .xls) as a locked project file; DIR holds the valve cache",
    {{"cache", "DIR"}}, Import);
// Not named after its verb like the object above, because export is a C++ keyword.
const VerbRegistration exportVerb(
    "workbook export",
    "workbook export FILE.proj WORKBOOK [--password TEXT] [--cache DIR]\n"
    "                            valve names, final flows and presettings into the\n"
    "                            calculator workbook (TEXT: its sheet's password)",
    {{"password", "TEXT"}, {"cache", "DIR"}}, Export);

}  // namespace

}  // namespace velkor::cli
