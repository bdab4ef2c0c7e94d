// The frame of the main window: panels, pages, menus and their wiring.

#include "mainwin/MainF.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lang/Lang.h"
#include "lang/LanguageDialog.h"
#include "lang/Mnemonics.h"
#include "lang/ProgramEvents.h"
#include "mainwin/CommissioningDialog.h"
#include "mainwin/Logo.h"
#include "mainwin/VerdictIcons.h"
#include "output/PageSetup.h"
#include "prompt/OperationBar.h"
#include "prompt/WindowPlace.h"
#include "recordswin/RecordOpen.h"
#include "units/Selunit.h"
#include "units/Units.h"

namespace velkor {

namespace {

// Builds the main window's frame and wires it up. The constructor creates the desk session first,
// because the document, editor and records references come from it, then the widgets, the menus
// and the connections; later steps use pointers that earlier ones set. Both pages share one grid
// layout, made by BuildPage and filled through AddField, and their fields report changes through
// textChanged. Enter, Esc and clicks on the page tabs reach the page handlers through shortcuts
// and an event filter. The start sequence waits on a one-shot timer that StartLater sets going.
constexpr int StartDelayMs = 100;

QLabel* Heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAutoFillBackground(true);
    label->setStyleSheet("QLabel { background: #24527a; color: white; padding: 0.4em 0.6em; }");
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

// Page fields as wide as this many characters at most: a maximised window
// does not stretch them across the screen.
constexpr int FieldCharacters = 45;

// Both limits follow the field's own font. With an average character of 7 pixels the minimum is 7
// * 45 * 2 / 5 = 126 and the maximum 315; the division comes last, so the integers lose next to
// nothing.
void LimitFieldWidth(QWidget* field) {
    const int character = field->fontMetrics().averageCharWidth();
    field->setMinimumWidth(character * FieldCharacters * 2 / 5);
    field->setMaximumWidth(character * FieldCharacters);
}

// A caption and its field in a page's grid; the caption names the field for
// screen readers.
void AddField(QGridLayout* grid, int row, QLabel* caption, QWidget* field, int span = 1) {
    // As the caption's buddy, the field also takes the keyboard when the caption's mnemonic letter
    // is pressed.
    caption->setBuddy(field);
    LimitFieldWidth(field);
    grid->addWidget(caption, row, 0);
    // The span counts grid columns: 1 leaves column 2 free for a hint or an icon, 2 runs the
    // field's cell across it.
    grid->addWidget(field, row, 1, 1, span);
}

// A field the program fills and the user reads: reachable by Tab, not editable.
QLineEdit* ReadOnlyField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    // Focus comes by Tab and not by a click, so clicking the field does not take the keyboard from
    // the one being edited.
    field->setFocusPolicy(Qt::TabFocus);
    return field;
}

QLabel* IconLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The square is as high as a line of text, so a mark scales with the desktop's font.
    const int size = label->fontMetrics().height();
    label->setFixedSize(size, size);
    return label;
}

}  // namespace

// Needs a row that AddValueRow has filled: the three pointers are null before that.
void TValueRow::SetVisible(bool visible) const {
    Caption->setVisible(visible);
    Edit->setVisible(visible);
    Hint->setVisible(visible);
}

