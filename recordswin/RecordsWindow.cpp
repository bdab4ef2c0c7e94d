/*
 * Runs the records window: a panel with the record's header fields, and pages for the table, the
 * pressure chart and the flow chart. The data come from the store in ctx_: ShowRecord fills the
 * panel and calls FillRecordView, which hands the texts to the table model and the series to the
 * charts. Exports write the model's table, and images are taken from a chart as it stands. With a
 * session, its signals show new records, lock the menu while an operation runs and complete a
 * close that had to wait for the operation to end.
 */
#include "recordswin/RecordsWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "lang/ProgramEvents.h"
#include "prompt/OperationBar.h"
#include "prompt/Prompt.h"
#include "prompt/WindowPlace.h"
#include "records/RecordFile.h"
#include "records/RecordSeries.h"
#include "records/Records.h"
#include "recordswin/RecordOpen.h"
#include "recordswin/RecordTableModel.h"
#include "session/DeskSession.h"
#include "session/OutputGuard.h"
#include "units/Units.h"

namespace velkor {

namespace {

// Sizes in average characters and lines of the desktop's font, so that they
// grow with it: the window, the header panel, the table's columns.
constexpr QSize WindowSize(140, 42);
constexpr int PanelCharacters = 28;
constexpr int ColumnCharacters = 18;
constexpr int LabelLines = 2;
const QString Green = QStringLiteral("#7DB371");
const QString HeadGreen = QStringLiteral("#B8D6B1");
// The smallest span of a value axis: 1000 Pa and 10 l/h.
constexpr double MinPressureSpan = 1000.0;
constexpr double MinFlowSpan = 10.0;

const TMarkerStyle PressureMarker{true, 5, Qt::blue, QColor(0x51, 0x51, 0xFF)};
const TMarkerStyle FlowMarker{false, 7, Qt::green, QColor(0x00, 0xA8, 0x00)};

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QString ExportFilter(TableFormat format) {
    switch (format) {
        case TableFormat::Csv:
            return Translate("CSV Files") + QStringLiteral(" (*.csv)");
        case TableFormat::Html:
            return Translate("HTML Files") + QStringLiteral(" (*.htm *.html)");
        case TableFormat::Xls:
            return Translate("XLS Files") + QStringLiteral(" (*.xls)");
        case TableFormat::Xlsx:
            return Translate("XLSX Files") + QStringLiteral(" (*.xlsx)");
    }
    return {};
}

// The extremes of the plotted values in display units, or the defaults
// without any.
void Extremes(const TQuantitySeries& quantity, double factor, double defaultMax, double& min,
              double& max) {
    // Measured extremes are scaled here, while defaultMax must already be in display units. With a
    // factor of 0.001 a minimum of 1500 becomes 1.5; without values the range is 0 to defaultMax.
    min = quantity.Min ? *quantity.Min * factor : 0;
    max = quantity.Max ? *quantity.Max * factor : defaultMax;
}

// The value range widened by its own span on both sides, the span at least
// minSpan; the samples' time, with room around a lone sample (half a
// minute) and around sample numbers (half a sample).
TChartRanges AxisRanges(double min, double max, double minSpan, const TRecordSeries& time) {
    // Values from 2 to 5 with a minSpan of 1 have a span of 3 and give an axis from -1 to 8. Equal
    // values of 2 fall back on minSpan and give 1 to 3, so the axis keeps a height.
    const double span = std::max(max - min, minSpan);
    // Sample numbers are tested first, as they get their half sample even when there are several.
    // On clock time a lone sample at 100 s gives 70 to 130, since an axis from 100 to 100 would
    // have no width.
    const double pad = !time.Clock ? 0.5 : time.X1 > time.X0 ? 0.0 : 30.0;
    return {time.X0 - pad, time.X1 + pad, min - span, max + span};
}

}  // namespace

QString CleanTitle(const QString& text) {
    QString title = text;
    // Text made up of blanks, which includes the empty text, skips the chop below; otherwise it
    // would be cut down to nothing. "Loop 3  " loses its two trailing blanks.
    const bool blanksOnly = title.count(u' ') == title.size();
    if (!blanksOnly)
        while (title.endsWith(u' ')) title.chop(1);
    for (qsizetype i = 0; i < title.size(); ++i)
        if (title[i] == u' ' && i + 1 < title.size() && title[i + 1] == u' ') title.remove(i, 1);
    return title;
}

TRecordsF::TRecordsF(TRecordsContext context, QWidget* parent)
    : QMainWindow(parent), ctx_(context) {
    // The session announces a new record, but ShowRecord reads it from ctx_.Store, so the two must
    // be the same object. Without a session any store will do.
    Q_ASSERT(!ctx_.Session || &ctx_.Session->Records() == &ctx_.Store);
    setObjectName(QStringLiteral("RecordsF"));
    setWindowModality(Qt::ApplicationModal);
    // The desktop's font and size; bold only for captions and headings.
    table_ = new TRecordTableModel(this);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildPanel());
    PageControl1 = new QTabWidget(central);
    PageControl1->setTabPosition(QTabWidget::South);
    // The table page needs table_ to exist already, and lastChart_ can be set only once
    // BuildChartPage has filled in ChartP. The order of the tabs added below is the one
    // ApplyLanguage relies on when it names them by index.
    TabTable = BuildTablePage();
    TabPressure = BuildChartPage(ChartP, ToolsP, PressureMarker);
    TabFlow = BuildChartPage(ChartF, ToolsF, FlowMarker);
    lastChart_ = ChartP;
    PageControl1->addTab(TabTable, QString());
    PageControl1->addTab(TabPressure, QString());
    PageControl1->addTab(TabFlow, QString());
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    BuildStatusBar();
    BuildMenu();
    // The table page has no chart and leaves lastChart_ alone, so saving an image from there takes
    // the chart looked at before.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (TRecordChart* chart = ShownChart()) lastChart_ = chart;
    });
    connect(&ctx_.Events, &TProgramEvents::LanguageChanged, this, &TRecordsF::ApplyLanguage);
    // Kept as a replaceable function: actOpenRecV780Execute calls whatever PickRecord holds, and
    // the dialog is just what it holds to begin with.
    PickRecord = [this](TRecordStore& store) { return ChooseRecord(this, store); };
    FollowSession();
    BuildKeyboard();

    // The widgets and actions were made without texts, so this must follow the building of the
    // panel, pages, status bar and menu. FillRecordView then draws the table and charts from the
    // store; the header fields wait for ShowRecord.
    ApplyLanguage();
    FillRecordView();
    CmShow();
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * WindowSize.width(), metrics.height() * WindowSize.height());
    // Inside the screen at any scale, where the user left it last.
    WindowPlace(*this);
}

