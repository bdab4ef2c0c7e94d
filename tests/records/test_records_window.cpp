// The records window offscreen: the header panel, the table and the two
// charts of the current record, the chart commands, the exports, and the
// record files and instrument read it runs through the desk session.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTime>
#include <QValueAxis>
#include <cmath>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "lang/ProgramEvents.h"
#include "prompt/OperationBar.h"
#include "records/Records.h"
#include "recordswin/RecordCharts.h"
#include "recordswin/RecordTableModel.h"
#include "recordswin/RecordsWindow.h"
#include "session/DeskSession.h"
#include "sim/DemoSeed.h"
#include "sim/Emulator.h"
#include "tests/records/RecordPrinters.h"
#include "tests/session/PacedDriver.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SessionAccess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "units/Units.h"

namespace velkor {
namespace {

constexpr int Kpa = 2, LitresPerHour = 5;

TZaznam Named(const QString& description) {
    TZaznam header;
    header.Description = description;
    return header;
}

TZaznamData Sample(int record, const QString& time, const char* pressure, const char* flow) {
    return {record, "05.03.2011", time, pressure, flow};
}

// The window over a desk session whose instrument is an in-process one at
// the pace of USB.
class RecordsWindowTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    TDeviceTextCodec codec;
    TValveDatabase valves{codec};
    DeviceConfig config;
    TScriptedPrompt prompt;
    sim::TEmulator emulator;
    std::shared_ptr<test::TLinkHold> hold = std::make_shared<test::TLinkHold>();
    TDeviceSession device{{}, [this]() -> std::unique_ptr<TUsbDriver> {
                              return std::make_unique<test::PacedDriver>(emulator, hold);
                          }};
    TDeskSession session{{valves, config, codec, prompt, device, Path("")}};
    TRecordStore& store = test::WritableRecords(session);
    TUnits units;
    TProgramEvents events;
    TRecordsF win{{store, units, prompt, events, &session}};
    // How the last operation ended, as the views hear it.
    TResult<> lastEnd = TDone{};

    void SetUp() override {
        QObject::connect(&session, &TDeskSession::OperationEnded, &session,
                         [this](const TResult<>& end) { lastEnd = end; });
        units.PressureUnit = Kpa;
        units.FlowUnit = LitresPerHour;
        win.show();
        QCoreApplication::processEvents();
    }

    // One record with the given samples, shown.
    void ShowOne(const TZaznam& header, const std::vector<TZaznamData>& samples) {
        store.AddHeader(header);
        for (const TZaznamData& s : samples) store.AddSample(s);
        store.SelectRecord(store.RecordCount() - 1);
        win.ShowRecord();
    }

