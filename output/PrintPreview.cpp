/*
 * Shows a built report as plain text, tells which page is on screen and prints it once the user
 * accepts. RunReport is the full path: printer setup, building, preview, printing; ShowReport
 * joins it at the preview, for a report already filled in. The preview holds both the report and
 * the printer, so the steps work on the same pair. ShowReport of the window records the page break
 * lines, and ShownPage compares them with the scroll bar. The outcome tells apart a report not
 * built, cancelled, printed, or failed in printing.
 */
#include "output/PrintPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "lang/Lang.h"
#include "operation/OperationHost.h"
#include "output/PrintReport.h"
#include "prompt/Prompt.h"
#include "prompt/WindowPlace.h"

namespace velkor {

namespace {

QToolButton* ToolButton(QToolBar* bar, const char* name) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

// A name that can stand in a file name: no folder separators or characters
// other systems refuse.
QString FileNamePart(const QString& name) {
    static const QRegularExpression refused(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    // "Plan 3/4: east" becomes "Plan 3_4_ east"; a name of nothing but spaces becomes "report".
    const QString part = QString(name).replace(refused, QStringLiteral("_")).trimmed();
    return part.isEmpty() ? QStringLiteral("report") : part;
}

}  // namespace

TTiskF::TTiskF(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName("TTiskF");
    setWindowTitle("Print Preview");
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(30);
    ToolBar1->setStyleSheet("QToolBar { background: #7DB371; border: none; }");
    Cancel = ToolButton(ToolBar1, "Cancel");
    Print = ToolButton(ToolBar1, "Print");
    ToolBar1->addWidget(Cancel);
    // An empty widget that takes the spare width and so pushes Print to the far end of the bar.
    auto* gap = new QWidget(ToolBar1);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(gap);
    ToolBar1->addWidget(Print);
    // The two buttons only end the dialog; ShowModal turns its result into the answer, and the
    // printing is done by the caller.
    connect(Cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(Print, &QToolButton::clicked, this, &QDialog::accept);

    R_Out = new QPlainTextEdit(this);
    R_Out->setObjectName("R_Out");
    R_Out->setReadOnly(true);
    // ShownPage needs this: a wrapped line would take several scroll steps, and the bar's value
    // would no longer be a report line's index.
    R_Out->setLineWrapMode(QPlainTextEdit::NoWrap);
    R_Out->setFont(ReportFont());
    R_Out->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    R_Out->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page on screen, however the text was scrolled.
    connect(R_Out->verticalScrollBar(), &QScrollBar::valueChanged, this, &TTiskF::ShowShownPage);
    // Resizing the window changes how many lines are in view, and with it the page shown, even if
    // the top line stays.
    connect(R_Out->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TTiskF::ShowShownPage);
    // The keys scroll the memo with the bar's signals blocked.
    connect(R_Out, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        // A dy of 0 is a repaint without scrolling, which cannot change the page.
        if (dy != 0) ShowShownPage();
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(R_Out, 1);
    layout->addWidget(StatusBar1);

    resize(577, 633);
    // Inside the screen at any scale, where the user left it last.
    WindowPlace(*this);
    CmAkt();
}

// Defined where QPrinter is a complete type, as deleting it through the unique_ptr requires.
TTiskF::~TTiskF() = default;

void TTiskF::CmAkt() {
    setWindowTitle(Translate("Print preview"));
    Cancel->setText(Translate("Cancel"));
    Print->setText(Translate("Print"));
    R_Out->setAccessibleName(Translate("Report"));
}

bool TTiskF::ShowModal() {
    // In front of the window that asked for the report (the records window),
    // never bringing the main window over it; home again afterwards.
    QWidget* const home = parentWidget();
    QWidget* const owner = DialogOwner(home);
    const Qt::WindowFlags flags = windowFlags();
    // The flags are passed on because setParent without them drops the window type and would make
    // the dialog a plain child widget inside its owner.
    if (owner && owner != home && owner != this) setParent(owner, flags);
    // Runs on every way out. A Qt parent deletes its children, so a preview left under the other
    // window would go with it.
    const auto goHome = qScopeGuard([&] {
        if (parentWidget() != home) setParent(home, flags);
    });
    // Texts are set again at each showing, as the language may have changed since the last one.
    CmAkt();
    ShowReport();
    return exec() == QDialog::Accepted;
}

void TTiskF::ShowReport() {
    // The breaks are collected before the text is set, because setting it can move the scroll bar,
    // whose signals make ShownPage read them. Scanning downwards keeps them ascending, as its
    // binary search needs.
    breaks_.clear();
    const QStringList& lines = report_.Lines();
    for (int i = 0; i < lines.size(); ++i)
        if (IsPageBreak(lines[i])) breaks_.push_back(i);
    R_Out->setPlainText(lines.join(u'\n'));
    R_Out->moveCursor(QTextCursor::Start);
    ShowShownPage();
}

// The page that begins on screen (the first, if two do), else the page the
// top line belongs to; at the end of the text the last page, however short.
int TTiskF::ShownPage() const {
    const QScrollBar* bar = R_Out->verticalScrollBar();
    if (bar->maximum() > bar->minimum() && bar->value() >= bar->maximum())
        return int(breaks_.size()) + 1;
    // The memo scrolls by whole lines, one line a report line: the bar's value
    // is the top line, its page step the lines in view.
    const int top = bar->value();
    // The last line in view. At least one line is counted, so that a page step of 0 gives the top
    // line itself and not the one above.
    const int bottom = top + std::max(1, bar->pageStep()) - 1;
    // The first page begins here without a break line of its own, so a break further down the view
    // must not win.
    if (top == 0) return 1;
    const auto next = std::lower_bound(breaks_.begin(), breaks_.end(), top);
    // With breaks at 60 and 120 and 20 lines in view, top 50 reaches 69: the break at 60 is in
    // view, giving 0 + 2, page 2. From top 70 the next break, 120, is out of view, giving 1 + 1,
    // again page 2.
    if (next != breaks_.end() && *next <= bottom) return int(next - breaks_.begin()) + 2;
    return int(next - breaks_.begin()) + 1;
}

void TTiskF::ShowShownPage() {
    // There is one page more than there are breaks, so an empty report reads "1 / 1".
    StatusBar1->showMessage(Translate("Page") +
                            QStringLiteral(" %1 / %2").arg(ShownPage()).arg(breaks_.size() + 1));
}

void TTiskF::keyPressEvent(QKeyEvent* event) {
    // Enter means Print here. QDialog itself would look for a default push button, and this window
    // has only tool buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SetupReportPrinter(TTiskF& preview, TPrompt& prompt) {
    return prompt.SetupPrinter(preview.Printer(), TranslateEllipsis("Setup printer"));
}

bool PrintOn(QPrinter& printer, const std::function<bool(QPagedPaintDevice&)>& draw) {
    // A PDF with a file name is drawn by DrawPdf, which is given the printer's own layout and
    // resolution so that the page stays as it was set up. Anything else is drawn on the printer
    // directly.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return !DrawPdf(printer.outputFileName(), printer.pageLayout(), printer.resolution(), draw)
                    .Failed();
    return draw(printer);
}

bool PrintOn(QPrinter& printer, const QStringList& lines, const TPageMargins& margins) {
    return PrintOn(printer,
                   [&](QPagedPaintDevice& device) { return PrintReport(lines, device, margins); });
}

bool PrepareReport(TTiskF& preview, TPrompt& prompt, const QString& documentName) {
    // Set before the setup, so that the printer already carries the name when the prompt gets it.
    preview.Printer().setDocName(FileNamePart(documentName));
    return SetupReportPrinter(preview, prompt);
}

namespace {

ReportOutcome ShowBuilt(TTiskF& preview, TPrompt& prompt, const TPageMargins& margins,
                        const QString& failure) {
    const bool print = preview.ShowModal();
    // Told only after the preview closes, so the user has seen what was built up to the failure.
    // An accepted preview is still printed afterwards.
    if (!failure.isEmpty()) prompt.Inform(failure, Translate("Error"), PromptIcon::Error);
    if (!print) return ReportOutcome::Cancelled;
    bool printed = false;
    {
        // The inner block ends the wait cursor before the error box below opens, and the guard
        // restores it if printing throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        printed = PrintOn(preview.Printer(), preview.Report().Lines(), margins);
    }
    if (printed) return ReportOutcome::Printed;
    prompt.Inform(Translate("Print error"), Translate("Error"), PromptIcon::Error);
    return ReportOutcome::PrintFailed;
}

}  // namespace

ReportOutcome ShowReport(TTiskF& preview, TPrompt& prompt, const TPageMargins& margins) {
    // Asks for no printer: a caller that wants the setup runs PrepareReport first.
    return ShowBuilt(preview, prompt, margins, QString());
}

ReportOutcome RunReport(TTiskF& preview, TPrompt& prompt, const TPageMargins& margins,
                        const QString& documentName, const std::function<void(TReport&)>& build) {
    // The printer is settled before the work starts, so a user who cancels the setup does not wait
    // for a build.
    if (!PrepareReport(preview, prompt, documentName)) return ReportOutcome::NotBuilt;
    QString failure;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            // Three ways out: a return leads to the preview, a stop ends without preview or
            // message, and an exception keeps its text and still previews the lines so far.
            // OperationStopped has no base class, so the handler for std::exception would not
            // catch it.
            build(preview.Report());
        } catch (const OperationStopped&) {
            return ReportOutcome::NotBuilt;
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    return ShowBuilt(preview, prompt, margins, failure);
}

}  // namespace velkor
