// Help > User guide (F1) and About, and the captions of the places menus and
// the instrument indicator in the interface language.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "device/InstrumentIndicator.h"
#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "lang/ProgramEvents.h"
#include "mainwin/About.h"
#include "mainwin/MainF.h"
#include "mainwin/UserGuide.h"
#include "prompt/Prompt.h"

namespace velkor {

void TMainF::RegisterHelp() {
    mHelp = menuBar()->addMenu(QString());
    mHelp->setObjectName("mHelp");
    mUserGuide = mHelp->addAction(QString());
    mUserGuide->setObjectName("mUserGuide");
    mUserGuide->setShortcut(QKeySequence::HelpContents);
    // F1 works in every state of the window, a confirm panel or an operation included.
    mUserGuide->setShortcutContext(Qt::ApplicationShortcut);
    mAbout = mHelp->addAction(QString());
    mAbout->setObjectName("mAbout");
    connect(mUserGuide, &QAction::triggered, this, &TMainF::actUserGuideExecute);
    connect(mAbout, &QAction::triggered, this, &TMainF::actAboutExecute);
    TranslatePlacesAndHelp();
}

void TMainF::TranslatePlacesAndHelp() {
    mRecentProjects->setTitle(Translate("Recent projects"));
    mRecentRecords->setTitle(Translate("Recent records"));
    mHelp->setTitle(Translate("Help"));
    mUserGuide->setText(Translate("User guide"));
    mAbout->setText(TranslateEllipsis("About"));
    // The letters are chosen again with these captions among the others.
    AssignMnemonics(menuBar());
    if (indicator_) FollowPresence(indicator_->Present());
    if (userGuide_) userGuide_->ApplyLanguage();
}

void TMainF::actUserGuideExecute() {
    // One guide window, made when first asked for; it lives as long as this one.
    if (!userGuide_) userGuide_ = new TUserGuideF(this);
    userGuide_->show();
    userGuide_->raise();
    userGuide_->activateWindow();
}

void TMainF::actAboutExecute() {
    // The version Test USB read, while that instrument is still plugged in.
    const bool present = !indicator_ || indicator_->Present();
    const QString firmware = present ? desk_->FirmwareVersion().value_or(QString()) : QString();
    ctx_.Prompt.Inform(AboutText(ProgramVersion, firmware), AboutTitle());
}

}  // namespace velkor
