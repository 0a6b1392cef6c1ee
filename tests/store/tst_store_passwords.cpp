/*
 * Checks how the user service keeps and checks passwords, each test on a TemporaryStore of its
 * own. Stored forms must end up only as argon2id hashes that match the exact form, the
 * administrator starts without one, and CheckPassword names why a check fails. Lists hide password
 * material, updates keep or replace hashes, and empty forms and unknown names match nothing. A
 * hash made under weaker limits is rehashed at its next match, and failed checks lock a user for a
 * time that doubles up to a cap. The service from store.users() makes the changes, while
 * store.inspect() reads the tables directly to see what was really stored.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <QTest>

#include "store/password_hash.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::test::Fields;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::RawColumn;
using orb::test::TemporaryStore;

namespace {

// Turns the service's answer into a plain bool: true only when the stored form matches that user's
// password.
bool verify(orb::UserService& users, QString name, QString storedForm) {
    return orb::CBool(users.VerifyPassword(name, storedForm));
}

// isNew picks NewUser, otherwise UpdateUser, which finds its user through the FUserID field; the
// tests expect 0 back when the save is made.
int16_t save(orb::UserService& users, bool isNew, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return orb::CInt(isNew ? users.NewUser(values) : users.UpdateUser(values));
}

// Reads users.FPassword straight from the table, past the service that blanks it in lists, so the
// tests see the real hash; an empty text when no row has that name.
QString storedHash(const TemporaryStore& store, const QString& name) {
    const auto hashes = RawColumn(*store.inspect(),
                                  u"SELECT FPassword AS value FROM users WHERE FName = $1", {name});
    return hashes.isEmpty() ? QString() : orb::CStr(hashes.first());
}

// The zero id lets the name choose the row; the FUserID of the first row found is the answer.
int32_t idOf(orb::UserService& users, QString name) {
    int32_t byName = 0;
    return orb::CLng(users.GetUsers(byName, name)->fields(u"FUserID"_s));
}

}  // namespace

class TestStorePasswords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void theStoredFormIsKeptOnlyAsAnArgon2idHash_data();
    void theStoredFormIsKeptOnlyAsAnArgon2idHash();
    void theAdministratorStartsWithoutAPassword();
    void aCheckSaysWhyAPasswordDoesNotLetTheUserIn();
    void theDecoyCostsWhatAUsersHashCosts();
    void eachLockDoublesUpToTheLongest_data();
    void eachLockDoublesUpToTheLongest();
    void aLockEndsByItselfAndASuccessResetsTheCount();
    void guessesRunTogetherStopAtTheThreshold();
    void listsNeverCarryPasswordMaterial();
    void anUpdateWithoutPasswordKeepsIt();
    void anUpdateWithAPasswordReplacesIt();
    void anEmptyPasswordMatchesNothing();
    void unknownUsersMatchNothing();
    void aHashWithWeakerLimitsIsUpgradedAtTheNextMatch();
};

// Each row gives a form that must verify and other forms, close to it, that must not.
void TestStorePasswords::theStoredFormIsKeptOnlyAsAnArgon2idHash_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("otherForms");

    const QString encoded = orb::EncodePassword(u"Secret"_s);
    // The others are the same password with one letter's case changed, the encoded form with its
    // last character dropped, and the empty text.
    QTest::newRow("encoded password")
        << encoded << QStringList{orb::EncodePassword(u"secret"_s), encoded.chopped(1), u""_s};
    // Stored forms may begin or end with a space or a quote: nothing is trimmed or unwrapped.
    QTest::newRow("surrounding spaces") << u" ab "_s << QStringList{u"ab"_s, u" ab"_s, u"ab "_s};
    // Doubled quotes are not unwrapped to the inner text, and single ones are not taken off.
    QTest::newRow("surrounding quotes") << u"'ab'"_s << QStringList{u"ab"_s, u"''ab''"_s};
    // A doubled quote inside the form is kept as two characters and is not read as one.
    QTest::newRow("inner quotes") << u"a''b"_s << QStringList{u"a'b"_s};
    QTest::newRow("Chinese") << u"密码"_s << QStringList{u"密"_s};
}

void TestStorePasswords::theStoredFormIsKeptOnlyAsAnArgon2idHash() {
    QFETCH(QString, form);
    QFETCH(QStringList, otherForms);

    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(save(*users, true, NewUserFields(u"'olga'"_s, form)), int16_t(0));

    const QString hash = storedHash(store, u"olga"_s);
    QVERIFY2(hash.startsWith(u"$argon2id$"_s), qPrintable(hash));
    // The hash must not carry the form in plain text anywhere within it.
    QVERIFY(!hash.contains(form));
    QVERIFY(verify(*users, u"olga"_s, form));
    for (const QString& other : otherForms) {
        QVERIFY2(!verify(*users, u"olga"_s, other), qPrintable(other));
    }
    // Names are found as they are compared.
    QVERIFY(verify(*users, u" OLGA "_s, form));
}

// No password, not even the empty one, lets anybody in as a new store's administrator.
void TestStorePasswords::theAdministratorStartsWithoutAPassword() {
    TemporaryStore store;
    const auto users = store.users();
    // A new store keeps no hash for the administrator.
    QCOMPARE(storedHash(store, u"admin"_s), QString());
    // The encoded empty password, the raw empty text and an encoded space are all refused.
    for (const QString& form : {orb::EncodePassword(u""_s), u""_s, orb::EncodePassword(u" "_s)}) {
        QVERIFY(!verify(*users, u"admin"_s, form));
    }
    QString admin = u"admin"_s;
    QString empty = orb::EncodePassword(u""_s);
    // Where VerifyPassword only says no, CheckPassword gives the reason, here NoPassword.
    QCOMPARE(users->CheckPassword(admin, empty), Variant(int16_t(orb::PasswordCheck::NoPassword)));
    // Once set, it is the administrator's password.
    QCOMPARE(save(*users, false,
                  {{u"FUserID"_s, int32_t(1)}, {u"FPassword"_s, orb::EncodePassword(u"root"_s)}}),
             int16_t(0));
    // The save above used FUserID 1, and this check shows that the password now belongs to admin.
    QVERIFY(verify(*users, u"admin"_s, orb::EncodePassword(u"root"_s)));
}

// A name nobody has is checked against a decoy hash of the same limits, so that the answer
// takes as long as for a user's password.
void TestStorePasswords::theDecoyCostsWhatAUsersHashCosts() {
    using orb::store::HashLimits;
    using orb::store::PasswordHasher;
    // Runs the test under both sets of limits, so the decoy follows whichever limits the hasher
    // has.
    for (const HashLimits limits : {HashLimits::interactive(), HashLimits::minimum()}) {
        const PasswordHasher hasher(limits);
        const QString decoy = hasher.decoyHash();
        QVERIFY(decoy.startsWith(u"$argon2id$"_s));
        // The decoy is made with the hasher's own limits; otherwise needsRehash would be true and
        // checking it would cost a different amount.
        QVERIFY(!hasher.needsRehash(decoy));
        // Even the encoded empty password does not match the decoy.
        QVERIFY(!hasher.verify(decoy, orb::EncodePassword(u""_s)));
    }
}

void TestStorePasswords::aCheckSaysWhyAPasswordDoesNotLetTheUserIn() {
    using orb::PasswordCheck;
    TemporaryStore store;
    const auto users = store.users();
    const QString form = orb::EncodePassword(u"pw"_s);
    QCOMPARE(save(*users, true, NewUserFields(u"'pat'"_s, form)), int16_t(0));
    QCOMPARE(save(*users, true,
                  orb::test::With(NewUserFields(u"'dee'"_s, form), u"FForbidden"_s, int16_t(1))),
             int16_t(0));
    QCOMPARE(
        save(*users, true,
             orb::test::With(NewUserFields(u"'tok'"_s, QString()), u"FSafeMode"_s, int32_t(1))),
        int16_t(0));
    // Each name and form must give this answer from CheckPassword, and VerifyPassword must be true
    // only where the answer is Matches.
    const struct {
        QString name;
        QString form;
        PasswordCheck answer;
    } cases[] = {
        {u"pat"_s, form, PasswordCheck::Matches},
        {u"PAT"_s, form, PasswordCheck::Matches},
        {u"pat"_s, orb::EncodePassword(u"Pw"_s), PasswordCheck::Mismatch},
        {u"nobody"_s, form, PasswordCheck::UnknownUser},
        {u"dee"_s, form, PasswordCheck::Disabled},
        {u"tok"_s, form, PasswordCheck::NotPasswordLogin},
        {u"tok"_s, QString(), PasswordCheck::NotPasswordLogin},
        {u"pat"_s + QChar(0xD800), form, PasswordCheck::UnknownUser},
    };
    // PAT matches, so names are compared without case, while the password's case counts. A
    // token-login user gets NotPasswordLogin whatever form is sent, and a real name with an extra
    // character appended is an UnknownUser rather than an error.
    for (const auto& c : cases) {
        QString name = c.name;
        QString asked = c.form;
        QCOMPARE(users->CheckPassword(name, asked), Variant(int16_t(c.answer)));
        QCOMPARE(verify(*users, c.name, c.form), c.answer == PasswordCheck::Matches);
    }
}

// Both the list of all users and a single user's row must give FPassword as the empty text.
void TestStorePasswords::listsNeverCarryPasswordMaterial() {
    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(save(*users, true, NewUserFields(u"'pat'"_s, orb::EncodePassword(u"pw"_s))),
             int16_t(0));

    int32_t all = 0;
    QString noName;
    const auto passwords = orb::test::ReadColumn(users->GetUsers(all, noName), u"FPassword"_s);
    // Two rows come back, the administrator's and pat's, and neither holds a hash.
    QCOMPARE(passwords, (QList<Variant>{u""_s, u""_s}));
    int32_t pat = idOf(*users, u"pat"_s);
    QCOMPARE(users->GetUsers(pat)->fields(u"FPassword"_s), Variant(u""_s));
}

void TestStorePasswords::anUpdateWithoutPasswordKeepsIt() {
    TemporaryStore store;
    const auto users = store.users();
    const QString form = orb::EncodePassword(u"pw"_s);
    QCOMPARE(save(*users, true, NewUserFields(u"'quinn'"_s, form)), int16_t(0));
    const QString hash = storedHash(store, u"quinn"_s);

    // The update leaves out FPassword, so the stored hash must stay the same, character for
    // character.
    QCOMPARE(save(*users, false,
                  {{u"FUserID"_s, idOf(*users, u"quinn"_s)},
                   {u"FSafeMode"_s, int32_t(0)},
                   {u"FDescription"_s, u"'changed'"_s}}),
             int16_t(0));
    QCOMPARE(storedHash(store, u"quinn"_s), hash);
    QVERIFY(verify(*users, u"quinn"_s, form));
}

void TestStorePasswords::anUpdateWithAPasswordReplacesIt() {
    TemporaryStore store;
    const auto users = store.users();
    const QString oldForm = orb::EncodePassword(u"old"_s);
    const QString newForm = orb::EncodePassword(u"new"_s);
    QCOMPARE(save(*users, true, NewUserFields(u"'rita'"_s, oldForm)), int16_t(0));

    QCOMPARE(
        save(*users, false, {{u"FUserID"_s, idOf(*users, u"rita"_s)}, {u"FPassword"_s, newForm}}),
        int16_t(0));
    QVERIFY(storedHash(store, u"rita"_s).startsWith(u"$argon2id$"_s));
    QVERIFY(verify(*users, u"rita"_s, newForm));
    QVERIFY(!verify(*users, u"rita"_s, oldForm));
}

// A login method other than 0 comes with an empty password, and that stores the empty text, which
// no form matches, not even the empty one.
void TestStorePasswords::anEmptyPasswordMatchesNothing() {
    TemporaryStore store;
    const auto users = store.users();
    // A token login sends the empty text, when added as when changed.
    const Fields token =
        orb::test::With(NewUserFields(u"'sam'"_s, u""_s), u"FSafeMode"_s, int32_t(1));
    QCOMPARE(save(*users, true, token), int16_t(0));
    QCOMPARE(storedHash(store, u"sam"_s), u""_s);
    QVERIFY(!verify(*users, u"sam"_s, u""_s));

    QCOMPARE(save(*users, true, NewUserFields(u"'tom'"_s, orb::EncodePassword(u"pw"_s))),
             int16_t(0));
    // Switching tom to method 2 with an empty password clears his hash, so his old password stops
    // working as well.
    QCOMPARE(save(*users, false,
                  {{u"FUserID"_s, idOf(*users, u"tom"_s)},
                   {u"FSafeMode"_s, int32_t(2)},
                   {u"FPassword"_s, u""_s}}),
             int16_t(0));
    QCOMPARE(storedHash(store, u"tom"_s), u""_s);
    QVERIFY(!verify(*users, u"tom"_s, orb::EncodePassword(u"pw"_s)));
    QVERIFY(!verify(*users, u"tom"_s, u""_s));
}

void TestStorePasswords::unknownUsersMatchNothing() {
    TemporaryStore store;
    const auto users = store.users();
    QVERIFY(!verify(*users, u"nobody"_s, orb::EncodePassword(u""_s)));
    // An empty name with an empty form still matches nothing.
    QVERIFY(!verify(*users, u""_s, u""_s));
}

void TestStorePasswords::aHashWithWeakerLimitsIsUpgradedAtTheNextMatch() {
    TemporaryStore store;
    const QString form = orb::EncodePassword(u"pw"_s);
    QCOMPARE(save(*store.users(), true, NewUserFields(u"'uma'"_s, form)), int16_t(0));
    const QString weak = storedHash(store, u"uma"_s);

    // One more operation and twice the memory make the stored hash weaker than what the new limits
    // ask for, as needsRehash confirms.
    orb::store::StoreOptions stronger = store.options();
    stronger.hashLimits.opsLimit += 1;
    stronger.hashLimits.memLimit *= 2;
    const orb::store::PasswordHasher strongerHasher(stronger.hashLimits);
    QVERIFY(strongerHasher.needsRehash(weak));
    // This service is built on the stronger options and acts as the administrator, so its checks
    // use those limits.
    orb::store::cUser users(stronger);
    users.BindOperator(orb::kAdministratorId);

    // A wrong form changes nothing.
    QVERIFY(!verify(users, u"uma"_s, orb::EncodePassword(u"PW"_s)));
    QCOMPARE(storedHash(store, u"uma"_s), weak);

    // A match rewrites the hash under the stronger limits; the second match below finds nothing to
    // upgrade and leaves it as it is.
    QVERIFY(verify(users, u"uma"_s, form));
    const QString upgraded = storedHash(store, u"uma"_s);
    QVERIFY(upgraded != weak);
    QVERIFY(!strongerHasher.needsRehash(upgraded));
    QVERIFY(strongerHasher.verify(upgraded, form));
    QVERIFY(verify(users, u"uma"_s, form));
    QCOMPARE(storedHash(store, u"uma"_s), upgraded);
}

void TestStorePasswords::eachLockDoublesUpToTheLongest_data() {
    QTest::addColumn<int>("locksBefore");
    QTest::addColumn<int>("minutes");
    // Pairs of locks already served and the lock length in minutes: 1, 2, 4 and 8, then 15, since
    // 16 would pass the longest lock. At 200 locks it stays 15, with no growth past the cap.
    for (const auto& [locks, minutes] : std::initializer_list<std::pair<int, int>>{
             {0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 15}, {5, 15}, {200, 15}}) {
        QTest::addRow("%d locks before", locks) << locks << minutes;
    }
}

void TestStorePasswords::eachLockDoublesUpToTheLongest() {
    QFETCH(int, locksBefore);
    QFETCH(int, minutes);
    const orb::store::LockoutPolicy policy;
    // lockFor answers in milliseconds, so the minutes are converted before the comparison.
    QCOMPARE(policy.lockFor(locksBefore), std::chrono::milliseconds(std::chrono::minutes(minutes)));
}

// With the clock: checks fail while locked, even with the right password, and the first
// success after the lock lets the user in and starts the count again.
void TestStorePasswords::aLockEndsByItselfAndASuccessResetsTheCount() {
    TemporaryStore store;
    orb::store::StoreOptions options = store.options();
    // As the checks below show, two failures lock the user here, and both lengths are 400 ms, so
    // the 500 ms wait outlasts the lock.
    options.lockout = {2, std::chrono::milliseconds(400), std::chrono::milliseconds(400)};
    store.users();  // the administrator acts
    const auto users = std::make_shared<orb::store::cUser>(options);
    users->BindOperator(orb::kAdministratorId);
    QCOMPARE(save(*users, true, NewUserFields(u"'lena'"_s, orb::EncodePassword(u"right"_s))),
             int16_t(0));
    const auto check = [&](const QString& password) {
        QString name = u"lena"_s;
        QString form = orb::EncodePassword(password);
        return orb::CBool(users->VerifyPassword(name, form));
    };
    QVERIFY(!check(u"wrong"_s));
    QVERIFY(!check(u"wrong"_s));
    // While the lock lasts, the right password is refused too.
    QVERIFY(!check(u"right"_s));  // locked
    QTest::qWait(500);
    QVERIFY(check(u"right"_s));
    // The success before it reset the count, so one failure stays below the threshold of two.
    QVERIFY(!check(u"wrong"_s));  // one failure again: not locked
    QVERIFY(check(u"right"_s));
}

// Guesses made at the same moment, each on a connection of its own, as from many workstations:
// every one is counted before its password is looked at, so once the count reaches the
// threshold the others are refused as locked without being checked, and the count ends at the
// threshold, not at the number of guesses.
void TestStorePasswords::guessesRunTogetherStopAtTheThreshold() {
    TemporaryStore store;
    const auto admin = store.users();
    QCOMPARE(save(*admin, true, NewUserFields(u"'lena'"_s, orb::EncodePassword(u"right"_s))),
             int16_t(0));
    const orb::store::LockoutPolicy policy;
    // Leaves the count one failure short of the threshold before the threads start.
    for (int i = 1; i < policy.threshold; ++i) {
        QString name = u"lena"_s;
        QString wrong = orb::EncodePassword(u"wrong"_s);
        QVERIFY(!orb::CBool(admin->VerifyPassword(name, wrong)));
    }
    // Twelve threads each take a service of their own from the store and guess at once.
    constexpr int kGuesses = 12;
    std::atomic<int> letIn = 0;
    std::atomic<int> failed = 0;
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.emplace_back([&store, &letIn, &failed] {
            try {
                const auto users = store.users();
                QString name = u"lena"_s;
                QString wrong = orb::EncodePassword(u"wrong"_s);
                letIn += orb::CBool(users->VerifyPassword(name, wrong)) ? 1 : 0;
            } catch (const orb::AutomationError&) {
                ++failed;
            }
        });
    }
    for (std::thread& guesser : guessers) {
        guesser.join();
    }
    QCOMPARE(failed.load(), 0);
    QCOMPARE(letIn.load(), 0);
    const auto inspect = store.inspect();
    // The count must equal the threshold exactly, not the threshold minus one plus twelve.
    QCOMPARE(RawColumn(*inspect, u"SELECT FFailures AS value FROM login_failures"),
             QList<Variant>{int32_t(policy.threshold)});
}

QTEST_GUILESS_MAIN(TestStorePasswords)
#include "tst_store_passwords.moc"
