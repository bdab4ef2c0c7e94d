#pragma once
// Velkorflash's one window: the instructions, Start, the progress bar and the
// status line; the script text can be shown beside them.

#include <QIODevice>
#include <QWidget>
#include <functional>
#include <memory>

#include "Prompt.h"
#include "UsbDriver.h"

class QCloseEvent;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace velkor::upgrade {
class TUpgradeProcedure;
}

namespace velkor::flash {

class TMainF : public QWidget {
    Q_OBJECT
  public:
    static constexpr int NarrowWidth = 342;
    static constexpr int WideWidth = 700;
    static constexpr int ClientHeight = 448;
    static constexpr int ProgressIntervalMs = 200;

    using DriverFactory = std::function<std::unique_ptr<TUsbDriver>()>;

    // script stays open for the window's life; makeDriver null: the driver
    // chosen by the environment.
    TMainF(QIODevice& script, TPrompt& prompt, DriverFactory makeDriver = {},
           QWidget* parent = nullptr);
    ~TMainF() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Send = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPlainTextEdit* Vstupni1 = nullptr;
    QTimer* Timer2 = nullptr;

    bool UpgradeRunning() const { return procedure_ != nullptr; }

  public slots:
    void SendClick();
    void Timer2Timer();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void CreateControls();
    void SetClientWidth(int width);
    bool CmButKey(const QString& key);
    void CmClose(QCloseEvent* event);
    void Report(bool succeeded);

    QIODevice& script_;
    TPrompt& prompt_;
    DriverFactory makeDriver_;
    upgrade::TUpgradeProcedure* procedure_ = nullptr;
    bool closeRequested_ = false;
};

}  // namespace velkor::flash
