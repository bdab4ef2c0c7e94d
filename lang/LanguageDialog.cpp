#include "lang/LanguageDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "lang/Lang.h"

namespace velkor {

TLanguageDialog::TLanguageDialog(const TLanguages& languages, QWidget* parent)
    : QDialog(parent), group_(new QButtonGroup(this)) {
    // The window's own captions stay English: a user who cannot read the
    // current language must still find the way back.
    setWindowTitle(QStringLiteral("Language"));
    auto* layout = new QVBoxLayout(this);
    const int shown = std::min(languages.LanguageCount(), DialogLanguageRoom);
    const int current = languages.CurrentLanguage();
    // Each name is the button's own text, so a click on it chooses it too.
    for (int i = 0; i < shown; ++i) {
        auto* radio = new QRadioButton(languages.LanguageName(i), this);
        radio->setChecked(i == current);
        group_->addButton(radio, i);
        radios_.push_back(radio);
        layout->addWidget(radio);
    }
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    // The keyboard starts on the current language: arrows choose, Enter confirms.
    if (QRadioButton* checked = RadioButton(current)) checked->setFocus();
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TLanguageDialog::CheckedLanguage() const { return group_->checkedId(); }

QRadioButton* TLanguageDialog::RadioButton(int index) const {
    return index >= 0 && index < static_cast<int>(radios_.size()) ? radios_[index] : nullptr;
}

bool SelectLanguage(QWidget* owner, TLanguages& languages) {
    TLanguageDialog dialog(languages, owner);
    if (!owner) dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return false;
    const int chosen = dialog.CheckedLanguage();
    if (chosen < 0) return false;
    languages.SetCurrentLanguage(chosen);
    return true;
}

}  // namespace velkor
