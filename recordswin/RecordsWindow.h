#pragma once
// TRecordsF, the records window: the current record of the record store with
// its header in a panel on the left, its samples as a table and as a pressure
// chart and a flow chart on pages with their tabs at the bottom. From here the
// user opens and saves record files, reads records from the instrument,
// exports the table, saves a chart as an image and prints.
//
// Created once at program start and shown modally: ShowModal returns at once
// while the window keeps the rest of the program waiting for it. A view of
// the desk session: its file and instrument commands are the session's, it
// shows the session's statuses and progress, and it shows itself with the
// record whenever one is made current.

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "operation/OperationHost.h"
#include "output/TableExport.h"
#include "recordswin/RecordCharts.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTabWidget;
class QToolBar;
class QWidget;

namespace velkor {

class TDeskSession;
class TOperationBar;
class TPrompt;
class TProgramEvents;
class TRecordStore;
class TRecordTableModel;
class TTiskF;
class TUnits;

// The program-wide objects the window works with; the entry point owns them.
struct TRecordsContext {
    const TRecordStore& Store;
    TUnits& Units;
    TPrompt& Prompt;
    TProgramEvents& Events;
    // The session whose record store Store is. Without one the window only
    // shows the store: opening a file and the instrument read are off.
    TDeskSession* Session = nullptr;
};

// A chart title from a record description: blanks at its end removed (unless
// it holds blanks only) and every run of n blanks shortened to n - n / 2.
QString CleanTitle(const QString& text);

// The toolbar of one chart page.
struct TChartTools {
    QToolBar* Bar = nullptr;
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* Zoom100 = nullptr;
    QAction* Title = nullptr;
    QAction* Print = nullptr;
};

class TRecordsF : public QMainWindow {
    Q_OBJECT
  public:
    explicit TRecordsF(TRecordsContext context, QWidget* parent = nullptr);
    ~TRecordsF() override;

    // After the instrument read: true when the user chose one of the records
    // read (then current). The record dialog unless a test replaces it.
    std::function<bool(TRecordStore& store)> PickRecord;
    // The folder the record file dialogs start in (the main window keeps
    // one per kind of file); unset: the current folder.
    std::function<QString()> RecordFolder;
    // The print preview the table report shows in: the program's, or, until
    // one is given, one of the window's own.
    void SetPreview(TTiskF& preview);

    void ShowModal();
    void ShowRecord();
    void FillRecordView();
    void SetChartTitle(TRecordChart* chart, const QString& text);
    void ApplyLanguage();
    QString StatusText() const;
    const TRecordTableModel& TableModel() const { return *table_; }

    // Handlers.
    void CmShow();
    void actLoadRecExecute();
    void actSaveRecExecute();
    void actOpenRecV780Execute();
    void Export(TableFormat format);
    // Says so and gives true when output is the record file shown.
    bool RefuseOverwritingRecord(const QString& output);
    void mSaveChartImageClick();
    void diaTitleClick(TRecordChart* chart);
    void diaPrintPClick();
    void diaPrintFClick();
    void Printtableofrecords1Click();

    // What the last fill showed: rows of samples, and the plotted extremes
    // in the display units.
    int ShownRows = 0;
    double PressureMin = 0, PressureMax = 0;
    double FlowMin = 0, FlowMax = 0;

    // The form's controls.
    QWidget* Panel1 = nullptr;
    QLabel* diaLabel = nullptr;
    QLabel *diaDescriptionCapt = nullptr, *diaValveCapt = nullptr, *diaPresetCapt = nullptr,
           *diaMediumCapt = nullptr, *diaConcentrationCapt = nullptr, *diaTemperatureCapt = nullptr;
    QLineEdit *diaDescription = nullptr, *diaValve = nullptr, *diaValve2 = nullptr,
              *diaPreset = nullptr, *diaMedium = nullptr, *diaConcentration = nullptr,
              *diaTemperature = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabTable = nullptr, *TabPressure = nullptr, *TabFlow = nullptr;
    QToolBar* ToolBar4 = nullptr;
    QAction* diaPrint = nullptr;
    QTableView* RecordsTable = nullptr;
    TChartTools ToolsP, ToolsF;
    TRecordChart* ChartP = nullptr;
    TRecordChart* ChartF = nullptr;
    QLabel* StatusBar1 = nullptr;
    // The progress and Cancel while the session's operation runs.
    TOperationBar* OperationBar = nullptr;

    QMenu* mFile = nullptr;
    QAction *mClose = nullptr, *mRecords = nullptr, *mOpen = nullptr, *mSaveAsRec = nullptr,
            *mOpenRecordFromDevice = nullptr, *Export1 = nullptr, *mExportXls = nullptr,
            *mExportHtm = nullptr, *mExportCsv = nullptr, *mExportXlsx = nullptr,
            *mSaveChartImage = nullptr;

  signals:
    // The window was closed: the main window empties its status text.
    void Closed();
    // A record file was opened or written here (Recent records, the record folder).
    void RecordFileUsed(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    TRecordsContext ctx_;
    TRecordTableModel* table_ = nullptr;
    TRecordChart* lastChart_ = nullptr;  // the chart page shown last
    QPointer<TTiskF> preview_;
    bool closeAfterOperation_ = false;
    // The close question shows; it was withdrawn because the operation ended.
    bool closeQuestion_ = false;
    bool closeWithdrawn_ = false;

    QWidget* BuildPanel();
    QWidget* BuildTablePage();
    QWidget* BuildChartPage(TRecordChart*& chart, TChartTools& tools, const TMarkerStyle& marker);
    void BuildMenu();
    void BuildStatusBar();
    void FollowSession();
    void FollowBusy(bool busy);
    void AskStopAndClose();
    // Esc: stops the running operation, else closes the window.
    void Escape();
    TTiskF& ReportPreview();
    void SetStatus(const QString& text);
    TRecordChart* ShownChart() const;
    QString ChartName(const TRecordChart* chart) const;
    void BuildKeyboard();
    void TurnPage(int step);
};

}  // namespace velkor
