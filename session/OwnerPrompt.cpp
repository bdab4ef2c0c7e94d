/*
 * Forwards each prompt call to the wrapped prompt on the thread that owns the runner. The methods
 * share one pattern: preset a local answer, hand AskOwner a lambda that overwrites it, and return
 * what then stands there, so a lambda that is not run leaves the preset.
 */
#include "session/OwnerPrompt.h"

#include "operation/OperationRunner.h"

namespace velkor {

PromptButton TOwnerPrompt::Message(const QString& text, const QString& title, PromptIcon icon,
                                   const QList<PromptButton>& buttons) {
    // A box closed unanswered says Cancel, or No where it has no Cancel.
    PromptButton answer =
        buttons.contains(PromptButton::Cancel) ? PromptButton::Cancel : PromptButton::No;
    // The lambda writes to this frame by reference, so AskOwner must not return while it can still
    // run.
    runner_.AskOwner([&] { answer = prompt_.Message(text, title, icon, buttons); });
    return answer;
}

std::optional<QString> TOwnerPrompt::OpenFileName(const QString& title, const QString& folder,
                                                  const QString& filter) {
    // Stays empty, the same as no name given, when the question is not put.
    std::optional<QString> answer;
    runner_.AskOwner([&] { answer = prompt_.OpenFileName(title, folder, filter); });
    return answer;
}

std::optional<QString> TOwnerPrompt::SaveFileName(const QString& title, const QString& suggested,
                                                  const QString& filter) {
    std::optional<QString> answer;
    runner_.AskOwner([&] { answer = prompt_.SaveFileName(title, suggested, filter); });
    return answer;
}

std::optional<QString> TOwnerPrompt::InputText(const QString& title, const QString& label,
                                               const QString& initial) {
    std::optional<QString> answer;
    runner_.AskOwner([&] { answer = prompt_.InputText(title, label, initial); });
    return answer;
}

bool TOwnerPrompt::SetupPrinter(QPrinter& printer, const QString& title) {
    // Without a dialog the answer is no and printer keeps its settings.
    bool answer = false;
    runner_.AskOwner([&] { answer = prompt_.SetupPrinter(printer, title); });
    return answer;
}

void TOwnerPrompt::Withdraw() {
    runner_.AskOwner([&] { prompt_.Withdraw(); });
}

}  // namespace velkor