// The initialisers run in the order the header declares the members: ctx_ takes the context, desk_
// is built from it, and doc_, editor_ and records_ then refer to what desk_ holds. Moving desk_
// below them in the header would break that. The empty cache folder is replaced by "." here as
// well as in the body, since the session is made before the body runs.
TMainF::TMainF(TMainContext context, QWidget* parent)
    : QMainWindow(parent),
      ctx_(std::move(context)),
      desk_(std::make_unique<TDeskSession>(
          TDeskContext{ctx_.Valves, ctx_.Config, ctx_.Codec, ctx_.Prompt, ctx_.Session,
                       ctx_.CacheFolder.isEmpty() ? QStringLiteral(".") : ctx_.CacheFolder})),
      doc_(desk_->Document()),
      editor_(desk_->Editor()),
      records_(desk_->Records()) {
    connect(&ctx_.Events, &TProgramEvents::UnitsChanged, this, &TMainF::FollowUnits);
    connect(&ctx_.Events, &TProgramEvents::LanguageChanged, this, &TMainF::FollowLanguage);
    // The default path has to be in place before the settings file object is made from it.
    if (ctx_.SettingsFile.isEmpty()) ctx_.SettingsFile = DefaultSettingsPath();
    settingsFile_ = std::make_unique<TSettingsFile>(ctx_.SettingsFile);
    if (ctx_.CacheFolder.isEmpty()) ctx_.CacheFolder = QStringLiteral(".");
    if (!ctx_.Dialogs) {
        ctx_.Dialogs = &realDialogs_;
        BuildRealDialogs();
    }
    // The icons come before BuildFrame, because BuildSummary takes its pixmaps out of
    // verdictIcons_ while the project page is being built.
    for (int v = 0; v < FlowVerdictCount; ++v)
        verdictIcons_[v] = VerdictIcon(static_cast<FlowVerdict>(v));
    for (int v = 0; v < ProjectVerdictCount; ++v)
        projectVerdictIcons_[static_cast<std::size_t>(v)] =
            ProjectVerdictIcon(static_cast<ProjectVerdict>(v));

    // The desktop's font and size; bold only for captions and headings.
    BuildFrame();
    // Walks the finished focus chain, so the pages and the connection test button must exist by
    // now.
    OrderTabStops();
    BuildMenus();
    BuildUndo();
    ConnectPages();
    SetDesignCaptions();
    RegisterRecordCommands();
    RegisterPrintCommands();
    RegisterPlaces();
    // Needs the operation bar, its Cancel button and both pages, which BuildFrame made.
    ConnectDesk();
    UpdateCommands();
    // The design captions have their letters too.
    AssignMnemonics(menuBar());
    setWindowTitle(QString(ProgramTitle) + " - " + Translate("New project"));
    // A first size that grows with the desktop's font.
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 140, metrics.height() * 38);
    // Inside the screen at any scale, where the user left it last.
    WindowPlace(*this).SetSaved(velkor::LoadSettings(*settingsFile_).Windows.Main);

    // Only prepared here: nothing runs until StartLater starts it, which leaves the caller time to
    // connect to Started and Terminated.
    TimerStart = new QTimer(this);
    TimerStart->setSingleShot(true);
    TimerStart->setInterval(StartDelayMs);
    // The start sequence says Started or Terminated as it ends.
    connect(TimerStart, &QTimer::timeout, this, &TMainF::TimerStartTimer);
}

// Used when the context brings no dialogs of its own. The functions capture this window and live
// in its member realDialogs_, so they do not outlast it.
void TMainF::BuildRealDialogs() {
    TDeskDialogs& d = realDialogs_;
    d.ChooseLanguage = [this] { return SelectLanguage(this, ctx_.Languages); };
    d.ChooseMargins = [this](TPageMargins& margins) { return ChoosePageMargins(this, margins); };
    d.ChooseCommissioning = [this](TCommissioningSettings& settings) {
        return EditCommissioning(this, settings);
    };
    d.PickReportRecords = [this](std::vector<TReportRecordChoice>& choices) {
        return ChooseReportRecords(this, choices);
    };
    d.PickRecord = [this](TRecordStore& store) { return ChooseRecord(this, store); };
    // The unit dialog is created with the window and lives as long.
    auto* unitDialog = new TFUnitSel(this);
    // The dialog works on a scratch copy: the caller's two units change only when Edit returns
    // true, and stay as they were otherwise.
    d.ChooseUnits = [unitDialog](int& flow, int& pressure) {
        TUnits chosen;
        chosen.FlowUnit = flow;
        chosen.PressureUnit = pressure;
        if (!unitDialog->Edit(chosen)) return false;
        flow = chosen.FlowUnit;
        pressure = chosen.PressureUnit;
        return true;
    };
}

// The editor is still alive in this body: desk_ is destroyed after it, and the child widgets later
// still, by the base class. Dropping the editor's connections here keeps its signals from reaching
// a half-destroyed window.
TMainF::~TMainF() {
    // The session outlives the window's widgets: no redraw once they are gone.
    editor_.disconnect(this);
}

// Calling it again before the delay has passed restarts the wait; the start sequence still runs
// once.
void TMainF::StartLater() { TimerStart->start(); }

