#include "TerminalStatus.h"

#include <unistd.h>

namespace velkor {

TTerminalStatus::TTerminalStatus(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), interactive_(::isatty(::fileno(out)) != 0) {}

TTerminalStatus::~TTerminalStatus() { EndProgressLine(); }

void TTerminalStatus::EndProgressLine() {
    if (!progressShown_) return;
    std::fputs("\n", out_);
    std::fflush(out_);
    progressShown_ = false;
}

void TTerminalStatus::ShowStatus(const QString& text, StatusKind kind) {
    if (text.isEmpty()) return;
    const QByteArray line = text.toUtf8();
    if (kind == StatusKind::Progress) {
        if (!interactive_) return;
        std::fprintf(out_, "\r%s\033[K", line.constData());
        std::fflush(out_);
        progressShown_ = true;
        return;
    }
    EndProgressLine();
    std::FILE* stream = kind == StatusKind::Failure ? err_ : out_;
    std::fprintf(stream, "%s\n", line.constData());
    std::fflush(stream);
}

}  // namespace velkor
