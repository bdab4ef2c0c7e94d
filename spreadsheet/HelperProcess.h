#pragma once
// Runs an external program for the workbook exchange (LibreOffice, the .xls
// reader) as a long operation: within a time limit, optionally a memory
// limit, stopped when the host asks, its output capped. The program runs in
// a process group of its own, so that ending it also ends the processes it
// started (LibreOffice's launcher starts the office itself).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velkor {

class TOperationHost;

struct THelperRun {
    QString Program;
    QStringList Arguments;
    int TimeLimitMs = 60000;
    qint64 MemoryLimitBytes = 0;  // address space of the program; 0: none
    qint64 MaxOutputBytes = qint64(64) << 20;
    // Shown in the status bar once a second with the seconds passed; empty: nothing.
    QString ProgressLabel = {};
};

enum class HelperEnd { Exited, Crashed, TimedOut, Stopped, NotStarted, TooMuchOutput };

struct THelperResult {
    HelperEnd End = HelperEnd::NotStarted;
    int ExitCode = -1;
    QByteArray Output;
    QString Errors;  // the program's stderr (its start), or why it did not start
};

THelperResult RunHelper(const THelperRun& run, TOperationHost& host);

}  // namespace velkor