// Every command within reach of the keyboard: Tab visits the header fields,
// the page tabs, the toolbar's buttons and the table or chart as one stop
// each; the page keys work wherever the focus is.
void TRecordsF::BuildKeyboard() {
    // By default the table takes Tab to move from cell to cell, and the focus could not leave it
    // that way.
    RecordsTable->setTabKeyNavigation(false);
    // Buttons in a toolbar do not take the focus by themselves. The bars must have their actions
    // by now, because widgetForAction finds just the buttons that exist.
    for (QToolBar* bar : {ToolBar4, ToolsP.Bar, ToolsF.Bar})
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action))
                button->setFocusPolicy(Qt::StrongFocus);
    // Each page's Print: only the shown page's toolbar takes the key.
    for (QAction* print : {diaPrint, ToolsP.Print, ToolsF.Print})
        print->setShortcut(QKeySequence::Print);
    const auto pageKeys = [this](std::initializer_list<QKeySequence> keys, int step) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this, [this, step] { TurnPage(step); });
        }
    };
    pageKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    // Shift+Tab usually arrives as Backtab, but it can also come as Tab with Shift, so both are
    // bound for turning back.
    pageKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        -1);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &TRecordsF::Escape);
}

void TRecordsF::Escape() {
    // During an operation Escape cancels it without asking and leaves the window open; pressed
    // again after the end, it closes the window. Closing by other means goes through the question
    // in closeEvent.
    if (ctx_.Session && ctx_.Session->Busy())
        ctx_.Session->Cancel();
    else
        close();
}

