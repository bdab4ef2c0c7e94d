// The commissioning check in the main window: its settings, the verdict marks
// of the tree with what screen readers hear, the ratio and verdict of the
// branch page, the project page's summary, and the handover report command.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "mainwin/CommissioningDialog.h"
#include "mainwin/VerdictIcons.h"
#include "project/BranchFields.h"
#include "records/RecordFile.h"
#include "recordswin/RecordsWindow.h"
#include "sim/DemoSeed.h"
#include "tests/mainwin/MainFixture.h"
#include "tests/support/AccessibleNames.h"
#include "tests/support/Wait.h"

namespace velkor::test {
namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so that a lost file
// differs from an empty one and can be told apart in a failed comparison.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The settings are saved and read back twice, first with values of their own and then with the
// defaults, and after that hand-written files try the limits of the band. The engineer's name
// holds accented letters, a semicolon and a backslash, which an INI file has to encode to return
// them unchanged.
TEST(CommissioningSettingsTest, KeysRoundTripAndABadBandGivesTheDefault) {
    TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "velkordesk.ini").string());
    TSettings settings;
    settings.Commissioning = {{-5.5, 15},
                              QStringLiteral("Jana Horáková; K\\2"),
                              QStringLiteral("Hydronika, s.r.o."),
                              {},
                              {}};
    ASSERT_FALSE(SaveSettings(settings, path).Failed());
    const TCommissioningSettings read = LoadSettings(path).Commissioning;
    EXPECT_EQ(read.Band.LowerPercent, -5.5);
    EXPECT_EQ(read.Band.UpperPercent, 15);
    EXPECT_EQ(read.Engineer, settings.Commissioning.Engineer);
    EXPECT_EQ(read.Company, settings.Commissioning.Company);

    // Back to the defaults: the file's keys follow, they are not left behind.
    settings.Commissioning = {};
    // Saved over the earlier file on purpose: if a default were merely left out and the old key
    // stayed, the band would read as -5.5 to 15 again.
    ASSERT_FALSE(SaveSettings(settings, path).Failed());
    const TCommissioningSettings back = LoadSettings(path).Commissioning;
    EXPECT_EQ(back.Band.LowerPercent, -10);
    EXPECT_EQ(back.Band.UpperPercent, 10);
    EXPECT_EQ(back.Engineer, "");

    // A number outside the limits discards the whole band: with 3 and 5 the upper edge is fine
    // alone, yet both return to -10 and 10. Text that is no number, or a missing key, costs only
    // its own edge, so "ten" with 5 gives -10 and 5. The limits show in the last rows: -100 is
    // refused and -99.99 taken, 1000 is taken and 1000.5 refused.
    const struct {
        const char* Lines;
        double Lower, Upper;
    } cases[] = {{"BandLower=-120\nBandUpper=5\n", -10, 10},  // below -100 %
                 {"BandLower=3\nBandUpper=5\n", -10, 10},     // the band misses 0 %
                 {"BandLower=ten\nBandUpper=5\n", -10, 5},    // no number: that edge's default
                 {"BandLower=-2.5\n", -2.5, 10},
                 // Beyond what an engineer can mean: the default band.
                 {"BandLower=-100\nBandUpper=5\n", -10, 10},
                 {"BandLower=-5\nBandUpper=1000.5\n", -10, 10},
                 {"BandLower=-5\nBandUpper=1e308\n", -10, 10},
                 {"BandLower=-5\nBandUpper=nan\n", -10, 10},
                 {"BandLower=-99.99\nBandUpper=1000\n", -99.99, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        QFile file(path);
        // WriteOnly empties the file, so each case is read without keys left from the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Commissioning]\n") + c.Lines);
        file.close();
        const TToleranceBand band = LoadSettings(path).Commissioning.Band;
        EXPECT_EQ(band.LowerPercent, c.Lower);
        EXPECT_EQ(band.UpperPercent, c.Upper);
    }
}

