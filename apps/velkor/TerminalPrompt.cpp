/*
 * Tells notes from questions by the button list: only a list with Yes in it is a question, and its
 * result is Yes or No whatever other buttons were offered.
 */
#include "apps/velkor/TerminalPrompt.h"

#include <unistd.h>

#include <string>

#include "apps/velkor/Verb.h"

namespace velkor::cli {

PromptButton TTerminalPrompt::Message(const QString& text, const QString& title, PromptIcon,
                                      const QList<PromptButton>& buttons) {
    // Texts may come from the instrument or a file: no control characters.
    const std::string line = Printable(title.isEmpty() ? text : title + ": " + text);
    if (!buttons.contains(PromptButton::Yes)) {
        messages_ << line << std::endl;
        // A note returns its first button, or Ok for an empty list.
        return buttons.value(0, PromptButton::Ok);
    }
    if (yes_) return PromptButton::Yes;
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << line << " (not asked without a terminal; use --yes)" << std::endl;
        return PromptButton::No;
    }
    std::cerr << line << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    // At end of input the answer stays empty and counts as No; "YES" does too, as the match is
    // exact.
    return answer == "y" || answer == "Y" || answer == "yes" ? PromptButton::Yes : PromptButton::No;
}

}  // namespace velkor::cli
