/*
 * Tests, with Qt Test, the user store reached through orb::UserService: creating, updating,
 * listing, name-checking and deleting users, plus the grants kept per user. Each test function
 * after initTestCase builds its own TemporaryStore, so no state passes between tests, and each
 * store starts with one built-in administrator whose id is 1. Text fields go in as SQL-style
 * quoted literals such as 'O''Brien' and come back unquoted with doubled quotes collapsed, while
 * numbers go in as plain Variants. The anonymous-namespace helpers wrap service calls, turning
 * Fields lists into named values and result sets into rows keyed by kUserColumns. A refusal is
 * checked in one of two ways: a SaveResult code answered with the listing unchanged, or a raised
 * error whose number and description are inspected.
 */
#include <QTest>

#include "store/seed_catalogue.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::SaveResult;
using orb::store::StoreError;
using orb::test::Fields;
using orb::test::MakeNamedValues;
using orb::test::NewUserFields;
using orb::test::ReadColumn;
using orb::test::ReadRows;
using orb::test::TemporaryStore;
using orb::test::With;
using orb::test::Without;

namespace {

// Columns that allUsers and userById read from each user row. Whole-row comparisons (before/after,
// expected) cover only these names. The spelling "FcreateTime" must match the one used in every
// Fields list below.
const QStringList kUserColumns{u"FUserID"_s,
                               u"FName"_s,
                               u"FType"_s,
                               u"FDescription"_s,
                               u"FPassword"_s,
                               u"FForbidden"_s,
                               u"FSafeMode"_s,
                               u"FAcctAuth"_s,
                               u"FCreator"_s,
                               u"FcreateTime"_s,
                               u"FLastUpdatedUser"_s,
                               u"FLastUpdatedTime"_s};

// Turns the field list into named values and converts the service's answer with CInt. 0 means the
// user was created; any other value is a SaveResult code, as the refusal tests show.
int16_t newUser(orb::UserService& users, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return orb::CInt(users.NewUser(values));
}

// Same shape as newUser, for UpdateUser; 0 is success and other answers are SaveResult codes.
int16_t updateUser(orb::UserService& users, const Fields& fields) {
    orb::NamedValuesPtr values = MakeNamedValues(fields);
    return orb::CInt(users.UpdateUser(values));
}

// An id of 0 with an empty name selects every user; getUsersSelectsByIdOrByName sees three rows
// that way once two users are added.
QList<orb::test::RowValues> allUsers(orb::UserService& users) {
    int32_t id = 0;
    QString name;
    return ReadRows(users.GetUsers(id, name), kUserColumns);
}

// The one-argument GetUsers selects by id. No match gives an empty RowValues instead of calling
// first() on an empty list, so a comparison fails cleanly rather than crashing.
orb::test::RowValues userById(orb::UserService& users, int32_t id) {
    const auto rows = ReadRows(users.GetUsers(id), kUserColumns);
    return rows.isEmpty() ? orb::test::RowValues() : rows.first();
}

// Creates a user with a password encoded from "pw" and returns the new id, or 0 if NewUser
// refused. The id comes from the last listed row, which relies on listing in id order with new ids
// growing (checked by usersAreListedInIdOrderAndIdsAreNeverReused).
int32_t idOfNewUser(orb::UserService& users, const QString& quotedName) {
    if (newUser(users, NewUserFields(quotedName, orb::EncodePassword(u"pw"_s))) != 0) {
        return 0;
    }
    return orb::CLng(allUsers(users).last().value(u"FUserID"_s));
}

}  // namespace

