// How the store names users: one name however it is spelt (case of any script, full width,
// composed or not, white space of any script around it), no name that looks like another's,
// and older stores brought to these rules by UpdateDB without losing anybody.

#include <QTest>

#include "store/schema.h"
#include "store/store_codes.h"
#include "store/user_name.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::SaveResult;
using orb::store::StoreError;
using orb::test::ErrorOf;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::ReadRows;
using orb::test::TemporaryStore;

namespace {

QString quoted(const QString& name) { return u"'"_s + name + u"'"_s; }

int16_t addUser(orb::UserService& users, const QString& name, const QString& password = u"pw"_s) {
    orb::NamedValuesPtr values =
        MakeNamedValues(NewUserFields(quoted(name), orb::EncodePassword(password)));
    return orb::CInt(users.NewUser(values));
}

QList<orb::test::RowValues> usersNamed(orb::UserService& users, const QString& name) {
    int32_t byName = 0;
    QString asked = name;
    return ReadRows(users.GetUsers(byName, asked), {u"FUserID"_s, u"FName"_s});
}

// A store as the first layout left it: the administrator and users whose names the newer
// rule may call one name.
void makeFirstLayoutStore(const TemporaryStore& store, const QStringList& names) {
    const auto connection = store.scratch();
    orb::store::Transaction transaction(*connection, orb::store::TransactionKind::Write);
    for (const QStringView statement : orb::store::ProductSchema(store.engine())[0].statements) {
        connection->execute(statement);
    }
    connection->execute(
        u"INSERT INTO users (FUserID, FName, FNameKey, FType, FDescription, FPassword, FForbidden,"
        u" FSafeMode, FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime)"
        u" VALUES (1, 'admin', 'admin', 's', '', '', 0, 1, 0, 0, '', 0, '')");
    for (const QString& name : names) {
        // The first layout's key: trimmed, A-Z folded.
        QString key = name.trimmed();
        for (QChar& c : key) {
            if (c >= u'A' && c <= u'Z') {
                c = QChar(c.unicode() + 32);
            }
        }
        connection->execute(
            u"INSERT INTO users (FName, FNameKey, FType, FDescription, FPassword, FForbidden,"
            u" FSafeMode, FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime)"
            u" VALUES ($1, $2, 'u', '', '', 0, 1, 0, 1, '', 0, '')",
            {name, key});
    }
    connection->setSchemaVersion(1);
    transaction.commit();
}

int schemaVersionOf(const TemporaryStore& store) { return store.scratch()->schemaVersion(); }

}  // namespace

class TestStoreNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    void aNameIsOneNameHoweverItIsSpelt_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("other");
        QTest::newRow("Cyrillic capitals") << u"Дима"_s << u"ДИМА"_s;
        QTest::newRow("Cyrillic small") << u"Дима"_s << u"дима"_s;
        QTest::newRow("full width") << u"carol"_s << u"ｃａｒｏｌ"_s;
        QTest::newRow("ideographic space after") << u"carol"_s << u"carol\u3000"_s;
        QTest::newRow("decomposed") << u"caf\u00E9"_s << u"cafe\u0301"_s;
        QTest::newRow("German sharp s") << u"straße"_s << u"STRASSE"_s;
    }
    void aNameIsOneNameHoweverItIsSpelt() {
        QFETCH(QString, stored);
        QFETCH(QString, other);
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(addUser(*users, stored, u"secret"_s), int16_t(SaveResult::Saved));
        QCOMPARE(addUser(*users, other), int16_t(SaveResult::NameInUse));
        QString asked = other;
        QCOMPARE(users->chkUserName(asked), Variant(false));
        const auto found = usersNamed(*users, other);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].value(u"FName"_s), Variant(orb::store::StoredName(stored)));
        QString login = other;
        QString form = orb::EncodePassword(u"secret"_s);
        QCOMPARE(users->VerifyPassword(login, form), Variant(true));
    }

    void namesAreStoredComposed() {
        TemporaryStore store;
        const auto users = store.users();
        QCOMPARE(addUser(*users, u"Rene\u0301"_s), int16_t(SaveResult::Saved));
        QCOMPARE(usersNamed(*users, u"René"_s)[0].value(u"FName"_s), Variant(u"Ren\u00E9"_s));
    }

    // A name that looks like another user's is refused, naming that user; the store keeps
    // nothing of it.
    void aLookAlikeNameIsRefusedNamingTheUser_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lookAlike");
        QTest::newRow("Cyrillic a") << u"admin"_s << u"\u0430dmin"_s;
        QTest::newRow("Greek omicron") << u"bob"_s << u"b\u03BFb"_s;
        QTest::newRow("digit one for l") << u"alice"_s << u"a1ice"_s;
    }
    void aLookAlikeNameIsRefusedNamingTheUser() {
        QFETCH(QString, stored);
        QFETCH(QString, lookAlike);
        TemporaryStore store;
        const auto users = store.users();
        if (stored != u"admin"_s) {
            QCOMPARE(addUser(*users, stored), int16_t(SaveResult::Saved));
        }
        const QByteArray before = orb::test::StoreContents(store);
        const auto error = ErrorOf([&] { addUser(*users, lookAlike); });
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::NameTooSimilar));
        QVERIFY2(error->description().contains(u"'"_s + stored + u"'"_s),
                 qPrintable(error->description()));
        QCOMPARE(orb::test::StoreContents(store), before);
        QVERIFY(usersNamed(*users, lookAlike).isEmpty());
    }

    // An older store is brought to the rule by UpdateDB; two of its users who are now one
    // name stop it, named, with the store left exactly as it was.
    void updateDBReportsUsersWhoseNamesNowCollide() {
        TemporaryStore store;
        makeFirstLayoutStore(store, {u"Дима"_s, u"дима"_s, u"\u0430dmin"_s});
        const auto users = store.users();
        const QByteArray before = orb::test::StoreContents(store);
        const auto error = ErrorOf([&] { users->UpdateDB(); });
        QVERIFY(error);
        QCOMPARE(error->number(), int(StoreError::NameCollision));
        QVERIFY2(error->description().contains(u"'Дима'"_s) &&
                     error->description().contains(u"'дима'"_s),
                 qPrintable(error->description()));
        QCOMPARE(orb::test::StoreContents(store), before);
        QCOMPARE(schemaVersionOf(store), 1);

        // Once one of each pair is gone, the upgrade goes through and the rule holds.
        store.scratch()->execute(u"DELETE FROM users WHERE FName IN ($1, $2)",
                                 {u"дима"_s, u"\u0430dmin"_s});
        QCOMPARE(users->UpdateDB(), Variant(true));
        QVERIFY(schemaVersionOf(store) >= 2);
        QCOMPARE(usersNamed(*users, u"ДИМА"_s).size(), 1);
        QCOMPARE(addUser(*users, u"дима"_s), int16_t(SaveResult::NameInUse));
        QCOMPARE(ErrorOf([&] { addUser(*users, u"\u0430dmin"_s); })->number(),
                 int(StoreError::NameTooSimilar));
        QCOMPARE(orb::test::ConsistencyProblems(*store.inspect()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStoreNames)
#include "tst_store_names.moc"
