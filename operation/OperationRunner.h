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
#include <mutex>

#include "operation/OperationHost.h"

class QThread;

namespace velkor {

// Where Cancel may end the work: at any turn (reads, which change nothing
// until they ended whole), or only where the work itself looks at
// CancelRequested (writes, which stop between whole pieces).
enum class StopAt { AnyTurn, Boundaries };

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
    bool Start(const QString& name, Work work, Done done = {}, StopAt stopAt = StopAt::AnyTurn);
    bool Busy() const { return worker_ != nullptr; }
    QString Name() const { return name_; }
    // Asks the running work to stop at its next turn; harmless when idle.
    void Cancel();
    bool CancelRequested() const { return stop_; }
    // The user chose to let the work go on after all (a write that asked).
    void KeepGoing() { stop_ = false; }
    // From the worker: runs the question on the runner's thread (message
    // boxes belong there) and waits for it. False, without running it, when
    // the runner is going away; on the runner's own thread it runs at once.
    bool AskOwner(const std::function<void()>& question);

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
    std::atomic<StopAt> stopAt_{StopAt::AnyTurn};
    struct Question;
    std::shared_ptr<Question> asked_;  // the question the worker waits on, if any
    std::mutex askMutex_;
    bool leaving_ = false;  // under askMutex_: no question is asked any more
    std::atomic<int> end_{0};
    Done done_;
    QString name_;
};

}  // namespace velkor
