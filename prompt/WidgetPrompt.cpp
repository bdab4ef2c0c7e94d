#include "WidgetPrompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace velkor {

namespace {

QMessageBox::StandardButton ToStandard(PromptButton b) {
    switch (b) {
        case PromptButton::Ok: return QMessageBox::Ok;
        case PromptButton::Cancel: return QMessageBox::Cancel;
        case PromptButton::Yes: return QMessageBox::Yes;
        case PromptButton::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::None: return QMessageBox::NoIcon;
        case PromptIcon::Information: return QMessageBox::Information;
        case PromptIcon::Warning: return QMessageBox::Warning;
        case PromptIcon::Error: return QMessageBox::Critical;
        case PromptIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

PromptButton TWidgetPrompt::Message(const QString& text, const QString& title, PromptIcon icon,
                                    const QList<PromptButton>& buttons) {
    QMessageBox box(ToIcon(icon), title, text, QMessageBox::NoButton, parent_);
    for (PromptButton b : buttons) box.addButton(ToStandard(b));
    const int chosen = box.exec();
    for (PromptButton b : buttons)
        if (chosen == ToStandard(b)) return b;
    return buttons.contains(PromptButton::Cancel) || !buttons.contains(PromptButton::No)
               ? PromptButton::Cancel
               : PromptButton::No;
}

std::optional<QString> TWidgetPrompt::OpenFileName(const QString& title, const QString& folder,
                                                   const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(parent_, title, folder, filter);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> TWidgetPrompt::SaveFileName(const QString& title, const QString& suggested,
                                                   const QString& filter) {
    const QString name = QFileDialog::getSaveFileName(parent_, title, suggested, filter);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> TWidgetPrompt::InputText(const QString& title, const QString& label,
                                                const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, label, QLineEdit::Normal, initial, &ok);
    return ok ? std::optional(text) : std::nullopt;
}

}  // namespace velkor
