// The velkor records verbs, run as a user runs them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/SimProcess.h"
#include "tests/transfer/CliRunner.h"

namespace velkor {
namespace {

using test::FileExists;
using test::RunVelkor;

// The commands share one simulator and one directory, so the file written by pull is the one that
// show reads afterwards.
TEST(VelkorRecordsCli, DemoRecordsAreListedPulledAndShown) {
    test::SimProcess sim({"--seed-demo"});  // no valve database: generic valve texts
    const std::string device = "sim:" + sim.SocketPath();
    test::TempDir dir;

    // The duration runs from the first sample to the last. With samples 10 s apart, 24 of them
    // span 23 x 10 = 230 s, or 0:03:50, and 30 span 290 s, or 0:04:50.
    const test::CliRun list = RunVelkor({"records", "list"}, device, dir);
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // Name, valve, first sample, duration and samples tell the records apart.
    EXPECT_TRUE(
        list.out.contains("0\tRiser A\tDemo\tValve 1\t08.12.2026 12:00:00\t0:03:50\t24 samples\n"))
        << list.out.toStdString();
    // The two tabs in a row are an empty manufacturer, which keeps its column so that the later
    // ones stay in place.
    EXPECT_TRUE(list.out.contains(QStringLiteral(
        "3\tStaré čerpadlo\t\tUnknown valve DN20\t11.12.2026 10:00:00\t0:04:50\t30 samples\n")))
        << list.out.toStdString();
    EXPECT_FALSE(list.out.contains("4\t"));

    const test::CliRun pull = RunVelkor({"records", "pull", "r.r780", "--index", "3"}, device, dir);
    ASSERT_EQ(pull.exitCode, 0) << pull.err.toStdString();
    // Units named: a velkordesk.ini the demo left beside the programs sets others.
    const test::CliRun json = RunVelkor(
        {"records", "show", "r.r780", "--json", "--flow-unit", "5", "--pressure-unit", "2"}, device,
        dir);
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject shown = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonObject header = shown["header"].toObject();
    EXPECT_EQ(header["Description"].toString(), QStringLiteral("Staré čerpadlo"));
    EXPECT_EQ(header["Valve_Manufacturer"].toString(), "");
    EXPECT_EQ(header["Valve_Type"].toString(), "Unknown valve DN20");
    EXPECT_EQ(header["Presetting"].toString(), "None");
    // The fallback of -1 matters where 0 is the right answer: with the usual fallback of 0 a
    // missing key would pass.
    EXPECT_EQ(header["Medium_Index"].toInt(-1), 0);
    EXPECT_EQ(header["Concentration"].toInt(-1), 0);
    EXPECT_EQ(header["Temperature"].toInt(-1), 20);
    const QJsonArray table = shown["table"].toArray();
    // The first row holds the column titles, followed by the 30 samples.
    ASSERT_EQ(table.size(), 31);
    EXPECT_EQ(table[0].toArray(), QJsonArray({"Date", "Time", "Pressure [kPa]", "Flow [l/h]"}));
    EXPECT_EQ(table[1].toArray()[0].toString(), "11.12.2026");
    EXPECT_EQ(table[1].toArray()[1].toString(), "10:00:00");
    EXPECT_EQ(table[1].toArray()[2].toString(), "15.4");

    // The same file in other units: the 15.4 kPa above must now read 15400 Pa. The readable form
    // also adds the medium's name to its index.
    const test::CliRun readable = RunVelkor(
        {"records", "show", "r.r780", "--pressure-unit", "0", "--flow-unit", "5"}, device, dir);
    ASSERT_EQ(readable.exitCode, 0);
    EXPECT_TRUE(readable.out.contains("Medium_Index:       0 (Water)\n"))
        << readable.out.toStdString();
    EXPECT_TRUE(readable.out.contains("\nDate\tTime\tPressure [Pa]\tFlow [l/h]\n"));
    EXPECT_TRUE(readable.out.contains("\n11.12.2026\t10:00:00\t15400\t"));

    // Indexes start at 0, so 4 is the first one past the four demo records. The pull must fail
    // without leaving a file behind.
    const test::CliRun beyond =
        RunVelkor({"records", "pull", "x.r780", "--index", "4"}, device, dir);
    EXPECT_NE(beyond.exitCode, 0);
    EXPECT_FALSE(FileExists(dir, "x.r780"));
}

TEST(VelkorRecordsCli, NoRecordsOrNoInstrumentWriteNoFile) {
    test::TempDir dir;
    struct Case {
        const char* name;
        bool instrument;
        std::vector<std::string> options;
        const char* said;
    };
    // Without options the simulator starts with no records. The vanishing case needs the demo
    // records, since an empty area would end the read before the fault could matter.
    const Case cases[] = {
        {"erased record area", true, {}, "There are no records in device"},
        {"instrument vanishing during the read",
         true,
         {"--seed-demo", "--vanish-after", "2"},
         "Device is not responding!"},
        {"no instrument", false, {}, "Device is not connected!"},
    };
    for (const Case& c : cases) {
        for (const QStringList& args :
             {QStringList{"records", "list"}, QStringList{"records", "pull", "r.r780"}}) {
            SCOPED_TRACE(std::string(c.name) + ": " + args.join(' ').toStdString());
            // A fresh instrument each time: a vanished one stays away.
            std::unique_ptr<test::SimProcess> sim;
            if (c.instrument) sim = std::make_unique<test::SimProcess>(c.options);
            // Without a simulator the address names a socket that nobody has created in the
            // temporary directory.
            const std::string device =
                "sim:" + (sim ? sim->SocketPath() : (dir / "none.sock").string());
            const test::CliRun run = RunVelkor(args, device, dir);
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
            // Rows of the list are separated by tabs, so a single tab would mean that part of a
            // list was printed before the error.
            EXPECT_FALSE(run.out.contains("\t")) << run.out.toStdString();
            EXPECT_FALSE(FileExists(dir, "r.r780"));
        }
    }
}

TEST(VelkorRecordsCli, ShowSaysWhyAFileCannotBeRead) {
    test::TempDir dir;
    // No simulator is started here, yet the error must be about the file and not about a missing
    // connection.
    const test::CliRun missing = RunVelkor({"records", "show", "none.r780"}, "usb", dir);
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("none.r780 or its folder does not exist"))
        << missing.err.toStdString();
}

}  // namespace
}  // namespace velkor
