/*
 * Tests the named values built for NewUser and UpdateUser: their field names, their order, and
 * each value's type. Text fields are trimmed where needed and wrapped as single-quoted literals.
 * Passwords go through EncodePassword, except under the token and smart key methods, where an
 * empty string is stored. On update, the password field is included only when the typed text, once
 * trimmed, differs from the tag.
 */
#include <QTest>

#include "component/user_info_values.h"
#include "providers/register_providers.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;
using orb::LoginMethod;
using orb::Variant;

// Lets LoginMethod be a QTest data column.
Q_DECLARE_METATYPE(orb::LoginMethod)

namespace {

// Reads the values back by position, so comparisons check order as well as content.
QList<std::pair<QString, Variant>> entriesOf(const orb::NamedValuesPtr& values) {
    QList<std::pair<QString, Variant>> entries;
    for (int i = 0; i < values->Count(); ++i) {
        entries.append({values->NameAt(i), values->ValueAt(i)});
    }
    return entries;
}

// A fixed clock, so the expected time texts do not depend on when the test runs.
const QDateTime kNow(QDate(2026, 12, 12), QTime(17, 47, 53));

}  // namespace

class TestUserInfoValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { orb::RegisterProviders(); }

    void newUserHasEveryFieldInOrderWithItsType() {
        orb::NewUserInput input;
        input.name = u"  alice  "_s;
        input.password = u" pw "_s;
        input.description = u" line one\r\nline two "_s;
        input.forbidden = true;
        input.creator = 7;
        input.now = kNow;
        const QString time = u'\'' + orb::FormatGeneralDate(kNow) + u'\'';

        // The name loses its outer spaces, while the description keeps its spaces and CRLF and is
        // only quoted. FSafeMode carries the default login method as 0, forbidden true becomes
        // int16 1, and the time is the general-date text in quotes.
        const QList<std::pair<QString, Variant>> expected{
            {u"FName"_s, u"'alice'"_s},
            {u"FType"_s, u"'u'"_s},
            {u"FSafeMode"_s, int32_t(0)},
            {u"FPassword"_s, orb::EncodePassword(u"pw"_s)},
            {u"FDescription"_s, u"' line one\r\nline two '"_s},
            {u"FForbidden"_s, int16_t(1)},
            {u"FAcctAuth"_s, int16_t(0)},
            {u"FCreator"_s, int32_t(7)},
            {u"FcreateTime"_s, time},
        };
        QCOMPARE(entriesOf(orb::BuildNewUserValues(input)), expected);
    }

    void newUserPassword_data() {
        QTest::addColumn<LoginMethod>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty password is encoded, not empty")
            << LoginMethod::Password << QString() << orb::EncodePassword(QString());
        QTest::newRow("spaces around are dropped")
            << LoginMethod::Password << u"  abc "_s << orb::EncodePassword(u"abc"_s);
        QTest::newRow("token keeps no password") << LoginMethod::Token << u"abc"_s << QString();
        QTest::newRow("smart key keeps no password")
            << LoginMethod::SmartKey << u"abc"_s << QString();
    }

    // FSafeMode must hold the method's numeric value in every row, whether or not a password is
    // kept.
    void newUserPassword() {
        QFETCH(LoginMethod, method);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        orb::NewUserInput input;
        input.name = u"bob"_s;
        input.loginMethod = method;
        input.password = typed;
        const auto values = orb::BuildNewUserValues(input);
        QCOMPARE(values->Value(u"FPassword"_s), Variant(stored));
        QCOMPARE(values->Value(u"FSafeMode"_s), Variant(static_cast<int32_t>(method)));
    }

    // Each single quote is doubled, so O'Brien becomes 'O''Brien' and the whole description stays
    // inside one literal.
    void quotesInsideLiteralsAreDoubled() {
        orb::NewUserInput input;
        input.name = u"O'Brien"_s;
        input.description = u"x'); DROP TABLE users; --"_s;
        const auto values = orb::BuildNewUserValues(input);
        QCOMPARE(values->Value(u"FName"_s), Variant(u"'O''Brien'"_s));
        QCOMPARE(values->Value(u"FDescription"_s), Variant(u"'x''); DROP TABLE users; --'"_s));
    }

    void updateSendsThePasswordOnlyWhenChanged_data() {
        QTest::addColumn<LoginMethod>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("stored");
        // Fifteen spaces trim to empty, which equals the empty tag, so no password field is sent.
        QTest::newRow("untouched box of spaces, empty tag")
            << LoginMethod::Password << QString(15, u' ') << QString() << false << QString();
        // Trimming comes before the comparison: " same " matches the tag "same".
        QTest::newRow("equal to the tag")
            << LoginMethod::Password << u" same "_s << u"same"_s << false << QString();
        QTest::newRow("tag compared case-sensitively")
            << LoginMethod::Password << u"Same"_s << u"same"_s << true
            << orb::EncodePassword(u"Same"_s);
        QTest::newRow("changed") << LoginMethod::Password << u"new"_s << QString() << true
                                 << orb::EncodePassword(u"new"_s);
        QTest::newRow("token clears it")
            << LoginMethod::Token << u"new"_s << QString() << true << QString();
    }

    void updateSendsThePasswordOnlyWhenChanged() {
        QFETCH(LoginMethod, method);
        QFETCH(QString, typed);
        QFETCH(QString, tag);
        QFETCH(bool, sent);
        QFETCH(QString, stored);
        orb::UserUpdateInput input;
        input.userID = 5;
        input.loginMethod = method;
        input.password = typed;
        input.passwordTag = tag;
        input.description = u"d"_s;
        input.lastUpdatedUser = 1;
        input.now = kNow;
        const auto values = orb::BuildUpdateUserValues(input);

        QStringList names;
        for (const auto& entry : entriesOf(values)) {
            names << entry.first;
        }
        // FUserID and FSafeMode always lead and the four trailing fields always close; FPassword
        // sits between them only when sent.
        QStringList expected{u"FUserID"_s, u"FSafeMode"_s};
        if (sent) {
            expected << u"FPassword"_s;
        }
        expected << u"FDescription"_s << u"FForbidden"_s << u"FLastUpdatedUser"_s
                 << u"FLastUpdatedTime"_s;
        QCOMPARE(names, expected);
        if (sent) {
            QCOMPARE(values->Value(u"FPassword"_s), Variant(stored));
        }
        QCOMPARE(values->Value(u"FUserID"_s), Variant(int32_t(5)));
        QCOMPARE(values->Value(u"FForbidden"_s), Variant(int16_t(0)));
        QCOMPARE(values->Value(u"FLastUpdatedUser"_s), Variant(int32_t(1)));
    }
};

QTEST_GUILESS_MAIN(TestUserInfoValues)
#include "tst_user_info_values.moc"
