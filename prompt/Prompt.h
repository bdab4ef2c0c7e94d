#pragma once
// Every modal interaction of the programs (message boxes, questions, file
// dialogs, input boxes) goes through TPrompt, so that tests can script the
// answers and check which prompts appeared with which texts.

#include <QList>
#include <QString>
#include <optional>

class QPrinter;

namespace velkor {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButton { Ok, Cancel, Yes, No };

class TPrompt {
  public:
    virtual ~TPrompt() = default;

    // A message box; returns the button chosen (Cancel or No when closed).
    virtual PromptButton Message(const QString& text, const QString& title, PromptIcon icon,
                                 const QList<PromptButton>& buttons) = 0;
    // File dialogs; nothing when cancelled.
    virtual std::optional<QString> OpenFileName(const QString& title, const QString& folder,
                                                const QString& filter) = 0;
    virtual std::optional<QString> SaveFileName(const QString& title, const QString& suggested,
                                                const QString& filter) = 0;
    // An input box with one line of text; nothing when cancelled.
    virtual std::optional<QString> InputText(const QString& title, const QString& label,
                                             const QString& initial) = 0;
    // The printer set-up (a printer, or a PDF file) on the printer given; false
    // when cancelled. Prompts without a printer dialog cancel it.
    virtual bool SetupPrinter(QPrinter& /*printer*/, const QString& /*title*/) { return false; }
    // Closes the message box shown last, as if closed unanswered: a question
    // that depended on an operation which has just ended. Harmless when none shows.
    virtual void Withdraw() {}

    // Shorthands.
    void Inform(const QString& text, const QString& title = {},
                PromptIcon icon = PromptIcon::Information) {
        Message(text, title, icon, {PromptButton::Ok});
    }
    bool AskYesNo(const QString& text, const QString& title = {}) {
        return Message(text, title, PromptIcon::Question, {PromptButton::Yes, PromptButton::No}) ==
               PromptButton::Yes;
    }
};

}  // namespace velkor
