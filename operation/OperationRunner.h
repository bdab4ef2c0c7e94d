#pragma once
// Runs one long operation at a time on a worker thread, so that the window
// that started it stays live: its texts and progress arrive as queued
// signals, Cancel asks it to stop at its next turn, and what it produced is
// handed over on the owner's thread only when it ended whole.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "OperationHost.h"

class QThread;

namespace velkor {

enum class OperationEnd {
    Completed,  // the work returned
    Stopped,    // the work stopped at a turn after Cancel
    Failed,     // the work threw something other than a stop
};

class TOperationRunner : public QObject {
    Q_OBJECT
  public:
    // Runs on the worker thread; the host it gets is thread-safe.
    using Work = std::function<void(TOperationHost& host)>;
    // Runs on the runner's thread after the worker has ended.
    using Done = std::function<void(OperationEnd end)>;

    explicit TOperationRunner(QObject* parent = nullptr);
    ~TOperationRunner() override;

    // False (and nothing starts) while another operation runs.
    bool Start(const QString& name, Work work, Done done = {});
    bool Busy() const { return worker_ != nullptr; }
    QString Name() const { return name_; }
    // Asks the running work to stop at its next turn; harmless when idle.
    void Cancel();
    bool CancelRequested() const { return stop_; }
    // Keeps the owner's events flowing until the worker has ended.
    void WaitForEnd();

  signals:
    void BusyChanged(bool busy);
    void Status(const QString& text, velkor::StatusKind kind);
    void Progress(int percent);
    void Ended(velkor::OperationEnd end);

  private:
    class WorkerHost;
    void Finish();

    QThread* worker_ = nullptr;
    std::unique_ptr<WorkerHost> host_;
    std::atomic<bool> stop_{false};
    std::atomic<int> end_{0};
    Done done_;
    QString name_;
};

}  // namespace velkor