void TRecordsF::TurnPage(int step) {
    const int count = PageControl1->count();
    // Adding count keeps the left side of % from going negative, where C++ would give a negative
    // remainder. With three pages, a step of -1 from page 0 gives (0 - 1 + 3) % 3 = 2, and a step
    // of 1 from page 2 gives 0.
    PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
}

TRecordsF::~TRecordsF() = default;

QWidget* TRecordsF::BuildPanel() {
    Panel1 = new QWidget(this);
    Panel1->setFixedWidth(fontMetrics().averageCharWidth() * PanelCharacters);
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    diaLabel = new QLabel(Panel1);
    diaLabel->setFixedHeight(fontMetrics().height() * LabelLines);
    MakeBold(diaLabel);
    diaLabel->setAlignment(Qt::AlignCenter);
    diaLabel->setStyleSheet(QStringLiteral("background-color: %1;").arg(Green));
    column->addWidget(diaLabel);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(10, 4, 10, 4);
    // Both helpers append to the same column, so the order of the calls below is the order on
    // screen. The fields are read-only: the panel shows the record and does not edit it.
    const auto edit = [&] {
        auto* e = new QLineEdit(Panel1);
        e->setReadOnly(true);
        fields->addWidget(e);
        return e;
    };
    const auto caption = [&] {
        auto* l = new QLabel(Panel1);
        MakeBold(l);
        fields->addWidget(l);
        return l;
    };
    diaDescriptionCapt = caption();
    diaDescription = edit();
    diaValveCapt = caption();
    diaValve = edit();
    // The valve takes two fields under one caption, the maker above the type. The second has no
    // caption to be its buddy, so ApplyLanguage gives it an accessible name.
    diaValve2 = edit();
    diaPresetCapt = caption();
    diaPreset = edit();
    diaMediumCapt = caption();
    diaMedium = edit();
    diaConcentrationCapt = caption();
    diaConcentration = edit();
    diaTemperatureCapt = caption();
    diaTemperature = edit();
    // Screen readers read each field by its caption.
    diaDescriptionCapt->setBuddy(diaDescription);
    diaValveCapt->setBuddy(diaValve);
    diaPresetCapt->setBuddy(diaPreset);
    diaMediumCapt->setBuddy(diaMedium);
    diaConcentrationCapt->setBuddy(diaConcentration);
    diaTemperatureCapt->setBuddy(diaTemperature);
    column->addLayout(fields);
    column->addStretch(1);
    return Panel1;
}

QWidget* TRecordsF::BuildTablePage() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ToolBar4 = new QToolBar(page);
    ToolBar4->setStyleSheet(QStringLiteral("QToolBar { background-color: %1; }").arg(Green));
    diaPrint = ToolBar4->addAction(QString(), this, &TRecordsF::Printtableofrecords1Click);
    column->addWidget(ToolBar4);

    RecordsTable = new QTableView(page);
    RecordsTable->setModel(table_);
    RecordsTable->verticalHeader()->hide();
    // Fixed row heights: the view never measures 21,000 rows.
    RecordsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RecordsTable->verticalHeader()->setDefaultSectionSize(RecordsTable->fontMetrics().height() + 6);
    RecordsTable->horizontalHeader()->setDefaultSectionSize(fontMetrics().averageCharWidth() *
                                                            ColumnCharacters);
    RecordsTable->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(HeadGreen));
    RecordsTable->horizontalHeader()->setHighlightSections(false);
    column->addWidget(RecordsTable, 1);
    return page;
}