    QString Path(const char* name) const {
        return QString::fromStdString((dir.Path() / name).string());
    }
};

TEST(CleanTitle, DropsTrailingBlanksAndHalvesRuns) {
    const struct {
        QString text, title;
    } cases[] = {
        {"Riser  A   east  ", "Riser A  east"},
        {"a    b", "a  b"},
        {"   ", "  "},  // kept at its end, still shortened
        {"", ""},
        {"  lead", " lead"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanTitle(c.text), c.title) << c.text.toStdString();
}

// Concentration and temperature belong to a glycol; water hides them.
TEST_F(RecordsWindowTest, PanelShowsTheHeaderWithTheMediumFields) {
    const struct {
        int medium;
        const char* name;
        bool glycolFields;
    } cases[] = {{0, "Water", false}, {2, "Propylenglykol", true}, {7, "Water", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medium);
        ShowOne({"Loop  1 ", "Maker", "DN20", "2.50", c.medium, 35, 7}, {});
        EXPECT_EQ(win.diaMedium->text(), c.name);
        EXPECT_EQ(win.diaDescription->text(), "Loop  1 ");
        EXPECT_EQ(win.diaValve->text() + "|" + win.diaValve2->text(), "Maker|DN20");
        EXPECT_EQ(win.diaPreset->text(), "2.50");
        EXPECT_EQ(win.diaConcentration->text(), "35");
        EXPECT_EQ(win.diaTemperature->text(), "7");
        for (QWidget* field : {static_cast<QWidget*>(win.diaConcentration),
                               static_cast<QWidget*>(win.diaTemperatureCapt)})
            EXPECT_EQ(field->isVisible(), c.glycolFields);
        EXPECT_EQ(win.ChartP->ChartTitle(), "Loop 1");
        EXPECT_EQ(win.ChartF->ChartTitle(), "Loop 1");
    }
}

// Samples of three records interleaved: the table and the charts hold the
// current record's alone, numbered from 0; an invalid value keeps its row
// but has no point.
// A screen reader reads every control of the window by its caption.
TEST_F(RecordsWindowTest, EveryControlIsNamed) {
    ShowOne(Named("Riser"), {Sample(0, "10:00:00", "1000", "100")});
    EXPECT_EQ(test::UnnamedControls(&win), QStringList());
    EXPECT_EQ(test::AccessibleName(win.diaDescription), "Description");
    EXPECT_EQ(test::AccessibleName(win.RecordsTable), "Table of records");
}

TEST_F(RecordsWindowTest, ShowsOnlyTheCurrentRecordsSamples) {
    for (const char* name : {"A", "B", "C"}) store.AddHeader(Named(name));
    store.AddSample(Sample(0, "10:00:00", "1000", "100"));
    store.AddSample(Sample(1, "10:00:01", "2000", "200"));
    store.AddSample(Sample(2, "10:00:02", "3000", "300"));
    store.AddSample(Sample(1, "10:00:03", "9999999", "250"));
    store.AddSample(Sample(0, "10:00:04", "1500", "150"));
    store.AddSample(Sample(1, "10:00:05", "4000", "260"));
    store.SelectRecord(1);
    win.ShowRecord();

    EXPECT_EQ(win.ShownRows, 3);
    const QList<QStringList>& table = win.TableModel().Table();
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0], (QStringList{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"}));
    EXPECT_EQ(table[1], (QStringList{"05.03.2011", "10:00:01", "2.0", "200.0"}));
    EXPECT_EQ(table[2], (QStringList{"05.03.2011", "10:00:03", "-----", "250.0"}));
    EXPECT_EQ(table[3][1], "10:00:05");
    EXPECT_EQ(win.RecordsTable->model()->rowCount(), 3);
    EXPECT_EQ(win.RecordsTable->model()->data(win.RecordsTable->model()->index(2, 2)), "4.0");

    EXPECT_EQ(win.ChartP->PointCount(), 2);  // the out-of-range pressure has none
    EXPECT_EQ(win.ChartF->PointCount(), 3);
    EXPECT_NEAR(win.PressureMin, 2.0, 1e-6);
    EXPECT_NEAR(win.PressureMax, 4.0, 1e-6);
    // The time axis runs over the record's samples, in seconds of their day.
    EXPECT_EQ(win.ChartF->FillRanges(), (TChartRanges{36001, 36005, 140, 320}));
    EXPECT_EQ(win.ChartF->ValueTitle(), "Flow [l/h]");
    EXPECT_EQ(win.ChartP->TimeLabels().value(0), "05.03.2011<br>10:00:01");
}

// Equal values widen the axis by the smallest span: 1000 Pa on each side.
TEST_F(RecordsWindowTest, EqualPressuresGiveAnAxisAroundThem) {
    std::vector<TZaznamData> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back(Sample(0, QString("10:%1:00").arg(i, 2, 10, QChar('0')), "50000", "300"));
    ShowOne(Named("Equal"), samples);
    const TChartRanges shown = win.ChartP->Ranges();
    EXPECT_NEAR(shown.YMin, 49.0, 1e-4);
    EXPECT_NEAR(shown.YMax, 51.0, 1e-4);
    EXPECT_EQ(shown.XMin, 10 * 3600);
    EXPECT_EQ(shown.XMax, 10 * 3600 + 39 * 60);
    // A handful of date and time labels at round times, not one per sample.
    const QStringList labels = win.ChartP->TimeLabels();
    EXPECT_GE(labels.size(), 3);
    EXPECT_LE(labels.size(), 6);
    EXPECT_EQ(labels.front(), "05.03.2011<br>10:00");
}

// The time axis ticks at round times, labelled with date and time, whether
// the record ran for minutes or for days; a gap in the values breaks the
// line; a stamp that does not read numbers the samples instead.
TEST_F(RecordsWindowTest, TimeAxisTicksAtRoundTimesOrNumbersTheSamples) {
    struct Case {
        const char* name;
        int samples;
        int secondsApart;
        QStringList labels;
    };
    const Case cases[] = {
        {"minutes", 36, 10, {"05.03.2011<br>10:00", "05.03.2011<br>10:02", "05.03.2011<br>10:04"}},
        {"days", 432, 600, {"06.03.2011<br>00:00", "07.03.2011<br>00:00", "08.03.2011<br>00:00"}},
    };
    for (const Case& c : cases) {
        std::vector<TZaznamData> samples;
        const int record = store.RecordCount();  // the one ShowOne adds
        for (int i = 0; i < c.samples; ++i) {
            const int at = 10 * 3600 + i * c.secondsApart;
            const QString day = QString("%1.03.2011").arg(5 + at / 86400, 2, 10, QChar('0'));
            const QString time = QTime(0, 0).addSecs(at % 86400).toString("HH:mm:ss");
            samples.push_back({record, day, time, i == 5 ? "" : "1000", "9"});
        }
        ShowOne(Named(c.name), samples);
        EXPECT_EQ(win.ChartP->TimeLabels(), c.labels) << c.name;
        EXPECT_EQ(win.ChartP->PointCount(), c.samples - 1) << c.name;
        EXPECT_EQ(win.ChartP->chart()->series().size(), 2) << c.name;  // broken at the gap
        EXPECT_EQ(win.ChartF->chart()->series().size(), 1) << c.name;
    }
    const int record = store.RecordCount();
    ShowOne(Named("Unreadable"),
            {Sample(record, "10:00:00", "1000", "9"), Sample(record, "later", "1000", "9"),
             Sample(record, "10:00:02", "1000", "9")});
    EXPECT_EQ(win.ChartP->TimeLabels(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(win.ChartP->FillRanges().XMin, 0.5);
    EXPECT_EQ(win.ChartP->FillRanges().XMax, 3.5);
}

// The value axis ticks at round values (1, 2, 2.5 or 5 times a power of
// ten) of whatever it shows, not at fifths of the range (91.13, 95.80, ...).
TEST_F(RecordsWindowTest, ValueAxisTicksAtRoundSteps) {
    ShowOne(Named("Odd"),
            {Sample(0, "10:00:00", "12130", "101.13"), Sample(0, "10:00:01", "12870", "104.47")});
    const auto roundStep = [](double step) {
        const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double factor = step / magnitude;
        static constexpr double Round[] = {1.0, 2.0, 2.5, 5.0};
        return std::any_of(std::begin(Round), std::end(Round),
                           [&](double f) { return std::fabs(factor - f) < 1e-9; });
    };
    for (TRecordChart* chart : {win.ChartP, win.ChartF}) {
        for (const double zoom : {1.0, ZoomInFactor, ZoomInFactor}) {
            if (zoom != 1.0) chart->ZoomBy(zoom);
            auto* axis = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
            ASSERT_TRUE(axis);
            SCOPED_TRACE(axis->titleText().toStdString() + " " + std::to_string(axis->min()));
            EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
            const double step = axis->tickInterval();
            EXPECT_TRUE(roundStep(step)) << step;
            const double anchor = axis->tickAnchor() / step;
            EXPECT_NEAR(anchor, std::round(anchor), 1e-6);
            const int ticks = int((axis->max() - axis->min()) / step);
            EXPECT_GE(ticks, 3);
            EXPECT_LE(ticks, 9);
        }
    }
}

// The axes of a record shown before never stay behind.
TEST_F(RecordsWindowTest, RecordWithoutSamplesShowsTheDefaultRanges) {
    ShowOne(Named("Full"), {Sample(0, "10:00:00", "80000", "900")});
    ShowOne(Named("Empty"), {});
    EXPECT_EQ(win.ShownRows, 0);
    EXPECT_EQ(win.RecordsTable->model()->rowCount(), 1);  // one empty row under the heads
    EXPECT_EQ(win.RecordsTable->model()->data(win.RecordsTable->model()->index(0, 0)), "");
    EXPECT_EQ(win.ChartP->PointCount(), 0);
    const TChartRanges pressure = win.ChartP->Ranges(), flow = win.ChartF->Ranges();
    EXPECT_NEAR(pressure.YMin, -1.0, 1e-6);
    EXPECT_NEAR(pressure.YMax, 2.0, 1e-6);
    EXPECT_NEAR(flow.YMin, -10.0, 1e-6);
    EXPECT_NEAR(flow.YMax, 20.0, 1e-6);
    EXPECT_EQ(pressure.XMin, -0.5);
    EXPECT_EQ(pressure.XMax, 0.5);
    EXPECT_TRUE(win.ChartP->TimeLabels().isEmpty());
}

TEST_F(RecordsWindowTest, TitleBoxChangesTheTitleAndCancelKeepsIt) {
    ShowOne(Named("Riser A"), {});
    const struct {
        std::optional<QString> answer;
        QString title;
    } cases[] = {{std::nullopt, "Riser A"}, {QString("Pump room"), "Pump room"}};
    for (const auto& c : cases) {
        prompt.Clear();
        prompt.Script(c.answer);
        win.ToolsP.Title->trigger();
        EXPECT_EQ(win.ChartP->ChartTitle(), c.title);
        ASSERT_EQ(prompt.Shown().size(), 1);
        EXPECT_EQ(prompt.Shown()[0].title, "Change title");
        EXPECT_EQ(prompt.Shown()[0].text, "New title");
    }
    EXPECT_EQ(win.ChartF->ChartTitle(), "Riser A");
}

TEST_F(RecordsWindowTest, ZoomAboutTheCentreAndBackToTheLastFill) {
    std::vector<TZaznamData> samples;
    for (int i = 0; i < 30; ++i)
        samples.push_back(Sample(0, "10:00:00", i % 2 ? "20000" : "30000", "500"));
    ShowOne(Named("Zoom"), samples);
    win.PageControl1->setCurrentWidget(win.TabPressure);
    QCoreApplication::processEvents();
    const TChartRanges fill = win.ChartP->Ranges();
    ASSERT_EQ(fill, win.ChartP->FillRanges());

    win.ToolsP.ZoomIn->trigger();
    const TChartRanges in = win.ChartP->Ranges();
    EXPECT_NEAR(in.YMax - in.YMin, (fill.YMax - fill.YMin) / 1.2, 1e-6);
    EXPECT_NEAR(in.YMax + in.YMin, fill.YMax + fill.YMin, 1e-6);
    win.ToolsP.ZoomOut->trigger();
    win.ToolsP.ZoomOut->trigger();
    win.ToolsP.ZoomIn->trigger();
    win.ToolsP.ZoomIn->trigger();
    EXPECT_NE(win.ChartP->Ranges(), fill);
    win.ToolsP.Zoom100->trigger();
    EXPECT_EQ(win.ChartP->Ranges(), fill);
}

// The exports write the table as shown and say so in the status bar; a file
// that cannot be written is named there and nothing is left behind.
TEST_F(RecordsWindowTest, ExportsReportInTheStatusBar) {
    ShowOne(Named("Export"), {Sample(0, "10:00:00", "12500", "410.5")});
    const QString written = Path("table");
    prompt.Script(std::optional(written));
    win.mExportCsv->trigger();
    EXPECT_EQ(win.StatusText(), written + ".csv was written");
    QFile csv(written + ".csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), CsvBytes(RecordTableRows(store, Kpa, LitresPerHour)));

    const QString missing = Path("no-such-folder/table.xlsx");
    prompt.Script(std::optional(missing));
    win.mExportXlsx->trigger();
    EXPECT_TRUE(win.StatusText().contains(missing)) << win.StatusText().toStdString();
    EXPECT_FALSE(win.StatusText().contains("was written"));
    EXPECT_FALSE(QFile::exists(missing));
}

// An export or a chart image never replaces the record file shown, whatever
// name leads to it; once the record is saved elsewhere, that file is the one kept.
TEST_F(RecordsWindowTest, AnOutputNeverReplacesTheRecordFileShown) {
    ShowOne(Named("Kept"), {Sample(0, "10:00:00", "12500", "410.5")});
    const QString record = Path("kept.r780");
    ASSERT_FALSE(WriteRecordFile(store, record).Failed());
    ASSERT_FALSE(session.OpenRecordFile(record).Failed());
    ASSERT_TRUE(QFile::link(record, Path("alias.csv")));
    ASSERT_TRUE(QFile::link(record, Path("alias.csv.htm")));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const struct {
        QAction* Command;
        QString Chosen;
    } cases[] = {{win.mExportCsv, Path("alias.csv")},
                 {win.mExportHtm, Path("alias.csv.htm")},
                 {win.mSaveChartImage, record}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen.toStdString());
        prompt.Script(std::optional(c.Chosen));
        c.Command->trigger();
        // The save dialog, then the refusal.
        ASSERT_EQ(prompt.ShownTexts().size(), 2);
        EXPECT_TRUE(prompt.ShownTexts()[1].contains("is a file this output is made from"))
            << prompt.ShownTexts()[1].toStdString();
        prompt.Clear();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }

    // Saved as another file, the record is that file's: the first is free.
    prompt.Script(std::optional(Path("moved.r780")));
    win.mSaveAsRec->trigger();
    prompt.Clear();
    prompt.Script(std::optional(Path("alias.csv")));
    win.mExportCsv->trigger();
    EXPECT_EQ(prompt.ShownTexts().size(), 1) << prompt.ShownTexts().join('|').toStdString();
    EXPECT_EQ(win.StatusText(), Path("alias.csv") + " was written");
}

TEST_F(RecordsWindowTest, ChartImageIsPngOrSvgByTheName) {
    ShowOne(Named("Image"), {Sample(0, "10:00:00", "12500", "410")});
    win.PageControl1->setCurrentWidget(win.TabFlow);
    const struct {
        const char* chosen;
        const char* file;
        QByteArray start;
    } cases[] = {{"flow", "flow.png", "\x89PNG"}, {"flow.SVG", "flow.SVG", "<?xml"}};
    for (const auto& c : cases) {
        prompt.Script(std::optional(Path(c.chosen)));
        win.mSaveChartImage->trigger();
        QFile image(Path(c.file));
        ASSERT_TRUE(image.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(image.readAll().startsWith(c.start)) << c.file;
    }
}

// A record shown after another starts at its first row and its whole time
// range, however the one before was scrolled or zoomed.
TEST_F(RecordsWindowTest, NewRecordStartsAtItsFirstSample) {
    std::vector<TZaznamData> samples;
    for (int i = 0; i < 400; ++i)
        samples.push_back(
            Sample(0, QString("10:%1:00").arg(i % 60, 2, 10, QChar('0')), "1000", "9"));
    ShowOne(Named("Long"), samples);
    win.RecordsTable->setCurrentIndex(win.RecordsTable->model()->index(350, 1));
    win.RecordsTable->scrollToBottom();
    win.PageControl1->setCurrentWidget(win.TabFlow);
    win.ToolsF.ZoomIn->trigger();
    win.PageControl1->setCurrentWidget(win.TabTable);
    ASSERT_GT(win.RecordsTable->verticalScrollBar()->value(), 0);

    for (auto& s : samples) s.RecordIndex = 1;
    ShowOne(Named("Next"), samples);
    EXPECT_EQ(win.RecordsTable->verticalScrollBar()->value(), 0);
    EXPECT_EQ(win.RecordsTable->indexAt(QPoint(1, 1)).row(), 0);
    EXPECT_EQ(win.RecordsTable->currentIndex().row(), 0);
    EXPECT_EQ(win.ChartF->Ranges(), win.ChartF->FillRanges());
    EXPECT_EQ(win.ChartF->Ranges().XMin, 10 * 3600);
}

// A status belongs to the showing it was made in: closing the window clears
// it, so an old "Done" never greets the next record.
TEST_F(RecordsWindowTest, ClosingClearsTheStatus) {
    ShowOne(Named("Saved"), {Sample(0, "10:00:00", "12500", "410")});
    prompt.Script(std::optional(Path("kept")));
    win.mSaveAsRec->trigger();
    ASSERT_FALSE(win.StatusText().isEmpty());
    win.close();
    win.ShowModal();
    EXPECT_EQ(win.StatusText(), "");
}

// Save as then Open brings the record back; a damaged file is named in the
// status bar and the record shown stays.
TEST_F(RecordsWindowTest, RecordFilesSaveOpenAndRefuseDamage) {
    ShowOne(Named("Saved"), {Sample(0, "10:00:00", "12500", "410")});
    prompt.Script(std::optional(Path("kept")));
    win.mSaveAsRec->trigger();
    EXPECT_EQ(win.StatusText(), Path("kept.r780") + " was written");

    ShowOne(Named("Other"), {});
    const QString damaged = Path("damaged.r780");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a record");
    file.close();
    prompt.Script(std::optional(damaged));
    win.mOpen->trigger();
    EXPECT_TRUE(win.StatusText().contains(damaged)) << win.StatusText().toStdString();
    EXPECT_EQ(win.diaDescription->text(), "Other");

    prompt.Script(std::optional(Path("kept.r780")));
    win.mOpen->trigger();
    EXPECT_EQ(win.StatusText(), "Done");
    EXPECT_EQ(win.diaDescription->text(), "Saved");
    EXPECT_EQ(win.TableModel().Table().value(1).value(2), "12.5");
}

// "Open record from Velkor10..." reads on the session's worker with the
// progress and Cancel in this window and its menu locked; once ended, the
// records are offered and the one chosen is shown. A declined choice keeps
// the record shown.
TEST_F(RecordsWindowTest, InstrumentReadShowsTheChosenRecord) {
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    ShowOne(Named("Before"), {});
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        int offered = 0;
        win.PickRecord = [&](TRecordStore& read) {
            offered = read.RecordCount();
            EXPECT_TRUE(win.menuBar()->isEnabled());
            EXPECT_FALSE(win.OperationBar->isVisible());
            return chosen && read.SelectRecord(1);
        };
        bool barShown = false, menuLocked = false;
        auto* once = new QObject(&session);
        QObject::connect(&session, &TDeskSession::BusyChanged, once, [&, once](bool busy) {
            barShown = busy && win.OperationBar->CancelButton->isVisible() &&
                       win.OperationBar->Progress->isVisible();
            menuLocked = !win.menuBar()->isEnabled() && !win.diaPrint->isEnabled();
            delete once;
        });
        win.mOpenRecordFromDevice->trigger();
        ASSERT_TRUE(test::Ended(session));
        EXPECT_TRUE(barShown);
        EXPECT_TRUE(menuLocked);
        EXPECT_EQ(offered, demo.records);
        EXPECT_EQ(win.diaDescription->text(),
                  chosen ? store.Headers()[1].Description : QString("Before"));
        EXPECT_EQ(win.ShownRows > 0, chosen);
        EXPECT_TRUE(win.diaPrint->isEnabled());
    }
    EXPECT_EQ(win.StatusText(), "The record was successfully read");
}

// A read stopped from this window (Esc, its Cancel button, closing it)
// changes nothing: the store and the record shown stay, nothing is offered,
// and the instrument answers the next command.
TEST_F(RecordsWindowTest, AStoppedReadLeavesTheStoreAndTheRecordShown) {
    sim::SeedDemo(emulator);
    win.PickRecord = [](TRecordStore& read) { return read.SelectRecord(0); };
    win.mOpenRecordFromDevice->trigger();
    ASSERT_TRUE(test::Ended(session));
    const TRecordStore before = store;
    const QString shown = win.diaDescription->text();
    const int rows = win.ShownRows;
    ASSERT_GT(rows, 0);
    // A long stream of chunks that are not erased: the read runs for seconds.
    emulator.Flash().Write(record_area::Start,
                           std::vector<std::uint8_t>(record_area::ChunkSize * 3000, 0x11));

    const struct {
        const char* name;
        std::function<void()> stop;
        bool closes;
    } cases[] = {
        {"Esc", [&] { QTest::keyClick(&win, Qt::Key_Escape); }, false},
        {"Cancel", [&] { win.OperationBar->CancelButton->click(); }, false},
        {"close", [&] { win.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win.ShowModal();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        prompt.Clear();
        prompt.Script(PromptButton::Yes);  // stop and close
        int offered = 0;
        win.PickRecord = [&](TRecordStore&) { return ++offered, true; };
        // Held mid-stream by the instrument's reply, so that the stop lands in the read.
        hold->Arm(20);
        win.mOpenRecordFromDevice->trigger();
        ASSERT_TRUE(hold->Gate->Reached());
        c.stop();
        hold->Gate->Release();
        ASSERT_TRUE(test::Ended(session));
        EXPECT_TRUE(lastEnd.Stopped());
        EXPECT_EQ(offered, 0);
        EXPECT_EQ(store.Headers(), before.Headers());
        EXPECT_EQ(store.Samples(), before.Samples());
        EXPECT_EQ(store.CurrentHeader, before.CurrentHeader);
        EXPECT_EQ(win.diaDescription->text(), shown);
        EXPECT_EQ(win.ShownRows, rows);
        EXPECT_FALSE(win.OperationBar->isVisible());
        EXPECT_TRUE(win.menuBar()->isEnabled());
        EXPECT_EQ(win.isVisible(), !c.closes);
        EXPECT_EQ(
            prompt.ShownTexts(),
            c.closes ? QStringList{"An operation is running. Stop it and close?"} : QStringList{});
        EXPECT_EQ(win.StatusText(), c.closes ? "" : "Stopped - nothing was changed");

        ASSERT_TRUE(session.TestConnection());
        ASSERT_TRUE(test::Ended(session));
        EXPECT_TRUE(lastEnd.Ok());
    }
}

// The close question follows the operation: a read that ends while it shows
// closes it, the record chooser does not open on top, and the window closes
// as asked.
TEST_F(RecordsWindowTest, ACloseQuestionTheReadOutlivesClosesItselfAndTheWindow) {
    sim::SeedDemo(emulator);
    win.ShowModal();
    int offered = 0;
    win.PickRecord = [&offered](TRecordStore&) { return ++offered, true; };
    prompt.WhileShown = [this](const ShownPrompt& shown) {
        if (shown.text != "An operation is running. Stop it and close?") return;
        hold->Gate->Release();
        EXPECT_TRUE(test::Ended(session));
    };
    prompt.Script(PromptButton::No);  // what a box closed unanswered says
    hold->Arm(2);
    win.mOpenRecordFromDevice->trigger();
    ASSERT_TRUE(hold->Gate->Reached());
    win.close();
    EXPECT_EQ(prompt.Withdrawn(), 1);
    EXPECT_TRUE(lastEnd.Ok());
    EXPECT_EQ(offered, 0);
    EXPECT_TRUE(test::WaitUntil([this] { return !win.isVisible(); }, "the window to close"));
}

}  // namespace
}  // namespace velkor
