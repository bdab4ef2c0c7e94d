#pragma once
// TMainF, Velkordesk's main window: the project tree on the left, the project
// and branch pages on the right, the menus and the commands that act on the
// one project in memory.

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "device/DeviceSession.h"
#include "mainwin/About.h"
#include "mainwin/DeskDialogs.h"
#include "mainwin/DialogFolders.h"
#include "mainwin/MenuTable.h"
#include "mainwin/RecentFiles.h"
#include "mainwin/ReportRecordsDialog.h"
#include "mainwin/Settings.h"
#include "project/BranchFields.h"
#include "project/Commissioning.h"
#include "project/ProjectDocument.h"
#include "records/Records.h"
#include "session/DeskSession.h"

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QGridLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velkor {

class DeviceConfig;
class TDeviceTextCodec;
class TInstrumentIndicator;
class TLanguages;
class TOperationBar;
class TProgramEvents;
class TPrompt;
class TRecordsF;
class TTiskF;
class TUnits;
class TUserGuideF;
class TValveDatabase;

// The program-wide objects the window works with; the entry point owns them.
struct TMainContext {
    TLanguages& Languages;
    TDeviceTextCodec& Codec;
    TUnits& Units;
    TValveDatabase& Valves;
    DeviceConfig& Config;
    TPrompt& Prompt;
    TDeviceSession& Session;
    TSettings& Settings;
    TProgramEvents& Events;
    QString SettingsFile;  // empty: beside the executable
    QString CacheFolder;   // where the valve cache files live; empty: current folder
    // The answers of the dialogs that are windows of their own; null: the real dialogs.
    TDeskDialogs* Dialogs = nullptr;
};

enum class StartOutcome {
    Ready,
    Terminate,
    Reading,  // the valve database is read from the instrument; Started or Terminated follows
};

// The name with the characters that common file systems refuse (the ":" of
// "Velkor 10: ...", a "/" in a project name) as "_".
QString SafeFileName(QString name);
// The name Save as suggests: the file's own, or the document's made safe.
QString SuggestedFileName(const TProjectDocument& document);

inline constexpr char ProgramVersion[] = "0.2.4";

// One branch value row of the branch page: caption, edit and grey hint.
struct TValueRow {
    QLabel* Caption = nullptr;
    QLineEdit* Edit = nullptr;
    QLabel* Hint = nullptr;
    // The text the page showed for the stored value: an untouched field keeps
    // the exact value instead of the rounded text.
    QString Shown;
    void SetVisible(bool visible) const;
};

class TMainF : public QMainWindow {
    Q_OBJECT
  public:
    explicit TMainF(TMainContext context, QWidget* parent = nullptr);
    ~TMainF() override;

    // The menus, one row per menu, item, heading and separator (MenuTable.cpp).
    static std::span<const TMenuRow> MenuTable();

    const TProjectDocument& Document() const { return doc_; }
    const TProject& Project() const { return doc_.Project(); }
    const TSettings& Settings() const { return ctx_.Settings; }
    TSettings& Settings() { return ctx_.Settings; }
    QString StatusText() const;
    // An operation runs on the session's worker.
    bool SessionRunning() const { return desk_->Busy(); }
    // The session under the window: the project, the records, the device commands.
    TDeskSession& Desk() { return *desk_; }

    // Start and end of the program.
    void LoadSettings();
    void SaveSettings();
    StartOutcome TimerStartTimer();
    // The closing questions; false when the user keeps the program open.
    bool CmClose();

    // Tree and pages.
    void RefreshTree();
    void ShowProjectPage();
    void ShowBranchPage(int index);
    void FillManufacturers();
    void FillValveTypes(int manufacturer);
    void UpdateHints();
    void ShowProjectConfirm();
    void HideProjectConfirm();
    void ShowBranchConfirm();
    void HideBranchConfirm();
    void ApplyLanguage();
    void PrjTreeChange();
    void diaOkClick();
    void diaCancelClick();
    void diaBrOkClick();
    void diaBrCancelClick();
    // The click on the page tabs; true when it was swallowed.
    bool CmBranchActivate(Qt::MouseButton button, QPoint position);

    // Commands.
    void UpdateCommands();
    // False turns off the items a confirm panel locks; true updates every command.
    void EnableMenus(bool enable);
    // The save question before the project is replaced or the program ends;
    // false when the user cancelled it (or the save it asked for failed).
    bool AskToSave();
    // Asks to confirm or discard page edits before another command takes
    // over; false when the user cancelled.
    bool FinishPageEdits();
    void actNewPrjExecute();
    void actOpenPrjFileExecute();
    void actExitExecute();
    void actSaveExecute();
    void actSaveAsExecute();
    void actAddBranchExecute();
    void actDeleteBranchExecute();
    void actMoveBranchUpExecute();
    void actMoveBranchDownExecute();
    // Edit > Undo and Redo: the last change to the project, or the one undone.
    void actUndoExecute();
    void actRedoExecute();
    void actUnitsExecute();
    void actLanguageExecute();
    // Options > Commissioning...: the band of the check and the report's names.
    void actCommissioningExecute();
    // File > Commissioning report...: the handover PDF of the project.
    void actHandoverExecute();
    // What the window does when another window changed the units or language.
    void FollowUnits();
    void FollowLanguage();
    void actReadValvesExecute();
    void actReadProjectExecute();
    void actSaveProjectV780Execute();
    void actReadRecordsExecute();
    void actOpenRecordFileExecute();
    void actImportXLSExecute();
    void actExportXLS2Execute();
    const TRecordStore& Records() const { return records_; }
    TRecordsF* RecordsWindow() const { return recordsWindow_; }
    void UsbTestButtonClick();
    void mSetupPageClick();
    // Printing: the project report, the printer set-up, and the print
    // preview that every report shows in.
    void CmProjektPrint();
    void mSetupPrinterClick();
    TTiskF* TiskF = nullptr;

    // Opens a project or record file, or imports a calculator workbook, by its
    // name (the command line, a drop), with the menu commands' save question.
    // False when the file is none of these kinds or was not opened.
    bool OpenPath(const QString& path);
    // Whether a file of that name can be opened by OpenPath.
    static bool Openable(const QString& path);
    // The status bar's indicator follows the instrument, and the device
    // commands are offered only while it is there; without one they are
    // always offered.
    void WatchInstrument(TInstrumentIndicator& indicator);
    // Help > User guide (one window, in the interface language) and About.
    void actUserGuideExecute();
    void actAboutExecute();
    TUserGuideF* UserGuide() const { return userGuide_; }
    const TRecentFiles& Recent() const { return *recent_; }

    // Runs the start sequence shortly after the window shows: Started when it
    // ended with the window ready, Terminated otherwise.
    void StartLater();

  signals:
    void Started();
    // The start sequence decided to end the program with this exit code.
    void Terminated(int exitCode);

  protected:
    // The form's controls: the window's own; tests reach them through a
    // subclass.
    QTreeWidget* PrjTree = nullptr;
    QMenu* PrjTreePopup = nullptr;
    QFrame* diaPanelBo = nullptr;
    QLabel* diaVersion = nullptr;
    QPushButton* UsbTestButton = nullptr;
    QTabWidget* PageEdit = nullptr;
    QWidget* TabPrj = nullptr;
    QWidget* TabBranch = nullptr;
    QLabel* StatusBar1 = nullptr;
    // Shown only while an operation runs: its progress and Cancel.
    TOperationBar* OperationBar = nullptr;
    // The bar's parts.
    QProgressBar* OperationProgress = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* TimerStart = nullptr;

    QLabel* diaProjectProperties = nullptr;
    QLabel* diaPrjNameCapt = nullptr;
    QLineEdit* diaProjectName = nullptr;
    QLabel* diaPrjDateCapt = nullptr;
    QLineEdit* diaDate = nullptr;
    // The commissioning check of the whole project, read-only.
    QLabel* diaSummaryHeading = nullptr;
    QLabel* diaBandCapt = nullptr;
    QLineEdit* diaBand = nullptr;
    QLabel* diaVerdictCapt = nullptr;
    QLineEdit* diaVerdict = nullptr;
    QLabel* diaVerdictIcon = nullptr;
    std::array<QLabel*, FlowVerdictCount> diaCountCapts{};
    std::array<QLineEdit*, FlowVerdictCount> diaCounts{};
    QLabel* diaDeviationsCapt = nullptr;
    QLabel* diaDeviations = nullptr;
    QFrame* diaSaveChangesPrj = nullptr;
    QLabel* diaPrjConfirm = nullptr;
    QPushButton* diaCancel = nullptr;
    QPushButton* diaOk = nullptr;

    QLabel* diaBranchProperties = nullptr;
    QLabel* diaBranchNameCapt = nullptr;
    QLineEdit* diaBranchName = nullptr;
    QLabel* diaBranchManCapt = nullptr;
    QComboBox* diaBranchManufacturer = nullptr;
    QLabel* diaBranchTypeCapt = nullptr;
    QComboBox* diaBranchType = nullptr;
    TValueRow RequestedFlow, InitialFlow, FinalFlow;
    TValueRow InitialPresetting, FinalPresetting;
    TValueRow InitialPressure, FinalPressure;
    // Beside the final flow: its ratio to the requested flow and the verdict.
    QLabel* diaBranchRatioCapt = nullptr;
    QLineEdit* diaBranchRatio = nullptr;
    QLabel* diaBranchVerdictIcon = nullptr;
    QLabel* diaBranchVerdict = nullptr;
    QFrame* diaSaveChangesBranch = nullptr;
    QLabel* diaBranchConfirm = nullptr;
    QPushButton* diaBrCancel = nullptr;
    QPushButton* diaBrOk = nullptr;

    // Menus: main menu items and the tree's popup items, made from MenuTable's rows.
    QMenu *mFile = nullptr, *mEdit = nullptr, *mPrint2 = nullptr, *mOptions = nullptr;
    QAction *mPCProjects = nullptr, *mNewPrj = nullptr, *mOpenPrj = nullptr, *mSave = nullptr,
            *mSaveAsPrj = nullptr, *mImportXLS = nullptr, *mExportXLS2 = nullptr,
            *mProjects = nullptr, *mOpenPrjFromDevice = nullptr, *mSaveProjectToDevice = nullptr,
            *mRecords = nullptr, *mOpenRec = nullptr, *mOpenRecordFromDevice = nullptr,
            *mExit = nullptr;
    QAction *mUndo = nullptr, *mRedo = nullptr;
    QAction *mAddBranch = nullptr, *mDeleteBranch = nullptr, *mMoveBranchUp = nullptr,
            *mMoveBranchDown = nullptr;
    QAction *mSetupPrinter = nullptr, *mSetupPage = nullptr, *mPrint = nullptr;
    QAction *mUnits = nullptr, *mLanguage = nullptr, *mCommissioning = nullptr;
    QAction* mHandover = nullptr;
    QMenu *mRecentProjects = nullptr, *mRecentRecords = nullptr, *mHelp = nullptr;
    QAction *mUserGuide = nullptr, *mAbout = nullptr;
    // The instrument indicator: words, never colour alone.
    QLabel* InstrumentLabel = nullptr;
    QAction *mAddBranch2 = nullptr, *mDeleteBranch2 = nullptr, *mMoveBranchUp2 = nullptr,
            *mMoveBranchDown2 = nullptr;

    bool FillingPages = false;
    bool ProjectConfirmPending = false;
    bool BranchConfirmPending = false;
    bool NewBranchPending = false;
    // The failure a test injects into the report's save.
    TSaveFault HandoverFault;

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TMainContext ctx_;
    std::unique_ptr<TDeskSession> desk_;
    TDeskDialogs realDialogs_;  // unless the context brings other answers
    TDeskDialogs& Dialogs() { return *ctx_.Dialogs; }
    void BuildRealDialogs();
    // The record chooser's answer; false without one.
    bool PickRecord(TRecordStore& store);
    const TProjectDocument& doc_;
    // The editor of the session's project: every change goes through it.
    TProjectEditor& editor_;
    // The records read, shown by the records window.
    const TRecordStore& records_;
    TRecordsF* recordsWindow_ = nullptr;
    // One icon per verdict, shared by every line that shows it.
    std::array<QIcon, FlowVerdictCount> verdictIcons_;
    std::array<QIcon, ProjectVerdictCount> projectVerdictIcons_;
    QShortcut* cancelKey_ = nullptr;  // Esc while an operation runs
    bool closeAfterSession_ = false;
    // The close question about a running operation shows; it was withdrawn
    // because the operation ended, and the window closes as asked.
    bool closeQuestion_ = false;
    bool closeWithdrawn_ = false;
    bool closing_ = false;
    bool terminated_ = false;
    // The window closes: the write its save question started has ended.
    bool closeAfterWrite_ = false;
    // What the command that asked to save does once a write to the
    // instrument the question started has written the project.
    std::function<void()> resume_;

    void BuildFrame();
    QWidget* BuildLeftPanel();
    QGridLayout* BuildPage(QWidget* page, QLabel*& heading, QFrame* confirm);
    QWidget* BuildProjectPage();
    QWidget* BuildBranchPage();
    void BuildSummary(QGridLayout* grid, int row);
    void BuildVerdictRow(QGridLayout* grid, int row);
    const TToleranceBand& Band() const { return ctx_.Settings.Commissioning.Band; }
    // The verdict marks of the tree's branch lines and the project line.
    void MarkVerdicts(QTreeWidgetItem* root, const std::vector<TBranchCheck>& checks);
    void ShowSummary(const std::vector<TBranchCheck>& checks);
    void ShowBranchVerdict(int index);
    void SetCommissioningCaptions();
    TValueRow AddValueRow(QGridLayout* grid, int row);
    // The rows of the branch values, in the order of BranchFields.
    std::array<TValueRow*, BranchFieldCount> ValueRows();
    QFrame* BuildConfirmPanel(QLabel*& text, QPushButton*& cancel, QPushButton*& ok);
    // The menus from their table (MainMenus.cpp).
    void BuildMenus();
    void AddMenuItem(const TMenuRow& row, QMenu* menu);
    void SetMenuCaptions(bool design);
    bool MenuItemOffered(const TMenuRow& row) const;
    // The item a row's enabling goes to: its own, or the one that opens its submenu.
    QAction* CommandItem(const TMenuRow& row) const;
    static const TMenuRow& RowOf(QAction* TMainF::*item);
    // Whether the item's command may run now, by its row; says why not in
    // the status bar. Paths that bypass the menus (a drop, the command line,
    // a recent file) ask it for the command they stand for.
    bool Offered(QAction* TMainF::*item);
    bool HasRecent(RecentKind kind) const;
    void UpdateMenuItems();
    void ConnectPages();
    void SetDesignCaptions();
    void OrderTabStops();

    void CmChangePrj();
    void CmChangeBranch();
    void WarnUnstorable(const QString& name);
    void diaBranchManufacturerChange(int position);
    void diaBranchTypeChange(int position);
    // What the branch page's fields say, for the editor to check.
    TBranchInput BranchPageInput();
    // The valve the page's lists name: the branch's until the user picks another.
    int pageValve_ = 0;
    bool ConfirmLocked();
    // Shows why the editor refused a page's confirm, with the cursor on its field.
    void ShowRefusal(const TInputRefusal& refusal);
    QWidget* RefusedField(const TInputRefusal& refusal);
    void FinishBranchConfirm();
    void UpdateTreeLock();
    void ShowSelectionText();
    void SetStatus(const QString& text);

    // Follows the session: statuses, progress, the lock, what an operation brought.
    void ConnectDesk();
    void FollowBusy(bool busy);
    void AskStopAndClose();
    void FollowProjectReplaced();
    // Turns off what conflicts with the running operation (never turns anything on).
    void ApplyOperationLock();
    // Says so when a file command's write failed; true when it succeeded.
    bool Saved(const TFailure& written);
    bool Save();
    bool SaveAs();
    // Starts the write; false when it did not start. forWaiting: for the
    // command that asked to save (AskToSave), which goes no further now and
    // goes on through resume_ once the project was written (false then too).
    bool SaveToDevice(bool forWaiting, bool askOverwrite = true);
    void OfferWriteAgain();
    // AskToSave, then the rest of the command: at once, or once a write to
    // the instrument the question started has written the project.
    void AskToSaveThen(const std::function<void()>& then);
    bool AfterSaveQuestion(const std::function<bool()>& open);
    // The rest of the start sequence, once the valve database is there.
    StartOutcome FinishStart(bool cacheUnwritten);
    void BuildUndo();
    // The branch the pages show, -1 on the project page.
    int ShownBranch() const;
    // Undo or redo may be taken: no page holds edits and no operation runs.
    bool StepAvailable(bool redo) const;
    // Undo and Redo name the step they would take.
    void UpdateUndoCaptions();
    void ShowStepResult(int branch);
    // Move up (-1) or down (+1), as one step.
    void MoveBranch(int by);
    // Selects the branch's line in the tree, or the project's for -1, without a selection event.
    void SelectTreeLine(int branch);
    void RegisterRecordCommands();
    // What a workbook exchange came to; true when it succeeded (MainWorkbook.cpp).
    template <typename R>
    bool FollowWorkbookEnd(const TResult<R>& end, const QString& path);
    void ShowWholeProject();
    // The tree takes the keyboard on the project line, as after a project was opened.
    void FocusProjectNode();
    void RegisterPrintCommands();
    // The records the user ticked for the report; false when cancelled.
    bool ChooseHandoverRecords(std::vector<THandoverRecord>& records);

    // Recent files, the dialogs' folders per kind, drop, the instrument
    // indicator and Help (MainPlaces.cpp, MainHelp.cpp).
    std::unique_ptr<TSettingsFile> settingsFile_;  // read once, at the window's start
    std::unique_ptr<TRecentFiles> recent_;
    std::unique_ptr<TDialogFolders> folders_;
    TInstrumentIndicator* indicator_ = nullptr;
    TUserGuideF* userGuide_ = nullptr;
    void RegisterPlaces();
    // The indicator's words and the guide follow the language.
    void TranslateIndicatorAndGuide();
    void FillRecentMenu(QMenu* menu, RecentKind kind);
    void OpenRecent(RecentKind kind, const QString& path);
    void NoteRecent(RecentKind kind, const QString& path);
    // File dialogs that start where the user last was for the kind, and remember the choice.
    std::optional<QString> AskOpenPath(FileKind kind, const QString& title, const QString& filter);
    std::optional<QString> AskSavePath(FileKind kind, const QString& title, const QString& name,
                                       const QString& filter);
    // The menu command whose lock a file of that name follows, or none.
    static QAction* TMainF::*OpenCommand(const QString& path);
    bool OpenProjectPath(const QString& path);
    bool OpenRecordPath(const QString& path);
    bool ImportWorkbookPath(const QString& path);
    bool InstrumentAbsent() const;
    // Turns off the device commands while no instrument is there (never turns anything on).
    void ApplyPresence();
    void FollowPresence(bool present);
};

}  // namespace velkor