// Qt Test runs the private slots in declaration order. Each slot ending in _data supplies the rows
// that the same-named test runs once per row.
class TestStoreUsers : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test slot.
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void aNewStoreHoldsOnlyTheBuiltInAdministrator();
    void newUserIsListedWithEveryField();
    void quotedTextsAreStoredAndListedAsTyped_data();
    void quotedTextsAreStoredAndListedAsTyped();
    void malformedTextIsRefusedWithAnErrorNamingTheField_data();
    void malformedTextIsRefusedWithAnErrorNamingTheField();
    void numbersThatAreNoneRaiseTheRuntimesErrorNamingTheField_data();
    void numbersThatAreNoneRaiseTheRuntimesErrorNamingTheField();
    void newUserRefusalsAnswerTheirCodeAndChangeNothing_data();
    void newUserRefusalsAnswerTheirCodeAndChangeNothing();
    void updateChangesOnlyTheFieldsItIsGiven();
    void updateNeverChangesNameTypeOrCreation();
    void updateRefusalsAnswerTheirCodeAndChangeNothing_data();
    void updateRefusalsAnswerTheirCodeAndChangeNothing();
    void theAdministratorCanBeEditedButNotDisabled();
    void chkUserNameAnswersFalseOnlyForNamesInUse_data();
    void chkUserNameAnswersFalseOnlyForNamesInUse();
    void getUsersSelectsByIdOrByName();
    void usersAreListedInIdOrderAndIdsAreNeverReused();
    void deleteRemovesTheUserWithTheirGrants();
    void deleteFindsNobodyForAnUnknownId_data();
    void deleteFindsNobodyForAnUnknownId();
    void anEmptyReferenceRaisesObjectNotSet();
};

// Only presence of the creation time is checked, since its value is not fixed by the test. The
// password is empty and the flags are 0.
void TestStoreUsers::aNewStoreHoldsOnlyTheBuiltInAdministrator() {
    TemporaryStore store;
    const auto rows = allUsers(*store.users());
    QCOMPARE(rows.size(), 1);
    const auto& admin = rows.first();
    QCOMPARE(admin.value(u"FUserID"_s), Variant(int32_t(1)));
    QCOMPARE(admin.value(u"FName"_s), Variant(u"admin"_s));
    QCOMPARE(admin.value(u"FType"_s), Variant(u"s"_s));
    QCOMPARE(admin.value(u"FDescription"_s), Variant(u"系统管理员"_s));
    QCOMPARE(admin.value(u"FPassword"_s), Variant(u""_s));
    QCOMPARE(admin.value(u"FForbidden"_s), Variant(int32_t(0)));
    QCOMPARE(admin.value(u"FSafeMode"_s), Variant(int32_t(0)));
    QVERIFY(!orb::CStr(admin.value(u"FcreateTime"_s)).isEmpty());
}

// Every field given on creation must round-trip. Flags passed as int16 read back as int32, and the
// store-assigned FUserID reads back as a Long.
void TestStoreUsers::newUserIsListedWithEveryField() {
    TemporaryStore store;
    const auto users = store.users();
    // The password is a plain value, not a quoted literal, unlike name, type, description and
    // creation time.
    const Fields fields{{u"FName"_s, u"'bob'"_s},
                        {u"FType"_s, u"'u'"_s},
                        {u"FSafeMode"_s, int32_t(2)},
                        {u"FPassword"_s, u""_s},
                        {u"FDescription"_s, u"'会计'"_s},
                        {u"FForbidden"_s, int16_t(1)},
                        {u"FAcctAuth"_s, int16_t(1)},
                        {u"FCreator"_s, int32_t(7)},
                        {u"FcreateTime"_s, u"'2026/12/12 17:47:53'"_s}};
    QCOMPARE(newUser(*users, fields), int16_t(0));

    const auto rows = allUsers(*users);
    QCOMPARE(rows.size(), 2);
    const auto& bob = rows.last();
    // The id is chosen by the store, so it is only checked to be above the administrator's 1.
    QVERIFY(orb::CLng(bob.value(u"FUserID"_s)) > 1);
    QCOMPARE(bob.value(u"FUserID"_s).type(), orb::VariantType::Long);
    QCOMPARE(bob.value(u"FName"_s), Variant(u"bob"_s));
    QCOMPARE(bob.value(u"FType"_s), Variant(u"u"_s));
    QCOMPARE(bob.value(u"FDescription"_s), Variant(u"会计"_s));
    QCOMPARE(bob.value(u"FPassword"_s), Variant(u""_s));
    QCOMPARE(bob.value(u"FForbidden"_s), Variant(int32_t(1)));
    QCOMPARE(bob.value(u"FSafeMode"_s), Variant(int32_t(2)));
    QCOMPARE(bob.value(u"FAcctAuth"_s), Variant(int32_t(1)));
    QCOMPARE(bob.value(u"FCreator"_s), Variant(int32_t(7)));
    QCOMPARE(bob.value(u"FcreateTime"_s), Variant(u"2026/12/12 17:47:53"_s));
    // Update-only columns not given at creation read back as 0 and an empty string.
    QCOMPARE(bob.value(u"FLastUpdatedUser"_s), Variant(int32_t(0)));
    QCOMPARE(bob.value(u"FLastUpdatedTime"_s), Variant(u""_s));
}

