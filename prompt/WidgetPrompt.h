/*
 * Keeps the window that owns the dialogs and the message boxes now open. Both are held through
 * QPointer, which turns null when the object is destroyed, so neither the window nor a box has to
 * sign off here. Message maintains the list and Withdraw consumes it.
 */
#pragma once
// TPrompt through the real dialogs, parented to a window.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "prompt/Prompt.h"

namespace velkor {

class TWidgetPrompt : public TPrompt {
  public:
    explicit TWidgetPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    // Affects only dialogs opened afterwards; one already open keeps its owner.
    void SetParent(QWidget* parent) { parent_ = parent; }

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
    // Not owned. While it is null, dialogs have no owner unless a modal window is active.
    QPointer<QWidget> parent_;
    // The boxes shown, the last one on top.
    QList<QPointer<QDialog>> shown_;
};

}  // namespace velkor
