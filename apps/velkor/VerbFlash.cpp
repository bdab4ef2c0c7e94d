// velkor flash: the whole upgrade procedure of Velkorflash from a shell.

#include <unistd.h>

#include <iostream>

#include "BundledScript.h"
#include "UpgradeProcedure.h"
#include "Verb.h"

namespace velkor::cli {

namespace {

// One progress line, rewritten in place on a terminal; elsewhere (logs,
// pipes) one line per tenth of a pass.
class ProgressLine {
  public:
    void Show(const QString& text) {
        if (text == shown_) return;
        shown_ = text;
        const std::string line = text.toStdString();
        if (!terminal_) {
            if (!line.ends_with("0 %") && !line.ends_with("...")) return;
            std::cerr << line << '\n';
            return;
        }
        std::cerr << '\r' << line
                  << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ')
                  << std::flush;
        width_ = std::max(width_, line.size());
    }
    void End() {
        if (terminal_ && width_) std::cerr << '\n';
        width_ = 0;
        shown_.clear();
    }

  private:
    const bool terminal_ = ::isatty(STDERR_FILENO) != 0;
    QString shown_;
    std::size_t width_ = 0;
};

int Flash(const Args& arguments) {
    Args args = arguments;
    const std::string path = TakeOption(args, "--script", "");
    if (!args.empty()) UsageError("flash takes only --script FILE");
    const auto script = upgrade::OpenScript(QString::fromStdString(path));
    if (!script) {
        std::cerr << "velkor: cannot open the script " << path << "\n";
        return 2;
    }
    ProgressLine progress;
    upgrade::TUpgradeProcedure procedure(*script);
    procedure.Status = [&](const QString& text) {
        if (!text.isEmpty()) progress.Show(text);
    };
    procedure.Yield = [&] { progress.Show(procedure.CurrentProgress().text); };
    const upgrade::UpgradeResult result = procedure.Run();
    progress.End();
    if (!result.succeeded) {
        std::cerr << "Upgrade failed (" << result.failure.toStdString() << ")\n";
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
    Flash);

}  // namespace

}  // namespace velkor::cli