// Each row pairs the literal as sent (wrapped in quotes, inner quotes doubled) with the text
// expected back. For example, 'O''Brien' is sent and O'Brien is read.
void TestStoreUsers::quotedTextsAreStoredAndListedAsTyped_data() {
    QTest::addColumn<QString>("nameLiteral");
    QTest::addColumn<QString>("descriptionLiteral");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("plain") << u"'carol'"_s << u"'x'"_s << u"carol"_s << u"x"_s;
    // The description literal is two quotes, which is an empty text.
    QTest::newRow("quote in name") << u"'O''Brien'"_s << u"''"_s << u"O'Brien"_s << u""_s;
    // Text shaped like SQL statements must be stored as plain characters. The test body checks
    // that the administrator row and the seeded grant are still intact.
    QTest::newRow("statement in name")
        << u"'x''); DROP TABLE users; --'"_s << u"''"_s << u"x'); DROP TABLE users; --"_s << u""_s;
    QTest::newRow("statement in description")
        << u"'dave'"_s << u"'''; DELETE FROM grants; UPDATE users SET FType = ''s'"_s << u"dave"_s
        << u"'; DELETE FROM grants; UPDATE users SET FType = 's"_s;
    QTest::newRow("comment and wildcards") << u"'%_--/*'"_s << u"'*/'"_s << u"%_--/*"_s << u"*/"_s;
    // In source, u"'C:\\\\x\\'" holds the characters 'C:\\x\'. Backslashes are not escapes inside
    // the quoted literal, so all three come back.
    QTest::newRow("double quotes and backslash")
        << u"'\"eve\"'"_s << u"'C:\\\\x\\'"_s << u"\"eve\""_s << u"C:\\\\x\\"_s;
    // Leading and trailing spaces and the CR LF pair survive in a description. In a name, an
    // all-space value and control characters are refused instead (see the refusal rows).
    QTest::newRow("description with line breaks and spaces")
        << u"'frank'"_s << u"'  line 1\r\nline 2  '"_s << u"frank"_s << u"  line 1\r\nline 2  "_s;
    // The inner doubled quotes around the second word collapse to single ones, as for ASCII text.
    QTest::newRow("Chinese") << u"'张三'"_s << u"'财务部 ''主管'''"_s << u"张三"_s
                             << u"财务部 '主管'"_s;
}

