#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "operation/OperationRunner.h"

using namespace velkor;

namespace {

// Work in pieces with a turn after each, as device sessions do.
void CountTo(TOperationHost& host, int pieces, std::atomic<int>& done) {
    for (int i = 1; i <= pieces; ++i) {
        QThread::msleep(2);
        done = i;
        host.ShowProgress(100 * i / pieces);
        if (host.StopRequested()) throw OperationStopped{};
    }
    host.ShowStatus(QStringLiteral("counted"), StatusKind::Step);
}

struct Observed {
    QStringList texts;
    QList<int> progress;
    QList<bool> busy;
    std::optional<OperationEnd> end;
};

void Observe(TOperationRunner& runner, Observed& seen) {
    QObject::connect(&runner, &TOperationRunner::Status, &runner,
                     [&seen](const QString& text, StatusKind) { seen.texts << text; });
    QObject::connect(&runner, &TOperationRunner::Progress, &runner,
                     [&seen](int percent) { seen.progress << percent; });
    QObject::connect(&runner, &TOperationRunner::BusyChanged, &runner,
                     [&seen](bool busy) { seen.busy << busy; });
}

}  // namespace

TEST(OperationRunner, CompletedWorkHandsOverAfterEveryStatusArrived) {
    TOperationRunner runner;
    Observed seen;
    Observe(runner, seen);
    std::atomic<int> pieces{0};
    QStringList textsAtDone;
    ASSERT_TRUE(runner.Start(
        QStringLiteral("count"), [&](TOperationHost& host) { CountTo(host, 5, pieces); },
        [&](OperationEnd end) {
            seen.end = end;
            textsAtDone = seen.texts;
        }));
    EXPECT_TRUE(runner.Busy());
    runner.WaitForEnd();
    EXPECT_FALSE(runner.Busy());
    EXPECT_EQ(seen.end, OperationEnd::Completed);
    EXPECT_EQ(textsAtDone, QStringList{QStringLiteral("counted")});
    EXPECT_EQ(seen.progress, (QList<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(seen.busy, (QList<bool>{true, false}));
}

TEST(OperationRunner, CancelStopsAtTheNextTurnAndNothingIsHandedOverAsCompleted) {
    TOperationRunner runner;
    Observed seen;
    Observe(runner, seen);
    std::atomic<int> pieces{0};
    // Cancel as soon as the first progress arrives, from the owner's thread.
    QObject::connect(&runner, &TOperationRunner::Progress, &runner, [&runner] { runner.Cancel(); });
    ASSERT_TRUE(runner.Start(
        QStringLiteral("long"), [&](TOperationHost& host) { CountTo(host, 100000, pieces); },
        [&](OperationEnd end) { seen.end = end; }));
    runner.WaitForEnd();
    EXPECT_EQ(seen.end, OperationEnd::Stopped);
    EXPECT_LT(pieces.load(), 100000);
    EXPECT_TRUE(seen.texts.isEmpty());
}

TEST(OperationRunner, OneOperationAtATime) {
    TOperationRunner runner;
    std::atomic<bool> release{false};
    std::atomic<bool> secondRan{false};
    ASSERT_TRUE(runner.Start(QStringLiteral("first"), [&](TOperationHost&) {
        while (!release) QThread::msleep(1);
    }));
    EXPECT_FALSE(
        runner.Start(QStringLiteral("second"), [&](TOperationHost&) { secondRan = true; }));
    EXPECT_EQ(runner.Name(), QStringLiteral("first"));
    release = true;
    runner.WaitForEnd();
    EXPECT_FALSE(secondRan);
    // Free again once the first has ended.
    EXPECT_TRUE(runner.Start(QStringLiteral("third"), [](TOperationHost&) {}));
    runner.WaitForEnd();
}

TEST(OperationRunner, WorkThatThrowsEndsAsFailedAndTheRunnerServesTheNext) {
    TOperationRunner runner;
    std::optional<OperationEnd> end;
    ASSERT_TRUE(runner.Start(
        QStringLiteral("bad"), [](TOperationHost&) { throw std::runtime_error("broken"); },
        [&](OperationEnd e) { end = e; }));
    runner.WaitForEnd();
    EXPECT_EQ(end, OperationEnd::Failed);
    ASSERT_TRUE(runner.Start(
        QStringLiteral("good"), [](TOperationHost&) {}, [&](OperationEnd e) { end = e; }));
    runner.WaitForEnd();
    EXPECT_EQ(end, OperationEnd::Completed);
}

TEST(OperationRunner, OwnersThreadKeepsProcessingEventsWhileWorkBlocks) {
    // The work waits for a timer of the owner's thread: were the work run on
    // that thread, the timer could never fire and the wait would time out.
    TOperationRunner runner;
    std::atomic<bool> ticked{false};
    bool sawTick = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticked] { ticked = true; });
    timer.start(10);
    ASSERT_TRUE(runner.Start(QStringLiteral("blocking"), [&](TOperationHost&) {
        QElapsedTimer waited;
        waited.start();
        while (!ticked && waited.elapsed() < 10000) QThread::msleep(1);
        sawTick = ticked;
    }));
    runner.WaitForEnd();
    EXPECT_TRUE(sawTick);
}

TEST(OperationRunner, OwnerGoingAwayStopsTheWorkAndWaitsForIt) {
    std::atomic<bool> stopped{false};
    std::atomic<bool> started{false};
    {
        TOperationRunner runner;
        ASSERT_TRUE(runner.Start(QStringLiteral("endless"), [&](TOperationHost& host) {
            started = true;
            while (!host.StopRequested()) QThread::msleep(1);
            stopped = true;
        }));
        while (!started) QThread::msleep(1);
    }
    EXPECT_TRUE(stopped);
}

// A write stops only where it looks at CancelRequested; the user may let it go on.
TEST(OperationRunner, BoundaryWorkIsNotStoppedAtTurnsAndMayGoOn) {
    TOperationRunner runner;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> stoppedAtTurn{false};
    std::atomic<bool> stillCancelled{true};
    ASSERT_TRUE(runner.Start(
        QStringLiteral("write"),
        [&](TOperationHost& host) {
            while (!runner.CancelRequested()) QThread::msleep(1);
            cancelled = true;
            stoppedAtTurn = host.StopRequested();
            runner.KeepGoing();
            stillCancelled = runner.CancelRequested();
        },
        {}, StopAt::Boundaries));
    runner.Cancel();
    runner.WaitForEnd();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(stoppedAtTurn);
    EXPECT_FALSE(stillCancelled);
}

// The work's questions run on the owner's thread, also while the owner waits
// for the end; a runner going away leaves them unasked instead of hanging.
TEST(OperationRunner, QuestionsRunOnTheOwnersThreadAndNeverHang) {
    QThread* askedOn = nullptr;
    std::atomic<bool> answered{false};
    {
        TOperationRunner runner;
        ASSERT_TRUE(runner.Start(QStringLiteral("ask"), [&](TOperationHost&) {
            answered = runner.AskOwner([&] { askedOn = QThread::currentThread(); });
        }));
        runner.WaitForEnd();
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(askedOn, QCoreApplication::instance()->thread());

    answered = true;
    {
        TOperationRunner runner;
        ASSERT_TRUE(runner.Start(QStringLiteral("ask"),
                                 [&](TOperationHost&) { answered = runner.AskOwner([] {}); }));
    }  // gone without a turn of the owner's events
    EXPECT_FALSE(answered);
}