void TMainF::BuildFrame() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    // The left panel goes in first and becomes index 0, the pages index 1. The stretch factors
    // below rely on this: extra width goes to the pages, while the tree keeps its own.
    splitter->addWidget(BuildLeftPanel());

    PageEdit = new QTabWidget(splitter);
    const QFontMetrics metrics = fontMetrics();
    PageEdit->setMinimumSize(metrics.averageCharWidth() * 70, metrics.height() * 26);
    TabPrj = BuildProjectPage();
    TabBranch = BuildBranchPage();
    // Project is tab 0 and branch tab 1, the indexes by which SetDesignCaptions names them. The
    // texts stay empty until then.
    PageEdit->addTab(TabPrj, QString());
    PageEdit->addTab(TabBranch, QString());
    // Lets eventFilter see a press on a tab before the tab bar acts on it and switches the page.
    PageEdit->tabBar()->installEventFilter(this);
    splitter->addWidget(PageEdit);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusBar1, 1);
    OperationBar = new TOperationBar(this);
    // Shortcuts to parts of the operation bar, not widgets added to the window a second time.
    OperationProgress = OperationBar->Progress;
    CancelButton = OperationBar->CancelButton;
    statusBar()->addPermanentWidget(OperationBar);
    statusBar()->setSizeGripEnabled(true);
}

// Tab runs through the tree, the page tabs and the page's fields before it
// reaches the connection test below the tree: the pages are where the work is.
void TMainF::OrderTabStops() {
    QWidget* lastOfPages = PageEdit;
    // The focus chain is a ring, so the walk ends when it is back at PageEdit. It remembers the
    // last descendant that Tab can reach; the bit test also accepts the strong and wheel policies,
    // which include Tab. With no such descendant, PageEdit itself stays the last stop.
    for (QWidget* w = PageEdit->nextInFocusChain(); w != PageEdit; w = w->nextInFocusChain())
        if (PageEdit->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) lastOfPages = w;
    setTabOrder(lastOfPages, UsbTestButton);
}

QWidget* TMainF::BuildLeftPanel() {
    auto* panel = new QWidget;
    panel->setMinimumWidth(panel->fontMetrics().averageCharWidth() * 38);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PrjTree = new QTreeWidget(panel);
    PrjTree->setObjectName("PrjTree");
    PrjTree->setHeaderHidden(true);
    PrjTree->setColumnCount(1);
    PrjTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrjTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long lines scroll sideways instead of being cut.
    PrjTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The tree's one column is also its last, and stretching would override the resize to contents
    // that makes long lines scroll.
    PrjTree->header()->setStretchLastSection(false);
    // Measured on every line, not only the first thousand.
    PrjTree->header()->setResizeContentsPrecision(-1);
    // The tree measures one row and uses its height for the rest, so the lines must all stay
    // equally high.
    PrjTree->setUniformRowHeights(true);
    // Narrow steps leave the long translated lines room in a 300-pixel panel.
    PrjTree->setIndentation(14);
    layout->addWidget(PrjTree, 1);

    diaPanelBo = new QFrame(panel);
    diaPanelBo->setAccessibleName(QStringLiteral("Velkor 10"));
    diaPanelBo->setObjectName("diaPanelBo");
    // The selector names the object name set above; change both together. It keeps the dark
    // background off the button and labels inside the panel.
    diaPanelBo->setStyleSheet("#diaPanelBo { background: #1b2530; }");
    auto* bottom = new QVBoxLayout(diaPanelBo);
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->addWidget(new TLogo(diaPanelBo));
    auto* row = new QHBoxLayout;
    diaVersion = new QLabel(diaPanelBo);
    diaVersion->setStyleSheet("color: white; font-weight: bold;");
    UsbTestButton = new QPushButton(diaPanelBo);
    row->addWidget(diaVersion, 1);
    row->addWidget(UsbTestButton);
    bottom->addLayout(row);
    layout->addWidget(diaPanelBo);
    return panel;
}