// Runs the dialog the call opens: checks it as a screen reader finds it,
// lets `use` work it, and presses OK.
template <class Use>
void WithDialog(const char* name, Use use) {
    // Has to be called before the dialog opens, since the opening call blocks until OK is pressed.
    // This function has returned by the time the timer fires, so the name and the callable are
    // captured by value.
    QTimer::singleShot(0, [name, use] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), name);
        EXPECT_EQ(UnnamedControls(dialog), QStringList());
        use(*dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

TEST(CommissioningDialogTest, TakesTheBandAndTheNamesWithoutOuterBlanks) {
    TCommissioningSettings settings;
    // -150 lies below what the box accepts and is held at its lowest value, which must itself be
    // above -100, because -100 makes a band invalid. The blanks around the name are cut when the
    // dialog is taken over.
    WithDialog("CommissioningDialog", [](QDialog& dialog) {
        dialog.findChild<QDoubleSpinBox*>("BandLower")->setValue(-150);  // kept above -100
        dialog.findChild<QDoubleSpinBox*>("BandUpper")->setValue(12.5);
        dialog.findChild<QLineEdit*>("Engineer")->setText("  Jana Horáková ");
        dialog.findChild<QLineEdit*>("Company")->setText("Hydronika");
    });
    ASSERT_TRUE(EditCommissioning(nullptr, settings));
    EXPECT_TRUE(IsValidBand(settings.Band));
    EXPECT_GT(settings.Band.LowerPercent, -100);
    EXPECT_EQ(settings.Band.UpperPercent, 12.5);
    EXPECT_EQ(settings.Engineer, "Jana Horáková");
    EXPECT_EQ(settings.Company, "Hydronika");
}

// Ok never rounds the band into another one: hundredths are taken as typed,
// and an edge finer than the boxes show stays as it was set.
TEST(CommissioningDialogTest, KeepsTheBandAsSet) {
    TCommissioningSettings settings;
    // Both edges have more decimals than the boxes show. Read back from a box, the lower one would
    // round to -100, which is no valid edge, and 7.755 would lose its last digit. OK is pressed
    // without touching either box, so both must come back bit for bit.
    settings.Band = {-99.9999999999999, 7.755};
    WithDialog("CommissioningDialog", [](QDialog&) {});
    ASSERT_TRUE(EditCommissioning(nullptr, settings));
    EXPECT_EQ(settings.Band.LowerPercent, -99.9999999999999);
    EXPECT_EQ(settings.Band.UpperPercent, 7.755);

    // Only the lower edge is edited this time. It takes the new value, while the untouched upper
    // edge keeps its third decimal, so the choice between box and old value is made for each edge
    // on its own.
    WithDialog("CommissioningDialog", [](QDialog& dialog) {
        dialog.findChild<QDoubleSpinBox*>("BandLower")->setValue(-0.05);
    });
    ASSERT_TRUE(EditCommissioning(nullptr, settings));
    EXPECT_EQ(settings.Band.LowerPercent, -0.05);
    EXPECT_EQ(settings.Band.UpperPercent, 7.755);
}

TEST(ReportRecordsDialogTest, TicksOnlyRecordsThatRead) {
    // The three choices are one that can be ticked, one with a problem and one ticked beforehand.
    // The dialog swaps the first and the last; the middle one offers no check box, so it has to
    // come back unticked.
    std::vector<TReportRecordChoice> choices(3);
    choices[0].Label = "good.r780\nPump";
    choices[1].Label = "bad.r780";
    choices[1].Problem = "damaged";
    choices[2].Label = "Riser";
    choices[2].Checked = true;
    WithDialog("ReportRecordsDialog", [](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->flags() & Qt::ItemIsUserCheckable, 0);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
        list->item(2)->setCheckState(Qt::Unchecked);
    });
    ASSERT_TRUE(ChooseReportRecords(nullptr, choices));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<bool>{choices[0].Checked, choices[1].Checked, choices[2].Checked}),
              (std::vector<bool>{true, false, false}));
}

// Client and site are kept like the engineer, and only once given.
TEST(CommissioningSettingsTest, ClientAndSiteAreRemembered) {
    TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "velkordesk.ini").string());
    TSettings settings;
    ASSERT_FALSE(SaveSettings(settings, path).Failed());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty names leave no key in the file, so one that was never given does not appear there.
    EXPECT_FALSE(file.readAll().contains("Client"));
    file.close();
    settings.Commissioning.Client = QStringLiteral("Městská správa budov");
    settings.Commissioning.Site = QStringLiteral("Office Quay 4; block B");
    ASSERT_FALSE(SaveSettings(settings, path).Failed());
    const TCommissioningSettings read = LoadSettings(path).Commissioning;
    EXPECT_EQ(read.Client, settings.Commissioning.Client);
    EXPECT_EQ(read.Site, settings.Commissioning.Site);

    WithDialog("CommissioningDialog", [](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>("Client")->text(), "Městská správa budov");
        dialog.findChild<QLineEdit*>("Site")->setText("  Riverside Hall ");
    });
    // A copy is edited, so that the client can be compared with what was read while the site takes
    // its new text without the outer blanks.
    TCommissioningSettings edited = read;
    ASSERT_TRUE(EditCommissioning(nullptr, edited));
    EXPECT_EQ(edited.Client, read.Client);
    EXPECT_EQ(edited.Site, "Riverside Hall");
}

