#include "tests/support/HeldFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <utility>

#include "tests/support/Wait.h"

namespace velkor::test {

THeldFile::THeldFile(const QString& path, QByteArray bytes)
    : path_(QFile::encodeName(path)), bytes_(std::move(bytes)) {
    ::unlink(path_.constData());
    if (::mkfifo(path_.constData(), 0600) != 0)
        ADD_FAILURE() << "no named pipe at " << path_.constData();
}

THeldFile::~THeldFile() {
    // A writer of our own pairs with a reader in its open; one that comes
    // later finds no file.
    const int late = ::open(path_.constData(), O_RDWR | O_CLOEXEC);
    ::unlink(path_.constData());
    if (late >= 0) ::close(late);
    if (writer_ >= 0) ::close(writer_);
}

::testing::AssertionResult THeldFile::Reached() {
    // Opening the writing end without waiting succeeds only once a reader is there.
    return WaitUntil(
        [this] {
            if (writer_ < 0) writer_ = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer_ >= 0;
        },
        "a reader of " + path_.toStdString());
}

void THeldFile::Release() {
    if (writer_ < 0) return;
    ::fcntl(writer_, F_SETFL, ::fcntl(writer_, F_GETFL) & ~O_NONBLOCK);
    // A reader that went away must not end the test with SIGPIPE.
    sigset_t broken, before;
    sigemptyset(&broken);
    sigaddset(&broken, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &broken, &before);
    for (qsizetype at = 0; at < bytes_.size();) {
        const ssize_t done =
            ::write(writer_, bytes_.constData() + at, std::size_t(bytes_.size() - at));
        if (done <= 0) break;
        at += done;
    }
    ::close(std::exchange(writer_, -1));
    const timespec now{};
    ::sigtimedwait(&broken, nullptr, &now);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace velkor::test
