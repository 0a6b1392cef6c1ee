#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "windows/user_list/user_list_rows.h"

namespace orb {

// The rows of the user list as a two-column model: name and description. A model over the
// rows keeps a list of many thousands of users fast to fill.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(UserListRows rows);
    const UserListRows& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    void setColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Typing the start of a name searches the names where they are packed: no text is made per
    // row, so a million users answer a key press at once.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    // Why the user of the row cannot log in now (disabled, locked and until when, how a lock
    // ends), in the window's language; empty for everyone else.
    QString standing(int row) const;

    UserListRows m_rows;
    QString m_titles[2];
};

}  // namespace orb
