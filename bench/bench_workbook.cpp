// The exchange with a calculator workbook of 1,500 branch lines: the import
// into a project, and the export of a measured project into a copy of the
// workbook (reading, changing and saving it whole). Goals: each under 500 ms.

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchSupport.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/WorkbookExchange.h"
#include "tests/support/TempDir.h"

using namespace velkor;

namespace {

class QuietHost : public TOperationHost {
  public:
    int statuses = 0;
    void ShowStatus(const QString&, StatusKind) override { ++statuses; }
};

// Ends the program at the first failure, so the time of an import or export that broke off is
// never reported as a result.
void Check(const TFailure& error) {
    if (!error.Failed()) return;
    std::fprintf(stderr, "%s\n", TerminalMessage(error).toUtf8().constData());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    // 1,600 lines, of which the import takes the first 1,500.
    const QString source = QStringLiteral(VELKOR_TEST_WORKBOOKS "/rows-1600.xlsx");
    TDeviceTextCodec codec;
    TValveDatabase valves(codec);
    valves.ManufacturerTable[0] = 1;
    valves.ManufacturerTable[1] = 200;
    // Fills the names KLEX DN0 to KLEX DN199 straight into the start of each valve's bytes, with
    // NameSize passed as the room for one name.
    for (int i = 0; i < 200; ++i)
        codec.EncodeDeviceText(QStringLiteral("KLEX DN%1").arg(i), valves.Valves[i].Bytes.data(),
                               int(TValve::NameSize));
    TWorkbookSettings settings;
    QuietHost host;
    const TWorkbookExchange exchange{settings, valves, codec, host};
    test::TempDir dir;
    const QString target = QString::fromStdString((dir / "calc.xlsx").string());

    auto project = std::make_unique<TProject>();
    const auto import = [&] { Check(ImportWorkbook(exchange, source, *project)); };
    const auto measured = [&] {
        // Gives every branch a result to export: flows run from 100.04 upwards in steps of 1, and
        // branches 0, 3, 6 and so on get NoPresetting while the others get 2.55, so both cases are
        // written.
        for (int i = 0; i < MaxBranches; ++i) {
            project->Branches[std::size_t(i)].Final_Flow = 100.04 + i;
            project->Branches[std::size_t(i)].Final_Presetting = i % 3 ? 2.55 : NoPresetting;
        }
        // QFile::copy refuses to overwrite an existing file, so the last round's target has to go
        // first. Each export then starts from the untouched workbook, not from one already filled
        // in.
        QFile::remove(target);
        if (!QFile::copy(source, target)) std::abort();
    };
    const auto exportInto = [&] { Check(ExportWorkbook(exchange, *project, target)); };

    double importSeconds = 1e9, exportSeconds = 1e9;
    for (int round = 0; round < rounds; ++round) {
        importSeconds = std::min(importSeconds, bench::SecondsOf(import));
        // An import that took fewer lines would look fast for doing less work, so the run is
        // aborted instead of timed.
        if (BranchCount(*project) != MaxBranches) std::abort();
        // Has to come after the import and before the export, and stays outside both timings, so
        // neither the file copy nor the filling of the branches is counted.
        measured();
        exportSeconds = std::min(exportSeconds, bench::SecondsOf(exportInto));
    }
    std::printf("%d branch lines, %lld bytes of workbook; best of %d rounds\n", MaxBranches,
                static_cast<long long>(QFile(source).size()), rounds);
    bench::Result("import of a 1,500-line calculator", 1e3 * importSeconds, "ms", "<", 500);
    bench::Result("export of 1,500 branches into it", 1e3 * exportSeconds, "ms", "<", 500);
    return 0;
}