QWidget* TRecordsF::BuildChartPage(TRecordChart*& chart, TChartTools& tools,
                                   const TMarkerStyle& marker) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    chart = new TRecordChart(marker, page);
    // The toolbar's lambdas keep this copy of the pointer, which ties each toolbar to the chart of
    // its own page.
    TRecordChart* const shown = chart;
    tools.Bar = new QToolBar(page);
    tools.Bar->setStyleSheet(QStringLiteral("QToolBar { background-color: %1; }").arg(Green));
    tools.ZoomIn = tools.Bar->addAction(QString(), this, [shown] { shown->ZoomBy(ZoomInFactor); });
    tools.ZoomOut =
        tools.Bar->addAction(QString(), this, [shown] { shown->ZoomBy(ZoomOutFactor); });
    tools.Zoom100 = tools.Bar->addAction(QString(), this, [shown] { shown->Zoom100(); });
    tools.Title = tools.Bar->addAction(QString(), this, [this, shown] { diaTitleClick(shown); });
    // The page is told apart by the address of its tools, and the print handlers name their chart
    // themselves. ChartP must therefore be built together with ToolsP, and ChartF with ToolsF.
    const bool pressure = &tools == &ToolsP;
    tools.Print = tools.Bar->addAction(
        QString(), this, [this, pressure] { pressure ? diaPrintPClick() : diaPrintFClick(); });
    column->addWidget(tools.Bar);
    column->addWidget(chart, 1);
    return page;
}

void TRecordsF::BuildStatusBar() {
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1, 1);
    OperationBar = new TOperationBar(this);
    statusBar()->addPermanentWidget(OperationBar);
}

// The session's statuses and progress, whoever started its operation: the
// window is modal, so this is where the user looks and cancels.
void TRecordsF::FollowSession() {
    TDeskSession* const session = ctx_.Session;
    // Without a session nothing is followed: the window never counts as busy, and its status line
    // shows just what its own commands report.
    if (!session) return;
    connect(session, &TDeskSession::Status, this,
            [this](const QString& text, StatusKind) { SetStatus(text); });
    OperationBar->Follow(*session);
    connect(session, &TDeskSession::BusyChanged, this, &TRecordsF::FollowBusy);
    // The record is filled in before the window is shown, so a hidden window does not appear with
    // the previous record. If it is already visible, the user stays on the page in use.
    connect(session, &TDeskSession::RecordShown, this, [this] {
        ShowRecord();
        ShowModal();
    });
}

// Nothing that reads or replaces the record starts while the operation runs;
// the table and charts stay live.
void TRecordsF::FollowBusy(bool busy) {
    // The flag is set before the question is withdrawn, because AskStopAndClose reads it as soon
    // as AskYesNo returns, to tell a withdrawn question from one answered with no.
    if (!busy && closeQuestion_) {
        closeWithdrawn_ = true;
        ctx_.Prompt.Withdraw();
    }
    // The lock covers opening, saving and exporting through the menu, and printing through the
    // toolbars. Escape and the window's close button still work, so the operation can be stopped.
    menuBar()->setEnabled(!busy);
    for (QAction* print : {diaPrint, ToolsP.Print, ToolsF.Print}) print->setEnabled(!busy);
    // A close agreed to during the operation is carried out here. exchange clears the flag first,
    // so the request is used once and does not close the window after a later operation.
    if (!busy && std::exchange(closeAfterOperation_, false)) close();
}

