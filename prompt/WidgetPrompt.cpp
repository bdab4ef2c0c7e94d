/*
 * Puts each prompt on the screen as a modal Qt dialog and turns its result into the answer TPrompt
 * promises. Every dialog takes its owner from DialogOwner, so it opens over a modal window already
 * in use and otherwise over parent_. Message boxes are also listed in shown_ while they run, which
 * lets Withdraw close the latest one from code that runs during its event loop.
 */
#include "prompt/WidgetPrompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRegularExpression>

#include "prompt/WindowPlace.h"

namespace velkor {

namespace {

QMessageBox::StandardButton ToStandard(PromptButton b) {
    switch (b) {
        case PromptButton::Ok:
            return QMessageBox::Ok;
        case PromptButton::Cancel:
            return QMessageBox::Cancel;
        case PromptButton::Yes:
            return QMessageBox::Yes;
        case PromptButton::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::None:
            return QMessageBox::NoIcon;
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// "proj" of "Project files (*.proj);;All Files (*)"; empty when the first
// filter names no single extension.
QString DefaultSuffix(const QString& filter) {
    // Only a first filter with exactly one plain extension matches: "Images (*.png *.jpg)" and
    // "All Files (*)" both give an empty suffix, and the dialog then adds nothing.
    static const QRegularExpression firstPattern(QStringLiteral(R"(^[^;(]*\(\*\.(\w+)\))"));
    const QRegularExpressionMatch match = firstPattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

PromptButton TWidgetPrompt::Message(const QString& text, const QString& title, PromptIcon icon,
                                    const QList<PromptButton>& buttons) {
    QMessageBox box(ToIcon(icon), title, text, QMessageBox::NoButton, DialogOwner(parent_));
    for (PromptButton b : buttons) box.addButton(ToStandard(b));
    // exec() blocks here but keeps handling events, so Withdraw or a second Message can run before
    // it returns. The box must be listed before and removed after, as it lives on this stack
    // frame.
    shown_.append(&box);
    const int chosen = box.exec();
    shown_.removeAll(&box);
    for (PromptButton b : buttons)
        if (chosen == ToStandard(b)) return b;
    // No offered button was chosen, so the box was closed or withdrawn. Yes and No give No; a lone
    // Ok gives Cancel, although the box had no such button.
    return buttons.contains(PromptButton::Cancel) || !buttons.contains(PromptButton::No)
               ? PromptButton::Cancel
               : PromptButton::No;
}

std::optional<QString> TWidgetPrompt::OpenFileName(const QString& title, const QString& folder,
                                                   const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(DialogOwner(parent_), title, folder, filter);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> TWidgetPrompt::SaveFileName(const QString& title, const QString& suggested,
                                                   const QString& filter) {
    // Built by hand because the static getSaveFileName has no parameter for a default suffix.
    QFileDialog dialog(DialogOwner(parent_), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the extension of the first filter to a bare name before
    // it asks about replacing a file, so it asks about the file to be written.
    dialog.setDefaultSuffix(DefaultSuffix(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString name = dialog.selectedFiles().constFirst();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> TWidgetPrompt::InputText(const QString& title, const QString& label,
                                                const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(DialogOwner(parent_), title, label, QLineEdit::Normal, initial, &ok);
    // The flag, not the text, tells a cancel: an empty line confirmed with OK is a valid answer.
    return ok ? std::optional(text) : std::nullopt;
}

void TWidgetPrompt::Withdraw() {
    // Entries whose box is already gone are skipped, and only the topmost living box is closed. It
    // leaves the list first; the later removeAll in Message then finds nothing to remove.
    while (!shown_.isEmpty()) {
        const QPointer<QDialog> box = shown_.takeLast();
        if (!box) continue;
        // Rejected: the answer of a box closed unanswered.
        box->reject();
        return;
    }
}

// Qt's print dialog: a printer, or "Print to File (PDF)".
bool TWidgetPrompt::SetupPrinter(QPrinter& printer, const QString& title) {
    QPrintDialog dialog(&printer, DialogOwner(parent_));
    // An empty title leaves the dialog its own caption.
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace velkor
