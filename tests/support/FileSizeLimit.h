#pragma once
// A disk that fails after N bytes, without root: RLIMIT_FSIZE makes every
// write beyond the limit fail, with SIGXFSZ ignored so that the write reports
// EFBIG instead of ending the process. The real system call fails, below Qt's
// buffers, as it does on a full disk.

#include <sys/resource.h>

#include <csignal>

namespace velkor::test {

// Limits the files this process (and what it starts) writes to `bytes`.
// Also safe in a child process between fork and exec.
inline bool LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The limit for the lifetime of the object.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        LimitFileSize(bytes);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace velkor::test
