// velkor project pull / push: the project in the instrument's slot to and from
// a ".proj" file.

#include <QDir>
#include <iostream>
#include <string>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "project/ProjectFile.h"

namespace velkor::cli {

namespace {

QString FileArgument(const Args& args, const char* verb) {
    if (args.size() != 1) UsageError(std::string(verb) + " needs one FILE.proj");
    return QString::fromStdString(args.front());
}

// Without the option the language is 0. Both verbs hand the result to the session, which supplies
// the codec for the texts.
int TakeInstrumentLanguage(const Args& args) {
    return TakeIntOption(args, "--language", 0, 0, MaxDeviceLanguage);
}

// The command line is checked in full before the session is made, so a mistyped call ends without
// reading the instrument.
int Pull(const Args& given) {
    const Args& args = given;
    const int language = TakeInstrumentLanguage(args);
    const QString path = FileArgument(args, "project pull");
    TTerminalSession t(language);
    const TResult<bool> read =
        t.Run<bool>([](TDeskSession& s, auto follow) { return s.ReadProject(follow); });
    // Two different ends: not Ok means the read failed, Ok with false means it ran but brought no
    // project. Neither may reach the write below, which would put a project that was not read into
    // the file.
    if (!read.Ok() || !read.Value()) return 1;
    if (StoppedBeforeSave()) return FailureStatus;
    const TFailure saved = WriteProjectFile(t.Session().Document().Project(), path, t.Codec());
    if (saved.Failed()) return Fail(TerminalMessage(saved));
    FinishWhatComes();
    std::cout << QDir::toNativeSeparators(path).toStdString() << " written" << std::endl;
    return 0;
}

// The file is opened before anything is sent, so one that cannot be read leaves the instrument
// alone. The --yes flag goes to the session, which otherwise asks first.
int Push(const Args& given) {
    const Args& args = given;
    const bool yes = TakeFlag(args, "--yes");
    const int language = TakeInstrumentLanguage(args);
    const QString path = FileArgument(args, "project push");
    TTerminalSession t(language, yes);
    const TFailure opened = t.Session().OpenProjectFile(path);
    if (opened.Failed()) return Fail(TerminalMessage(opened));
    // Only a warning: the branches that fit are still offered to the instrument, and the file
    // itself is not changed.
    WarnAboutBranchesLeftOut(path, t.Session().BranchesInOpenedFile());
    const TResult<bool> written =
        t.Run<bool>([](TDeskSession& s, auto follow) { return s.WriteProject(true, follow); });
    // Ok with false means the run ended without writing, which is said here. Both this and a
    // failed run return the failure status, so a script sees success only after a real write.
    if (written.Ok() && !written.Value()) std::cerr << "Nothing was written" << std::endl;
    if (!written.Ok() || !written.Value()) return FailureStatus;
    FinishWhatComes();
    return 0;
}

const VerbRegistration pull(
    "project pull",
    std::string("project pull FILE.proj [--language N]\n"
                "                            read the instrument's project into a file\n") +
        DeviceLanguageHelp,
    {{"language", "N"}}, Pull);
const VerbRegistration push(
    "project push",
    std::string(
        "project push FILE.proj [--yes] [--language N]\n"
        "                            write a project file into the instrument (asks first)\n") +
        DeviceLanguageHelp,
    {{"yes"}, {"language", "N"}}, Push);

}  // namespace

}  // namespace velkor::cli
