// Writing and reading a project file of 1500 branches, beside merely loading
// the file's bytes and decoding them into UTF-16 text. Goals: write and read
// each under 20 ms. (What users feel, opening a file to a ready window, is
// measured by bench_mainwin.)

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchSupport.h"
#include "project/ProjectFile.h"
#include "tests/support/TempDir.h"

using namespace velkor;

namespace {

// Builds the project that is written in every round; the caller owns it. Names and most numbers
// differ between branches, so the file is not one block of text repeated.
std::unique_ptr<TProject> FullProject(const TDeviceTextCodec& codec) {
    auto project = std::make_unique<TProject>();
    SetProjectName(*project, codec, "Bench project");
    StampLastChange(*project);
    for (int i = 0; i < MaxBranches; ++i) {
        // InsertBranch returns the index of the new branch; appending after i - 1 makes it i,
        // which the next line relies on.
        InitBranch(*project, InsertBranch(*project, i - 1));
        TBranch& branch = project->Branches[static_cast<std::size_t>(i)];
        SetBranchName(branch, codec, QStringLiteral("Riser %1 left").arg(i));
        branch.Valve_Index = static_cast<std::uint16_t>(i % 700);
        // The largest value, 1499 * 37 = 55463, still fits 16 bits.
        branch.Valve_Chksm = static_cast<std::uint16_t>(i * 37);
        branch.Request_Flow = 123.456789 + i;
        branch.Initial_Presetting = 2.5;
        branch.Initial_Pressure = 15000.25 + i;
        branch.Initial_Flow = 98.7654 * i;
        // Some branches keep their initial final values: branch 0 gets neither of these two,
        // branch 1 both, branch 2 only the presetting and branch 3 only the pressure.
        if (i % 3) branch.Final_Presetting = 3.75;
        if (i % 2) branch.Final_Pressure = 9999.5;
    }
    return project;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    TDeviceTextCodec codec;
    // Set before any name is encoded, and the same codec then writes and reads the file, so one
    // device language applies throughout.
    codec.DeviceLanguage = 3;
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "bench.proj").string());
    const auto project = FullProject(codec);
    // A separate target, so reading never changes the project being written.
    auto target = std::make_unique<TProject>();

    // Start values far above any real time in seconds, so the first round replaces them.
    double write = 1e9, read = 1e9, load = 1e9;
    qsizetype units = 0;
    for (int round = 0; round < rounds; ++round) {
        // The write comes first in each round because the two steps after it need the file. The
        // minimum is kept, since other work on the machine can only add time.
        write = std::min(write, bench::SecondsOf([&] {
                             if (WriteProjectFile(*project, path, codec).Failed()) std::abort();
                         }));
        read = std::min(read, bench::SecondsOf([&] {
                            if (ReadProjectFile(*target, path, codec).Failed()) std::abort();
                        }));
        // The baseline: the same bytes loaded and turned into text with no parsing. Two bytes make
        // one unit, so 3,000 bytes would give 1,500 units.
        load = std::min(load, bench::SecondsOf([&] {
                            QFile file(path);
                            if (!file.open(QIODevice::ReadOnly)) std::abort();
                            const QByteArray bytes = file.readAll();
                            const QString text = QString::fromUtf16(
                                reinterpret_cast<const char16_t*>(bytes.constData()),
                                bytes.size() / 2);
                            units = text.size();
                        }));
    }
    std::printf("%d branches, %lld UTF-16 units; best of %d rounds\n", MaxBranches,
                static_cast<long long>(units), rounds);
    bench::Result("WriteProjectFile of 1,500 branches", 1e3 * write, "ms", "<", 20);
    bench::Result("ReadProjectFile of 1,500 branches", 1e3 * read, "ms", "<", 20);
    bench::Result("load and decode the same file", 1e3 * load, "ms");
    return 0;
}
