// velkor project pull / push: the project in the instrument's slot to and from
// a ".proj" file.

#include <QDir>
#include <cstdio>
#include <iostream>
#include <string>

#include "DeviceConfig.h"
#include "DeviceText.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "ProjectTransfer.h"
#include "Prompt.h"
#include "TerminalDevice.h"
#include "TerminalPrompt.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

struct Transfer {
    TTerminalDevice device;
    TDeviceSession& session = device.session;
    DeviceConfig config;
    TDeviceTextCodec codec;
    TTerminalPrompt prompt;
    TProjectViews views;
    TProjectDocument document;

    explicit Transfer(bool yes, int language) : prompt(yes) {
        codec.DeviceLanguage = std::uint16_t(language);
    }
    TProjectTransferContext Context() { return {session, config, codec, prompt, views}; }
};

QString FileArgument(const Args& args, const char* verb) {
    if (args.size() != 1) UsageError(std::string(verb) + " needs one FILE.proj");
    return QString::fromStdString(args.front());
}

int Pull(const Args& given) {
    const Args& args = given;
    const int language = TakeIntOption(args, "--language", 0, 0, 14);
    const QString path = FileArgument(args, "project pull");
    Transfer t(false, language);
    const ProjectTransferResult result = ReadProjectFromDevice(t.Context(), t.document);
    if (!result.Transferred) return 1;
    const TProjectFileResult saved = WriteProjectFile(t.document.Project(), path, t.codec);
    if (!saved) return Fail(saved.Reason);
    std::cout << QDir::toNativeSeparators(path).toStdString() << " written" << std::endl;
    return 0;
}

int Push(const Args& given) {
    const Args& args = given;
    const bool yes = TakeFlag(args, "--yes");
    const int language = TakeIntOption(args, "--language", 0, 0, 14);
    const QString path = FileArgument(args, "project push");
    Transfer t(yes, language);
    const TProjectFileResult opened = ReadProjectFile(t.document.Project(), path, t.codec);
    if (!opened) return Fail(opened.Reason);
    t.document.OpenedFile(path);
    const ProjectTransferResult result = SaveProjectToDevice(t.Context(), t.document);
    if (result.Session == SessionResult::Done && !result.Transferred)
        std::cerr << "Nothing was written" << std::endl;
    return result.Transferred ? 0 : 1;
}

const VerbRegistration pull("project pull",
                            "project pull FILE.proj [--language N]\n"
                            "                            read the instrument's project into a file",
                            {{"language", "N"}}, Pull);
const VerbRegistration push(
    "project push",
    "project push FILE.proj [--yes] [--language N]\n"
    "                            write a project file into the instrument (asks first)",
    {{"yes"}, {"language", "N"}}, Push);

}  // namespace

}  // namespace velkor::cli
