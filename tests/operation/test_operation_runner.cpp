#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

#include "operation/OperationRunner.h"
#include "tests/support/Wait.h"

using namespace velkor;
using velkor::test::Ended;
using velkor::test::WaitUntil;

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

// Work held at its turns until it is asked to stop, which ends it there: it
// cannot end before the stop. A stop that never comes lets it complete once
// the wait gave up.
void TurnUntilStopped(TOperationHost& host) {
    host.ShowProgress(1);
    (void)WaitUntil([&host] { return host.StopRequested(); }, "a stop");
    if (host.StopRequested()) throw OperationStopped{};
    host.ShowStatus(QStringLiteral("completed"), StatusKind::Step);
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
    ASSERT_TRUE(Ended(runner));
    EXPECT_EQ(seen.end, OperationEnd::Completed);
    EXPECT_EQ(textsAtDone, QStringList{QStringLiteral("counted")});
    EXPECT_EQ(seen.progress, (QList<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(seen.busy, (QList<bool>{true, false}));
}

TEST(OperationRunner, CancelStopsAtTheNextTurnAndNothingIsHandedOverAsCompleted) {
    TOperationRunner runner;
    Observed seen;
    Observe(runner, seen);
    // Cancel as soon as the first progress arrives, from the owner's thread.
    QObject::connect(&runner, &TOperationRunner::Progress, &runner, [&runner] { runner.Cancel(); });
    ASSERT_TRUE(runner.Start(QStringLiteral("long"), TurnUntilStopped,
                             [&](OperationEnd end) { seen.end = end; }));
    ASSERT_TRUE(Ended(runner, 2 * test::WaitMs));
    EXPECT_EQ(seen.end, OperationEnd::Stopped);
    EXPECT_TRUE(seen.texts.isEmpty());
}

TEST(OperationRunner, OneOperationAtATime) {
    TOperationRunner runner;
    const auto gate = std::make_shared<test::TGate>();
    std::atomic<bool> secondRan{false};
    ASSERT_TRUE(
        runner.Start(QStringLiteral("first"), [gate](TOperationHost&) { (void)gate->Hold(); }));
    EXPECT_FALSE(
        runner.Start(QStringLiteral("second"), [&](TOperationHost&) { secondRan = true; }));
    EXPECT_EQ(runner.Name(), QStringLiteral("first"));
    gate->Release();
    ASSERT_TRUE(Ended(runner));
    EXPECT_FALSE(secondRan);
    // Free again once the first has ended.
    EXPECT_TRUE(runner.Start(QStringLiteral("third"), [](TOperationHost&) {}));
    ASSERT_TRUE(Ended(runner));
}

TEST(OperationRunner, WorkThatThrowsEndsAsFailedAndTheRunnerServesTheNext) {
    TOperationRunner runner;
    std::optional<OperationEnd> end;
    ASSERT_TRUE(runner.Start(
        QStringLiteral("bad"), [](TOperationHost&) { throw std::runtime_error("broken"); },
        [&](OperationEnd e) { end = e; }));
    ASSERT_TRUE(Ended(runner));
    EXPECT_EQ(end, OperationEnd::Failed);
    ASSERT_TRUE(runner.Start(
        QStringLiteral("good"), [](TOperationHost&) {}, [&](OperationEnd e) { end = e; }));
    ASSERT_TRUE(Ended(runner));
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
        sawTick = WaitUntil([&ticked] { return ticked.load(); }, "a tick of the owner's timer");
    }));
    ASSERT_TRUE(Ended(runner, 2 * test::WaitMs));
    EXPECT_TRUE(sawTick);
}

TEST(OperationRunner, OwnerGoingAwayStopsTheWorkAndWaitsForIt) {
    std::atomic<bool> stopped{false};
    std::atomic<bool> started{false};
    {
        TOperationRunner runner;
        ASSERT_TRUE(runner.Start(QStringLiteral("endless"), [&](TOperationHost& host) {
            started = true;
            stopped = bool(WaitUntil([&host] { return host.StopRequested(); }, "a stop"));
        }));
        ASSERT_TRUE(WaitUntil([&started] { return started.load(); }, "the work to start"));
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
            cancelled = bool(WaitUntil([&runner] { return runner.CancelRequested(); }, "Cancel"));
            stoppedAtTurn = host.StopRequested();
            runner.KeepGoing();
            stillCancelled = runner.CancelRequested();
        },
        {}, StopAt::Boundaries));
    runner.Cancel();
    ASSERT_TRUE(Ended(runner, 2 * test::WaitMs));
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
        ASSERT_TRUE(Ended(runner));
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
