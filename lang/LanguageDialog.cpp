#include "LanguageDialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "Lang.h"

namespace velkor {

namespace {

constexpr int RowHeight = 20;
constexpr int DialogWidth = 200;

QFont DialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(9);
    return font;
}

}  // namespace

TLanguageDialog::TLanguageDialog(const TLanguages& languages, QWidget* parent)
    : QDialog(parent), group_(new QButtonGroup(this)) {
    // The window's own captions stay English: a user who cannot read the
    // current language must still find the way back.
    setWindowTitle(QStringLiteral("Language"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const int shown = std::min(languages.LanguageCount(), DialogLanguageRoom);
    setFixedSize(DialogWidth, RowHeight * shown + 90);

    const int current = languages.CurrentLanguage();
    for (int i = 0; i < shown; ++i) {
        const int top = 8 + RowHeight * i;
        auto* radio = new QRadioButton(this);
        radio->setGeometry(8, top, 20, RowHeight);
        radio->setChecked(i == current);
        group_->addButton(radio, i);
        radios_.push_back(radio);

        auto* label = new QLabel(languages.LanguageName(i), this);
        label->setGeometry(28, top, 180, RowHeight);
        label->setFont(DialogFont());
        label->setBuddy(radio);
    }

    const int buttonTop = RowHeight * shown + 20;
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setFont(DialogFont());
    ok_->setDefault(true);
    ok_->adjustSize();
    ok_->move(8, buttonTop);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setFont(DialogFont());
    cancel_->adjustSize();
    cancel_->move(ok_->width() + 16, buttonTop);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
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
