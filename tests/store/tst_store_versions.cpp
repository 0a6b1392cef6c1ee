// Two administrators at once: a save made from what was read before another administrator's
// change is refused and writes nothing; a caller that sends no version is served as before.

#include <QTest>

#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::SaveResult;
using orb::test::Fields;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::ReadRows;
using orb::test::TemporaryStore;

namespace {

int16_t update(orb::UserService& users, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return orb::CInt(users.UpdateUser(values));
}

Variant saveGrant(orb::UserService& users, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return users.SaveUserPurview(values);
}

orb::test::RowValues userRow(orb::UserService& users, int32_t id) {
    return ReadRows(users.GetUsers(id), {u"FForbidden"_s, u"FDescription"_s, u"FVersion"_s})
        .value(0);
}

orb::test::RowValues grantRow(orb::UserService& users, int32_t id, int32_t object) {
    return ReadRows(users.GetUserPurview(id, object), {u"FAccessMask"_s, u"FVersion"_s}).value(0);
}

}  // namespace

class TestStoreVersions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporaryStore> m_store;
    int32_t m_victim = 0;

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }

    void init() {
        m_store = std::make_unique<TemporaryStore>();
        const auto users = m_store->users();
        orb::NamedValuesPtr values =
            MakeNamedValues(NewUserFields(u"'victim'"_s, orb::EncodePassword(u"pw"_s)));
        QCOMPARE(orb::CInt(users->NewUser(values)), int16_t(0));
        int32_t byName = 0;
        QString name = u"victim"_s;
        m_victim = orb::CLng(users->GetUsers(byName, name)->fields(u"FUserID"_s));
    }

    void cleanup() { m_store.reset(); }

    // A disables the user; B, who read the user before, saves a description with the version
    // it read: refused, nothing of B's is written, the user stays disabled.
    void aUserSavedFromAnOldReadIsRefused() {
        const auto a = m_store->users();
        const auto b = m_store->users();
        const Variant readByB = userRow(*b, m_victim).value(u"FVersion"_s);
        QCOMPARE(readByB, Variant(int32_t(1)));

        QCOMPARE(update(*a, {{u"FUserID"_s, m_victim},
                             {u"FForbidden"_s, int16_t(1)},
                             {u"FVersion"_s, readByB}}),
                 int16_t(SaveResult::Saved));
        QCOMPARE(update(*b, {{u"FUserID"_s, m_victim},
                             {u"FDescription"_s, u"'note'"_s},
                             {u"FForbidden"_s, int16_t(0)},
                             {u"FVersion"_s, readByB}}),
                 int16_t(SaveResult::ChangedMeanwhile));
        const auto row = userRow(*a, m_victim);
        QCOMPARE(row.value(u"FForbidden"_s), Variant(int32_t(1)));
        QCOMPARE(row.value(u"FDescription"_s), Variant(u""_s));
        QCOMPARE(row.value(u"FVersion"_s), Variant(int32_t(2)));

        // Read again, B's save goes through; a caller without a version is served as before.
        QCOMPARE(update(*b, {{u"FUserID"_s, m_victim},
                             {u"FDescription"_s, u"'note'"_s},
                             {u"FVersion"_s, int32_t(2)}}),
                 int16_t(SaveResult::Saved));
        QCOMPARE(update(*b, {{u"FUserID"_s, m_victim}, {u"FDescription"_s, u"'older host'"_s}}),
                 int16_t(SaveResult::Saved));
        QCOMPARE(userRow(*a, m_victim).value(u"FVersion"_s), Variant(int32_t(4)));
        // An unknown user is still unknown, with or without a version.
        QCOMPARE(update(*a, {{u"FUserID"_s, int32_t(9999)}, {u"FVersion"_s, int32_t(1)}}),
                 int16_t(SaveResult::UnknownUser));
    }

    // The same for a grant, per object and ledger: version 0 stands for "there was none".
    void aGrantSavedFromAnOldReadIsRefused() {
        const auto a = m_store->users();
        const auto b = m_store->users();
        const Fields grant{{u"FUserID"_s, m_victim}, {u"FObjectID"_s, u"2"_s}};
        const auto with = [&](int32_t mask, std::optional<int32_t> version) {
            Fields fields = grant;
            fields.append({u"FAccessMask"_s, mask});
            if (version) {
                fields.append({u"FVersion"_s, *version});
            }
            return fields;
        };
        QCOMPARE(saveGrant(*a, with(3, 0)), Variant(true));
        QCOMPARE(saveGrant(*b, with(12, 0)), Variant(false));  // B saw no grant: one is there now
        QCOMPARE(grantRow(*a, m_victim, 2).value(u"FAccessMask"_s), Variant(int32_t(3)));

        QCOMPARE(saveGrant(*b, with(12, 1)), Variant(true));
        QCOMPARE(saveGrant(*a, with(5, 1)), Variant(false));
        QCOMPARE(grantRow(*a, m_victim, 2), (orb::test::RowValues{{u"FAccessMask"_s, int32_t(12)},
                                                                  {u"FVersion"_s, int32_t(2)}}));
        // Another object is another grant.
        QCOMPARE(saveGrant(*a, {{u"FUserID"_s, m_victim},
                                {u"FObjectID"_s, u"3"_s},
                                {u"FAccessMask"_s, int32_t(1)},
                                {u"FVersion"_s, int32_t(0)}}),
                 Variant(true));
        // Without a version, as before.
        QCOMPARE(saveGrant(*a, with(7, std::nullopt)), Variant(true));
        QCOMPARE(grantRow(*a, m_victim, 2).value(u"FAccessMask"_s), Variant(int32_t(7)));
    }
};

QTEST_GUILESS_MAIN(TestStoreVersions)
#include "tst_store_versions.moc"
