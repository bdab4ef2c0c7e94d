#pragma once
// TPrompt for tests: records every prompt and answers from a script.

#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

#include "prompt/Prompt.h"

namespace velkor {

struct ShownPrompt {
    enum class Kind { Message, OpenFile, SaveFile, Input, Printer } kind;
    QString text;  // the message, or the label of an input box
    QString title;
    PromptIcon icon = PromptIcon::None;
    QString suggested = {};  // the name a save dialog offers, the folder an open dialog starts in
};

class TScriptedPrompt : public TPrompt {
  public:
    // Answers are used in order. A message box without a scripted answer
    // takes its first button; a dialog without one is cancelled.
    using Answer = std::variant<PromptButton, std::optional<QString>>;
    void Script(Answer answer) { answers_.push_back(std::move(answer)); }

    const QList<ShownPrompt>& Shown() const { return shown_; }
    QStringList ShownTexts() const;
    void Clear() {
        shown_.clear();
        answers_.clear();
    }

    PromptButton Message(const QString& text, const QString& title, PromptIcon icon,
                         const QList<PromptButton>& buttons) override;
    std::optional<QString> OpenFileName(const QString& title, const QString& folder,
                                        const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& title, const QString& suggested,
                                        const QString& filter) override;
    std::optional<QString> InputText(const QString& title, const QString& label,
                                     const QString& initial) override;
    // Confirmed by a scripted PromptButton::Ok; the printer stays as set up.
    bool SetupPrinter(QPrinter& printer, const QString& title) override;
    // Counted: a box closed by the program, not by its user.
    void Withdraw() override { ++withdrawn_; }
    int Withdrawn() const { return withdrawn_; }

    // Runs while a message box shows, before its answer is taken: what
    // happens while the user reads the question (an operation ends).
    std::function<void(const ShownPrompt& shown)> WhileShown;

  private:
    std::optional<QString> NextText();

    QList<ShownPrompt> shown_;
    std::deque<Answer> answers_;
    int withdrawn_ = 0;
};

}  // namespace velkor
