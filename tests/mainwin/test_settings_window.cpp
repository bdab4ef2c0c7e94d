// The window's settings file read once and safely, the band written back as
// it was set, and a report that would replace what it is made from.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMenu>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "mainwin/Settings.h"
#include "records/RecordFile.h"
#include "tests/mainwin/MainFixture.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Opens a FIFO's writing end when the test has not ended in time, so that a
// read blocked on it returns and the test fails instead of hanging.
class FifoWatch {
  public:
    explicit FifoWatch(std::string path)
        : thread_([this, path = std::move(path)] {
              std::unique_lock lock(mutex_);
              if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return ended_; })) return;
              fired_ = true;
              const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0) ::close(writer);
          }) {}
    ~FifoWatch() { End(); }
    // True when the watch had to step in.
    bool End() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        done_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

class SettingsWindowTest : public MainWindowTest {};

// velkordesk.ini as a FIFO, a link to /dev/zero or a huge file: the window
// starts at once with the defaults, says the settings are not saved, and
// leaves the file as it was at close.
TEST_F(SettingsWindowTest, ASettingsFileThatIsNoSmallRegularFileIsNeitherReadNorReplaced) {
    QByteArray huge("[Units]\nFlow=5\n");
    while (huge.size() <= 2 * 1024 * 1024) huge += "; a line of a hand-made file\n";
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Make;
    } cases[] = {
        {"fifo.ini", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"zero.ini", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"huge.ini",
         [&huge](const std::string& p) {
             QFile file(QString::fromStdString(p));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(huge);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Path(c.Name).toStdString();
        c.Make(path);
        const auto type = fs::symlink_status(path).type();
        FifoWatch watch(path);
        MakeWindow(Path(c.Name));
        Start();
        ASSERT_FALSE(watch.End()) << "the window's start waited on " << c.Name;
        EXPECT_EQ(units.FlowUnit, 1);  // the default: nothing was read
        EXPECT_TRUE(win->StatusText().startsWith("Settings will not be saved"))
            << win->StatusText().toStdString();
        units.FlowUnit = 3;
        win->CmClose();
        EXPECT_EQ(fs::symlink_status(path).type(), type);
    }
    EXPECT_EQ(Contents(Path("huge.ini")), huge);
}

// A band set by hand near an edge is written back as the same number (the
// bands read from a file are in the commissioning tests).
TEST(SettingsBand, IsWrittenBackExactly) {
    TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "velkordesk.ini").string());
    for (const TToleranceBand band : {TToleranceBand{-99.9999999999999, 1000},
                                      TToleranceBand{-0.05, 7.75}, TToleranceBand{-1e-9, 0.1}}) {
        SCOPED_TRACE(band.LowerPercent);
        TSettings settings;
        settings.Commissioning.Band = band;
        ASSERT_FALSE(SaveSettings(settings, path).Failed());
        const TToleranceBand read = LoadSettings(path).Commissioning.Band;
        EXPECT_EQ(read.LowerPercent, band.LowerPercent);
        EXPECT_EQ(read.UpperPercent, band.UpperPercent);
    }
}

// A recent entry that became a FIFO is not opened (which would wait for
// ever): it is no project file, and goes from the list.
TEST_F(SettingsWindowTest, ARecentEntryThatIsAFifoSaysItIsNoProjectFile) {
    const QString fifo = Path("site.proj");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QFile ini(Path("velkordesk.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Recent]\nProject1=\"" + fifo + "\"\n").toUtf8());
    ini.close();
    MakeWindow();
    Start();
    emit win->mRecentProjects->aboutToShow();
    const QList<QAction*> entries = win->mRecentProjects->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->data().toString(), fifo);
    FifoWatch watch(fifo.toStdString());
    entries[0]->trigger();
    ASSERT_FALSE(watch.End()) << "the recent entry was opened";
    EXPECT_TRUE(win->StatusText().contains("is not a project file"))
        << win->StatusText().toStdString();
    EXPECT_TRUE(win->Recent().Files(RecentKind::Project).isEmpty());
}

// The report saved over the open project, or over a record file it shows
// (through a link), is refused with both names: nothing is written.
class ReportOverInputTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        MakeBranches(2);
        ASSERT_FALSE(win->Desk().SaveProjectFileAs(Path("site.proj")).Failed());
        win->UpdateCommands();
        TRecordStore store;
        store.AddHeader({"Pump room", "Maker", "Type", "2.50", 0, 0, 20});
        for (int i = 0; i < 5; ++i)
            store.AddSample({0, "01.12.2026", QString("08:0%1:00").arg(i), "10000", "300"});
        store.SelectRecord(0);
        ASSERT_FALSE(WriteRecordFile(store, Path("pump.r780")).Failed());
        fs::create_symlink(Path("pump.r780").toStdString(), Path("link.pdf").toStdString());
        fs::create_symlink(Path("site.proj").toStdString(), Path("site.pdf").toStdString());
    }
};

TEST_F(ReportOverInputTest, IsRefusedNamingBothAndWritesNothing) {
    const QByteArray project = Contents(Path("site.proj"));
    const QByteArray record = Contents(Path("pump.r780"));
    const struct {
        const char* Output;
        const char* Input;
    } cases[] = {{"site.proj", "site.proj"}, {"site.pdf", "site.proj"}, {"link.pdf", "pump.r780"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        dialogs.PickReportRecords = [](std::vector<TReportRecordChoice>& choices) {
            for (TReportRecordChoice& choice : choices) choice.Checked = true;
            return true;
        };
        prompt.Clear();
        prompt.Script(std::optional<QString>(Path(c.Output)));
        win->actHandoverExecute();
        EXPECT_FALSE(win->Desk().Busy());
        ASSERT_EQ(prompt.Shown().size(), 2);
        const ShownPrompt& said = prompt.Shown()[1];
        EXPECT_EQ(said.icon, PromptIcon::Warning);
        EXPECT_TRUE(said.text.contains(c.Output)) << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(c.Input)) << said.text.toStdString();
        EXPECT_EQ(Contents(Path("site.proj")), project);
        EXPECT_EQ(Contents(Path("pump.r780")), record);
    }
}

// A report that could not be saved no longer leaves its running text in the
// status bar.
TEST_F(ReportOverInputTest, AFailedSaveSaysSoInTheStatusBar) {
    dialogs.PickReportRecords = [](std::vector<TReportRecordChoice>&) { return true; };
    prompt.Script(std::optional<QString>(Path("report.pdf")));
    win->HandoverFault = {.FailCommit = true};
    win->actHandoverExecute();
    Finish();
    EXPECT_EQ(win->StatusText(), "Cannot save the report");
    EXPECT_FALSE(QFile::exists(Path("report.pdf")));
}

}  // namespace
}  // namespace velkor::test
