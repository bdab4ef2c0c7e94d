#include "recordswin/RecordTableModel.h"

namespace velkor {

namespace {

constexpr int Columns = 4;  // date, time, pressure, flow
constexpr int FirstValueColumn = 2;

}  // namespace

void TRecordTableModel::SetTable(QList<QStringList> table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int TRecordTableModel::rowCount(const QModelIndex& parent) const {
    // A record without samples still shows one empty row under the heads.
    return parent.isValid() ? 0 : std::max(ShownRows(), 1);
}

int TRecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Pressures and flows line up by their decimals.
    if (role == Qt::TextAlignmentRole && index.column() >= FirstValueColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const qsizetype row = index.row() + 1;
    if (row >= table_.size() || index.column() >= table_[row].size()) return QString();
    return table_[row][index.column()];
}

QVariant TRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (table_.isEmpty() || section >= table_.front().size()) return QString();
    return table_.front()[section];
}

}  // namespace velkor