// Also checks that the new user gets type 'u' even though only name, password and description
// vary.
void TestStoreUsers::quotedTextsAreStoredAndListedAsTyped() {
    QFETCH(QString, nameLiteral);
    QFETCH(QString, descriptionLiteral);
    QFETCH(QString, name);
    QFETCH(QString, description);

    TemporaryStore store;
    const auto users = store.users();
    // A grant that a smuggled statement would remove.
    orb::NamedValuesPtr grant = MakeNamedValues(
        {{u"FUserID"_s, int32_t(1)}, {u"FObjectID"_s, u"2"_s}, {u"FAccessMask"_s, int32_t(3)}});
    // A grant for user 1 on object "2" with mask 3. It is read back after the insert to show that
    // no part of the description or name ran against the grants.
    users->SaveUserPurview(grant);

    // With sets a field, replacing one already present; the refusal rows rely on that replacement.
    const Fields fields = With(NewUserFields(nameLiteral, orb::EncodePassword(u"pw"_s)),
                               u"FDescription"_s, descriptionLiteral);
    QCOMPARE(newUser(*users, fields), int16_t(0));

    const auto rows = allUsers(*users);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(u"FName"_s), Variant(u"admin"_s));
    QCOMPARE(rows.at(0).value(u"FType"_s), Variant(u"s"_s));
    QCOMPARE(rows.at(1).value(u"FName"_s), Variant(name));
    QCOMPARE(rows.at(1).value(u"FDescription"_s), Variant(description));
    QCOMPARE(rows.at(1).value(u"FType"_s), Variant(u"u"_s));
    int32_t admin = 1;
    int32_t object = 2;
    // Exactly one grant row with mask 3 must remain.
    QCOMPARE(ReadColumn(users->GetUserPurview(admin, object), u"FAccessMask"_s),
             QList<Variant>{int32_t(3)});
    // The name is found again as typed.
    QCOMPARE(users->chkUserName(name), Variant(false));
}

// Each row sets one field to a value that is not a well-formed quoted literal.
void TestStoreUsers::malformedTextIsRefusedWithAnErrorNamingTheField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Variant>("value");

    QTest::newRow("name without quotes") << u"FName"_s << Variant(u"alice"_s);
    // The lone inner quote ends the literal after O, leaving Brien' as trailing text, so the value
    // is refused.
    QTest::newRow("name with a single inner quote") << u"FName"_s << Variant(u"'O'Brien'"_s);
    QTest::newRow("name without end") << u"FName"_s << Variant(u"'alice"_s);
    // A number where a quoted literal is required.
    QTest::newRow("name as a number") << u"FName"_s << Variant(int32_t(5));
    QTest::newRow("type without quotes") << u"FType"_s << Variant(u"u"_s);
    QTest::newRow("description with a single inner quote")
        << u"FDescription"_s << Variant(u"'it's'"_s);
    QTest::newRow("create time without quotes") << u"FcreateTime"_s << Variant(u"2026/1/1"_s);
}

// Malformed literals raise an error instead of answering a SaveResult code. The error number is
// InvalidValue, its description must name the field, and only the administrator stays listed.
void TestStoreUsers::malformedTextIsRefusedWithAnErrorNamingTheField() {
    QFETCH(QString, field);
    QFETCH(Variant, value);

    TemporaryStore store;
    const auto users = store.users();
    // ErrorOf runs the lambda and gives back the raised error. The test first checks that one
    // exists before reading it.
    const auto error = orb::test::ErrorOf(
        [&] { newUser(*users, With(NewUserFields(u"'alice'"_s, u"x"_s), field, value)); });
    QVERIFY(error);
    QCOMPARE(error->number(), int(StoreError::InvalidValue));
    QVERIFY2(error->description().contains(field), qPrintable(error->description()));
    QCOMPARE(allUsers(*users).size(), 1);
}

// Values that cannot become the field's number raise an error whose number each row states, not a
// StoreError. The row value 40000 is above 32767, the int16 maximum, so it cannot fit a flag.
void TestStoreUsers::numbersThatAreNoneRaiseTheRuntimesErrorNamingTheField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<int>("number");

    QTest::newRow("word for login method") << u"FSafeMode"_s << Variant(u"abc"_s) << 13;
    QTest::newRow("Null for creator") << u"FCreator"_s << Variant::null() << 94;
    QTest::newRow("too big for a flag") << u"FForbidden"_s << Variant(int32_t(40000)) << 6;
}

