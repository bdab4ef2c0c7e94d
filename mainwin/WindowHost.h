#pragma once
// The main window as the host of a long command run on the window's thread,
// which gives the window its turns.

#include <QCloseEvent>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "mainwin/MainF.h"
#include "operation/OperationHost.h"

namespace velkor {

// The window while such a command runs (the workbook exchange, the
// commissioning report): its progress in the status bar beside the window's
// Cancel button (Esc presses it), and a close of the window taken as a stop,
// after which the window closes as usual.
class TWindowHost : public QObject, public TOperationHost {
  public:
    TWindowHost(TMainF& window, QProgressBar& progress, QPushButton& cancel)
        : window_(window), progress_(progress), cancel_(cancel) {
        // Busy until the work tells its percentage (the workbook counts lines
        // and seconds in the status text instead).
        progress_.setRange(0, 0);
        progress_.show();
        cancel_.setShortcut(Qt::Key_Escape);
        cancel_.show();
        clicked_ =
            QObject::connect(&cancel_, &QPushButton::clicked, this, [this] { stop_ = true; });
        window.installEventFilter(this);
    }
    ~TWindowHost() override {
        window_.removeEventFilter(this);
        QObject::disconnect(clicked_);
        cancel_.setShortcut({});
        cancel_.hide();
        progress_.hide();
        progress_.setRange(0, 100);
        if (closeAfter_) QTimer::singleShot(0, &window_, &QWidget::close);
    }
    TWindowHost(const TWindowHost&) = delete;
    TWindowHost& operator=(const TWindowHost&) = delete;

    void ShowStatus(const QString& text, StatusKind kind) override {
        window_.ShowStatus(text, kind);
    }
    void ShowProgress(int percent) override {
        progress_.setRange(0, 100);
        progress_.setValue(percent);
    }
    void ProcessEvents() override { window_.ProcessEvents(); }
    bool StopRequested() const override { return stop_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Close) return false;
        stop_ = closeAfter_ = true;
        event->ignore();
        return true;
    }

  private:
    TMainF& window_;
    QProgressBar& progress_;
    QPushButton& cancel_;
    QMetaObject::Connection clicked_;
    bool stop_ = false;
    bool closeAfter_ = false;
};

}  // namespace velkor
