// Names and descriptions meant to break a store: quotes, SQL, control characters, very long
// text, text that is not valid UTF-16. Each is stored exactly as given or refused with a clear
// answer, and nothing else in the store changes.

#include <QTest>

#include "store/quoted_literal.h"
#include "store/store_codes.h"
#include "store_test_support.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;
using orb::store::SaveResult;
using orb::store::StoreError;
using orb::test::Fields;
using orb::test::TemporaryStore;

namespace {

// What a save is expected to answer: 0 stored, a SaveResult refusal, or a store error number.
constexpr int kStored = 0;

// Wraps the text in single quotes and doubles each quote inside it, the form UnquoteLiteral is
// expected to read back to the exact text; for example O'Brien becomes 'O''Brien'. The copy is
// needed because replace changes the string it is called on.
QString literal(const QString& text) {
    return u"'"_s + QString(text).replace(u"'"_s, u"''"_s) + u"'"_s;
}

// Builds a one-unit string from any UTF-16 code unit, so a zero unit or a lone surrogate can be
// put into a name or description as it stands.
QString character(char16_t code) { return QString(QChar(code)); }

// Every row of every table but the one user the test changes, as text.
QStringList contentsBesides(orb::store::Connection& connection, int64_t userId) {
    // Both queries bind userId to $1 and are ordered by their keys, so two snapshots taken at
    // different times compare equal row for row. With 0, every user and grant is kept unless its
    // user id is 0.
    QStringList rows;
    for (const QStringView sql :
         {QStringView(u"SELECT * FROM users WHERE FUserID <> $1 ORDER BY FUserID"),
          QStringView(u"SELECT * FROM grants WHERE FUserID <> $1 ORDER BY FUserID, FObjectID")}) {
        const auto statement = connection.prepare(sql, {userId});
        while (statement->step()) {
            QStringList row;
            // Every column is read as text and joined with '|', so any changed value, not only
            // some chosen fields, makes the snapshot differ.
            for (int column = 0; column < statement->columnCount(); ++column) {
                row.append(statement->text(column));
            }
            rows.append(row.join(u'|'));
        }
    }
    return rows;
}

// The outcome of a save: its answer, or the error's number when it raised one whose
// description names the field.
int outcomeOf(const std::function<Variant()>& save, const QString& field) {
    // The outcome is a positive number only when the save answered normally or raised an error
    // whose description contains the field. An error that names some other field gives the negated
    // number, so it never equals an expected code; for example, InvalidValue naming FName where
    // FDescription was expected gives -InvalidValue.
    try {
        return orb::CInt(save());
    } catch (const orb::AutomationError& error) {
        return error.description().contains(field) ? error.number() : -error.number();
    }
}

}  // namespace

// One data-driven test: each row runs against a store of its own, first adding a new user and then
// updating an existing one with the same texts.
class TestReliabilityHostileInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ORB_REQUIRE_TEST_ENGINE(); }
    void hostileTextIsStoredExactlyOrRefusedAndNothingElseChanges_data();
    void hostileTextIsStoredExactlyOrRefusedAndNothingElseChanges();
};

