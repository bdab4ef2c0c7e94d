#include "MainF.h"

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

#include "UpgradeProcedure.h"

namespace velkor::flash {

namespace {

const QColor Background(165, 194, 226);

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
    script.seek(0);
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

}  // namespace

TMainF::TMainF(QIODevice& script, TPrompt& prompt, DriverFactory makeDriver, QWidget* parent)
    : QWidget(parent), script_(script), prompt_(prompt), makeDriver_(std::move(makeDriver)) {
    FormCreate();
}

TMainF::~TMainF() = default;

void TMainF::FormCreate() {
    qtTexts_ = std::make_unique<QTranslator>();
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
    Send->installEventFilter(this);
    connect(Send, &QPushButton::clicked, this, &TMainF::SendClick);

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
    Vstupni1->setGeometry(352, 16, 385, 401);
    Vstupni1->setReadOnly(true);
    Vstupni1->setAccessibleName(QStringLiteral("Upgrade script"));
    Vstupni1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Vstupni1->setFont(PixelFont(11));
    Vstupni1->setPlainText(ScriptText(script_));
    Vstupni1->hide();

    setTabOrder(Send, Memo1);
    Send->setFocus();
}

void TMainF::SetClientWidth(int width) {
    setFixedSize(width, ClientHeight);
    StatusBar1->setGeometry(0, ClientHeight - 19, width, 19);
}

void TMainF::SendClick() {
    // The window serves events during the passes: a second press must not
    // start a second upgrade inside the first.
    if (procedure_) return;
    Send->setEnabled(false);
    upgrade::TUpgradeProcedure procedure(script_, *this);
    procedure.MakeDriver = makeDriver_;
    procedure_ = &procedure;
    const upgrade::UpgradeResult result = procedure.Run();
    procedure_ = nullptr;
    Send->setEnabled(true);
    if (closeRequested_) {
        QCoreApplication::exit(1);
        return;
    }
    Report(result);
    Send->setFocus();
}

void TMainF::Report(const upgrade::UpgradeResult& result) {
    if (result.succeeded)
        prompt_.Inform(
            QStringLiteral("The device was upgraded succesfully.\r\rDisconnect the device."),
            QStringLiteral("Message"));
    else  // the reason the command line prints too
        prompt_.Inform(QStringLiteral("Upgrade failed") +
                           (result.failure.isEmpty() ? QString() : "\n\n" + result.failure),
                       QStringLiteral("Error"), PromptIcon::Error);
}

void TMainF::ShowStatus(const QString& text, StatusKind) { StatusBar1->showMessage(text); }

void TMainF::ShowProgress(int percent) { ProgressBar1->setValue(percent); }

void TMainF::ProcessEvents() { QCoreApplication::processEvents(); }

bool TMainF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Send && event->type() == QEvent::KeyPress)
        return CmButKey(static_cast<QKeyEvent*>(event)->text());
    return QWidget::eventFilter(watched, event);
}

bool TMainF::CmButKey(const QString& key) {
    if (key != QLatin1String("I")) return false;
    SetClientWidth(WideWidth);
    Vstupni1->show();
    return true;
}

void TMainF::closeEvent(QCloseEvent* event) { CmClose(event); }

void TMainF::CmClose(QCloseEvent* event) {
    if (procedure_) {
        // Stop at the next block boundary so the link is closed cleanly; the
        // program then ends from SendClick.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(1);
}

}  // namespace velkor::flash