void TRecordsF::BuildMenu() {
    mFile = menuBar()->addMenu(QString());
    mClose = mFile->addAction(QString(), this, &QWidget::close);
    // Entries that are disabled for good serve as headings inside the menu. This one gets its text
    // from ApplyLanguage, while the Export heading keeps the text given here.
    mRecords = mFile->addAction(QString());
    mRecords->setEnabled(false);
    mOpen = mFile->addAction(QString(), this, &TRecordsF::actLoadRecExecute);
    mSaveAsRec = mFile->addAction(QString(), this, &TRecordsF::actSaveRecExecute);
    mOpenRecordFromDevice = mFile->addAction(QString(), this, &TRecordsF::actOpenRecV780Execute);
    Export1 = mFile->addAction(QStringLiteral("----- Export -----"));
    Export1->setEnabled(false);
    mExportXls = mFile->addAction(QString(), this, [this] { Export(TableFormat::Xls); });
    mExportHtm = mFile->addAction(QString(), this, [this] { Export(TableFormat::Html); });
    mExportCsv = mFile->addAction(QString(), this, [this] { Export(TableFormat::Csv); });
    mExportXlsx = mFile->addAction(QString(), this, [this] { Export(TableFormat::Xlsx); });
    mSaveChartImage = mFile->addAction(QString(), this, &TRecordsF::mSaveChartImageClick);
    // The session's commands; a window without one only shows the store.
    mOpen->setEnabled(ctx_.Session != nullptr);
    mOpenRecordFromDevice->setEnabled(ctx_.Session != nullptr);
}

// Runs from the constructor, on a change of language, at each showing and whenever the window
// becomes active. It sets whole texts and adds nothing to them, so it may run any number of times.
void TRecordsF::ApplyLanguage() {
    setWindowTitle(Translate("Records"));
    mFile->setTitle(Translate("File"));
    mRecords->setText(Translate("-------- Records --------"));
    mClose->setText(Translate("Close"));
    mOpen->setText(TranslateEllipsis("Open"));
    mSaveAsRec->setText(TranslateEllipsis("Save as"));
    mOpenRecordFromDevice->setText(TranslateEllipsis("Open record from Velkor10"));
    mExportXls->setText(Translate("Export to XLS"));
    mExportCsv->setText(Translate("Export to CSV"));
    mExportHtm->setText(Translate("Export to HTM"));
    mExportXlsx->setText(Translate("Export to XLSX"));
    mSaveChartImage->setText(TranslateEllipsis("Save chart as image"));
    OperationBar->SetCancelText(Translate("Cancel"));

    diaLabel->setText(Translate("Record"));
    diaDescriptionCapt->setText(Translate("Description"));
    diaValveCapt->setText(Translate("Valve"));
    diaPresetCapt->setText(Translate("Presetting"));
    diaMediumCapt->setText(Translate("Medium"));
    diaConcentrationCapt->setText(Translate("Concentration") + QStringLiteral(" [%]"));
    diaTemperatureCapt->setText(Translate("Temperature") + QStringLiteral(" [°C]"));

    PageControl1->setTabText(0, Translate("Table of records"));
    PageControl1->setTabText(1, Translate("Pressure chart"));
    PageControl1->setTabText(2, Translate("Flow chart"));
    diaValve2->setAccessibleName(Translate("Type"));
    RecordsTable->setAccessibleName(Translate("Table of records"));
    ChartP->setAccessibleName(Translate("Pressure chart"));
    ChartF->setAccessibleName(Translate("Flow chart"));
    diaPrint->setText(Translate("Print"));
    for (const TChartTools* tools : {&ToolsP, &ToolsF}) {
        tools->ZoomIn->setText(Translate("Zoom In"));
        tools->ZoomOut->setText(Translate("Zoom Out"));
        tools->Zoom100->setText(Translate("Zoom 100%"));
        tools->Title->setText(Translate("Title"));
        tools->Print->setText(Translate("Print"));
    }
    // Comes last because the mnemonics are worked out from the finished menu texts, which the
    // lines above have just replaced. Export removes them again before using a menu text as a
    // dialog title.
    AssignMnemonics(menuBar());
}

