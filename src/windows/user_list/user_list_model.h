#pragma once

#include <cstdint>

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace orb {

// One user in the list: the key ("U" and the id), the name, the description and the user's
// type. The id is kept as a number and the key made when asked, so a long list is quick to
// fill.
struct UserListItem {
    int32_t id = 0;
    QString key() const { return QStringLiteral("U") + QString::number(id); }
    QString text;
    QString subItem;
    QString tag;
};

// The rows of the user list as a two-column model: name and description. A model over the
// rows keeps a list of many thousands of users fast to fill.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setItems(QList<UserListItem> items);
    const UserListItem& item(int row) const { return m_items.at(row); }
    int count() const { return int(m_items.size()); }

    void setColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<UserListItem> m_items;
    QString m_titles[2];
};

}  // namespace orb