// Record files are offered by name, none of them read here; an instrument
// record without samples is offered saying so, never ticked.
TEST(ReportRecordsDialogTest, FilesByNameAndEmptyRecordsSaidToBeEmpty) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    // The files are created as b, then a, so the order checked below comes from sorting by name.
    // Their content is no record, and yet no problem is reported, which shows that listing does
    // not read them.
    for (const char* name : {"b.r780", "a.r780"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not read when listed");
    }
    TRecordStore store;
    store.AddHeader({"Riser 7", "Maker", "Type", "1.00", 0, 0, 20});
    store.AddHeader({"Riser 8", "Maker", "Type", "1.00", 0, 0, 20});
    // The first value is the index of the record, so this sample belongs to "Riser 8". "Riser 7"
    // stays without samples and is the one offered with a problem.
    store.AddSample({1, "02.12.2026", "09:00:00", "12000", "410"});
    const std::vector<TReportRecordChoice> choices = ReportRecordChoices(folder, store);
    // Files come first and the records of the instrument follow in store order: a.r780, b.r780,
    // Riser 7, Riser 8.
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].Label.section('\n', 0, 0), "a.r780");
    EXPECT_EQ(choices[0].Record.File, folder + "/a.r780");
    EXPECT_TRUE(choices[0].Problem.isEmpty());
    EXPECT_EQ(choices[1].Record.File, folder + "/b.r780");
    EXPECT_EQ(choices[2].Record.Header.Description, "Riser 7");
    EXPECT_EQ(choices[2].Problem, "The record holds no samples");
    EXPECT_TRUE(choices[3].Problem.isEmpty());
    EXPECT_EQ(choices[3].Record.Samples.size(), 1u);
}

// A site with one branch of each verdict, flows in l/h.
class CommissioningTest : public MainWindowTest {
  protected:
    // One row of the table below, whose order is also the branch order that the tests index: 0 is
    // within, 1 over, 2 under, 3 unmeasured, 4 without a design flow and 5 damaged. With the
    // default band of -10 to +10 %, 105 of 100 is +5 % and passes, 120 of 100 is +20 %, and 150 of
    // 200 is -25 %. The last flow, 3.4e38, is still a finite number but far too large to be
    // judged.
    struct Flows {
        const char* Name;
        double Requested, Final;
        FlowVerdict Verdict;
    };
    static constexpr Flows Site[] = {{"Within", 100, 105, FlowVerdict::Within},
                                     {"Over", 100, 120, FlowVerdict::Over},
                                     {"Under", 200, 150, FlowVerdict::Under},
                                     {"Unmeasured", 100, NoValue, FlowVerdict::NotMeasured},
                                     {"Undesigned", NoValue, 80, FlowVerdict::NoDesignFlow},
                                     {"Damaged", 100, 3.4e38, FlowVerdict::InvalidValue}};

    // The branches are written straight into the project, so the tree, the project page and the
    // commands are refreshed by hand afterwards. The unit is set before that, so that the texts
    // built there and the flows typed later are in l/h.
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        units.FlowUnit = 5;  // l/h
        for (const Flows& f : Site) {
            AddBranchEntry(f.Name, 1);
            // AddBranchEntry puts the new branch at the end, which makes it the one at count minus
            // one.
            TBranch& b = Project().Branches[BranchCount(Project()) - 1];
            SetBranchValue(b, RequestFlowField, f.Requested);
            SetBranchValue(b, FinalFlowField, f.Final);
        }
        win->RefreshTree();
        win->ShowProjectPage();
        win->UpdateCommands();
    }

    // The text that the tree hands to screen readers, which holds the verdict beside the visible
    // text of the line.
    QString Heard(QTreeWidgetItem* line) {
        return line->data(0, Qt::AccessibleTextRole).toString();
    }
    // QIcon has no comparison of its own, so icons are compared by the picture they draw at 16
    // pixels.
    static QImage Mark(const QIcon& icon) { return icon.pixmap(16).toImage(); }
    // The labels are indexed by the value of the enum, so their order on the page has to follow
    // the order of FlowVerdict.
    int Count(FlowVerdict v) { return win->diaCounts[std::size_t(v)]->text().toInt(); }

    // Types the final flow into the branch page and confirms it.
    void ConfirmFinalFlow(int branch, const QString& flow) {
        SelectBranch(branch);
        Type(win->FinalFlow.Edit, flow);
        win->diaBrOkClick();
        // If the page had refused the value, the edit would still be pending and the checks after
        // this call would judge the old flow.
        ASSERT_FALSE(win->BranchConfirmPending);
    }
};

