// The main window's exchange with the calculator workbook: "Import from
// Qalvixcalc engineer..." and "Export to Qalvixcalc engineer...".

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "Lang.h"
#include "MainF.h"
#include "Prompt.h"
#include "WorkbookExchange.h"

namespace velkor {

namespace {

QString WorkbookFilter() {
    return Translate("Excel Files") + QStringLiteral(" (*.xlsx *.xlsm *.xls);;All Files (*)");
}

// The window while a workbook command runs: its progress in the status bar
// beside the window's Cancel button (Esc presses it), and a close of the
// window taken as a stop, after which the window closes as usual.
class TWorkbookHost : public QObject, public TOperationHost {
  public:
    TWorkbookHost(TMainF& window, QProgressBar& progress, QPushButton& cancel)
        : window_(window), progress_(progress), cancel_(cancel) {
        // Lines and seconds are counted in the status text; the bar only shows work.
        progress_.setRange(0, 0);
        progress_.show();
        cancel_.setShortcut(Qt::Key_Escape);
        cancel_.show();
        clicked_ =
            QObject::connect(&cancel_, &QPushButton::clicked, this, [this] { stop_ = true; });
        window.installEventFilter(this);
    }
    ~TWorkbookHost() override {
        window_.removeEventFilter(this);
        QObject::disconnect(clicked_);
        cancel_.setShortcut({});
        cancel_.hide();
        progress_.hide();
        progress_.setRange(0, 100);
        if (closeAfter_) QTimer::singleShot(0, &window_, &QWidget::close);
    }
    TWorkbookHost(const TWorkbookHost&) = delete;
    TWorkbookHost& operator=(const TWorkbookHost&) = delete;

    void ShowStatus(const QString& text, StatusKind kind) override {
        window_.ShowStatus(text, kind);
    }
    void ProcessEvents() override { window_.ProcessEvents(); }
    bool StopRequested() const override { return stop_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Close) return false;
        stop_ = closeAfter_ = true;
        event->ignore();
        return true;
    }

  private:
    TMainF& window_;
    QProgressBar& progress_;
    QPushButton& cancel_;
    QMetaObject::Connection clicked_;
    bool stop_ = false;
    bool closeAfter_ = false;
};

}  // namespace

void TMainF::RegisterWorkbookCommands() {
    RegisterCommand(mImportXLS, [this] { actImportXLSExecute(); });
    RegisterCommand(
        mExportXLS2, [this] { actExportXLS2Execute(); }, [this] { return !doc_.Untitled; });
}

// Runs the exchange with the window locked against other commands; a failure
// is shown and false returned.
bool TMainF::RunWorkbookCommand(
    const std::function<TWorkbookError(const TWorkbookExchange&)>& command) {
    TWorkbookError error;
    {
        SetSessionLock(true);
        const auto unlock = qScopeGuard([this] { SetSessionLock(false); });
        TWorkbookHost host(*this, *OperationProgress, *CancelButton);
        error = command({ctx_.Settings.Workbook, ctx_.Valves, ctx_.Codec, host});
    }
    if (!error.Failed()) return true;
    SetStatus(QString());
    ctx_.Prompt.Inform(TranslatedMessage(error), Translate("Error"), PromptIcon::Error);
    return false;
}

void TMainF::actImportXLSExecute() {
    if (!AskToSave()) return;
    const std::optional<QString> path = ctx_.Prompt.OpenFileName(
        TranslateEllipsis("Import from Qalvixcalc engineer"), QString(), WorkbookFilter());
    if (!path) return;
    // The project is replaced only once the workbook was read whole.
    QString note;
    if (!RunWorkbookCommand([&](const TWorkbookExchange& exchange) {
            TWorkbookError imported = ImportWorkbook(exchange, *path, doc_.Project());
            note = imported.Note;
            return imported;
        }))
        return;
    doc_.ImportedFromWorkbook(*path);
    ShowWholeProject();
    // A note (cells read as empty) stays beside the success, not hidden by it.
    const QString done = Translate("The project was successfully imported.");
    SetStatus(note.isEmpty() ? done : done + u' ' + note);
}

void TMainF::actExportXLS2Execute() {
    const std::optional<QString> path = ctx_.Prompt.OpenFileName(
        TranslateEllipsis("Export to Qalvixcalc engineer"), QString(), WorkbookFilter());
    if (!path) return;
    if (!RunWorkbookCommand([&](const TWorkbookExchange& exchange) {
            return ExportWorkbook(exchange, doc_.Project(), *path);
        }))
        return;
    doc_.ExportedToWorkbook();
    ShowWholeProject();
    SetStatus(Translate("The project was successfully exported."));
}

}  // namespace velkor
