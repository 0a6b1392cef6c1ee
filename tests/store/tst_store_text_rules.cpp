#include <libpq-fe.h>

#include <QMap>
#include <QTest>

#include "store/open_connection.h"
#include "store/quoted_literal.h"
#include "store/shown_location.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;

class TestStoreTextRules : public QObject {
    Q_OBJECT

private slots:
    void unwrapsWellFormedLiterals_data();
    void unwrapsWellFormedLiterals();
    void refusesMalformedLiterals_data();
    void refusesMalformedLiterals();
    void namesCompareAsUnicodeFoldsThem_data();
    void namesCompareAsUnicodeFoldsThem();
    void lookAlikeNamesShareASkeleton_data();
    void lookAlikeNamesShareASkeleton();
    void namesThatHideWhatTheyAreAreRefused_data();
    void namesThatHideWhatTheyAreAreRefused();
    void namesAreStoredComposed();
    void controlCharactersAreFound_data();
    void controlCharactersAreFound();
    void locationsNameTheirEngine_data();
    void locationsNameTheirEngine();
    void locationsAreShownWithoutPasswords_data();
    void locationsAreShownWithoutPasswords();
};

void TestStoreTextRules::unwrapsWellFormedLiterals_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << u"'alice'"_s << u"alice"_s;
    QTest::newRow("empty") << u"''"_s << u""_s;
    QTest::newRow("doubled quote inside") << u"'O''Brien'"_s << u"O'Brien"_s;
    QTest::newRow("only a quote") << u"''''"_s << u"'"_s;
    QTest::newRow("quotes at both ends") << u"'''x'''"_s << u"'x'"_s;
    QTest::newRow("spaces kept") << u"'  a b  '"_s << u"  a b  "_s;
    QTest::newRow("line breaks kept") << u"'line 1\r\nline 2'"_s << u"line 1\r\nline 2"_s;
    QTest::newRow("Chinese") << u"'系统管理员'"_s << u"系统管理员"_s;
    QTest::newRow("SQL inside") << u"'x''); DROP TABLE users; --'"_s
                                << u"x'); DROP TABLE users; --"_s;
    QTest::newRow("double quote and backslash") << u"'a\"b\\c'"_s << u"a\"b\\c"_s;
}

void TestStoreTextRules::unwrapsWellFormedLiterals() {
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QCOMPARE(orb::store::UnquoteLiteral(literal), std::optional<QString>(text));
}

void TestStoreTextRules::refusesMalformedLiterals_data() {
    QTest::addColumn<QString>("literal");

    QTest::newRow("no quotes") << u"alice"_s;
    QTest::newRow("empty text") << u""_s;
    QTest::newRow("a lone quote") << u"'"_s;
    QTest::newRow("no closing quote") << u"'alice"_s;
    QTest::newRow("no opening quote") << u"alice'"_s;
    QTest::newRow("single quote inside") << u"'O'Brien'"_s;
    QTest::newRow("three quotes") << u"'''"_s;
    QTest::newRow("space before") << u" 'alice'"_s;
    QTest::newRow("space after") << u"'alice' "_s;
    QTest::newRow("double quotes") << u"\"alice\""_s;
    QTest::newRow("long text without end") << u"'"_s + QString(100000, u'a');
}

void TestStoreTextRules::refusesMalformedLiterals() {
    QFETCH(QString, literal);
    QCOMPARE(orb::store::UnquoteLiteral(literal), std::nullopt);
}

void TestStoreTextRules::namesCompareAsUnicodeFoldsThem_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("case") << u"Alice"_s << u"aLICE"_s << true;
    QTest::newRow("surrounding spaces") << u" alice  "_s << u"alice"_s << true;
    QTest::newRow("case and spaces") << u"Alice"_s << u" alice "_s << true;
    QTest::newRow("inner space counts") << u"al ice"_s << u"alice"_s << false;
    QTest::newRow("white space of any script around") << u"\u3000alice\t"_s << u"alice"_s << true;
    QTest::newRow("accented letters fold their case") << u"Émile"_s << u"émile"_s << true;
    QTest::newRow("precomposed and decomposed") << u"caf\u00E9"_s << u"cafe\u0301"_s << true;
    QTest::newRow("full-width letters") << u"Ａdmin"_s << u"admin"_s << true;
    QTest::newRow("Cyrillic case") << u"ДИМА"_s << u"дима"_s << true;
    QTest::newRow("full case folding") << u"STRASSE"_s << u"straße"_s << true;
    QTest::newRow("Cyrillic a is another letter") << u"\u0430dmin"_s << u"admin"_s << false;
    QTest::newRow("underscore and digits") << u"A_1"_s << u"a_1"_s << true;
}

