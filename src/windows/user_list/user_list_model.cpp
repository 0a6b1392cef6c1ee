#include "windows/user_list/user_list_model.h"

namespace orb {

void UserListModel::setItems(QList<UserListItem> items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void UserListModel::setColumnTitle(int column, const QString& title) {
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int UserListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const UserListItem& row = m_items.at(index.row());
    return index.column() == 0 ? row.text : row.subItem;
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) {
        return m_titles[section];
    }
    return {};
}

}  // namespace orb
