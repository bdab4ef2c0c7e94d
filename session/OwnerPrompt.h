#pragma once
// The prompt a worker's work asks through: every question is put on the
// thread that owns the runner (message boxes live there) and the work waits
// for the answer. When the runner is going away the question is not asked
// and the answer is the one of a closed box.

#include "prompt/Prompt.h"

namespace velkor {

class TOperationRunner;

class TOwnerPrompt : public TPrompt {
  public:
    TOwnerPrompt(TOperationRunner& runner, TPrompt& prompt) : runner_(runner), prompt_(prompt) {}

    PromptButton Message(const QString& text, const QString& title, PromptIcon icon,
                         const QList<PromptButton>& buttons) override;
    std::optional<QString> OpenFileName(const QString& title, const QString& folder,
                                        const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& title, const QString& suggested,
                                        const QString& filter) override;
    std::optional<QString> InputText(const QString& title, const QString& label,
                                     const QString& initial) override;
    bool SetupPrinter(QPrinter& printer, const QString& title) override;
    void Withdraw() override;

  private:
    TOperationRunner& runner_;
    TPrompt& prompt_;
};

}  // namespace velkor
