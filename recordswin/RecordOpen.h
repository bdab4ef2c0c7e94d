#pragma once
// TRecordOpenF: the dialog that lists the records just read from the
// instrument, one icon per record captioned with its description, and lets
// the user choose one.

#include <QDialog>

#include "records/Records.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velkor {

class TRecordStore;

class TRecordOpenF : public QDialog {
    Q_OBJECT
  public:
    explicit TRecordOpenF(QWidget* parent = nullptr);

    // One item per header, in the store's order.
    void FillRecords(const TRecordStore& store);

    // The record chosen, or -1.
    int ChosenIndex = -1;

    QListWidget* RecordListView = nullptr;
    QLabel* diaLabel = nullptr;
    QPushButton* diaCancel = nullptr;
    QPushButton* diaOk = nullptr;

    void CmShow();
    void CmSelectItem();
    void CmDblClick(QListWidgetItem* item);
    void diaOkClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int SelectedIndex() const;
};

// Two lines: the record's name and valve, then when it began, how long it
// ran and how many samples it holds.
QString RecordLine(const TZaznam& header, const TRecordSummary& summary);

// Lets the user choose one of the store's records and makes it current. False
// when the dialog is cancelled; then nothing changes.
bool ChooseRecord(QWidget* owner, TRecordStore& store);

}  // namespace velkor