void TRecordsF::ShowModal() {
    // The constructor made the window application modal, so show() blocks the other windows yet
    // returns at once. Raising and activating matter when the window is already open behind
    // something.
    show();
    raise();
    activateWindow();
}

void TRecordsF::CmShow() { PageControl1->setCurrentWidget(TabTable); }

void TRecordsF::showEvent(QShowEvent* event) {
    CmShow();
    ApplyLanguage();
    QMainWindow::showEvent(event);
}

void TRecordsF::changeEvent(QEvent* event) {
    // The event comes both when the window gains and when it loses activation; the texts are
    // renewed for the gain alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ApplyLanguage();
    QMainWindow::changeEvent(event);
}

void TRecordsF::closeEvent(QCloseEvent* event) {
    // The operation stops first, the way Cancel stops it; the window closes
    // when it has ended.
    if (ctx_.Session && ctx_.Session->Busy()) {
        event->ignore();
        // Once the user has agreed to stop and close, further attempts to close are ignored
        // without asking again, and FollowBusy closes the window at the end.
        if (!closeAfterOperation_) AskStopAndClose();
        return;
    }
    QMainWindow::closeEvent(event);
    // Closed is emitted for a close that really took place, not for one refused above or by the
    // base class.
    if (!event->isAccepted()) return;
    // The next showing says only what happens then.
    SetStatus({});
    emit Closed();
}