TEST_F(CommissioningTest, TreeMarksEachBranchWithAnIconAndAText) {
    for (const int language : {0, 1}) {  // English, Czech
        SCOPED_TRACE(language);
        dialogs.ChooseLanguage = [this, language] {
            languages.SetCurrentLanguage(language);
            return true;
        };
        win->actLanguageExecute();
        for (int i = 0; i < int(std::size(Site)); ++i) {
            SCOPED_TRACE(Site[i].Name);
            QTreeWidgetItem* line = BranchNode(i);
            const QString verdict = Translate(VerdictText(Site[i].Verdict));
            // The spoken text starts with what the line shows, followed by the verdict in the
            // current language. The tooltip starts with the verdict itself.
            EXPECT_TRUE(Heard(line).startsWith(line->text(0) + ", " + verdict))
                << Heard(line).toStdString();
            EXPECT_TRUE(line->toolTip(0).startsWith(verdict));
            EXPECT_EQ(Mark(line->icon(0)), Mark(VerdictIcon(Site[i].Verdict)));
        }
        EXPECT_EQ(Heard(Root()), Root()->text(0) + ", " + Translate("Not balanced"));
    }
    // Each verdict its own shape, not only its own colour: no two marks alike.
    for (int a = 0; a < FlowVerdictCount; ++a)
        for (int b = a + 1; b < FlowVerdictCount; ++b)
            EXPECT_NE(Mark(VerdictIcon(FlowVerdict(a))), Mark(VerdictIcon(FlowVerdict(b))));
    for (int a = 0; a < ProjectVerdictCount; ++a)
        for (int b = a + 1; b < ProjectVerdictCount; ++b)
            EXPECT_NE(Mark(ProjectVerdictIcon(ProjectVerdict(a))),
                      Mark(ProjectVerdictIcon(ProjectVerdict(b))));
    // The flow is 120 against 100 requested, spoken as a ratio of 120 %. The expected number is
    // built with the default locale, so the check does not depend on a point or a comma as decimal
    // sign.
    EXPECT_TRUE(Heard(BranchNode(1)).endsWith(QLocale().toString(120.0, 'f', 1) + " %"));
}

TEST_F(CommissioningTest, BranchPageShowsTheRatioAndVerdictBesideTheFinalFlow) {
    // The ratio is the final flow divided by the requested one: 105 / 100 gives 105.0 % and 150 /
    // 200 gives 75.0 %. Where a flow is missing or invalid the ratio stays empty and only the
    // verdict explains why.
    const struct {
        int Branch;
        const char* Ratio;
        const char* Verdict;
    } cases[] = {{0, "105.0 %", "Within tolerance"},
                 {2, "75.0 %", "Flow too low"},
                 {3, "", "Not measured"},
                 {4, "", "No design flow"},
                 {5, "", "Invalid value"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Branch);
        SelectBranch(c.Branch);
        EXPECT_EQ(win->diaBranchRatio->text(), c.Ratio);
        EXPECT_TRUE(win->diaBranchRatio->isReadOnly());
        EXPECT_EQ(win->diaBranchVerdict->text(), c.Verdict);
        // The ratio field carries the verdict as its description, so a screen reader gives both
        // when that one field has the focus.
        EXPECT_EQ(win->diaBranchRatio->accessibleDescription(), c.Verdict);
        EXPECT_FALSE(win->diaBranchVerdictIcon->pixmap().isNull());
    }
}

