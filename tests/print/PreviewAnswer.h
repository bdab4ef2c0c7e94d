#pragma once
// Closes the print preview from inside its modal loop, as a user would.

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "output/PrintPreview.h"

namespace velkor::test {

// Answers the preview once it shows: a key sent to the memo, as a user would.
class PreviewAnswer {
  public:
    PreviewAnswer(TTiskF& preview, Qt::Key key) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &preview, key] {
            if (!preview.isVisible()) return;
            timer_.stop();
            shownLines_ = preview.R_Out->toPlainText();
            owner_ = preview.parentWidget();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(preview.R_Out, &press);
        });
        timer_.start();
    }
    bool Shown() const { return !timer_.isActive(); }
    const QString& ShownText() const { return shownLines_; }
    // The window the preview was shown over.
    const QWidget* Owner() const { return owner_; }

  private:
    QTimer timer_;
    QString shownLines_;
    const QWidget* owner_ = nullptr;
};

}  // namespace velkor::test
