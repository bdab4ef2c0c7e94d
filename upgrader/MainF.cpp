/*
 * Runs a firmware upgrade behind a window that stays responsive. SendClick hands a
 * TUpgradeProcedure to runner_, whose Status and Progress signals feed the status line and the
 * bar, and the result travels in a shared object to Finished, which reports it or ends the
 * program. Cancelling only raises a request: the procedure asks MayStop, which may put a question
 * to the user and then allows the stop or withdraws the request. closing_ ties the close path to
 * both, so a confirmed close needs no further answer.
 */
#include "upgrader/MainF.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTranslator>

#include "lang/FailureMessage.h"
#include "upgrader/UpgradeProcedure.h"

namespace velkor::flash {

namespace {

const QColor Background(165, 194, 226);

// Velkorflash has no message catalog: its texts are English.
const char* const StopQuestion =
    "Stop the upgrade? The firmware in the instrument will be incomplete, and the instrument "
    "must be upgraded again before it is used.";
const char* const CloseQuestion =
    "An upgrade is running. Stop it and close? The firmware in the instrument will be "
    "incomplete, and the instrument must be upgraded again before it is used.";
const char* const StoppedIncomplete =
    "Upgrade stopped. The firmware in the instrument is incomplete: upgrade the instrument "
    "again before it is used.";
const char* const StoppedUnchanged = "Upgrade stopped. The instrument was not changed.";

const char* const Instructions[] = {
    "Velkor 10 - firmware upgrade to version 1.3.2",
    "----------------------------------------------------------------------",
    "",
    "1. Swith on the device.",
    "",
    "2. Connect the device with PC.",
    "",
    "3. Press <Start> button.",
    "",
    "4. Wait until the upgrade will be finished. ",
    "",
    "5. Confirm message <The device was ",
    "upgraded succesfully>.",
    "",
    "6. Quit program.",
    "",
    "If any error was shown, then you need to repeat ",
    "upgrade process.",
};

// Sizes are in pixels because the controls sit at fixed pixel positions; the style hint picks
// another sans serif where the family is missing.
QFont PixelFont(int pixels) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

// The script holds Central European bytes; show them as such where the
// platform knows the code page.
QString ScriptText(QIODevice& script) {
    script.seek(0);
    const QByteArray bytes = script.readAll();
    // The upgrade reads this same device later, so it is left at its first byte.
    script.seek(0);
    QStringDecoder decoder("windows-1250");
    // Latin-1 gives every byte some character, so the text still appears without the code page,
    // though some accented letters come out differently.
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

}  // namespace

TMainF::TMainF(QIODevice& script, TPrompt& prompt, DriverFactory makeDriver, QWidget* parent)
    : QWidget(parent), script_(script), prompt_(prompt), makeDriver_(std::move(makeDriver)) {
    FormCreate();
}

// Defined here because the header only declares QTranslator, and unique_ptr needs the complete
// type to delete it.
TMainF::~TMainF() = default;

void TMainF::FormCreate() {
    qtTexts_ = std::make_unique<QTranslator>();
    // If no translation loads, nothing is installed and Qt keeps its built-in texts. The
    // application does not own an installed translator, so qtTexts_ must keep it alive.
    if (qtTexts_->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts_.get());
    setWindowTitle(QStringLiteral("USB Firmware Upgrade 2.0"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFont(PixelFont(13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Background);
    setPalette(palette);
    setAutoFillBackground(true);
    CreateControls();
    // Needs StatusBar1, so it follows CreateControls; it comes before the centring below, which
    // uses the final size.
    SetClientWidth(NarrowWidth);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainF::CreateControls() {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(4, 4, 321, 417);
    Memo1->setPlainText(QStringList(std::begin(Instructions), std::end(Instructions)).join('\n'));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read-only and reached by Tab only, so that a screen reader can read the
    // instructions while Start keeps the focus.
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::TabFocus);
    Memo1->setAccessibleName(QStringLiteral("Instructions"));

    Send = new QPushButton(QStringLiteral("Start"), this);
    Send->setGeometry(242, 376, 83, 28);
    // The filter sees a key before the button does, which lets CmButKey take it while Start has
    // the focus.
    Send->installEventFilter(this);
    connect(Send, &QPushButton::clicked, this, &TMainF::SendClick);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(155, 376, 83, 28);
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, &TMainF::CancelClick);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(4, 408, 321, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setPalette(palette());

    Vstupni1 = new QPlainTextEdit(this);
    // Begins at x 352, outside the narrow width of 342; CmButKey widens the window before showing
    // it.
    Vstupni1->setGeometry(352, 16, 385, 401);
    Vstupni1->setReadOnly(true);
    Vstupni1->setAccessibleName(QStringLiteral("Upgrade script"));
    Vstupni1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Vstupni1->setFont(PixelFont(11));
    Vstupni1->setPlainText(ScriptText(script_));
    Vstupni1->hide();

    setTabOrder(Send, Memo1);
    Send->setFocus();

    connect(&runner_, &TOperationRunner::Status, this,
            [this](const QString& text, StatusKind) { ShowStatus(text); });
    connect(&runner_, &TOperationRunner::Progress, this, &TMainF::ShowProgress);
}

void TMainF::SetClientWidth(int width) {
    setFixedSize(width, ClientHeight);
    // Puts the status bar at y 429 (448 - 19), just below the progress bar, which ends at 425.
    StatusBar1->setGeometry(0, ClientHeight - 19, width, 19);
}

void TMainF::SendClick() {
    // A second press must not start a second upgrade beside the first.
    if (runner_.Busy()) return;
    // Both lambdas share ownership, so the result outlives this call: work fills it and done reads
    // it.
    auto result = std::make_shared<upgrade::UpgradeResult>();
    const auto work = [this, result](TOperationHost& host) {
        upgrade::TUpgradeProcedure procedure(script_, host);
        // Copied, not moved, so the factory is still there for the next press of Start.
        procedure.MakeDriver = makeDriver_;
        procedure.MayStop = [this](bool flashChanged) { return MayStop(flashChanged); };
        *result = procedure.Run();
    };
    const auto done = [this, result](OperationEnd) { Finished(*result); };
    // When Start refuses, the buttons stay as they were and the user can press again.
    if (!runner_.Start(QStringLiteral("Upgrade"), work, done, StopAt::Boundaries)) return;
    Send->setEnabled(false);
    CancelButton->setEnabled(true);
    CancelButton->show();
    CancelButton->setFocus();
}

// Only records the request; the upgrade runs on until its next call of MayStop.
void TMainF::CancelClick() {
    if (!runner_.Busy()) return;
    // Enabled again if the user lets the upgrade go on.
    CancelButton->setEnabled(false);
    runner_.Cancel();
}

// Without a request the upgrade goes on. With one, it stops unasked while the flash is untouched
// or when the user has already confirmed closing; otherwise the user decides.
bool TMainF::MayStop(bool flashChanged) {
    if (!runner_.CancelRequested()) return false;
    if (!flashChanged || closing_) return true;
    bool stop = true;  // also when the question cannot be asked any more
    // The lambda writes to stop on this stack frame, so AskOwner must not return while the
    // question is still open.
    runner_.AskOwner([this, &stop] {
        stop =
            prompt_.Message(QString::fromLatin1(StopQuestion), windowTitle(), PromptIcon::Question,
                            {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
        if (!stop) CancelButton->setEnabled(true);
    });
    // Withdraws the request; left standing, it would bring the same question back at the next
    // call.
    if (!stop) runner_.KeepGoing();
    return stop;
}

void TMainF::Finished(const upgrade::UpgradeResult& result) {
    CancelButton->hide();
    Send->setEnabled(true);
    // CmClose ignored the close event and left the window open, so the program has to be ended
    // here, without a report the user no longer waits for.
    if (closing_) {
        QCoreApplication::exit(1);
        return;
    }
    Report(result);
    Send->setFocus();
}

void TMainF::Report(const upgrade::UpgradeResult& result) {
    // Success is tested first, then a stop, so only a real failure reaches the error text. A stop
    // with flashChanged false gives StoppedUnchanged as information; with true it gives
    // StoppedIncomplete as a warning.
    if (result.succeeded())
        prompt_.Inform(
            QStringLiteral("The device was upgraded succesfully.\r\rDisconnect the device."),
            QStringLiteral("Message"));
    else if (result.stopped)
        prompt_.Inform(
            QString::fromLatin1(result.flashChanged ? StoppedIncomplete : StoppedUnchanged),
            QStringLiteral("Message"),
            result.flashChanged ? PromptIcon::Warning : PromptIcon::Information);
    else  // the reason the command line prints too
        prompt_.Inform(
            FailureMessage(result.failure) +
                (result.failure.Detail.isEmpty() ? QString() : "\n\n" + result.failure.Detail),
            QStringLiteral("Error"), PromptIcon::Error);
}

void TMainF::ShowStatus(const QString& text) { StatusBar1->showMessage(text); }

void TMainF::ShowProgress(int percent) { ProgressBar1->setValue(percent); }

bool TMainF::eventFilter(QObject* watched, QEvent* event) {
    // The type check makes the cast valid. Returning true swallows the key; false lets the button
    // handle it as usual.
    if (watched == Send && event->type() == QEvent::KeyPress)
        return CmButKey(static_cast<QKeyEvent*>(event)->text());
    return QWidget::eventFilter(watched, event);
}

bool TMainF::CmButKey(const QString& key) {
    // Compares the typed text, so case counts: "I" opens the script view, "i" goes on to the
    // button.
    if (key != QLatin1String("I")) return false;
    SetClientWidth(WideWidth);
    Vstupni1->show();
    return true;
}

void TMainF::closeEvent(QCloseEvent* event) { CmClose(event); }

void TMainF::CmClose(QCloseEvent* event) {
    if (runner_.Busy()) {
        // Asked first; the upgrade then stops between whole blocks and the
        // program ends from Finished.
        event->ignore();
        // A repeated close while the stop is pending is ignored without asking again.
        if (closing_) return;
        const bool stop =
            prompt_.Message(QString::fromLatin1(CloseQuestion), windowTitle(), PromptIcon::Question,
                            {PromptButton::Yes, PromptButton::No}) == PromptButton::Yes;
        if (!stop) return;
        // Set before Cancel, so that MayStop, on the worker, finds it set when it sees the request
        // and does not ask a second time.
        closing_ = true;
        // Checked again because the upgrade can end while the message is open. Finished has then
        // already run and will not end the program, so control falls through to the exit below.
        if (runner_.Busy()) {
            runner_.Cancel();
            return;
        }  // it ended while the question was open
    }
    event->accept();
    QCoreApplication::exit(1);
}

}  // namespace velkor::flash
