#pragma once
// Velkorflash's one window: the instructions, Start, the progress bar and the
// status line; the script text can be shown beside them.

#include <QIODevice>
#include <QWidget>
#include <functional>
#include <memory>

#include "OperationHost.h"
#include "Prompt.h"
#include "UsbDriver.h"

class QCloseEvent;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTranslator;

namespace velkor::upgrade {
class TUpgradeProcedure;
struct UpgradeResult;
}  // namespace velkor::upgrade

namespace velkor::flash {

// The window is the upgrade's host: status line, progress bar, a turn for
// its events, and a stop when it is closed.
class TMainF : public QWidget, public TOperationHost {
    Q_OBJECT
  public:
    static constexpr int NarrowWidth = 342;
    static constexpr int WideWidth = 700;
    static constexpr int ClientHeight = 448;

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

    bool UpgradeRunning() const { return procedure_ != nullptr; }

    void ShowStatus(const QString& text, StatusKind kind) override;
    void ShowProgress(int percent) override;
    void ProcessEvents() override;
    bool StopRequested() const override { return closeRequested_; }

  public slots:
    void SendClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void CreateControls();
    void SetClientWidth(int width);
    bool CmButKey(const QString& key);
    void CmClose(QCloseEvent* event);
    void Report(const upgrade::UpgradeResult& result);

    QIODevice& script_;
    TPrompt& prompt_;
    DriverFactory makeDriver_;
    upgrade::TUpgradeProcedure* procedure_ = nullptr;
    // Qt's own buttons in the desktop's language; the window's texts stay English.
    std::unique_ptr<QTranslator> qtTexts_;
    bool closeRequested_ = false;
};

}  // namespace velkor::flash
