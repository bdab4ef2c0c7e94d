// Help > User guide (F1) and About, and the instrument indicator and the
// guide in the interface language.

#include "device/InstrumentIndicator.h"
#include "mainwin/About.h"
#include "mainwin/MainF.h"
#include "mainwin/UserGuide.h"
#include "prompt/Prompt.h"

namespace velkor {

void TMainF::TranslateIndicatorAndGuide() {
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
    // As the indicator says; without one, an instrument Test USB found.
    const QString firmware = desk_->FirmwareVersion().value_or(QString());
    const bool present = indicator_ ? indicator_->Present() : !firmware.isEmpty();
    ctx_.Prompt.Inform(
        AboutText(ProgramVersion, present ? AboutInstrument::Present : AboutInstrument::Absent,
                  present ? firmware : QString()),
        AboutTitle());
}

}  // namespace velkor