// Each row gives the name and description as quoted literals, NewUser's expected outcome,
// UpdateUser's expected outcome, and the text a refusing error must contain.
void TestReliabilityHostileInput::hostileTextIsStoredExactlyOrRefusedAndNothingElseChanges_data() {
    QTest::addColumn<QString>("nameLiteral");
    QTest::addColumn<QString>("descriptionLiteral");
    // NewUser's outcome; UpdateUser's, which reads only the description (names never change).
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("updated");
    // The field a refusing error names (UpdateUser's errors name FDescription).
    QTest::addColumn<QString>("refusedField");

    // The store error expected when a text cannot be stored at all: a zero unit, an unpaired
    // surrogate, or a literal that cannot be unquoted.
    const int invalid = int(StoreError::InvalidValue);
    const QString plain = literal(u"plain"_s);
    // refusedField defaults to FName, because most rows refuse the name. UpdateUser ignores the
    // name, so those rows expect kStored for the update.
    const auto row = [](const char* title, const QString& name, const QString& description,
                        int added, int updated, const QString& refusedField = u"FName"_s) {
        QTest::newRow(title) << name << description << added << updated << refusedField;
    };
    row("quote in name", literal(u"O'Brien"_s), plain, kStored, kStored);
    row("statement in name", literal(u"x'); DROP TABLE users; --"_s), plain, kStored, kStored);
    row("statement in description", literal(u"eve"_s),
        literal(u"'; DELETE FROM grants; UPDATE users SET FType = 's' --"_s), kStored, kStored);
    row("comments and wildcards", literal(u"/*%_*/--#"_s), literal(u"*/ OR 1=1 --"_s), kStored,
        kStored);
    row("dollar quotes and parameters", literal(u"$$x$$"_s), literal(u"$1 $tag$ ; $$"_s), kStored,
        kStored);
    row("backslash escapes", literal(u"a\\'b"_s), literal(u"E'\\x00' \\\\ \\n"_s), kStored,
        kStored);
    row("double quotes", literal(u"\"users\""_s), literal(u"\"; DROP TABLE \"grants"_s), kStored,
        kStored);
    row("control characters in description", literal(u"ctl"_s),
        literal(u"\x01\x1b[31m\r\n\t\x7f"_s), kStored, kStored);
    // Tab, line break and escape are refused as InvalidName, a SaveResult answer rather than an
    // error.
    row("tab in name", literal(u"a\tb"_s), plain, int(SaveResult::InvalidName), kStored);
    row("line break in name", literal(u"a\r\n"_s), plain, int(SaveResult::InvalidName), kStored);
    row("escape in name", literal(u"\x1b[2J"_s), plain, int(SaveResult::InvalidName), kStored);
    // The zero unit in a name raises InvalidValue naming FName when a user is added. The update
    // still stores because it does not read the name.
    row("zero character in name", literal(u"ab"_s + character(0) + u"c"_s), plain, invalid,
        kStored);
    // In the description the zero unit is refused by both saves, and both errors must name
    // FDescription.
    row("zero character in description", literal(u"nul"_s),
        literal(u"ab"_s + character(0) + u"c"_s), invalid, invalid, u"FDescription"_s);
    row("lone high surrogate in name", literal(u"a"_s + character(0xD800)), plain, invalid,
        kStored);
    row("lone low surrogate in description", literal(u"low"_s), literal(character(0xDC00) + u"x"_s),
        invalid, invalid, u"FDescription"_s);
    // A low surrogate before a high one forms no pair, so each unit is unpaired and the name is
    // refused.
    row("surrogates in the wrong order", literal(character(0xDE00) + character(0xD83D)), plain,
        invalid, kStored);
    // Correctly paired surrogates for characters beyond the first plane are stored unchanged in
    // both fields.
    row("character beyond the first plane", literal(u"\U0001F600"_s),
        literal(u"\U00020000\U0001F600"_s), kStored, kStored);
    // A name must not hide what it is: invisible and direction-changing characters are
    // refused in names and kept in descriptions.
    row("invisible and right-to-left characters", literal(u"a\u200Bb\u202Ec"_s),
        literal(u"\uFEFF\u2066x\u2069"_s), int(SaveResult::InvalidName), kStored);
    row("right-to-left override alone", literal(u"\u202Enimda"_s), plain,
        int(SaveResult::InvalidName), kStored);
    row("unassigned code point", literal(u"x\u0378"_s), plain, int(SaveResult::InvalidName),
        kStored);
    row("noncharacters", literal(u"nc"_s), literal(u"\uFFFE\uFFFF"_s), kStored, kStored);
    // A name made only of an ideographic space is treated as blank, like the row of ordinary
    // spaces further down.
    row("full-width space only", literal(u"\u3000"_s), plain, int(SaveResult::EmptyName), kStored);
    // Names that look like another user's are that user's, or refused as too similar.
    row("full-width letters of another user's name", literal(u"\uFF41\uFF44\uFF4D\uFF49\uFF4E"_s),
        plain, int(SaveResult::NameInUse), kStored);
    // The trailing ideographic space does not make the name new: it is taken as admin's and
    // answered NameInUse.
    row("another user's name and an ideographic space", literal(u"admin\u3000"_s), plain,
        int(SaveResult::NameInUse), kStored);
    row("another user's name decomposed", literal(u"TARGE\u0054"_s), plain,
        int(SaveResult::NameInUse), kStored);
    // A lookalike raises NameTooSimilar, and the error must name the user it resembles, here
    // admin, instead of a field.
    row("Cyrillic letter in another user's name", literal(u"\u0430dmin"_s), plain,
        int(StoreError::NameTooSimilar), kStored, u"admin"_s);
    row("Cyrillic letters in another user's name", literal(u"t\u0430rg\u0435t"_s), plain,
        int(StoreError::NameTooSimilar), kStored, u"target"_s);
    row("spaces only", literal(u"   "_s), plain, int(SaveResult::EmptyName), kStored);
    row("another user's name in capitals", literal(u" ADMIN "_s), plain, int(SaveResult::NameInUse),
        kStored);
    // Exactly kStoredNameLimit characters are stored; one more is NameTooLong. The
    // 100000-character description in a later row is stored whole.
    row("name at the length limit", literal(QString(orb::store::kStoredNameLimit, u'n')), plain,
        kStored, kStored);
    row("name beyond the length limit", literal(QString(orb::store::kStoredNameLimit + 1, u'n')),
        plain, int(SaveResult::NameTooLong), kStored);
    row("very long name", literal(QString(100'000, u'n')), plain, int(SaveResult::NameTooLong),
        kStored);
    row("very long description", literal(u"long"_s), literal(QString(100'000, u'd')), kStored,
        kStored);
    // The quote inside 'it's' is not doubled, so the literal cannot be unquoted. Both saves refuse
    // it, and the update's error must name FDescription because outcomeOf is given that field.
    row("unpaired quote in literal", u"'it's'"_s, u"'it's'"_s, invalid, invalid);
    row("literal without quotes", u"bare"_s, u"bare"_s, invalid, invalid);
}

void TestReliabilityHostileInput::hostileTextIsStoredExactlyOrRefusedAndNothingElseChanges() {
    QFETCH(QString, nameLiteral);
    QFETCH(QString, descriptionLiteral);
    QFETCH(int, added);
    QFETCH(int, updated);
    QFETCH(QString, refusedField);

    // A fresh store for each row, so one row's users and grants never affect the next.
    TemporaryStore store;
    const auto users = store.users();
    orb::NamedValuesPtr targetFields =
        orb::test::MakeNamedValues(orb::test::NewUserFields(u"'target'"_s, u"x"_s));
    // The target is created from the literal 'target', and the add must answer 0.
    QCOMPARE(orb::CInt(users->NewUser(targetFields)), int16_t(0));
    QString target = u"target"_s;
    int32_t byName = 0;
    // The target's id is read from the row returned for its name, and is used for the grant, the
    // update and the snapshots.
    int32_t targetId = orb::CLng(users->GetUsers(byName, target)->fields(u"FUserID"_s));
    // Grants that a smuggled statement would change.
    for (const int32_t user : {int32_t(1), targetId}) {
        // Object 2 with mask 3 is granted to user 1 and to the target, so a smuggled DELETE or
        // UPDATE on grants would show up in the snapshots.
        orb::NamedValuesPtr grant = orb::test::MakeNamedValues(
            {{u"FUserID"_s, user}, {u"FObjectID"_s, u"2"_s}, {u"FAccessMask"_s, int32_t(3)}});
        users->SaveUserPurview(grant);
    }
    const auto inspect = store.inspect();
    // Taken with 0, so the snapshot holds every user and grant before anything hostile is saved.
    const QStringList before = contentsBesides(*inspect, 0);

    // NewUser: the new user holds exactly the texts, or there is no new user.
    const Fields fields =
        orb::test::With(orb::test::NewUserFields(nameLiteral, orb::EncodePassword(u"pw"_s)),
                        u"FDescription"_s, descriptionLiteral);
    const int addOutcome = outcomeOf(
        [&] {
            orb::NamedValuesPtr values = orb::test::MakeNamedValues(fields);
            return users->NewUser(values);
        },
        refusedField);
    QCOMPARE(addOutcome, added);
    int32_t all = 0;
    QString noName;
    const auto rows = orb::test::ReadRows(users->GetUsers(all, noName),
                                          {u"FUserID"_s, u"FName"_s, u"FDescription"_s});
    if (added == kStored) {
        // Three rows means user 1, the target and the new user. The last row is taken to be the
        // new one.
        QCOMPARE(rows.size(), 3);
        const auto& created = rows.last();
        QString name = orb::CStr(created.value(u"FName"_s));
        // The stored name must equal the unquoted text exactly, with no escaping left in and none
        // removed.
        QVERIFY(name == *orb::store::UnquoteLiteral(nameLiteral));
        QVERIFY(orb::CStr(created.value(u"FDescription"_s)) ==
                *orb::store::UnquoteLiteral(descriptionLiteral));
        // Found again by the name as it was given.
        QCOMPARE(users->chkUserName(name), Variant(false));
        // The new user did not exist when the snapshot was taken, so leaving it out must give back
        // exactly what was there before.
        QCOMPARE(contentsBesides(*inspect, orb::CLng(created.value(u"FUserID"_s))), before);
    } else {
        // When the add is refused, there is no third user and nothing at all in the store changed.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(contentsBesides(*inspect, 0), before);
    }

    // UpdateUser on the target: its description becomes exactly the text, or nothing changes.
    const QStringList othersBefore = contentsBesides(*inspect, targetId);
    // Kept so that a refused update can be checked to have left the old description in place.
    const QString previousDescription =
        orb::CStr(users->GetUsers(targetId)->fields(u"FDescription"_s));
    // The name literal is passed too, to show that UpdateUser leaves the name alone whatever it
    // holds.
    const int updateOutcome = outcomeOf(
        [&] {
            orb::NamedValuesPtr values =
                orb::test::MakeNamedValues({{u"FUserID"_s, targetId},
                                            {u"FName"_s, nameLiteral},
                                            {u"FDescription"_s, descriptionLiteral}});
            return users->UpdateUser(values);
        },
        u"FDescription"_s);
    QCOMPARE(updateOutcome, updated);
    const auto targetRow = users->GetUsers(targetId);
    // The name stays target in every row, even when the literal would be refused or taken as
    // another user's name.
    QCOMPARE(targetRow->fields(u"FName"_s), Variant(u"target"_s));
    QVERIFY(orb::CStr(targetRow->fields(u"FDescription"_s)) ==
            (updated == kStored ? *orb::store::UnquoteLiteral(descriptionLiteral)
                                : previousDescription));
    // Apart from the target row, every user and grant must match the snapshot taken just before
    // the update.
    QCOMPARE(contentsBesides(*inspect, targetId), othersBefore);
    // Finally, the store's own consistency checks must report nothing.
    QCOMPARE(orb::test::ConsistencyProblems(*inspect), QStringList());
}

QTEST_GUILESS_MAIN(TestReliabilityHostileInput)
#include "tst_reliability_hostile_input.moc"