// Returns a frame without a parent; BuildPage puts it in the page, which then owns it. The label
// and buttons go back through the references, straight into the caller's members. The explicit
// hide keeps the panel hidden when its page is shown, until something shows the panel itself.
QFrame* TMainF::BuildConfirmPanel(QLabel*& text, QPushButton*& cancel, QPushButton*& ok) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    // QLabel is a QFrame too, so the rule colours the question's text field along with the panel.
    frame->setStyleSheet("QFrame { background: #fff4d6; }");
    auto* row = new QHBoxLayout(frame);
    text = new QLabel(frame);
    cancel = new QPushButton(frame);
    ok = new QPushButton(frame);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setMinimumWidth(90);
    ok->setMinimumWidth(90);
    row->addWidget(text, 1);
    row->addWidget(cancel);
    row->addWidget(ok);
    frame->hide();
    return frame;
}

// A page: its heading, the grid of fields the caller fills, room below it
// and the confirm panel at the bottom.
QGridLayout* TMainF::BuildPage(QWidget* page, QLabel*& heading, QFrame* confirm) {
    auto* layout = new QVBoxLayout(page);
    heading = Heading(page);
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    // Column 0 holds captions, 1 fields, 2 hints and marks. Column 3 stays empty and soaks up
    // spare width with twice the stretch of the fields.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(confirm);
    return grid;
}

QWidget* TMainF::BuildProjectPage() {
    auto* page = new QWidget;
    // The confirm panel has to exist first, since BuildPage places it at the bottom of the page.
    diaSaveChangesPrj = BuildConfirmPanel(diaPrjConfirm, diaCancel, diaOk);
    QGridLayout* grid = BuildPage(page, diaProjectProperties, diaSaveChangesPrj);
    diaPrjNameCapt = new QLabel(page);
    diaProjectName = new QLineEdit(page);
    // The limit also cuts text the program sets, not only what the user types.
    diaProjectName->setMaxLength(DeviceTextWidth);
    diaPrjDateCapt = new QLabel(page);
    diaDate = new QLineEdit(page);
    // Set by every change, never typed: readable and reachable, not editable.
    diaDate->setReadOnly(true);
    diaDate->setFocusPolicy(Qt::TabFocus);
    AddField(grid, 0, diaPrjNameCapt, diaProjectName);
    AddField(grid, 1, diaPrjDateCapt, diaDate);
    BuildSummary(grid, 2);
    return page;
}

// The project page's summary of the check: the band, the overall verdict, a
// count per verdict and the largest deviations.
void TMainF::BuildSummary(QGridLayout* grid, int row) {
    // Works because BuildPage has already put the grid into the page's layout; a loose grid would
    // have no parent widget.
    QWidget* page = grid->parentWidget();
    diaSummaryHeading = new QLabel(page);
    QFont bold = diaSummaryHeading->font();
    bold.setBold(true);
    diaSummaryHeading->setFont(bold);
    diaSummaryHeading->setContentsMargins(0, diaSummaryHeading->fontMetrics().height() / 2, 0, 0);
    // Each row is counted up as it is filled. Starting at 2, the heading takes row 2, the band 3,
    // the verdict 4, the counts run from 5, and the deviations follow the last count.
    grid->addWidget(diaSummaryHeading, row++, 0, 1, 3);
    diaBandCapt = new QLabel(page);
    diaBand = ReadOnlyField(page);
    AddField(grid, row++, diaBandCapt, diaBand);
    diaVerdictCapt = new QLabel(page);
    diaVerdict = ReadOnlyField(page);
    diaVerdictIcon = IconLabel(page);
    // Placed before AddField, whose row++ would otherwise move the icon one line down.
    grid->addWidget(diaVerdictIcon, row, 2);
    AddField(grid, row++, diaVerdictCapt, diaVerdict);
    for (int v = 0; v < FlowVerdictCount; ++v) {
        diaCountCapts[v] = new QLabel(page);
        diaCounts[v] = ReadOnlyField(page);
        auto* icon = IconLabel(page);
        // A count's mark never changes, so it is set once here; the overall verdict's icon above
        // stays empty until there is a verdict to show.
        icon->setPixmap(verdictIcons_[v].pixmap(icon->size()));
        grid->addWidget(icon, row, 2);
        AddField(grid, row++, diaCountCapts[v], diaCounts[v]);
    }
    diaDeviationsCapt = new QLabel(page);
    diaDeviationsCapt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    diaDeviations = new QLabel(page);
    grid->addWidget(diaDeviationsCapt, row, 0);
    grid->addWidget(diaDeviations, row, 1, 1, 2);
}