// Like the malformed-text test, the description must name the field and no user may be added.
void TestStoreUsers::numbersThatAreNoneRaiseTheRuntimesErrorNamingTheField() {
    QFETCH(QString, field);
    QFETCH(Variant, value);
    QFETCH(int, number);

    TemporaryStore store;
    const auto users = store.users();
    const auto error = orb::test::ErrorOf(
        [&] { newUser(*users, With(NewUserFields(u"'alice'"_s, u"x"_s), field, value)); });
    QVERIFY(error);
    QCOMPARE(error->number(), number);
    QVERIFY2(error->description().contains(field), qPrintable(error->description()));
    QCOMPARE(allUsers(*users).size(), 1);
}

// Each row starts from a valid field set and drops or overrides one field. ' ADMIN ' is answered
// NameInUse, so names are compared after trimming and ignoring case. FSafeMode is accepted at 0, 1
// and 2 elsewhere but refused at 3 and -1.
void TestStoreUsers::newUserRefusalsAnswerTheirCodeAndChangeNothing_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("answer");

    const Fields valid = NewUserFields(u"'alice'"_s, orb::EncodePassword(u"pw"_s));
    QTest::newRow("no name") << Without(valid, u"FName"_s) << int(SaveResult::MissingField);
    QTest::newRow("no password") << Without(valid, u"FPassword"_s) << int(SaveResult::MissingField);
    QTest::newRow("empty name") << With(valid, u"FName"_s, u"''"_s) << int(SaveResult::EmptyName);
    // A name of only spaces counts as empty, like ''.
    QTest::newRow("only spaces") << With(valid, u"FName"_s, u"'   '"_s)
                                 << int(SaveResult::EmptyName);
    QTest::newRow("tab in name") << With(valid, u"FName"_s, u"'al\tice'"_s)
                                 << int(SaveResult::InvalidName);
    QTest::newRow("line break in name")
        << With(valid, u"FName"_s, u"'alice\r\n'"_s) << int(SaveResult::InvalidName);
    QTest::newRow("administrator's name")
        << With(valid, u"FName"_s, u"'admin'"_s) << int(SaveResult::NameInUse);
    QTest::newRow("administrator's name in capitals and spaces")
        << With(valid, u"FName"_s, u"' ADMIN '"_s) << int(SaveResult::NameInUse);
    QTest::newRow("login method 3")
        << With(valid, u"FSafeMode"_s, int32_t(3)) << int(SaveResult::ValueOutOfRange);
    QTest::newRow("login method -1")
        << With(valid, u"FSafeMode"_s, int32_t(-1)) << int(SaveResult::ValueOutOfRange);
    QTest::newRow("disabled 2") << With(valid, u"FForbidden"_s, int16_t(2))
                                << int(SaveResult::ValueOutOfRange);
    // FAcctAuth given as a boolean true is answered ValueOutOfRange, though the int16 1 is
    // accepted on creation.
    QTest::newRow("account sets True")
        << With(valid, u"FAcctAuth"_s, true) << int(SaveResult::ValueOutOfRange);
}

// The whole listing must be identical before and after, so a refused NewUser writes nothing.
void TestStoreUsers::newUserRefusalsAnswerTheirCodeAndChangeNothing() {
    QFETCH(Fields, fields);
    QFETCH(int, answer);

    TemporaryStore store;
    const auto users = store.users();
    const auto before = allUsers(*users);
    QCOMPARE(newUser(*users, fields), int16_t(answer));
    QCOMPARE(allUsers(*users), before);
}

