#include "OperationRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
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
    bool StopRequested() const override { return runner_.stop_; }

  private:
    TOperationRunner& runner_;
};

TOperationRunner::TOperationRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<StatusKind>();
    qRegisterMetaType<OperationEnd>();
}

TOperationRunner::~TOperationRunner() {
    if (!worker_) return;
    // An owner going away mid-operation: stop at the next turn and wait, so
    // that the work never outlives what it reports to.
    stop_ = true;
    worker_->wait();
    delete worker_;
}

bool TOperationRunner::Start(const QString& name, Work work, Done done) {
    if (worker_) return false;
    stop_ = false;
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

void TOperationRunner::WaitForEnd() {
    if (!worker_) return;
    QEventLoop loop;
    connect(this, &TOperationRunner::BusyChanged, &loop, [&loop](bool busy) {
        if (!busy) loop.quit();
    });
    loop.exec();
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
