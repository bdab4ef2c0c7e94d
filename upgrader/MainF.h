#pragma once
// Velkorflash's one window: the instructions, Start, the progress bar and the
// status line; the script text can be shown beside them.

#include <QIODevice>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "link/UsbDriver.h"
#include "operation/OperationRunner.h"
#include "prompt/Prompt.h"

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

// The upgrade runs on a worker thread, so the window stays live: it follows
// the status and progress, and Cancel (or closing) stops the upgrade between
// whole flash blocks after a question.
class TMainF : public QWidget {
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
    QPushButton* CancelButton = nullptr;  // shown while an upgrade runs

    bool UpgradeRunning() const { return runner_.Busy(); }

    void ShowStatus(const QString& text);
    void ShowProgress(int percent);

  public slots:
    void SendClick();
    void CancelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void CreateControls();
    void SetClientWidth(int width);
    bool CmButKey(const QString& key);
    void CmClose(QCloseEvent* event);
    void Finished(const upgrade::UpgradeResult& result);
    void Report(const upgrade::UpgradeResult& result);
    // On the worker, at a turn or a block boundary: true stops the upgrade.
    bool MayStop(bool flashChanged);

    QIODevice& script_;
    TPrompt& prompt_;
    DriverFactory makeDriver_;
    // Qt's own buttons in the desktop's language; the window's texts stay English.
    std::unique_ptr<QTranslator> qtTexts_;
    // The user chose to close during an upgrade: it stops without a second
    // question and the program ends when it has.
    std::atomic<bool> closing_{false};
    // Last: it goes first, stopping a running upgrade that uses the rest.
    TOperationRunner runner_;
};

}  // namespace velkor::flash
