#pragma once

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace orb {

// One user in the list: the key ("U" and the id), the name, the description and the user's
// type.
struct UserListItem {
    int32_t id = 0;
    QString key() const { return QStringLiteral("U") + QString::number(id); }
    QString text;
    QString subItem;
    QString tag;
};

// The users of the list, packed: every name and description in one text, each row the id,
// where its texts are and which of the few distinct types it has. A million users take a
// fraction of the memory of a string per field, and filling the list allocates almost
// nothing per row.
class UserListRows {
public:
    // A lock's end is in ms since 1970 (UTC); 0 for a user who is not locked.
    void append(int32_t id, QStringView name, QStringView description, QStringView tag,
                bool disabled = false, int64_t lockedUntil = 0);
    // Gives back what growing left unused, once every row is in.
    void squeeze();

    qsizetype size() const { return m_rows.size(); }
    int32_t id(qsizetype row) const { return m_rows.at(row).id; }
    QStringView name(qsizetype row) const;
    QStringView description(qsizetype row) const;
    const QString& tag(qsizetype row) const { return m_tags.at(m_rows.at(row).tag); }
    UserListItem item(qsizetype row) const;
    bool disabled(qsizetype row) const { return m_rows.at(row).disabled; }
    // When the lock failed password checks set ends, while the rows were read.
    std::optional<QDateTime> lockedUntil(qsizetype row) const;

private:
    struct Row {
        qsizetype start;  // of the name in m_text; the description follows it
        int32_t id;
        int32_t nameLength;
        int32_t descriptionLength;
        uint16_t tag;  // index in m_tags
        bool disabled;
        bool locked;  // its end is in m_lockEnds
    };
    uint16_t tagIndex(QStringView tag);

    QList<Row> m_rows;
    QString m_text;
    QList<QString> m_tags;
    QHash<int32_t, int64_t> m_lockEnds;  // by id: few users are locked at a time
};

}  // namespace orb