// Only the given fields change; everything else must equal the row as first read.
void TestStoreUsers::updateChangesOnlyTheFieldsItIsGiven() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t id = idOfNewUser(*users, u"'grace'"_s);
    const auto before = userById(*users, id);

    QCOMPARE(updateUser(*users, {{u"FUserID"_s, id},
                                 {u"FSafeMode"_s, int32_t(1)},
                                 {u"FDescription"_s, u"'new ''text'''"_s},
                                 {u"FForbidden"_s, int16_t(1)},
                                 {u"FLastUpdatedUser"_s, int32_t(1)},
                                 {u"FLastUpdatedTime"_s, u"'2027/1/2 3:04:05'"_s}}),
             int16_t(0));
    // RowValues is copied, and insert overwrites existing keys, so the expected row is the old one
    // overlaid with the new values. For example, the description literal 'new ''text''' becomes
    // new 'text', and the int16 flag reads back as int32 1.
    auto expected = before;
    expected.insert(u"FSafeMode"_s, int32_t(1));
    expected.insert(u"FDescription"_s, u"new 'text'"_s);
    expected.insert(u"FForbidden"_s, int32_t(1));
    expected.insert(u"FLastUpdatedUser"_s, int32_t(1));
    expected.insert(u"FLastUpdatedTime"_s, u"2027/1/2 3:04:05"_s);
    QCOMPARE(userById(*users, id), expected);

    // Only the id: nothing changes, and that is a successful update.
    QCOMPARE(updateUser(*users, {{u"FUserID"_s, id}}), int16_t(0));
    QCOMPARE(userById(*users, id), expected);
}

// Name, type, creator and creation time given to UpdateUser are ignored while the call still
// answers 0. This is checked by comparing the whole row with the one read before.
void TestStoreUsers::updateNeverChangesNameTypeOrCreation() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t id = idOfNewUser(*users, u"'heidi'"_s);
    const auto before = userById(*users, id);

    QCOMPARE(updateUser(*users, {{u"FUserID"_s, id},
                                 {u"FName"_s, u"'mallory'"_s},
                                 {u"FType"_s, u"'s'"_s},
                                 {u"FCreator"_s, int32_t(99)},
                                 {u"FcreateTime"_s, u"'1999/1/1'"_s}}),
             int16_t(0));
    QCOMPARE(userById(*users, id), before);
}

// Rows that reach a refusal also carry a description, so a partial write would show up in the
// unchanged-listing check.
void TestStoreUsers::updateRefusalsAnswerTheirCodeAndChangeNothing_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("answer");

    QTest::newRow("no id") << Fields{{u"FDescription"_s, u"'x'"_s}}
                           << int(SaveResult::MissingField);
    QTest::newRow("unknown id") << Fields{{u"FUserID"_s, int32_t(999)},
                                          {u"FDescription"_s, u"'x'"_s}}
                                << int(SaveResult::UnknownUser);
    // Setting FForbidden to 1 on id 1 is answered AdministratorLocked.
    QTest::newRow("disable the administrator") << Fields{{u"FUserID"_s, int32_t(1)},
                                                         {u"FDescription"_s, u"'x'"_s},
                                                         {u"FForbidden"_s, int16_t(1)}}
                                               << int(SaveResult::AdministratorLocked);
    QTest::newRow("login method 7") << Fields{{u"FUserID"_s, int32_t(1)},
                                              {u"FDescription"_s, u"'x'"_s},
                                              {u"FSafeMode"_s, int32_t(7)}}
                                    << int(SaveResult::ValueOutOfRange);
}

// A refused update must leave every listed row as it was.
void TestStoreUsers::updateRefusalsAnswerTheirCodeAndChangeNothing() {
    QFETCH(Fields, fields);
    QFETCH(int, answer);

    TemporaryStore store;
    const auto users = store.users();
    // Adds a second user so the unchanged-listing check covers more than the administrator; the
    // returned id is not needed.
    idOfNewUser(*users, u"'ivan'"_s);
    const auto before = allUsers(*users);
    QCOMPARE(updateUser(*users, fields), int16_t(answer));
    QCOMPARE(allUsers(*users), before);
}

