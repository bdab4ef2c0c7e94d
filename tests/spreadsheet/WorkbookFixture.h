#pragma once
// The generated test workbooks, a small valve database whose size variants
// follow each other, and a host that records the statuses of an exchange.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "operation/OperationHost.h"
#include "project/Project.h"
#include "spreadsheet/WorkbookExchange.h"
#include "tests/device/ValveFixture.h"
#include "tests/support/TempDir.h"

namespace velkor::test {

inline QString Workbook(const char* name) {
    return QStringLiteral(VELKOR_TEST_WORKBOOKS "/") + QString::fromLatin1(name);
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Valve 0 "Brodo 100", then the KLEX sizes DN10 (1) to DN25 (4), then
// others; invented names, as in the bundled valve database.
inline void FillCalculatorValves(TValveDatabase& db) {
    const std::vector<std::string> names{"Brodo 100", "KLEX DN10", "KLEX DN15", "KLEX DN20",
                                         "KLEX DN25", "Vesk Duo",  "Pelkamo 15"};
    db.ManufacturerTable.fill(0);
    db.ManufacturerTable[0] = 1;
    db.ManufacturerTable[1] = std::uint8_t(names.size());
    PutText(db.ManufacturerNames.data(), 16, "Maker");
    for (std::size_t i = 0; i < names.size(); ++i) db.Valves[i] = MakeValve("Maker", {names[i]});
}

class TRecordingHost : public TOperationHost {
  public:
    QStringList Statuses;
    int StopAfter = -1;  // statuses after which a stop is asked for; -1: never
    void ShowStatus(const QString& text, StatusKind) override { Statuses << text; }
    bool StopRequested() const override { return StopAfter >= 0 && Statuses.size() >= StopAfter; }
};

class WorkbookTest : public ::testing::Test {
  public:
    TempDir dir;
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    TWorkbookSettings settings;
    TRecordingHost host;
    std::unique_ptr<TProject> project = std::make_unique<TProject>();

    void SetUp() override {
        FillCalculatorValves(valves);
        codec.DeviceLanguage = 0;
        for (int i = 0; i < MaxBranches; ++i) InitBranch(*project, i);
        ResetProject(*project);
    }

    TWorkbookExchange Exchange() { return {settings, valves, codec, host}; }

    QString Path(const QString& name) const {
        return QString::fromStdString((dir.Path() / name.toStdString()).string());
    }
    // A copy of a generated workbook under another name, to change or to name.
    QString Copy(const char* workbook, const QString& name) {
        const QString target = Path(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Workbook(workbook), target)) << workbook;
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    const TBranch& Branch(int i) const { return project->Branches[std::size_t(i)]; }
};

}  // namespace velkor::test
