#pragma once
// The unit selection dialog: one flow unit and one pressure unit for the whole
// program. The dialog keeps its own pair of indices; the caller copies the
// current units in before showing it and takes them back after OK.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace velkor {

class TUnits;

class TFUnitSel : public QDialog {
    Q_OBJECT
  public:
    explicit TFUnitSel(QWidget* parent = nullptr);

    int FlowIndex = 0;
    int PressureIndex = 0;

    // Shows the dialog modally for the given units; on OK stores the choice in
    // them and returns true, otherwise leaves them as they were.
    bool Edit(TUnits& units);

    QLabel* diaFlowUnitCapt = nullptr;
    QComboBox* diaFlowUnit = nullptr;
    QLabel* diaPressureUnitCapt = nullptr;
    QComboBox* diaPressureUnit = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* BitBtn2 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Texts in the current language; run each time the dialog is shown or activated.
    void CmActivate();
    // Selects the list items that the two indices name.
    void CmShow();
};

}  // namespace velkor