// Editing the administrator succeeds as long as FForbidden stays 0. Setting it to 1 is refused and
// the stored flag stays 0.
void TestStoreUsers::theAdministratorCanBeEditedButNotDisabled() {
    TemporaryStore store;
    const auto users = store.users();
    QCOMPARE(updateUser(*users, {{u"FUserID"_s, int32_t(1)},
                                 {u"FDescription"_s, u"'Chief'"_s},
                                 {u"FForbidden"_s, int16_t(0)}}),
             int16_t(0));
    QCOMPARE(userById(*users, 1).value(u"FDescription"_s), Variant(u"Chief"_s));
    QCOMPARE(updateUser(*users, {{u"FUserID"_s, int32_t(1)}, {u"FForbidden"_s, int16_t(1)}}),
             int16_t(SaveResult::AdministratorLocked));
    QCOMPARE(userById(*users, 1).value(u"FForbidden"_s), Variant(int32_t(0)));
}

// chkUserName answers true when the name is free. Matching ignores case and surrounding spaces; a
// prefix, a longer name and a % are not treated as matches, and an empty name counts as free.
void TestStoreUsers::chkUserNameAnswersFalseOnlyForNamesInUse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("free");

    QTest::newRow("administrator") << u"admin"_s << false;
    QTest::newRow("administrator in capitals") << u"ADMIN"_s << false;
    QTest::newRow("administrator with spaces") << u"  admin "_s << false;
    QTest::newRow("user with a quote") << u"O'Brien"_s << false;
    QTest::newRow("user with a quote, other case") << u"o'brien"_s << false;
    QTest::newRow("longer name") << u"admin2"_s << true;
    QTest::newRow("part of a name") << u"adm"_s << true;
    QTest::newRow("wildcard") << u"%"_s << true;
    QTest::newRow("empty") << u""_s << true;
}

void TestStoreUsers::chkUserNameAnswersFalseOnlyForNamesInUse() {
    QFETCH(QString, name);
    QFETCH(bool, free);

    TemporaryStore store;
    const auto users = store.users();
    // The stored name is O'Brien; the doubled quote in the literal collapses.
    QVERIFY(idOfNewUser(*users, u"'O''Brien'"_s) > 0);
    QCOMPARE(users->chkUserName(name), Variant(free));
}

// A non-zero id selects by id alone. With id 0, the name selects after trimming and ignoring case,
// so " judy " finds Judy. Zero with an empty name lists all three users.
void TestStoreUsers::getUsersSelectsByIdOrByName() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t judy = idOfNewUser(*users, u"'Judy'"_s);
    const int32_t ken = idOfNewUser(*users, u"'ken'"_s);

    const auto namesOf = [&](int32_t id, QString name) {
        return ReadColumn(users->GetUsers(id, name), u"FName"_s);
    };
    QCOMPARE(namesOf(ken, QString()), QList<Variant>{u"ken"_s});
    QCOMPARE(namesOf(0, u" judy "_s), QList<Variant>{u"Judy"_s});
    // A non-zero id decides; the name is not looked at.
    QCOMPARE(namesOf(judy, u"ken"_s), QList<Variant>{u"Judy"_s});
    QCOMPARE(namesOf(0, u"nobody"_s), QList<Variant>());
    QCOMPARE(namesOf(999, QString()), QList<Variant>());
    QCOMPARE(namesOf(0, QString()).size(), 3);
}

// Listing follows id order, not name order, since 'zed' comes before 'amy'. After amy is deleted
// her name is free again, yet the re-created user gets a larger id than the deleted one.
void TestStoreUsers::usersAreListedInIdOrderAndIdsAreNeverReused() {
    TemporaryStore store;
    const auto users = store.users();
    const int32_t first = idOfNewUser(*users, u"'zed'"_s);
    const int32_t second = idOfNewUser(*users, u"'amy'"_s);
    // Kept in its own variable, as the other DeleteUser calls are.
    int32_t deleted = second;
    QCOMPARE(users->DeleteUser(deleted), Variant(true));
    const int32_t third = idOfNewUser(*users, u"'amy'"_s);
    QVERIFY(third > second);

    int32_t all = 0;
    QString noName;
    QCOMPARE(ReadColumn(users->GetUsers(all, noName), u"FUserID"_s),
             (QList<Variant>{int32_t(1), first, third}));
}