TEST_F(CommissioningTest, ProjectPageSummarisesTheCheck) {
    EXPECT_EQ(win->diaBand->text(), "-10 % to +10 %");
    EXPECT_EQ(win->diaVerdict->text(), "Not balanced");
    EXPECT_EQ(win->diaVerdict->cursorPosition(), 0);  // a long verdict shows its beginning
    for (const Flows& f : Site) EXPECT_EQ(Count(f.Verdict), 1) << f.Name;
    // Largest first: Under at -25 %, then Over at +20 %.
    const QStringList deviations = win->diaDeviations->text().split('\n');
    // Has to stop the test on a shorter list, because the next lines index its first two entries.
    ASSERT_GE(deviations.size(), 2);
    EXPECT_TRUE(deviations[0].startsWith("Under: -25.0 %")) << deviations[0].toStdString();
    EXPECT_TRUE(deviations[1].startsWith("Over: +20.0 %")) << deviations[1].toStdString();
}

// A confirmed page, a deleted or moved branch and a new band: the marks, the
// page and the summary follow at once.
TEST_F(CommissioningTest, VerdictsFollowEveryEdit) {
    // 195 of 200 is 97.5 %, or -2.5 %, so the branch passes from too low to within tolerance. The
    // count of low branches falls to 0 and that of good ones rises to 2.
    ConfirmFinalFlow(2, "195");
    EXPECT_TRUE(Heard(BranchNode(2)).contains("Within tolerance"));
    EXPECT_EQ(win->diaBranchVerdict->text(), "Within tolerance");
    win->ShowProjectPage();
    EXPECT_EQ(Count(FlowVerdict::Under), 0);
    EXPECT_EQ(Count(FlowVerdict::Within), 2);

    SelectBranch(1);
    // "Over" changes places with "Within" and takes index 0. The marks have to move along with the
    // branches and not stay with the rows.
    win->actMoveBranchUpExecute();
    EXPECT_TRUE(Heard(BranchNode(0)).contains("Flow too high"));
    EXPECT_TRUE(Heard(BranchNode(1)).contains("Within tolerance"));

    // Indices shift with each deletion. Taking out 3 and then 0 leaves Within, Under, Undesigned
    // and Damaged, which puts the damaged branch at index 3 for the deletion further down.
    SelectBranch(3);  // not measured
    prompt.Script(PromptButton::Yes);
    win->actDeleteBranchExecute();
    SelectBranch(0);  // over
    prompt.Script(PromptButton::Yes);
    win->actDeleteBranchExecute();
    win->ShowProjectPage();
    // None out of the band, but a damaged value left: not yet balanced.
    EXPECT_EQ(win->diaVerdict->text(), "Incomplete");
    EXPECT_TRUE(Heard(Root()).endsWith("Incomplete"));
    SelectBranch(3);  // the damaged one
    prompt.Script(PromptButton::Yes);
    win->actDeleteBranchExecute();
    win->ShowProjectPage();
    // The branch without a design flow is still in the list, so that verdict does not keep a
    // project from being balanced, while an invalid value does.
    EXPECT_EQ(win->diaVerdict->text(), "Balanced");
    EXPECT_TRUE(Heard(Root()).endsWith("Balanced"));

    // A narrower band from Options: the same flows judged again.
    dialogs.ChooseCommissioning = [](TCommissioningSettings& s) {
        // The flows left are at +5 % and -2.5 %. Both pass with the default band and both fall
        // outside -1 to +1 %, so the verdict turns without any change to the project.
        s.Band = {-1, 1};
        return true;
    };
    win->mCommissioning->trigger();
    EXPECT_EQ(win->diaBand->text(), "-1 % to +1 %");
    EXPECT_EQ(win->diaVerdict->text(), "Not balanced");
    EXPECT_TRUE(Heard(BranchNode(0)).contains("Flow too high"));
}

TEST_F(CommissioningTest, AProjectOpenedBringsItsVerdicts) {
    // Saved through the session without a dialog. The project is then not modified, so the new
    // project below comes without a save question and the verdicts later on are worked out from
    // the opened file.
    ASSERT_FALSE(win->Desk().SaveProjectFileAs(Path("site.proj")).Failed());
    win->actNewPrjExecute();
    // A project without branches has nothing measured and counts as incomplete, not as balanced.
    EXPECT_EQ(win->diaVerdict->text(), "Incomplete");
    // The longest verdict shows whole, however narrow the rest of the page is.
    EXPECT_GE(win->diaVerdict->minimumWidth(),
              win->diaVerdict->fontMetrics().horizontalAdvance(win->diaVerdict->text()));
    prompt.Script(std::optional<QString>(Path("site.proj")));
    win->actOpenPrjFileExecute();
    EXPECT_TRUE(Heard(BranchNode(1)).contains("Flow too high"));
    EXPECT_EQ(win->diaVerdict->text(), "Not balanced");
}

