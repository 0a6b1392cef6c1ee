#include "windows/user_list/user_list_model.h"

namespace orb {

void UserListModel::setRows(UserListRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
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
    // Made for the few rows on screen only.
    return index.column() == 0 ? m_rows.name(index.row()).toString()
                               : m_rows.description(index.row()).toString();
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) {
        return m_titles[section];
    }
    return {};
}

QModelIndexList UserListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool namePrefix = role == Qt::DisplayRole && start.isValid() && start.column() == 0 &&
                            (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                            !(flags & Qt::MatchRecursive);
    if (!namePrefix) {
        return QAbstractTableModel::match(start, role, value, hits, flags);
    }
    const QString prefix = value.toString();
    const Qt::CaseSensitivity cs =
        flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype rows = m_rows.size();
    const qsizetype from = start.row();
    const qsizetype span = flags & Qt::MatchWrap ? rows : rows - from;
    QModelIndexList found;
    for (qsizetype step = 0; step < span && (hits < 0 || found.size() < hits); ++step) {
        const qsizetype row = (from + step) % rows;
        if (m_rows.name(row).startsWith(prefix, cs)) {
            found << index(int(row), 0);
        }
    }
    return found;
}

}  // namespace orb
