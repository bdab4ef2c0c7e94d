#pragma once
// The language dialog: one radio button per language named in its own
// script, built afresh every time it is shown.

#include <QDialog>
#include <vector>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace velkor {

class TLanguages;

inline constexpr int DialogLanguageRoom = 25;  // languages the dialog has room for

class TLanguageDialog : public QDialog {
    Q_OBJECT
  public:
    TLanguageDialog(const TLanguages& languages, QWidget* parent = nullptr);

    // Index of the checked language, or -1.
    int CheckedLanguage() const;

    QRadioButton* RadioButton(int index) const;
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> radios_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Shows the dialog modally. On Ok with a language checked the current language
// becomes that index and the result is true; otherwise nothing changes. The
// caller reloads the catalog and stores the setting.
bool SelectLanguage(QWidget* owner, TLanguages& languages);

}  // namespace velkor
