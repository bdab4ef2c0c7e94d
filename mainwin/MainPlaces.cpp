// Where files come from: File > Recent projects and Recent records, the file
// dialogs' folders per kind of file, files dropped on the window, and the
// instrument indicator that decides whether the device commands are offered.

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "device/InstrumentIndicator.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "mainwin/MainF.h"
#include "prompt/Prompt.h"

namespace velkor {

namespace {

enum class DropKind { None, Project, Record, Workbook };

DropKind KindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"proj") return DropKind::Project;
    if (suffix == u"r780") return DropKind::Record;
    if (suffix == u"xlsx" || suffix == u"xlsm" || suffix == u"xls") return DropKind::Workbook;
    return DropKind::None;
}

// The one local file a drag carries, or nothing: several files at once would
// each replace the project before.
QString DraggedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// "&1 /home/.../Riser.proj": the number is the key, an "&" in a name stays one.
QString RecentEntryText(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace

void TMainF::RegisterPlaces() {
    recent_ = std::make_unique<TRecentFiles>(*settingsFile_);
    folders_ = std::make_unique<TDialogFolders>(*settingsFile_);

    connect(mRecentProjects, &QMenu::aboutToShow, this,
            [this] { FillRecentMenu(mRecentProjects, RecentKind::Project); });
    connect(mRecentRecords, &QMenu::aboutToShow, this,
            [this] { FillRecentMenu(mRecentRecords, RecentKind::Record); });
    // The reason a device command is not offered shows on the item.
    mFile->setToolTipsVisible(true);

    InstrumentLabel = new QLabel(this);
    InstrumentLabel->setObjectName("InstrumentLabel");
    InstrumentLabel->hide();  // until an indicator is watched
    statusBar()->addPermanentWidget(InstrumentLabel);

    setAcceptDrops(true);
    connect(&ctx_.Events, &TProgramEvents::LanguageChanged, this,
            &TMainF::TranslateIndicatorAndGuide);
}

void TMainF::FillRecentMenu(QMenu* menu, RecentKind kind) {
    menu->clear();
    const QStringList files = recent_->Files(kind);
    for (int i = 0; i < files.size(); ++i) {
        QAction* entry = menu->addAction(RecentEntryText(i, files[i]));
        entry->setData(files[i]);
        connect(entry, &QAction::triggered, this,
                [this, kind, path = files[i]] { OpenRecent(kind, path); });
    }
}

void TMainF::OpenRecent(RecentKind kind, const QString& path) {
    // The lock of the open command the entry stands for.
    if (!Offered(kind == RecentKind::Record ? &TMainF::mOpenRec : &TMainF::mOpenPrj)) return;
    if (const QString problem = RecentEntryProblem(kind, path); !problem.isEmpty()) {
        recent_->Remove(kind, path);
        SetStatus(problem);
        return;
    }
    if (kind == RecentKind::Record) {
        OpenRecordPath(path);
        return;
    }
    AskToSaveThen([this, path] { OpenProjectPath(path); });
}

// The list is a convenience: a settings file that cannot be written costs it, nothing else.
void TMainF::NoteRecent(RecentKind kind, const QString& path) {
    if (!path.isEmpty()) recent_->Add(kind, QFileInfo(path).absoluteFilePath());
}

std::optional<QString> TMainF::AskOpenPath(FileKind kind, const QString& title,
                                           const QString& filter) {
    std::optional<QString> path =
        ctx_.Prompt.OpenFileName(title, folders_->StartFolder(kind), filter);
    if (path && !path->isEmpty()) folders_->Remember(kind, *path);
    return path;
}

std::optional<QString> TMainF::AskSavePath(FileKind kind, const QString& title, const QString& name,
                                           const QString& filter) {
    std::optional<QString> path =
        ctx_.Prompt.SaveFileName(title, folders_->SuggestedPath(kind, name), filter);
    if (path && !path->isEmpty()) folders_->Remember(kind, *path);
    return path;
}

bool TMainF::Openable(const QString& path) { return KindOf(path) != DropKind::None; }

QAction* TMainF::*TMainF::OpenCommand(const QString& path) {
    switch (KindOf(path)) {
        case DropKind::Project:
            return &TMainF::mOpenPrj;
        case DropKind::Record:
            return &TMainF::mOpenRec;
        case DropKind::Workbook:
            return &TMainF::mImportXLS;
        case DropKind::None:
            break;
    }
    return nullptr;
}

// What open returned when the save question let it run at once; false when
// it waits for a write to the instrument or the user cancelled.
bool TMainF::AfterSaveQuestion(const std::function<bool()>& open) {
    auto opened = std::make_shared<bool>(false);
    AskToSaveThen([opened, open] { *opened = open(); });
    return *opened;
}

// Each kind follows the lock of the menu command that opens it.
bool TMainF::OpenPath(const QString& path) {
    QAction* TMainF::*const command = OpenCommand(path);
    if (!command || !Offered(command)) return false;
    switch (KindOf(path)) {
        case DropKind::Project:
            return AfterSaveQuestion([this, path] { return OpenProjectPath(path); });
        case DropKind::Record:
            return OpenRecordPath(path);
        case DropKind::Workbook:
            return AfterSaveQuestion([this, path] { return ImportWorkbookPath(path); });
        case DropKind::None:
            break;
    }
    return false;
}

void TMainF::dragEnterEvent(QDragEnterEvent* event) {
    QAction* TMainF::*const command = OpenCommand(DraggedFile(event->mimeData()));
    if (command && Offered(command))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainF::dropEvent(QDropEvent* event) {
    const QString path = DraggedFile(event->mimeData());
    QAction* TMainF::*const command = OpenCommand(path);
    if (!command || !Offered(command)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The questions come once the drag has ended, not while the source waits.
    QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
}

void TMainF::WatchInstrument(TInstrumentIndicator& indicator) {
    indicator_ = &indicator;
    connect(&indicator, &TInstrumentIndicator::PresenceChanged, this, &TMainF::FollowPresence);
    connect(&indicator, &QObject::destroyed, this, [this] {
        indicator_ = nullptr;
        InstrumentLabel->hide();
        FollowPresence(true);
    });
    InstrumentLabel->show();
    FollowPresence(indicator.Present());
}

void TMainF::FollowPresence(bool present) {
    if (indicator_) {
        const QString text =
            Translate(present ? "The instrument is plugged in" : "No instrument is plugged in");
        InstrumentLabel->setText(text);
        InstrumentLabel->setAccessibleName(text);
        InstrumentLabel->setToolTip(indicator_->StatusText());
    }
    UpdateCommands();
}

}  // namespace velkor