void TestStoreTextRules::namesCompareAsUnicodeFoldsThem() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(orb::store::NameKey(first) == orb::store::NameKey(second), same);
}

void TestStoreTextRules::lookAlikeNamesShareASkeleton_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("alike");
    QTest::newRow("Cyrillic a") << u"\u0430dmin"_s << u"admin"_s << true;
    QTest::newRow("Greek omicron") << u"b\u03BFb"_s << u"bob"_s << true;
    QTest::newRow("digit one and letter l") << u"a1ice"_s << u"alice"_s << true;
    QTest::newRow("same key") << u"ADMIN"_s << u"admin"_s << true;
    QTest::newRow("different names") << u"alice"_s << u"alina"_s << false;
    QTest::newRow("Chinese") << u"张三"_s << u"张四"_s << false;
}

void TestStoreTextRules::lookAlikeNamesShareASkeleton() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, alike);
    QCOMPARE(orb::store::NameSkeleton(first) == orb::store::NameSkeleton(second), alike);
}

void TestStoreTextRules::namesThatHideWhatTheyAreAreRefused_data() {
    using orb::store::NameProblem;
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("problem");
    QTest::newRow("letters") << u"alice"_s << int(NameProblem::None);
    QTest::newRow("Chinese") << u"张三"_s << int(NameProblem::None);
    QTest::newRow("inner space") << u"al ice"_s << int(NameProblem::None);
    QTest::newRow("spaces only") << u"   "_s << int(NameProblem::Empty);
    QTest::newRow("ideographic space only") << u"\u3000"_s << int(NameProblem::Empty);
    QTest::newRow("no-break spaces only") << u"\u00A0\u2003"_s << int(NameProblem::Empty);
    QTest::newRow("tab") << u"a\tb"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("zero-width space") << u"ad\u200Bmin"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("zero-width joiner") << u"a\u200Db"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("right-to-left override")
        << u"\u202Enimda"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("isolate") << u"\u2066x\u2069"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("byte order mark") << u"\uFEFFbob"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("unassigned") << u"x\u0378"_s << int(NameProblem::InvalidCharacter);
    QTest::newRow("lone surrogate") << u"x"_s + QChar(0xD800) << int(NameProblem::InvalidCharacter);
    QTest::newRow("beyond the first plane") << u"\U00020000"_s << int(NameProblem::None);
}

void TestStoreTextRules::namesThatHideWhatTheyAreAreRefused() {
    QFETCH(QString, name);
    QFETCH(int, problem);
    QCOMPARE(int(orb::store::CheckName(name)), problem);
}

void TestStoreTextRules::namesAreStoredComposed() {
    QCOMPARE(orb::store::StoredName(u"cafe\u0301"_s), u"caf\u00E9"_s);
    QCOMPARE(orb::store::StoredName(u"\uFF41"_s), u"\uFF41"_s);  // NFC keeps full width
}

void TestStoreTextRules::controlCharactersAreFound_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    QTest::newRow("letters") << u"alice"_s << false;
    QTest::newRow("spaces and quotes") << u" O'Brien "_s << false;
    QTest::newRow("Chinese") << u"张三"_s << false;
    QTest::newRow("tab") << u"al\tice"_s << true;
    QTest::newRow("line break") << u"alice\n"_s << true;
    QTest::newRow("delete") << u"a\x7f"_s << true;
    QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << true;
}

void TestStoreTextRules::controlCharactersAreFound() {
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(orb::store::HasControlCharacter(name), found);
}