// Both users get grants on objects "1" and "3". Deleting leo must remove his user row and his
// grants while mia's grants stay.
void TestStoreUsers::deleteRemovesTheUserWithTheirGrants() {
    TemporaryStore store;
    const auto users = store.users();
    int32_t leo = idOfNewUser(*users, u"'leo'"_s);
    const int32_t mia = idOfNewUser(*users, u"'mia'"_s);
    for (const int32_t user : {leo, mia}) {
        // Object ids are saved as strings and read back as integers 1 and 3.
        for (const QString& object : {u"1"_s, u"3"_s}) {
            orb::NamedValuesPtr grant = MakeNamedValues(
                {{u"FUserID"_s, user}, {u"FObjectID"_s, object}, {u"FAccessMask"_s, int32_t(1)}});
            users->SaveUserPurview(grant);
        }
    }

    QCOMPARE(users->DeleteUser(leo), Variant(true));

    QCOMPARE(ReadColumn(users->GetUsers(leo), u"FUserID"_s), QList<Variant>());
    // An object id of 0 asks for the user's grants on every object.
    int32_t everyObject = 0;
    QCOMPARE(ReadColumn(users->GetUserPurview(leo, everyObject), u"FObjectID"_s), QList<Variant>());
    int32_t other = mia;
    QCOMPARE(ReadColumn(users->GetUserPurview(other, everyObject), u"FObjectID"_s),
             (QList<Variant>{int32_t(1), int32_t(3)}));
    const auto inspect = store.inspect();
    // Counts rows in the grants table directly through the store's inspection handle with a bound
    // parameter. This shows that leo's grants were removed from the table.
    QCOMPARE(
        orb::test::RawColumn(*inspect, u"SELECT count(*) AS value FROM grants WHERE FUserID = $1",
                             {int64_t(leo)}),
        QList<Variant>{int32_t(0)});
    // Deleting again finds nobody.
    QCOMPARE(users->DeleteUser(leo), Variant(false));
}

// An id of 0 or a negative id is handled like an unknown one: DeleteUser answers false and nothing
// is removed.
void TestStoreUsers::deleteFindsNobodyForAnUnknownId_data() {
    QTest::addColumn<int32_t>("id");

    QTest::newRow("unknown") << int32_t(999);
    QTest::newRow("zero") << int32_t(0);
    QTest::newRow("negative") << int32_t(-1);
}

// A second user is created first so the unchanged-listing check covers more than the
// administrator.
void TestStoreUsers::deleteFindsNobodyForAnUnknownId() {
    QFETCH(int32_t, id);

    TemporaryStore store;
    const auto users = store.users();
    idOfNewUser(*users, u"'nina'"_s);
    const auto before = allUsers(*users);
    QCOMPARE(users->DeleteUser(id), Variant(false));
    QCOMPARE(allUsers(*users), before);
}

// A null NamedValuesPtr must raise ObjectNotSet from each of the three calls that take one.
void TestStoreUsers::anEmptyReferenceRaisesObjectNotSet() {
    TemporaryStore store;
    const auto users = store.users();
    orb::NamedValuesPtr none;
    // Each call gets its own ErrorOf, so each one must raise the error by itself.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { users->NewUser(none); }, [&] { users->UpdateUser(none); },
             [&] { users->SaveUserPurview(none); }}) {
        const auto error = orb::test::ErrorOf(call);
        QVERIFY(error);
        QCOMPARE(error->number(), int(orb::ErrorNumber::ObjectNotSet));
    }
}

// QTEST_GUILESS_MAIN supplies main with a non-GUI application object. The moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStoreUsers)
#include "tst_store_users.moc"
