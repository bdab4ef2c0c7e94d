/*
 * Shows a progress bar and a Cancel button in one row and hides them together. A click is only
 * passed on as the Cancel signal; the bar stays visible until SetBusy(false) is called.
 */
#include "prompt/OperationBar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace velkor {

namespace {

// Upper limit of the bar's width in average characters, so that it follows the font in use when
// the bar is built.
constexpr int ProgressCharacters = 24;

}  // namespace

TOperationBar::TOperationBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OperationBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("OperationProgress"));
    Progress->setRange(0, 100);
    Progress->setMaximumWidth(fontMetrics().averageCharWidth() * ProgressCharacters);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(Progress);
    row->addWidget(CancelButton);
    connect(CancelButton, &QPushButton::clicked, this, &TOperationBar::Cancel);
    SetBusy(false);
}

// Hidden, the bar takes no room in the status bar.
void TOperationBar::SetBusy(bool busy) {
    // Cleared on both changes, so a new operation does not start at the last one's percentage.
    Progress->setValue(0);
    Progress->setVisible(busy);
    CancelButton->setVisible(busy);
    setVisible(busy);
}

void TOperationBar::SetProgress(int percent) { Progress->setValue(percent); }

void TOperationBar::SetCancelText(const QString& text) { CancelButton->setText(text); }

}  // namespace velkor
