// velkor project set / add-branch / delete-branch: a project file edited
// through the session's editor, with the branch page's checks and messages.
// Values are typed in the display units; branches are numbered from 1 as in
// the tree and the reports. Anything refused leaves the file untouched.

#include <QDir>
#include <iostream>
#include <string>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "project/BranchInput.h"
#include "project/ProjectFile.h"
#include "units/Units.h"

namespace velkor::cli {

namespace {

// "--final-flow" for Final_Flow: the machine-readable key with dashes.
std::string OptionOf(const TBranchField& field) {
    // Only underscores change, letter case stays, and the leading dashes are not added: a key
    // final_flow gives final-flow. BranchOptions registers that form and ApplyOptions puts "--"
    // before it, so both ends of an option come from this one place.
    std::string name = field.Key;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// Takes the verb's own options by value and adds those that set and add-branch share. The value
// options are built from BranchFields, so a field added there becomes an option here and is read
// by ApplyOptions without further code.
std::vector<TVerbOption> BranchOptions(std::vector<TVerbOption> options) {
    // Filled in full before any c_str() is taken, because growing the vector would move the
    // strings and leave earlier pointers dangling. The second call finds it filled and leaves it
    // alone, so the pointers handed to the first verb stay good.
    static std::vector<std::string> names;  // the options keep pointers into these
    if (names.empty())
        for (const TBranchField& field : BranchFields) names.push_back(OptionOf(field));
    // The loop variable has to be a reference: c_str() of a copy would point into a string gone at
    // the end of the pass.
    for (const std::string& name : names) options.push_back({name.c_str(), "V"});
    for (TVerbOption option : {TVerbOption{"name", "TEXT"}, TVerbOption{"manufacturer", "NAME"},
                               TVerbOption{"valve", "NAME"}, FlowUnitOption, PressureUnitOption,
                               TVerbOption{"device-language", "N"}, TVerbOption{"cache", "DIR"}})
        options.push_back(option);
    return options;
}

// Written by hand, while the options themselves come from BranchFields: a new field needs its text
// added here as well. Both verbs put it straight after their first usage line, hence the indent on
// each line and the newline at the end.
const char* const ValueOptionsHelp =
    "                            [--name TEXT] [--manufacturer NAME --valve NAME]\n"
    "                            [--request-flow V] [--initial-presetting V]\n"
    "                            [--initial-pressure V] [--initial-flow V]\n"
    "                            [--final-presetting V] [--final-pressure V]\n"
    "                            [--final-flow V] [--flow-unit N] [--pressure-unit N]\n"
    "                            [--device-language N] [--cache DIR]\n";

// The project file opened in a terminal session with the valve cache loaded.
struct EditedFile {
    // Must stay declared above terminal: members are initialised in the order of declaration, and
    // terminal's initialiser already reads this one.
    QString cache;  // the valve cache folder, looked up once
    TTerminalSession terminal;
    QString path;
    TUnits units;

    EditedFile(const Args& args, const char* verb)
        : cache(TakeCacheFolder(args)), terminal(TakeDeviceLanguageOption(args, 3), false, cache) {
        // A unit not given falls back to the desktop program's, so a typed value means what the
        // branch page would take it to mean. ConfirmBranch gets these units together with the
        // typed text.
        const UnitOptions chosen = TakeUnitOptions(args);
        units.FlowUnit = chosen.Flow;
        units.PressureUnit = chosen.Pressure;
        // Runs before Branch and ApplyOptions read their options, so it relies on size() not
        // counting those. UsageError is expected not to return, as the next statement uses
        // front().
        if (args.size() != 1 || args.front().starts_with("--"))
            UsageError(std::string(verb) + " needs one FILE.proj");
        path = QString::fromStdString(args.front());
    }

    TDeskSession& Session() { return terminal.Session(); }
    // Const, so the verbs read the project here and change it only through Session().Editor(),
    // where edits can be refused.
    const TProject& Project() { return Session().Document().Project(); }

    // False, with the reason said, when the file cannot be edited whole.
    bool Open(bool needsValves) {
        // Deleting a branch passes false and so works without a valve cache. Set and add-branch
        // need the database both to look up names and for ConfirmBranch, and a missing cache stops
        // them before the file is opened.
        if (needsValves && !terminal.Valves().LoadValveCache(cache)) {
            Fail(QStringLiteral("no valve cache in %1 (manufacturers.bin and valves.bin); read "
                                "it with 'velkor valves --read'")
                     .arg(QDir(cache).absolutePath()));
            return false;
        }
        const TFailure read = Session().OpenProjectFile(path);
        if (read.Failed()) {
            Fail(TerminalMessage(read));
            return false;
        }
        // Saved, the file would lose the branches the project cannot hold.
        if (Session().BranchesInOpenedFile() > MaxBranches) {
            Fail(QStringLiteral("%1 holds %2 branches; a project holds at most %3, so it is "
                                "not changed")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(Session().BranchesInOpenedFile())
                     .arg(MaxBranches));
            return false;
        }
        return true;
    }

    // --branch N, from 1, as an index.
    int Branch(const Args& args, const std::string& option) {
        // Taken from the opened project, so Open must have succeeded first. An empty project is
        // turned away on its own, since the range 1 to 0 would make no sense to TakeIntOption.
        // With four branches, --branch 3 gives index 2; the default of 1 is not used because the
        // option is required.
        const int count = BranchCount(Project());
        if (!args.Has(option)) UsageError(option + " N is required");
        if (count == 0) UsageError("the project has no branches");
        return TakeIntOption(args, option, 1, 1, count) - 1;
    }

    // The valve options and the values given, over what the input holds.
    bool ApplyOptions(const Args& args, TBranchInput& input) {
        // Has tells an option left out from one given as empty text: left out, the input keeps
        // what InputOf put there; given empty, it is overwritten with an empty string. Only
        // ChooseValve can make this return false, and it has said why by then. The half-filled
        // input is then dropped by the caller.
        if (args.Has("--name")) input.Name = QString::fromStdString(args.Value("--name"));
        if (!ChooseValve(args, input)) return false;
        // Values runs parallel to BranchFields, so one index serves both. The text goes in as
        // typed; it is not parsed here but handed on to ConfirmBranch.
        for (std::size_t i = 0; i < BranchFieldCount; ++i) {
            const std::string option = "--" + OptionOf(BranchFields[i]);
            if (args.Has(option)) input.Values[i] = QString::fromStdString(args.Value(option));
        }
        return true;
    }

    // With neither option the valve already in the input stays. One without the other is a usage
    // error, because a valve name is looked up only within its manufacturer's list.
    bool ChooseValve(const Args& args, TBranchInput& input) {
        const bool maker = args.Has("--manufacturer"), valve = args.Has("--valve");
        if (!maker && !valve) return true;
        if (maker != valve) UsageError("--manufacturer and --valve go together");
        const TValveDatabase& valves = terminal.Valves();
        const QString makerName = QString::fromStdString(args.Value("--manufacturer"));
        const QString valveName = QString::fromStdString(args.Value("--valve"));
        // The name has to match exactly, case included; indexOf gives the first match, or -1 when
        // there is none.
        input.Manufacturer = int(valves.ManufacturerNameList().indexOf(makerName));
        if (input.Manufacturer < 0) {
            Fail("the valve cache has no manufacturer " + makerName);
            return false;
        }
        // Type counts within this manufacturer's list, not over the whole database, so the
        // manufacturer must be found first.
        input.Type = int(valves.ValveTypeNames(input.Manufacturer).indexOf(valveName));
        if (input.Type < 0) {
            Fail("the valve cache has no valve " + valveName + " of " + makerName);
            return false;
        }
        return true;
    }

    // The editor's answer; the file is written only when it took the edit.
    int Finish(const TEditRefusal& refused, const QString& done) {
        // The one way out for all three edits. A refusal from the editor, a stop or a failed save
        // each end with a failure status, and the success line is printed only after the save has
        // worked.
        if (refused) return Fail(refused->Message);
        // Asked as the last step before the write: up to here the edit exists only in the session,
        // so leaving now keeps the file as it was.
        if (StoppedBeforeSave()) return FailureStatus;
        const TFailure written = Session().SaveProjectFile();
        if (written.Failed()) return Fail(TerminalMessage(written));
        FinishWhatComes();
        std::cout << Printable(QDir::toNativeSeparators(path)) << " written: " << Printable(done)
                  << std::endl;
        return 0;
    }
};

QString Quoted(const QString& name) { return u'"' + name + u'"'; }

// The branch number can be checked only once the project is loaded, and the options go over an
// input filled from the branch as it stands. Whatever is not on the command line is therefore
// confirmed again with its present value.
int Set(const Args& given) {
    const Args& args = given;
    EditedFile file(args, "project set");
    if (!file.Open(true)) return FailureStatus;
    const int index = file.Branch(args, "--branch");
    const TValveDatabase& valves = file.terminal.Valves();
    TBranchInput input =
        InputOf(file.Project().Branches[std::size_t(index)], valves, file.terminal.Codec());
    if (!file.ApplyOptions(args, input)) return FailureStatus;
    // The input is a separate copy until this call; the editor checks it and either takes it or
    // returns the refusal that Finish reports.
    const TEditRefusal refused =
        file.Session().Editor().ConfirmBranch(index, input, valves, file.units);
    return file.Finish(refused,
                       QStringLiteral("branch %1 %2").arg(index + 1).arg(Quoted(input.Name)));
}

// Works in two steps like a user of the page: BeginAddBranch puts a new branch into the session's
// project, then ConfirmBranch gives it the values. If a step after the first fails, the extra
// branch is lost with the session, since only Finish saves.
int AddBranch(const Args& given) {
    const Args& args = given;
    EditedFile file(args, "project add-branch");
    if (!file.Open(true)) return FailureStatus;
    if (!args.Has("--name")) UsageError("project add-branch needs --name TEXT");
    // Counted before the new branch goes in, which is why the closing message adds one.
    const int count = BranchCount(file.Project());
    // The typed number becomes an index, with -1 for "before the first". With four branches, no
    // --after gives 3, --after 2 gives 1 and --after 0 gives -1; an empty project gives -1 as
    // well.
    const int after =
        args.Has("--after") ? TakeIntOption(args, "--after", count, 0, count) - 1 : count - 1;
    TProjectEditor& editor = file.Session().Editor();
    if (const TEditRefusal refused = editor.BeginAddBranch(after, -1))
        return Fail(refused->Message);
    // Read after BeginAddBranch, which leaves the new branch as the current one. Its starting
    // contents fill the input, so options left out keep those.
    const int index = file.Session().Document().CurrentBranch;
    const TValveDatabase& valves = file.terminal.Valves();
    TBranchInput input =
        InputOf(file.Project().Branches[std::size_t(index)], valves, file.terminal.Codec());
    if (!file.ApplyOptions(args, input)) return FailureStatus;
    const TEditRefusal refused = editor.ConfirmBranch(index, input, valves, file.units);
    return file.Finish(refused, QStringLiteral("branch %1 %2 added of %3")
                                    .arg(index + 1)
                                    .arg(Quoted(input.Name))
                                    .arg(count + 1));
}

int DeleteBranch(const Args& given) {
    const Args& args = given;
    EditedFile file(args, "project delete-branch");
    if (!file.Open(false)) return FailureStatus;
    const int index = file.Branch(args, "--branch");
    // Fetched before the deletion, because afterwards the index belongs to the next branch or to
    // none.
    const QString name =
        BranchName(file.Project().Branches[std::size_t(index)], file.terminal.Codec());
    const TEditRefusal refused = file.Session().Editor().DeleteBranch(index);
    return file.Finish(refused,
                       QStringLiteral("branch %1 %2 deleted").arg(index + 1).arg(Quoted(name)));
}

const VerbRegistration set(
    "project set",
    std::string("project set FILE.proj --branch N\n") + ValueOptionsHelp +
        "                            change branch N (from 1) with the branch page's checks;\n"
        "                            values in the display units, an empty V clears one\n",
    BranchOptions({{"branch", "N"}}), Set);

const VerbRegistration addBranch(
    "project add-branch",
    std::string("project add-branch FILE.proj --name TEXT [--after N]\n") + ValueOptionsHelp +
        "                            a new branch after branch N (default: the last),\n"
        "                            on the database's first valve unless one is named\n",
    BranchOptions({{"after", "N"}}), AddBranch);

// Lists neither --cache nor the unit options: EditedFile still asks for them and gets its
// fallbacks, but this verb loads no valves and reads no typed values.
const VerbRegistration deleteBranch(
    "project delete-branch",
    "project delete-branch FILE.proj --branch N [--device-language N]\n"
    "                            delete branch N (from 1)",
    {{"branch", "N"}, {"device-language", "N"}}, DeleteBranch);

}  // namespace

}  // namespace velkor::cli
