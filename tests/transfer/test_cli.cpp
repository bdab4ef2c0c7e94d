// The velkor verbs over the device, run as a user runs them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "ProjectDocument.h"
#include "SimProcess.h"
#include "TempDir.h"

namespace velkor {
namespace {

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun Velkor(const QStringList& args, const std::string& device, const test::TempDir& dir) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKOR_DEVICE", QString::fromStdString(device));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(VELKOR_CLI_EXECUTABLE, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray Contents(const test::TempDir& dir, const char* name) {
    QFile file(QString::fromStdString((dir / name).string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(VelkorCli, EveryDeviceVerbSaysNotConnectedWithoutAnInstrument) {
    test::TempDir dir;
    TDeviceTextCodec codec;
    TProjectDocument document;
    const QString file = QString::fromStdString((dir / "some.proj").string());
    ASSERT_TRUE(document.WriteProjectFile(file, codec));
    const std::string nowhere = "sim:" + (dir / "none.sock").string();
    for (const QStringList& args : {QStringList{"ping"}, QStringList{"valves", "--read"},
                                    QStringList{"project", "pull", "out.proj"},
                                    QStringList{"project", "push", "--yes", "some.proj"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = Velkor(args, nowhere, dir);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains("Device is not connected!")) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "out.proj").string())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "valves.bin").string())));
}

TEST(VelkorCli, SeededSimulatorReadsValvesAndProjectsRoundTrip) {
    test::SimProcess sim({"--apply-script", "bundled", "--seed-demo"});
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;

    const CliRun valves = Velkor({"valves", "--read"}, device, dir);
    ASSERT_EQ(valves.exitCode, 0) << valves.err.toStdString();
    EXPECT_TRUE(valves.out.contains("15 manufacturers, 630 valves"));
    EXPECT_EQ(Contents(dir, "manufacturers.bin").size(), 289);
    EXPECT_EQ(Contents(dir, "valves.bin").size(), 126000);
    const CliRun listed = Velkor({"valves"}, device, dir);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, valves.out.mid(valves.out.indexOf("15 manufacturers")));

    ASSERT_EQ(Velkor({"project", "pull", "a.proj"}, device, dir).exitCode, 0);
    const CliRun unasked = Velkor({"project", "push", "a.proj"}, device, dir);
    EXPECT_NE(unasked.exitCode, 0);
    EXPECT_TRUE(unasked.err.contains("Nothing was written"));
    ASSERT_EQ(Velkor({"project", "push", "--yes", "a.proj"}, device, dir).exitCode, 0);
    ASSERT_EQ(Velkor({"project", "pull", "b.proj"}, device, dir).exitCode, 0);
    EXPECT_FALSE(Contents(dir, "a.proj").isEmpty());
    EXPECT_EQ(Contents(dir, "a.proj"), Contents(dir, "b.proj"));
}

TEST(VelkorCli, SimulatorVanishingDuringAPullWritesNoFile) {
    // Configuration and header take 3 exchanges; the branches would take 18.
    test::SimProcess sim({"--seed-demo", "--vanish-after", "10"});
    test::TempDir dir;
    const CliRun run = Velkor({"project", "pull", "a.proj"}, "sim:" + sim.SocketPath(), dir);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Device is not responding!")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "a.proj").string())));
}

}  // namespace
}  // namespace velkor