// The question follows the operation: when it ends while the question
// shows, the question closes itself (FollowBusy) and the window closes as asked.
void TRecordsF::AskStopAndClose() {
    // Events still run while the question is open, so another attempt to close can arrive here; it
    // must not open a second question over the first.
    if (closeQuestion_) return;
    closeQuestion_ = true;
    const bool stop = ctx_.Prompt.AskYesNo(Translate("An operation is running. Stop it and close?"),
                                           windowTitle());
    closeQuestion_ = false;
    const bool withdrawn = std::exchange(closeWithdrawn_, false);
    // The operation may end before the answer is acted on. A withdrawn question closes the window
    // whatever AskYesNo returned, and so does a yes that comes when the session is no longer busy.
    // A no leaves both the operation and the window running.
    if (withdrawn || (stop && !ctx_.Session->Busy())) {
        // This still runs inside closeEvent, whose event has been ignored, so the new close waits
        // until control is back in the event loop.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!stop) return;
    // Set before Cancel, so that FollowBusy finds the flag even if the operation ends during that
    // call.
    closeAfterOperation_ = true;
    ctx_.Session->Cancel();
}

// --- the record ---------------------------------------------------------------

void TRecordsF::ShowRecord() {
    const TZaznam& header = ctx_.Store.CurrentHeader;
    diaDescription->setText(header.Description);
    diaValve->setText(header.Valve_Manufacturer);
    diaValve2->setText(header.Valve_Type);
    diaPreset->setText(header.Presetting);
    diaMedium->setText(MediumName(header.Medium_Index));
    // Only a glycol has a concentration; an unknown medium is named water.
    const bool glycol = header.Medium_Index == 1 || header.Medium_Index == 2;
    for (QWidget* shown : std::initializer_list<QWidget*>{diaConcentrationCapt, diaConcentration,
                                                          diaTemperatureCapt, diaTemperature})
        shown->setVisible(glycol);
    diaConcentration->setText(QString::number(header.Concentration));
    diaTemperature->setText(QString::number(header.Temperature));
    // Both charts take their title from the description again, so a title typed in for the
    // previous record does not stay on the new one.
    const QString title = CleanTitle(header.Description);
    SetChartTitle(ChartP, title);
    SetChartTitle(ChartF, title);
    FillRecordView();
    // A new record is seen from its first sample, whatever was shown before.
    RecordsTable->scrollToTop();
    RecordsTable->horizontalScrollBar()->setValue(0);
    // Filling the view reset the model, which drops the current cell, so it is set afterwards. The
    // model reports at least one row, and index(0, 0) is therefore valid even for a record without
    // samples.
    RecordsTable->setCurrentIndex(table_->index(0, 0));
}

void TRecordsF::FillRecordView() {
    const int pressureUnit = ctx_.Units.PressureUnit, flowUnit = ctx_.Units.FlowUnit;
    QList<QStringList> rows = RecordTableRows(ctx_.Store, pressureUnit, flowUnit);
    // Row 0 holds the column heads, so 121 rows mean 120 samples. The count is taken before the
    // rows are moved into the model.
    ShownRows = int(rows.size()) - 1;
    table_->SetTable(std::move(rows));
    const double pressureFactor = PressureFactor(pressureUnit);
    const double flowFactor = FlowFactor(flowUnit);
    const TRecordSeries series = CurrentRecordSeries(ctx_.Store, pressureFactor, flowFactor);
    // The smallest spans are scaled like the values, so the axis covers the same physical range in
    // any unit: with a factor of 0.001 the 1000 becomes 1.
    const double pressureSpan = MinPressureSpan * pressureFactor;
    const double flowSpan = MinFlowSpan * flowFactor;
    // The span also serves as the default maximum. Without values and with a span of 1000 the
    // extremes are 0 and 1000, and AxisRanges makes an axis from -1000 to 2000 of them.
    Extremes(series.Pressure, pressureFactor, pressureSpan, PressureMin, PressureMax);
    Extremes(series.Flow, flowFactor, flowSpan, FlowMin, FlowMax);
    ChartP->Fill(series.Pressure, series, PressureCaption(Translate("Pressure"), pressureUnit),
                 AxisRanges(PressureMin, PressureMax, pressureSpan, series));
    ChartF->Fill(series.Flow, series, FlowCaption(Translate("Flow"), flowUnit),
                 AxisRanges(FlowMin, FlowMax, flowSpan, series));
}

void TRecordsF::SetChartTitle(TRecordChart* chart, const QString& text) {
    chart->SetChartTitle(text);
}

void TRecordsF::diaTitleClick(TRecordChart* chart) {
    const QString current = chart->ChartTitle();
    const std::optional<QString> answer =
        ctx_.Prompt.InputText(Translate("Change title"), Translate("New title"), current);
    // Cancelling gives no answer and puts the current title back. A title entered here is used as
    // typed, without CleanTitle, and lasts until the next ShowRecord.
    SetChartTitle(chart, answer.value_or(current));
}

QString TRecordsF::ChartName(const TRecordChart* chart) const {
    return Translate(chart == ChartP ? "Pressure chart" : "Flow chart");
}

TRecordChart* TRecordsF::ShownChart() const {
    if (PageControl1->currentWidget() == TabPressure) return ChartP;
    if (PageControl1->currentWidget() == TabFlow) return ChartF;
    return nullptr;
}

// --- files and the instrument -------------------------------------------------

void TRecordsF::actLoadRecExecute() {
    if (!ctx_.Session) return;
    // RecordFolder may be unset; the dialog then gets an empty folder name.
    const std::optional<QString> path = ctx_.Prompt.OpenFileName(
        TranslateEllipsis("Open"), RecordFolder ? RecordFolder() : QString(),
        FileFilter("Records", QStringLiteral("*.r780")));
    if (!path) return;
    // Opened, the record comes back as the session's shown record.
    const TFailure read = ctx_.Session->OpenRecordFile(*path);
    // A failure goes to the status line, and RecordFileUsed is not emitted for a file that could
    // not be opened.
    if (read.Failed()) {
        SetStatus(FailureMessage(read));
        return;
    }
    emit RecordFileUsed(*path);
}

void TRecordsF::actSaveRecExecute() {
    std::optional<QString> path = ctx_.Prompt.SaveFileName(
        TranslateEllipsis("Save as"), RecordFolder ? RecordFolder() : QString(),
        FileFilter("V780 Records", QStringLiteral("*.r780")));
    if (!path || path->isEmpty()) return;
    // A name without an extension gets one, so "loop" becomes "loop.r780", while "loop.old" is
    // left as it is.
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".r780");
    // With a session the saving goes through it; a window that just shows a store writes the file
    // directly.
    const TFailure written =
        ctx_.Session ? ctx_.Session->SaveRecordFile(*path) : WriteRecordFile(ctx_.Store, *path);
    if (written.Failed()) {
        SetStatus(FailureMessage(written));
        return;
    }
    SetStatus(TranslateFormat("%s was written", *path));
    emit RecordFileUsed(*path);
}