void TestStoreTextRules::locationsNameTheirEngine_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("postgres");

    QTest::newRow("file path") << u"/home/ann/users.sqlite"_s << false;
    QTest::newRow("SQLite URI") << u"file:users.sqlite?mode=ro"_s << false;
    QTest::newRow("PostgreSQL URI") << u"postgresql://orb@db.example/users"_s << true;
    QTest::newRow("short PostgreSQL URI") << u"postgres://orb@db.example/users"_s << true;
    QTest::newRow("socket folder as host") << u"postgresql://orb@/users?host=/run/pg"_s << true;
    QTest::newRow("relative path that looks like one") << u"postgresql:/users"_s << false;
}

void TestStoreTextRules::locationsNameTheirEngine() {
    QFETCH(QString, location);
    QFETCH(bool, postgres);
    QCOMPARE(orb::store::EngineOf(location) == orb::store::Engine::Postgres, postgres);
}

void TestStoreTextRules::locationsAreShownWithoutPasswords_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no password") << u"postgresql://orb@db/users?sslmode=require"_s
                                 << u"postgresql://orb@db/users?sslmode=require"_s;
    QTest::newRow("password with the user")
        << u"postgresql://orb:s3cr%40t@db:5432/users"_s << u"postgresql://orb@db:5432/users"_s;
    QTest::newRow("password as the only parameter")
        << u"postgresql://orb@db/users?password=s3cret"_s << u"postgresql://orb@db/users"_s;
    QTest::newRow("password among parameters")
        << u"postgresql://orb@db/users?sslmode=require&password=s3cret&connect_timeout=5"_s
        << u"postgresql://orb@db/users?connect_timeout=5&sslmode=require"_s;
    QTest::newRow("both") << u"postgres://orb:a@db/users?password=b"_s
                          << u"postgresql://orb@db/users"_s;
    QTest::newRow("keyword percent-encoded")
        << u"postgresql://orb@db/users?pass%77ord=s3cret"_s << u"postgresql://orb@db/users"_s;
    QTest::newRow("key's passphrase")
        << u"postgresql://orb@db/users?sslpassword=s3cret"_s << u"postgresql://orb@db/users"_s;
    QTest::newRow("socket folder") << u"postgresql://orb:s3cret@/users?host=/run/orb&port=6432"_s
                                   << u"postgresql://orb@/users?host=%2Frun%2Forb&port=6432"_s;
    QTest::newRow("two hosts") << u"postgresql://orb:s3cret@db1:5432,db2:5433/users"_s
                               << u"postgresql://orb@/users?host=db1%2Cdb2&port=5432%2C5433"_s;
    QTest::newRow("not readable by libpq")
        << u"postgresql://orb:s3cret@db/users?nosuch=1&password=s3cret"_s
        << u"postgresql://db/users (…)"_s;
    QTest::newRow("file path with a colon and an at sign")
        << u"/data/a:b@c/users.sqlite"_s << u"/data/a:b@c/users.sqlite"_s;
}

// What libpq reads from a location, less its secrets.
static QMap<QByteArray, QByteArray> readByLibpq(const QString& location) {
    QMap<QByteArray, QByteArray> read;
    PQconninfoOption* options = PQconninfoParse(location.toUtf8().constData(), nullptr);
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (option->val && option->val[0] != '\0' && option->dispchar[0] != '*') {
            read.insert(option->keyword, option->val);
        }
    }
    PQconninfoFree(options);
    return read;
}

void TestStoreTextRules::locationsAreShownWithoutPasswords() {
    QFETCH(QString, location);
    QFETCH(QString, shown);
    QCOMPARE(orb::store::LocationWithoutPassword(location), shown);
    QVERIFY(!shown.contains(u"s3cr"_s));
    // What is shown still names the same server, database and settings.
    if (orb::store::EngineOf(location) == orb::store::Engine::Postgres &&
        !shown.endsWith(u"(…)"_s)) {
        QCOMPARE(readByLibpq(shown), readByLibpq(location));
    }
}

QTEST_GUILESS_MAIN(TestStoreTextRules)
#include "tst_store_text_rules.moc"
