/*
 * Every prompt is first recorded in shown_, then answered from the front of one queue that all
 * kinds of prompt share, so a test must script answers in the order the prompts will come. An
 * answer of the wrong type is still used up: a message box then falls back to its first button,
 * and a dialog counts as cancelled.
 */
#include "tests/support/ScriptedPrompt.h"

namespace velkor {

QStringList TScriptedPrompt::ShownTexts() const {
    QStringList texts;
    for (const ShownPrompt& p : shown_) texts << p.text;
    return texts;
}

PromptButton TScriptedPrompt::Message(const QString& text, const QString& title, PromptIcon icon,
                                      const QList<PromptButton>& buttons) {
    shown_.append({ShownPrompt::Kind::Message, text, title, icon});
    if (WhileShown) {
        // A copy, because a prompt shown from within the hook appends to shown_ and could leave a
        // reference into it dangling.
        const ShownPrompt now = shown_.constLast();  // the hook may show more
        WhileShown(now);
    }
    // Looked at only after the hook, so the hook can still script this answer; a prompt nested in
    // it takes its own from the queue first.
    if (!answers_.empty()) {
        const Answer answer = answers_.front();
        answers_.pop_front();
        if (const auto* b = std::get_if<PromptButton>(&answer)) return *b;
    }
    return buttons.isEmpty() ? PromptButton::Ok : buttons.front();
}

std::optional<QString> TScriptedPrompt::NextText() {
    if (answers_.empty()) return std::nullopt;
    const Answer answer = answers_.front();
    answers_.pop_front();
    // A scripted nullopt comes back as it is, which lets a test cancel one dialog and answer the
    // next.
    if (const auto* t = std::get_if<std::optional<QString>>(&answer)) return *t;
    return std::nullopt;
}

std::optional<QString> TScriptedPrompt::OpenFileName(const QString& title, const QString& folder,
                                                     const QString&) {
    shown_.append({ShownPrompt::Kind::OpenFile, {}, title, PromptIcon::None, folder});
    return NextText();
}

std::optional<QString> TScriptedPrompt::SaveFileName(const QString& title, const QString& suggested,
                                                     const QString&) {
    shown_.append({ShownPrompt::Kind::SaveFile, {}, title, PromptIcon::None, suggested});
    return NextText();
}

std::optional<QString> TScriptedPrompt::InputText(const QString& title, const QString& label,
                                                  const QString&) {
    shown_.append({ShownPrompt::Kind::Input, label, title});
    return NextText();
}

bool TScriptedPrompt::SetupPrinter(QPrinter&, const QString& title) {
    shown_.append({ShownPrompt::Kind::Printer, {}, title});
    if (answers_.empty()) return false;
    const Answer answer = answers_.front();
    answers_.pop_front();
    const auto* b = std::get_if<PromptButton>(&answer);
    return b && *b == PromptButton::Ok;
}

}  // namespace velkor