// The read runs on the session's worker; a whole read with records offers
// them for choosing, and the chosen one comes back as the shown record.
void TRecordsF::actOpenRecV780Execute() {
    if (!ctx_.Session) return;
    // Not over a close question the read's end withdrew: the window closes.
    ctx_.Session->ReadRecords(
        [this](TRecordStore& store) { return !closeWithdrawn_ && PickRecord(store); });
}

void TRecordsF::Export(TableFormat format) {
    const QString title = format == TableFormat::Csv    ? mExportCsv->text()
                          : format == TableFormat::Html ? mExportHtm->text()
                          : format == TableFormat::Xls  ? mExportXls->text()
                                                        : mExportXlsx->text();
    const std::optional<QString> chosen =
        ctx_.Prompt.SaveFileName(WithoutMnemonic(title), QString(), ExportFilter(format));
    // The check is made on the name ExportFileName gives for the chosen format, not on the name as
    // typed.
    if (!chosen || chosen->isEmpty() || RefuseOverwritingRecord(ExportFileName(*chosen, format)))
        return;
    const TFailure error = ExportTable(table_->Table(), *chosen, format);
    // The failure object carries a path on success as well, and that path is the one reported as
    // written.
    SetStatus(error.Failed() ? FailureMessage(error)
                             : TranslateFormat("%s was written", error.Path));
}

// The chart on screen; from the table page the chart shown last, named in
// the dialog's title.
void TRecordsF::mSaveChartImageClick() {
    TRecordChart* chart = ShownChart() ? ShownChart() : lastChart_;
    // A chart never shown has not been laid out: it takes the size of the
    // page on screen.
    if (!chart->isVisible()) {
        // The page gets the size of the one on screen, its layout is applied at once, and the
        // posted events are delivered so that the chart has taken its new size before SaveImage
        // draws it.
        QWidget* page = chart->parentWidget();
        page->resize(PageControl1->currentWidget()->size());
        page->layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
    const QString filter = Translate("PNG Images") + QStringLiteral(" (*.png);;") +
                           Translate("SVG Images") + QStringLiteral(" (*.svg)");
    std::optional<QString> path = ctx_.Prompt.SaveFileName(
        Translate("Save chart as image") + QStringLiteral(" - ") + ChartName(chart), QString(),
        filter);
    if (!path || path->isEmpty()) return;
    // The extension decides the format in SaveImage, so a bare name becomes a PNG. It is added
    // before the check below, which has to see the name that will be written.
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".png");
    if (RefuseOverwritingRecord(*path)) return;
    const TFailure error = chart->SaveImage(*path);
    SetStatus(error.Failed() ? FailureMessage(error) : TranslateFormat("%s was written", *path));
}

bool TRecordsF::RefuseOverwritingRecord(const QString& output) {
    // Protects the record file the session works with from being replaced by an export or an
    // image. Without a session there is no such file and nothing is refused.
    return ctx_.Session &&
           RefuseOverwritingInput(ctx_.Prompt, windowTitle(), output, {ctx_.Session->RecordFile()});
}

// --- status -------------------------------------------------------------------

void TRecordsF::SetStatus(const QString& text) { StatusBar1->setText(text); }

QString TRecordsF::StatusText() const { return StatusBar1->text(); }

}  // namespace velkor