TEST_F(CommissioningTest, OptionsKeepOnlyAValidBandAndWriteItAtClose) {
    dialogs.ChooseCommissioning = [](TCommissioningSettings& s) {
        // The band is refused together with everything else entered: the engineer's name was
        // valid, but it is dropped as well and the settings stay as they were.
        s.Band = {5, 10};  // misses 0 %
        s.Engineer = "Someone";
        return true;
    };
    win->mCommissioning->trigger();
    EXPECT_EQ(prompt.ShownTexts(), QStringList{"The tolerance band must hold 0 %"});
    EXPECT_EQ(win->Settings().Commissioning.Engineer, "");

    dialogs.ChooseCommissioning = [](TCommissioningSettings& s) {
        s.Band = {-5, 8};
        s.Engineer = "Jana Horáková";
        s.Company = "Hydronika";
        return true;
    };
    win->mCommissioning->trigger();
    // Clears the flag so that no save question gets between the close and the writing of the
    // settings.
    WritableDocument(win->Desk()).Modified = false;
    win->CmClose();
    const TCommissioningSettings saved = LoadSettings(Path("velkordesk.ini")).Commissioning;
    EXPECT_EQ(saved.Band.LowerPercent, -5);
    EXPECT_EQ(saved.Band.UpperPercent, 8);
    EXPECT_EQ(saved.Engineer, "Jana Horáková");
    EXPECT_EQ(saved.Company, "Hydronika");
}

