#pragma once
// Messages on the terminal; questions answered by --yes or on an interactive
// standard input, otherwise with No. No file dialogs or input boxes.

#include <iostream>

#include "prompt/Prompt.h"

namespace velkor::cli {

class TTerminalPrompt : public TPrompt {
  public:
    // yes: every question is answered Yes. messages: where plain messages go
    // (standard error: notes, not results).
    explicit TTerminalPrompt(bool yes = false, std::ostream& messages = std::cerr)
        : yes_(yes), messages_(messages) {}

    PromptButton Message(const QString& text, const QString& title, PromptIcon,
                         const QList<PromptButton>& buttons) override;
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }

  private:
    bool yes_;
    std::ostream& messages_;
};

}  // namespace velkor::cli
