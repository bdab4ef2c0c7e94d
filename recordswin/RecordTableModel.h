#pragma once
// The records table as a model: the column heads and the rows of texts the
// records window shows, held once and handed to the view row by row as it
// paints, so that 21,000 samples show at once.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace velkor {

class TRecordTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Row 0 of the table holds the column heads, the others the samples.
    void SetTable(QList<QStringList> table);
    // The table as shown, heads included: what the exports write.
    const QList<QStringList>& Table() const { return table_; }
    // Rows of samples shown.
    int ShownRows() const { return table_.isEmpty() ? 0 : int(table_.size()) - 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QList<QStringList> table_;
};

}  // namespace velkor