// Beside the final flow: its ratio to the requested flow, the verdict's mark
// and its text.
void TMainF::BuildVerdictRow(QGridLayout* grid, int row) {
    // The widgets here start without a parent; adding them to the grid, already part of the page,
    // hands them over to it.
    diaBranchRatioCapt = new QLabel;
    diaBranchRatio = ReadOnlyField(nullptr);
    AddField(grid, row, diaBranchRatioCapt, diaBranchRatio);
    auto* verdict = new QWidget;
    auto* line = new QHBoxLayout(verdict);
    line->setContentsMargins(0, 0, 0, 0);
    diaBranchVerdictIcon = IconLabel(verdict);
    diaBranchVerdict = new QLabel(verdict);
    line->addWidget(diaBranchVerdictIcon);
    line->addWidget(diaBranchVerdict, 1);
    grid->addWidget(verdict, row, 2);
}

// The row is returned by value, but copies point to the same widgets. The caller stores it in its
// member before ValueRows is used for wiring.
TValueRow TMainF::AddValueRow(QGridLayout* grid, int row) {
    TValueRow r;
    r.Caption = new QLabel;
    r.Edit = new QLineEdit;
    r.Hint = new QLabel;
    r.Hint->setForegroundRole(QPalette::PlaceholderText);
    AddField(grid, row, r.Caption, r.Edit);
    grid->addWidget(r.Hint, row, 2);
    return r;
}

// Pointers to the members, placed by field index rather than by their order on the page. Callers
// dereference each entry, so a new branch field needs a line here, or its entry stays null.
std::array<TValueRow*, BranchFieldCount> TMainF::ValueRows() {
    std::array<TValueRow*, BranchFieldCount> rows{};
    rows[RequestFlowField] = &RequestedFlow;
    rows[InitialPresettingField] = &InitialPresetting;
    rows[InitialPressureField] = &InitialPressure;
    rows[InitialFlowField] = &InitialFlow;
    rows[FinalPresettingField] = &FinalPresetting;
    rows[FinalPressureField] = &FinalPressure;
    rows[FinalFlowField] = &FinalFlow;
    return rows;
}

QWidget* TMainF::BuildBranchPage() {
    auto* page = new QWidget;
    diaSaveChangesBranch = BuildConfirmPanel(diaBranchConfirm, diaBrCancel, diaBrOk);
    QGridLayout* grid = BuildPage(page, diaBranchProperties, diaSaveChangesBranch);
    diaBranchNameCapt = new QLabel;
    diaBranchName = new QLineEdit;
    diaBranchName->setMaxLength(DeviceTextWidth);
    diaBranchManCapt = new QLabel;
    diaBranchManufacturer = new QComboBox;
    diaBranchTypeCapt = new QLabel;
    diaBranchType = new QComboBox;
    AddField(grid, 0, diaBranchNameCapt, diaBranchName, 2);
    AddField(grid, 1, diaBranchManCapt, diaBranchManufacturer, 2);
    AddField(grid, 2, diaBranchTypeCapt, diaBranchType, 2);
    RequestedFlow = AddValueRow(grid, 3);
    InitialFlow = AddValueRow(grid, 4);
    FinalFlow = AddValueRow(grid, 5);
    BuildVerdictRow(grid, 6);
    InitialPresetting = AddValueRow(grid, 7);
    FinalPresetting = AddValueRow(grid, 8);
    // The pressures are filled and checked but never shown.
    InitialPressure = AddValueRow(grid, 9);
    FinalPressure = AddValueRow(grid, 10);
    InitialPressure.SetVisible(false);
    FinalPressure.SetVisible(false);
    return page;
}

