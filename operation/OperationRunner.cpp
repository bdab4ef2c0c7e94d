#include "operation/OperationRunner.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <utility>

namespace velkor {

// Lives on the worker's side: every call may come from the worker thread,
// so it only emits the runner's signals (queued to the runner's thread) and
// reads the stop flag.
class TOperationRunner::WorkerHost : public TOperationHost {
  public:
    explicit WorkerHost(TOperationRunner& runner) : runner_(runner) {}
    void ShowStatus(const QString& text, StatusKind kind) override {
        emit runner_.Status(text, kind);
    }
    void ShowProgress(int percent) override { emit runner_.Progress(percent); }
    bool StopRequested() const override {
        return runner_.stopAt_ == StopAt::AnyTurn && runner_.stop_;
    }

  private:
    TOperationRunner& runner_;
};

struct TOperationRunner::Question {
    std::condition_variable answered;
    bool done = false;  // under askMutex_
};

TOperationRunner::TOperationRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<StatusKind>();
    qRegisterMetaType<OperationEnd>();
}

TOperationRunner::~TOperationRunner() {
    if (!worker_) return;
    // An owner going away mid-operation: stop at the next turn and wait, so
    // that the work never outlives what it reports to. A question the work
    // waits on is never answered now.
    {
        const std::lock_guard lock(askMutex_);
        leaving_ = true;
        if (asked_) asked_->answered.notify_all();
    }
    stopAt_ = StopAt::AnyTurn;
    stop_ = true;
    worker_->wait();
    delete worker_;
}

bool TOperationRunner::Start(const QString& name, Work work, Done done, StopAt stopAt) {
    if (worker_) return false;
    stop_ = false;
    stopAt_ = stopAt;
    name_ = name;
    done_ = std::move(done);
    host_ = std::make_unique<WorkerHost>(*this);
    worker_ = QThread::create([this, work = std::move(work)] {
        OperationEnd end = OperationEnd::Completed;
        try {
            work(*host_);
        } catch (const OperationStopped&) {
            end = OperationEnd::Stopped;
        } catch (...) {
            end = OperationEnd::Failed;
        }
        end_ = static_cast<int>(end);
    });
    connect(worker_, &QThread::finished, this, &TOperationRunner::Finish, Qt::QueuedConnection);
    worker_->start();
    emit BusyChanged(true);
    return true;
}

void TOperationRunner::Cancel() {
    if (worker_) stop_ = true;
}

bool TOperationRunner::AskOwner(const std::function<void()>& question) {
    if (QThread::currentThread() == thread()) {
        question();
        return true;
    }
    auto asked = std::make_shared<Question>();
    {
        const std::lock_guard lock(askMutex_);
        if (leaving_) return false;
        asked_ = asked;
    }
    // Queued, not blocking-queued: the worker must wake when the runner goes
    // away, and the owner answers from any event loop.
    QMetaObject::invokeMethod(
        this,
        [this, asked, &question] {
            question();
            const std::lock_guard lock(askMutex_);
            asked->done = true;
            asked->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(askMutex_);
    asked->answered.wait(lock, [&] { return asked->done || leaving_; });
    asked_.reset();
    return asked->done;
}

void TOperationRunner::Finish() {
    if (!worker_) return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    host_.reset();
    const auto end = static_cast<OperationEnd>(end_.load());
    // Handed over before Busy clears, so that a view following BusyChanged
    // already sees the operation's outcome.
    if (auto done = std::exchange(done_, {})) done(end);
    emit Ended(end);
    emit BusyChanged(false);
}

}  // namespace velkor
