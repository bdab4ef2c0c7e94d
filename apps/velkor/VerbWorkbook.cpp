// velkor workbook import / export: the calculator workbook to and from a
// ".proj" file, with the valve names of the valve cache.

#include <QDir>
#include <cstdio>
#include <string>

#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "device/TerminalStatus.h"
#include "device/ValveDatabase.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "spreadsheet/WorkbookExchange.h"

namespace velkor::cli {

namespace {

struct Exchange {
    TTerminalStatus status;
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    TWorkbookSettings settings;
    TProjectDocument document;

    TWorkbookExchange Context() { return {settings, valves, codec, status}; }
};

bool LoadValves(Exchange& x, const QString& folder) {
    if (x.valves.LoadValveCache(folder)) return true;
    Fail(QStringLiteral("no valve cache in %1 (manufacturers.bin and valves.bin); read it "
                        "with 'velkor valves --read'")
             .arg(QDir(folder).absolutePath()));
    return false;
}

int Import(const Args& given) {
    const Args& args = given;
    const QString cache = TakeCacheFolder(args);
    if (args.size() != 2) UsageError("workbook import needs WORKBOOK and OUT.proj");
    const QString workbook = QString::fromStdString(args[0]);
    const QString out = QString::fromStdString(args[1]);
    Exchange x;
    if (!LoadValves(x, cache)) return 1;
    const TFailure error = ImportWorkbook(x.Context(), workbook, x.document.Project());
    if (error.Failed()) return Fail(TerminalMessage(error));
    x.document.ImportedFromWorkbook(workbook);
    const TFailure saved = WriteProjectFile(x.document.Project(), out, x.codec);
    if (saved.Failed()) return Fail(TerminalMessage(saved));
    std::printf("%s written: %d branches\n", QDir::toNativeSeparators(out).toUtf8().constData(),
                BranchCount(x.document.Project()));
    return 0;
}

int Export(const Args& given) {
    const Args& args = given;
    const QString cache = TakeCacheFolder(args);
    Exchange x;
    x.settings.SheetPassword = QString::fromStdString(
        TakeOption(args, "--password", x.settings.SheetPassword.toStdString()));
    if (args.size() != 2) UsageError("workbook export needs FILE.proj and WORKBOOK");
    const QString project = QString::fromStdString(args[0]);
    const QString workbook = QString::fromStdString(args[1]);
    if (!LoadValves(x, cache)) return 1;
    const TFailure read = ReadProjectFile(x.document.Project(), project, x.codec);
    if (read.Failed()) return Fail(TerminalMessage(read));
    const TFailure error = ExportWorkbook(x.Context(), x.document.Project(), workbook);
    if (error.Failed()) return Fail(TerminalMessage(error));
    std::printf("%s written: %d lines\n", QDir::toNativeSeparators(workbook).toUtf8().constData(),
                BranchCount(x.document.Project()));
    return 0;
}

const VerbRegistration import(
    "workbook import",
    "workbook import WORKBOOK OUT.proj [--cache DIR]\n"
    "                            the branch lines of a calculator workbook (.xlsx, .xlsm,\n"
    "                            .xls) as a locked project file; DIR holds the valve cache",
    {{"cache", "DIR"}}, Import);
const VerbRegistration exportVerb(
    "workbook export",
    "workbook export FILE.proj WORKBOOK [--password TEXT] [--cache DIR]\n"
    "                            valve names, final flows and presettings into the\n"
    "                            calculator workbook (TEXT: its sheet's password)",
    {{"password", "TEXT"}, {"cache", "DIR"}}, Export);

}  // namespace

}  // namespace velkor::cli