// The report of a project kept on disk, with a record file of its folder and
// the records the instrument gave in this session to choose from.
class HandoverCommandTest : public CommissioningTest {
  protected:
    // The saved project, one readable record and one damaged file lie in the same folder, which is
    // where the command looks for record files. Without pdftotext the macro leaves SetUp at once
    // and the test body does not run.
    void SetUp() override {
        CommissioningTest::SetUp();
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext) missing";
        win->Settings().Commissioning.Engineer = "Jana Horakova";
        ASSERT_FALSE(win->Desk().SaveProjectFileAs(Path("site.proj")).Failed());
        win->UpdateCommands();
        WriteRecord("pump.r780", "Pump room");
        QFile damaged(Path("damaged.r780"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a record");
    }

    // Writes a record of 30 samples, one for each minute from 08:00 to 08:29, with values that
    // rise steadily. The arg() call pads the minute to two digits. The record is selected before
    // the store is written to the file.
    void WriteRecord(const char* name, const QString& description) {
        TRecordStore store;
        store.AddHeader({description, "Maker", "Type", "2.50", 0, 0, 20});
        for (int i = 0; i < 30; ++i)
            store.AddSample({0, "01.12.2026", QString("08:%1:00").arg(i, 2, 10, QChar('0')),
                             QString::number(10000 + 100 * i), QString::number(300 + i)});
        store.SelectRecord(0);
        ASSERT_FALSE(WriteRecordFile(store, Path(name)).Failed());
    }

    // Ticks the choices whose label holds one of the names.
    void Tick(const QStringList& names) {
        // The picker runs later, inside the report command, so the names are captured by value and
        // `offered` is filled only then. A name matches any part of a label, including the lines
        // below the first. Entries with a problem are noted with " (bad)", which lets a test see
        // how each one was offered.
        dialogs.PickReportRecords = [this, names](std::vector<TReportRecordChoice>& choices) {
            offered.clear();
            for (TReportRecordChoice& c : choices) {
                offered << c.Label.section('\n', 0, 0) + (c.Problem.isEmpty() ? "" : " (bad)");
                for (const QString& name : names) c.Checked = c.Checked || c.Label.contains(name);
            }
            return true;
        };
    }

    // The dash sends the text to standard output, from where it is read as UTF-8. If the tool does
    // not finish within 60 seconds the result is empty, and the checks for expected words fail.
    QString PdfText(const QString& path) {
        QProcess tool;
        tool.start("pdftotext", {"-enc", "UTF-8", path, "-"});
        return tool.waitForFinished(60000) ? QString::fromUtf8(tool.readAllStandardOutput())
                                           : QString();
    }

    QStringList offered;
};

// Every record the instrument gave is offered with its samples, though the
// one chosen was saved and opened again as a file since.
TEST_F(HandoverCommandTest, WritesThePdfWithTheEngineerAndTheTickedRecords) {
    // The records are read from the emulated instrument and the first is picked, saved as a file
    // and opened again. The current record then comes from a file, yet the list must still hold
    // every record of that reading.
    instrument = true;
    const sim::DemoSummary demo = sim::SeedDemo(emulator);
    dialogs.PickRecord = [](TRecordStore& store) { return store.SelectRecord(0); };
    win->actReadRecordsExecute();
    Finish();
    win->RecordsWindow()->close();
    ASSERT_FALSE(WriteRecordFile(win->Records(), Path("chosen.r780")).Failed());
    ASSERT_FALSE(win->Desk().OpenRecordFile(Path("chosen.r780")).Failed());

    Tick({"pump.r780", "Floor 2 east"});
    prompt.Clear();
    // Given without an extension; the report is looked for below as handover.pdf, so the command
    // has to add it.
    prompt.Script(std::optional<QString>(Path("handover")));
    ASSERT_TRUE(win->mHandover->isEnabled());
    win->mHandover->trigger();
    EXPECT_FALSE(win->mHandover->isEnabled());  // one report at a time
    Finish();

    // The files come first in order of name, then one entry for each seeded record. damaged.r780
    // stands here without " (bad)", because the list is made without opening the files.
    QStringList expected{"chosen.r780", "damaged.r780", "pump.r780"};
    for (int r = 0; r < demo.records; ++r) expected << "Read from the instrument";
    EXPECT_EQ(offered, expected);
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(prompt.Shown()[0].kind, ShownPrompt::Kind::SaveFile);
    // The suggestion takes the name of the project file, site.proj, with the extension of the
    // report.
    EXPECT_EQ(prompt.Shown()[0].suggested, Path("site.pdf"));
    const QString text = PdfText(Path("handover.pdf"));
    EXPECT_TRUE(text.contains("Jana Horakova"));
    EXPECT_TRUE(text.contains("Record: Pump room"));
    EXPECT_TRUE(text.contains("Record: Floor 2 east"));
    EXPECT_FALSE(text.contains("The record holds no samples"));
    EXPECT_EQ(win->StatusText(), "Report saved: " + Path("handover.pdf"));
}

// A ticked record file is read only when the report runs, on the worker: one
// that does not read fails the report, naming it, and writes nothing.
TEST_F(HandoverCommandTest, ATickedFileThatDoesNotReadIsNamed) {
    Tick({"pump.r780", "damaged.r780"});
    prompt.Script(std::optional<QString>(Path("handover")));
    win->mHandover->trigger();
    Finish();
    // The save dialog comes first and the error second: the damaged file is found only after the
    // name was given. One readable record beside it is not enough for a partial report.
    ASSERT_EQ(prompt.Shown().size(), 2);
    EXPECT_EQ(prompt.Shown()[1].title, "Cannot save the report");
    EXPECT_TRUE(prompt.Shown()[1].text.contains("damaged.r780"))
        << prompt.Shown()[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(Path("handover.pdf")));
}

TEST_F(HandoverCommandTest, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    Tick({});
    // The save is made to fail at three stages: after 100 bytes are written, at the sync to disk
    // and at the final replacement. The old report must survive even the last one, so the new
    // bytes may not touch it before the replacement succeeds.
    const struct {
        const char* Name;
        TSaveFault Fault;
    } cases[] = {{"write", {.FailAfterBytes = 100}},
                 {"fsync", {.FailSync = true}},
                 {"rename", {.FailCommit = true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString pdf = Path("old.pdf");
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report of last week");
        old.close();
        prompt.Clear();
        prompt.Script(std::optional<QString>(pdf));
        // Set before the command, since the save it starts takes its fault from here.
        win->HandoverFault = c.Fault;
        win->actHandoverExecute();
        Finish();
        ASSERT_EQ(prompt.Shown().size(), 2);
        EXPECT_EQ(prompt.Shown()[1].title, "Cannot save the report");
        EXPECT_EQ(prompt.Shown()[1].icon, PromptIcon::Error);
        EXPECT_TRUE(prompt.Shown()[1].text.contains("old.pdf"))
            << prompt.Shown()[1].text.toStdString();
        EXPECT_EQ(Contents(pdf), "the report of last week");
    }
}

// Cancel in the status bar, Esc or closing the window (which asks first)
// stops the report: no file, an old one kept. The report is held while its
// file is written, so that the stop always lands before it is replaced.
TEST_F(HandoverCommandTest, CancelStopsTheReportAndKeepsTheOldFile) {
    const QString pdf = Path("old.pdf");
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the report of last week");
    old.close();
    Tick({});
    // Key presses and the visibility checks need a window that is really shown and active, so the
    // test waits for that first.
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    const struct {
        const char* name;
        QString path;
        std::function<void()> stop;
        bool closes;
    } cases[] = {
        {"Cancel", pdf, [&] { win->CancelButton->click(); }, false},
        {"Esc", Path("new.pdf"), [&] { QTest::keyClick(win.get(), Qt::Key_Escape); }, false},
        {"close", pdf, [&] { win->close(); }, true},
    };
    TResult<> ended = TDone{};
    // Owns the connection below. It is declared after `ended` and so destroyed before it, which
    // ends the connection while the variable it writes to still exists.
    const QObject listener;
    QObject::connect(&win->Desk(), &TDeskSession::OperationEnded, &listener,
                     [&ended](const TResult<>& end) { ended = end; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        prompt.Script(std::optional<QString>(c.path));
        prompt.Script(PromptButton::Yes);  // stop and close
        // Shared between this loop and the hook, so the gate lives as long as either of them holds
        // it.
        const auto gate = std::make_shared<TGate>();
        win->HandoverFault.Before = [gate](SaveCall call) {
            // Holds the save at its write call until Release(). Other calls pass straight through.
            if (call == SaveCall::Write) (void)gate->Hold();
            return 0;
        };
        win->actHandoverExecute();
        // The order matters from here: wait until the write is held, ask for the stop, then let
        // go. Released earlier, the report could be finished before the stop arrived and the old
        // file would be replaced.
        ASSERT_TRUE(gate->Reached());
        ASSERT_TRUE(win->CancelButton->isVisible());
        c.stop();
        gate->Release();
        Finish();
        QCoreApplication::processEvents();  // the close that waited for the end
        EXPECT_TRUE(ended.Stopped());
        EXPECT_EQ(win->StatusText(), "Stopped - nothing was changed");
        EXPECT_EQ(Contents(pdf), "the report of last week");
        EXPECT_FALSE(QFile::exists(Path("new.pdf")));
        // isVisibleTo asks whether the button would show if the window did. In the last round the
        // window itself is closed, so plain isVisible() would be false whatever the button's
        // state.
        EXPECT_FALSE(win->CancelButton->isVisibleTo(win.get()));
        EXPECT_TRUE(win->mHandover->isEnabled());
        // The question appears only when the window is closed; the button and Esc stop the report
        // without asking.
        EXPECT_EQ(prompt.ShownTexts().contains("An operation is running. Stop it and close?"),
                  c.closes);
        EXPECT_EQ(win->isVisible(), !c.closes);
    }
}

// Not "Velkor 10_ Site_2.pdf": the project's own name, made safe for a file.
TEST_F(HandoverCommandTest, AProjectFromTheInstrumentSuggestsItsName) {
    TProjectDocument& document = WritableDocument(win->Desk());
    document.HasFile = false;
    document.DeviceBound = true;
    // The document name carries the instrument's prefix, while the project's own name is "Site/2".
    // The suggestion is built from the latter, with the slash replaced: "Site_2.pdf". No answer is
    // scripted, so the dialog is cancelled after showing it.
    document.DocumentName = "Velkor 10: Site/2";
    SetProjectName(Project(), codec, "Site/2");
    Tick({});
    win->actHandoverExecute();
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_EQ(QFileInfo(prompt.Shown()[0].suggested).fileName(), "Site_2.pdf");
}

TEST_F(HandoverCommandTest, OnlyAnOpenProjectHasAReportAndCancelWritesNothing) {
    dialogs.PickReportRecords = [](std::vector<TReportRecordChoice>&) { return false; };
    win->actHandoverExecute();
    EXPECT_TRUE(prompt.Shown().isEmpty());  // no save dialog after a cancelled choice
    Tick({});
    // An empty value cancels the save dialog, so this time the choice of records goes through and
    // the report ends one step later, still without a file.
    prompt.Script(std::optional<QString>{});
    win->actHandoverExecute();
    EXPECT_FALSE(QFile::exists(Path("site.pdf")));

    // The new project has no file and nothing to report on, so the command goes off again.
    win->actNewPrjExecute();
    EXPECT_FALSE(win->mHandover->isEnabled());
}

}  // namespace
}  // namespace velkor::test
