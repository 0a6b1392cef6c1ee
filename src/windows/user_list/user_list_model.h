#pragma once

#include <cstdint>
#include <optional>

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QTimer>

#include "windows/common/error_message.h"
#include "windows/user_list/user_list_rows.h"

namespace orb {

// The users of the list as a two-column model: name and description. From a service that
// reads the list a window at a time it holds only the rows around those shown, read as the
// view reaches them, so a million users open as fast as a hundred; from one that cannot (or
// given whole with setRows) it holds every row.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit UserListModel(QObject* parent = nullptr);

    // The list as the user service has it now: its count, and its first rows. Raises what the
    // service raises, leaving the list empty.
    void reload();
    // The whole list, given: nothing is read from the service.
    void setRows(UserListRows rows);
    int count() const { return m_count; }

    // The row at a position (from 0), read now if it is not at hand; raises what reading
    // raises, and IndexOutOfBounds for a position outside the list.
    UserListItem item(int row);
    // Where the user is in the list, or nullopt when the list has him no more.
    std::optional<int> rowOfUser(int32_t userID);
    // Where the user whose name equals name (spaces around it aside) is, or nullopt.
    std::optional<int> rowOfName(const QString& name);

    void setColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Typing the start of a name searches the names, whichever column the typing started in:
    // by the store's index of name keys, or in the packed names of a whole list. No text is
    // made per row.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

signals:
    // Reading rows for the view failed; the rows it could not read are shown empty until
    // the list is read again. Said once per reading of the list.
    void readFailed(const orb::ErrorParts& error);
    // The rows read do not add up to the count read with the list: users were added or
    // deleted meanwhile. Said once per reading of the list.
    void changedMeanwhile();

private:
    // A run of rows read together: those from position `first` on.
    struct Page {
        int first = 0;
        UserListRows rows;
        quint64 used = 0;  // when it was last wanted, for dropping the least wanted
    };

    // The page that holds the position, read if need be; nullptr when it could not be.
    const Page* pageOf(int row);
    // Reads the page; a failure is said once (readFailed) and leaves it empty, or, when
    // raise, is thrown.
    const Page* readPage(int index, bool raise = false);
    static void readRows(UserListRows& rows, int32_t fromID, bool backward, int skip, int count);
    void keepPagesFew();
    // Positions of users known without reading: (id, position) of the rows at hand and of
    // the list's two ends.
    struct Anchor {
        int32_t id;  // 0 at the ends
        int row;
    };
    QList<Anchor> anchors() const;
    QList<Anchor> m_found;  // users whose rows were counted, until the list is read again
    void noteFailure(const ErrorParts& error);
    void noteChanged();
    // Why the user of the row cannot log in now (disabled, locked and until when, how a lock
    // ends), in the window's language; empty for everyone else.
    static QString standing(const UserListRows& rows, qsizetype row);
    QModelIndexList matchWholeList(const QModelIndex& start, const QString& prefix, int hits,
                                   Qt::MatchFlags flags) const;

    bool m_windowed = false;
    int m_count = 0;
    UserListRows m_whole;
    QHash<int, Page> m_pages;  // by index: position / kPageRows
    quint64 m_uses = 0;
    bool m_failed = false;
    bool m_changed = false;
    // What reading rows met, told once the view is done with what it was doing (a paint, a
    // key): a model may not call out from the middle of the view's own call.
    QTimer m_telling;
    std::optional<ErrorParts> m_untoldFailure;
    bool m_untoldChange = false;
    QString m_titles[2];
};

}  // namespace orb
