// Small hostile workbooks that once took minutes and hundreds of megabytes:
// each is read or refused within 100 MB. Every case runs in a child process
// whose address space may grow by no more than that; their time is a matter
// for benchmarks.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <functional>

#include "tests/spreadsheet/WorkbookFixture.h"

namespace velkor::test {
namespace {

constexpr qint64 MemoryBudget = qint64(100) << 20;

// The address space the process holds now.
qint64 AddressSpace() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Runs check in a child limited to the memory budget; true when it held.
bool HoldsWithinBudget(const std::function<bool()>& check) {
    const qint64 base = AddressSpace();
    const pid_t child = fork();
    if (child == 0) {
        const rlimit space{rlim_t(base + MemoryBudget), rlim_t(base + MemoryBudget)};
        setrlimit(RLIMIT_AS, &space);
        bool held = false;
        try {
            held = check();
        } catch (...) {
        }
        _exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class HostileWorkbook : public WorkbookTest {};

TEST_F(HostileWorkbook, EachIsReadOrRefusedWithin100MB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    struct Case {
        const char* workbook;
        TFailureCode code;
        bool exported = false;  // the sheet protection is checked by the export
    };
    const Case cases[] = {
        // 1,500 lines pointing at one string of 1,000,000 characters.
        {"hostile-long-string.xlsx", {}},
        {"hostile-empty-cells.xlsx", WorkbookErrorCode::TooLarge},      // 1,984,000 cells
        {"hostile-formula-cells.xlsx", WorkbookErrorCode::TooLarge},    // 1,500,000 formulas
        {"hostile-shared-strings.xlsx", WorkbookErrorCode::TooLarge},   // 1,900,000 strings
        {"hostile-spin-count.xlsx", WorkbookErrorCode::Damaged, true},  // 10,000,000 hashes
        // 200 sheets of 65,000 formulas each, whose results the export drops.
        {"hostile-many-sheets.xlsx", WorkbookErrorCode::TooLarge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook);
        const QString path = Copy(c.workbook, "hostile.xlsx");
        EXPECT_TRUE(HoldsWithinBudget([&] {
            const TFailure error = c.exported ? ExportWorkbook(Exchange(), *project, path)
                                              : ImportWorkbook(Exchange(), path, *project);
            return error.Code == c.code;
        }));
    }
}

TEST_F(HostileWorkbook, OnlyWhatIsKeptOfALongStringIsRead) {
    ASSERT_FALSE(
        ImportWorkbook(Exchange(), Workbook("hostile-long-string.xlsx"), *project).Failed());
    ASSERT_EQ(BranchCount(*project), MaxBranches);
    EXPECT_EQ(BranchName(Branch(MaxBranches - 1), codec), QString(16, u'x'));
    TFailure error;
    const auto sheet = OpenCalculatorSheet(Workbook("hostile-long-string.xlsx"), {}, error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Cell(10, 2).Text.size(), TWorkbookLimits{}.MaxCellText);
}

}  // namespace
}  // namespace velkor::test
