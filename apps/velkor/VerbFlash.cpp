// velkor flash: the whole upgrade procedure of Velkorflash from a shell.

#include <iostream>

#include "apps/velkor/Verb.h"
#include "device/TerminalStatus.h"
#include "upgrader/BundledScript.h"
#include "upgrader/UpgradeProcedure.h"

namespace velkor::cli {

namespace {

// Runs the procedure to its end and turns the result into an exit status; the success line alone
// goes to standard output, everything else to standard error.
int Flash(const Args& arguments) {
    const Args& args = arguments;
    const std::string path = TakeOption(args, "--script", "");
    if (!args.empty()) UsageError("flash takes only --script FILE");
    // Without --script the path is empty, which selects the bundled script.
    const auto script = upgrade::OpenScript(QString::fromStdString(path));
    if (!script) {
        std::cerr << "velkor: cannot open the script " << path << "\n";
        return FailureStatus;
    }
    // Lives outside the block so that the procedure, then the status display it uses, are gone
    // before the closing message is printed.
    upgrade::UpgradeResult result;
    {
        TTerminalStatus status(stderr, stderr, /*logTenths=*/true);
        upgrade::TUpgradeProcedure procedure(*script, status);
        result = procedure.Run();
    }
    // Tested before succeeded(), so that a stopped run gets its own text instead of a failure
    // message.
    if (result.stopped) {
        std::cerr << upgrade::procedure_text::Stopped << "\n";
        return 1;
    }
    if (!result.succeeded()) {
        std::cerr << TerminalMessage(result.failure).toStdString() << "\n";
        return 1;
    }
    std::cout << "The device was upgraded succesfully."
              << (result.programmed ? "" : " (the script asks for no firmware programming)")
              << "\n";
    return 0;
}

const VerbRegistration registration(
    "flash",
    "flash [--script FILE]    write and verify the upgrade script (default: the bundled one)",
    {{"script", "FILE"}}, Flash);

}  // namespace

}  // namespace velkor::cli
