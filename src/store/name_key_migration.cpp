/*
 * Reads every stored user name, computes its new key and confusable skeleton, and checks all of
 * them for clashes before changing anything. Only when no two users share a key or a skeleton are
 * the keys rewritten and the skeleton index created.
 */
#include "store/name_key_migration.h"

#include <QHash>
#include <QList>

#include "store/store_codes.h"
#include "store/store_sql.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// One stored user, with its key and skeleton computed once from its name and used by both the
// checks and the writes.
struct NamedUser {
    int64_t id;
    QString name;
    QString key;
    QString skeleton;
};

// Raises NameCollision naming both users and the store's location; the user read earlier comes
// first.
[[noreturn]] void collision(const Connection& connection, const NamedUser& first,
                            const NamedUser& second) {
    throw StoreFailure(StoreError::NameCollision,
                       u"用户存储中有两个用户的名称按新的比较规则相同或相似，存储未更改"_s +
                           u"：'%1' (%2) / '%3' (%4) / %5"_s.arg(first.name)
                               .arg(first.id)
                               .arg(second.name)
                               .arg(second.id)
                               .arg(connection.location()));
}

}  // namespace

void MigrateNameKeys(Connection& connection) {
    QList<NamedUser> names;
    {
        // The reader sits in its own block, so it is gone before the writes below start on the
        // same connection.
        const auto rows = connection.prepare(sql::kSelectUserNames);
        while (rows->step()) {
            const QString name = rows->text(1);
            names.append({rows->integer(0), name, NameKey(name), NameSkeleton(name)});
        }
    }
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> bySkeleton;
    // The first clash in read order stops the run: if users A, B and C are read in that order and
    // C's skeleton equals A's, the failure names A, then C.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (const auto other = byKey.constFind(names[i].key); other != byKey.cend()) {
            collision(connection, names[*other], names[i]);
        }
        if (const auto other = bySkeleton.constFind(names[i].skeleton);
            other != bySkeleton.cend()) {
            collision(connection, names[*other], names[i]);
        }
        byKey.insert(names[i].key, i);
        bySkeleton.insert(names[i].skeleton, i);
    }
    // Old and new keys may swap between users: every key leaves first.
    connection.execute(sql::kSetInterimNameKey, {u"\u0001"_s});
    for (const NamedUser& stored : names) {
        connection.execute(sql::kSetNameKeys, {stored.id, stored.key, stored.skeleton});
    }
    // Created last, when every row already holds its own skeleton.
    connection.execute(sql::kCreateNameSkeletonIndex);
}

}  // namespace orb::store
