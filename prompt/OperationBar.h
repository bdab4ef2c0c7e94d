#pragma once
// The progress bar and Cancel button a window shows in its status bar while
// an operation runs, and hides after. One bar for every window that follows
// an operation source (the desk session, an operation runner), so that each
// shows the same progress and stops the same way.

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace velkor {

class TOperationBar : public QWidget {
    Q_OBJECT
  public:
    explicit TOperationBar(QWidget* parent = nullptr);

    // Shown at 0 % while busy, hidden after.
    void SetBusy(bool busy);
    void SetProgress(int percent);
    void SetCancelText(const QString& text);

    // A source with the signals BusyChanged(bool) and Progress(int) and a
    // Cancel() that asks its operation to stop.
    template <typename Source>
    void Follow(Source& source) {
        connect(&source, &Source::BusyChanged, this, &TOperationBar::SetBusy);
        connect(&source, &Source::Progress, this, &TOperationBar::SetProgress);
        connect(this, &TOperationBar::Cancel, &source, [&source] { source.Cancel(); });
    }

    // The parts, for the window's captions and for tests.
    QProgressBar* Progress = nullptr;
    QPushButton* CancelButton = nullptr;

  signals:
    void Cancel();
};

}  // namespace velkor