void TMainF::ConnectPages() {
    connect(UsbTestButton, &QPushButton::clicked, this, &TMainF::UsbTestButtonClick);
    // A click on an unselected line raises both signals, so PrjTreeChange runs twice and must give
    // the same result each time.
    connect(PrjTree, &QTreeWidget::itemSelectionChanged, this, &TMainF::PrjTreeChange);
    // A rebuild keeps the selection: a click on the selected line still shows its page.
    connect(PrjTree, &QTreeWidget::itemClicked, this, &TMainF::PrjTreeChange);
    // textChanged fires for text the program sets as well as for typing, so the handlers are also
    // called while a page is being filled.
    connect(diaProjectName, &QLineEdit::textChanged, this, &TMainF::CmChangePrj);
    connect(diaDate, &QLineEdit::textChanged, this, &TMainF::CmChangePrj);
    connect(diaBranchName, &QLineEdit::textChanged, this, &TMainF::CmChangeBranch);
    for (const TValueRow* row : ValueRows())
        connect(row->Edit, &QLineEdit::textChanged, this, &TMainF::CmChangeBranch);
    // Unlike the text fields, activated fires on the user's choice alone, not when the program
    // fills or sets the list.
    connect(diaBranchManufacturer, &QComboBox::activated, this,
            &TMainF::diaBranchManufacturerChange);
    connect(diaBranchType, &QComboBox::activated, this, &TMainF::diaBranchTypeChange);
    connect(diaOk, &QPushButton::clicked, this, &TMainF::diaOkClick);
    connect(diaCancel, &QPushButton::clicked, this, &TMainF::diaCancelClick);
    connect(diaBrOk, &QPushButton::clicked, this, &TMainF::diaBrOkClick);
    connect(diaBrCancel, &QPushButton::clicked, this, &TMainF::diaBrCancelClick);
    // Enter confirms and Esc cancels the page's changes from any of its fields.
    const auto pageKeys = [this](QWidget* page, const bool& pending, auto ok, auto cancel) {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            // The shortcut must be a direct child of the page: FollowBusy looks there for the Esc
            // keys and turns them off during an operation. Two enabled shortcuts on Esc would be
            // ambiguous, and neither would fire.
            auto* shortcut = new QShortcut(QKeySequence(key), page);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // The flag is captured by reference and read at the key press, so it must be a member
            // that lives as long as the window. With nothing pending the key does nothing.
            connect(shortcut, &QShortcut::activated, this, [this, key, &pending, ok, cancel] {
                if (pending) (this->*(key == Qt::Key_Escape ? cancel : ok))();
            });
        }
    };
    pageKeys(TabPrj, ProjectConfirmPending, &TMainF::diaOkClick, &TMainF::diaCancelClick);
    pageKeys(TabBranch, BranchConfirmPending, &TMainF::diaBrOkClick, &TMainF::diaBrCancelClick);
}

// The captions the window has before a language is applied.
void TMainF::SetDesignCaptions() {
    SetMenuCaptions(true);
    PageEdit->setTabText(0, "   -  Project  -   ");
    PageEdit->setTabText(1, "   -  Branch  -   ");
    diaProjectProperties->setText("Project properties");
    diaBranchProperties->setText("Branch properties");
    diaPrjConfirm->setText("Confirm changes?");
    diaBranchConfirm->setText("Confirm changes?");
    diaPrjNameCapt->setText("Project name");
    diaPrjDateCapt->setText("Last modified date");
    diaBranchNameCapt->setText("Branch name");
    diaBranchManCapt->setText("Valve manufacturer");
    diaBranchTypeCapt->setText("Valve type");
    InitialPresetting.Caption->setText("Initial presetting");
    FinalPresetting.Caption->setText("Final presetting");
    for (QPushButton* b : {diaOk, diaBrOk}) b->setText("Ok");
    for (QPushButton* b : {diaCancel, diaBrCancel}) b->setText("Cancel");
    UsbTestButton->setText("Test USB");
    CancelButton->setText("Cancel");
    SetCommissioningCaptions();
    diaVersion->setText(" Version " + QString(ProgramVersion));
}

bool TMainF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PageEdit->tabBar() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the tab bar, while CmBranchActivate gets it relative
        // to the whole page widget.
        const QPoint inPages = PageEdit->tabBar()->mapTo(PageEdit, mouse->position().toPoint());
        // Returning true swallows the press, so the tab bar never sees it and the page stays as it
        // is.
        if (CmBranchActivate(mouse->button(), inPages)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TMainF::StatusText() const { return StatusBar1->text(); }

void TMainF::SetStatus(const QString& text) {
    StatusBar1->setText(text);
    // Drops the cause of an earlier failure, which would not belong to the new text. The handler
    // in ConnectDesk puts a failure's detail here, and any status set after that clears it again.
    StatusBar1->setToolTip({});
}

}  // namespace velkor
