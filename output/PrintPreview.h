#pragma once
// TTiskF, the print preview: the report as read-only fixed-pitch text, never
// wrapped, so that the preview shows the lines exactly as they print. Created
// once with the main window, which hands it to the windows that print reports,
// and reused for every report; it keeps the printer chosen for reports and the
// last report until the next one is built.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "output/PrintSettings.h"
#include "output/Report.h"

class QPagedPaintDevice;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace velkor {

class TPrompt;

class TTiskF : public QDialog {
    Q_OBJECT
  public:
    explicit TTiskF(QWidget* parent = nullptr);
    ~TTiskF() override;

    TReport& Report() { return report_; }
    QPrinter& Printer() { return *printer_; }
    // The page margins of the settings, for the windows that print reports.
    std::function<TPageMargins()> PageMargins = [] { return TPageMargins{}; };

    // Shows the report modally; true when closed with Print (or Enter).
    bool ShowModal();
    // The captions in the current language.
    void CmAkt();
    // Puts the report into the memo, caret at its start.
    void ShowReport();
    // The page on screen, from 1: "Page n / m" in the status bar.
    int ShownPage() const;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* Cancel = nullptr;
    QToolButton* Print = nullptr;
    QPlainTextEdit* R_Out = nullptr;
    QStatusBar* StatusBar1 = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TReport report_;
    std::unique_ptr<QPrinter> printer_;
    std::vector<int> breaks_;  // line numbers of the form-feed lines

    void ShowShownPage();
};

enum class ReportOutcome {
    NotBuilt,   // the printer set-up was cancelled, or the build was stopped
    Cancelled,  // the preview was closed without printing
    Printed,
    PrintFailed,  // "Print error" was shown
};

// The report flow of "Print...": the printer set-up, the build under the busy
// cursor, the preview and, on Print, the printout with the settings' margins.
// Cursor and preview are restored on every path; a build that fails shows
// the lines built so far, then the failure. documentName names the print job
// and the PDF file the printer set-up suggests.
ReportOutcome RunReport(TTiskF& preview, TPrompt& prompt, const TPageMargins& margins,
                        const QString& documentName, const std::function<void(TReport&)>& build);

// RunReport in halves, for a report built elsewhere (on a worker) into the
// preview's report: the printer set-up (false: cancelled, nothing to build),
// then the preview and, on Print, the printout.
bool PrepareReport(TTiskF& preview, TPrompt& prompt, const QString& documentName);
ReportOutcome ShowReport(TTiskF& preview, TPrompt& prompt, const TPageMargins& margins);

// The printer set-up alone ("Setup printer..."); true when confirmed.
bool SetupReportPrinter(TTiskF& preview, TPrompt& prompt);

// Draws on the chosen printer; a PDF file is written whole or not at all.
// False when the printing failed.
bool PrintOn(QPrinter& printer, const std::function<bool(QPagedPaintDevice&)>& draw);
bool PrintOn(QPrinter& printer, const QStringList& lines, const TPageMargins& margins);

}  // namespace velkor
