/*
 * Tests the orb-usermgr host end to end by starting it as a separate process and checking its exit
 * status, standard output and standard error. Before every test function and data row, init()
 * gives the fixture a new store file in one temporary folder, and the host makes that store on
 * first use with the built-in administrator as user 1. initTestCase registers the component once
 * in that folder, and ORB_SETTINGS_DIR points every run at it. run and runShell build the
 * environment and arguments, usersJson and userNamed read state back through the host's own JSON
 * listing, and grant writes grant rows straight into the store. The exit codes checked are 0 for
 * success, 1 for a refused or failed operation with exactly one "orb-usermgr: " line, and 2 for
 * usage errors.
 */
#include <unistd.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Run = orb::test::HostRun;

}  // namespace

// Qt Test runs the private slots in the order they are declared. initTestCase runs once before
// them, and init runs before each slot and each data row, so no test sees another test's users.
class TestHostCli : public QObject {
    Q_OBJECT

private:
    // Holds the shared registry, every numbered store and the screenshot file. It is removed with
    // the fixture.
    QTemporaryDir m_folder;
    // Only ever grows, so store1.sqlite, store2.sqlite and so on are never reused within a run.
    int m_stores = 0;
    // Passed as --store on every run() and runShell() call. anUnusableStoreIsOneClearLine replaces
    // it, but only until the next init().
    QString m_store;

    // Runs orb-usermgr on this test's store with the arguments and standard input.
    Run run(const QStringList& arguments, const QByteArray& input = {},
            const QStringList& environment = {}) {
        // Starts from the test's own environment so PATH and the like still reach the host, then
        // overrides only what the tests depend on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_folder.path());  // no settings of the machine's
        // With ORB_LANG gone, output is in the default language, which is what the Chinese
        // administrator description checks expect. Tests set it again through the environment
        // list.
        env.remove(u"ORB_LANG"_s);
        // Applied after the defaults, so an entry such as "ORB_SETTINGS_DIR=..." replaces the
        // fixture's folder for that run. A bare name such as "DISPLAY" yields no second part, so
        // value(1) is null and the variable is removed.
        for (const QString& setting : environment) {
            const auto parts = setting.split(u'=');  // a name alone removes the variable
            parts.value(1).isNull() ? env.remove(parts[0]) : env.insert(parts[0], parts[1]);
        }
        // The store option comes before the test's arguments, so every command, global options
        // included, works on this test's store.
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, m_store} + arguments, input, env);
    }

    // Runs orb-usermgr through the shell, for arguments no QString can carry (raw bytes).
    Run runShell(const QString& argumentsInShell, const QByteArray& input = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_folder.path());
        env.remove(u"ORB_LANG"_s);
        // The program path and the store travel as sh's $0 and $1, not inside the script text, so
        // the shell does not reinterpret their characters. Only argumentsInShell is parsed as
        // shell code. exec replaces the shell, so the status seen is the host's own.
        return orb::test::RunHost(u"/bin/sh"_s,
                                  {u"-c"_s, u"exec \"$0\" --store \"$1\" "_s + argumentsInShell,
                                   QStringLiteral(ORB_USERMGR_PATH), m_store},
                                  input, env);
    }

    // If the listing fails or is not JSON, fromJson gives a null document and array() is empty, so
    // callers see no users rather than an error.
    QJsonArray usersJson() {
        const Run listed = run({u"users"_s, u"--json"_s});
        return QJsonDocument::fromJson(listed.out.toUtf8()).array();
    }

    // Compares FName exactly and case-sensitively, unlike the host's own name lookup. An empty
    // object means no such user, and tests use isEmpty() on it to prove a user is absent.
    QJsonObject userNamed(const QString& name) {
        for (const QJsonValue user : usersJson()) {
            if (user[u"FName"_s].toString() == name) {
                return user.toObject();
            }
        }
        return {};
    }

    // A grant on object 1 written into the SQLite store, as the permission dialog saves it.
    void grant(int32_t userID, int32_t mask) {
        // Always writes object 1 on account set 0 with FAcctAuth 0; only the user and mask vary.
        // Both are integers placed by arg(), so the SQL needs no quoting. This relies on the
        // sqlite3 program being on PATH.
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s,
                     {m_store,
                      u"INSERT INTO grants (FUserID, FObjectID, FAcctID, FAccessMask, "
                      u"FAcctAuth) VALUES (%1, 1, 0, %2, 0)"_s.arg(userID)
                          .arg(mask)});
        QVERIFY(sqlite.waitForFinished(10000));
        QCOMPARE(sqlite.exitCode(), 0);
    }

    // The common shape of a refusal: status 1, stderr exactly one newline-terminated line, and the
    // program's prefix.
    static void expectOneErrorLine(const Run& result) {
        QCOMPARE(result.status, 1);
        QCOMPARE(result.err.count(u'\n'), 1);
        QVERIFY(result.err.startsWith(u"orb-usermgr: "_s));
    }

private slots:
    // As an installer does: the component is registered in this test's own registry.
    void initTestCase() {
        // Registration is written under m_folder, which every later run() uses through
        // ORB_SETTINGS_DIR.
        const Run registered = run({u"register"_s});
        QCOMPARE(registered.status, 0);
        // Success prints exactly one line.
        QCOMPARE(registered.out.count(u'\n'), 1);
    }

    // The pre-increment makes the first file store1.sqlite.
    void init() { m_store = m_folder.filePath(u"store%1.sqlite"_s.arg(++m_stores)); }

    void withoutRegistrationTheHostSaysHowToRegister() {
        // An empty settings folder with no registry, so the host finds no registered component.
        QTemporaryDir elsewhere;
        const Run refused = run({u"users"_s}, {}, {u"ORB_SETTINGS_DIR="_s + elsewhere.path()});
        expectOneErrorLine(refused);
        QVERIFY2(refused.err.contains(u"orb-usermgr register"_s), qPrintable(refused.err));
        // Encoding a password needs no component.
        QCOMPARE(
            run({u"encode-password"_s}, "x", {u"ORB_SETTINGS_DIR="_s + elsewhere.path()}).status,
            0);
    }

    // The registration decides what code the host loads: like ssh with a loose configuration,
    // the host refuses one that others may change or that names a library by a bare name.
    void aRegistrationThatCannotBeTrustedIsRefused_data() {
        // Selects one of the four tamperings in the switch below, by row.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("says");
        QTest::newRow("registry others may write") << 0 << u"can be changed by other users"_s;
        QTest::newRow("folder others may write") << 1 << u"can be changed by other users"_s;
        QTest::newRow("relative library path") << 2 << u"not absolute"_s;
        QTest::newRow("registry of another user") << 3 << u"belongs to another user"_s;
    }
    void aRegistrationThatCannotBeTrustedIsRefused() {
        QFETCH(int, change);
        QFETCH(QString, says);
        QTemporaryDir settings;
        const QStringList here{u"ORB_SETTINGS_DIR="_s + settings.path()};
        // A private settings folder, so tampering with it leaves m_folder's registration intact
        // for the other tests.
        QCOMPARE(run({u"register"_s}, {}, here).status, 0);
        const QString registry = settings.filePath(u"registry.conf"_s);
        // Proves the fresh registration works before it is changed, so the later refusal can only
        // come from the change.
        QCOMPARE(run({u"users"_s}, {}, here).status, 0);
        switch (change) {
            case 0:
                // Adds group and other write permission to registry.conf itself.
                QVERIFY(QFile::setPermissions(registry, QFile::permissions(registry) |
                                                            QFile::WriteGroup | QFile::WriteOther));
                break;
            case 1:
                // Lets other users enter and write the folder that holds the registry, which
                // leaves the file's own permissions untouched.
                QVERIFY(QFile::setPermissions(settings.path(), QFile::permissions(settings.path()) |
                                                                   QFile::WriteOther |
                                                                   QFile::ExeOther));
                break;
            case 2: {
                QFile file(registry);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QString text = QString::fromUtf8(file.readAll());
                file.close();
                // Turns an absolute library path into a bare name. For example,
                // "=/usr/lib/x/libORBUserMgr.so" becomes "=libORBUserMgr.so". [^\n]* keeps the
                // match within one line.
                text.replace(QRegularExpression(u"=/[^\n]*/libORBUserMgr"_s), u"=libORBUserMgr"_s);
                // Reopened with Truncate so the file holds only the rewritten text. It is closed
                // when the block ends.
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(text.toUtf8());
                break;
            }
            case 3:
                // Only root may change a file's owner, so without root this row is skipped rather
                // than failed.
                if (::geteuid() != 0) {
                    QSKIP("giving a file to another user needs root");
                }
                QCOMPARE(::chown(QFile::encodeName(registry).constData(), 65534, 65534), 0);
                break;
        }
        const Run refused = run({u"users"_s}, {}, here);
        expectOneErrorLine(refused);
        QVERIFY2(refused.err.contains(says), qPrintable(refused.err));
        // Each refusal is reported as a failure to create the object, with the reason after the
        // prefix.
        QVERIFY2(refused.err.startsWith(u"orb-usermgr: Cannot create object: "_s),
                 qPrintable(refused.err));
    }

    void registeringWhereNothingCanBeWrittenSaysWhy() {
        // The folder cannot be created under /proc, so registration fails.
        const Run refused = run({u"register"_s}, {}, {u"ORB_SETTINGS_DIR=/proc/orb-nowhere"_s});
        expectOneErrorLine(refused);
        QVERIFY2(refused.err.contains(u"/proc/orb-nowhere cannot be made"_s),
                 qPrintable(refused.err));
        // The message explains the failure in words, with no hexadecimal error code.
        QVERIFY2(!refused.err.contains(u"0x"_s), qPrintable(refused.err));
    }

    // The default store is made in a folder only its owner may enter, and is the owner's alone.
    void theDefaultStoreIsPrivate() {
        // Uses its own QProcess rather than run(), because run() always passes --store and this
        // test needs the default store location.
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORB_SETTINGS_DIR"_s, m_folder.path());
        // Neither data nor data/share exists yet, so the host must create the whole chain and give
        // each new folder owner-only access.
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data/share"_s));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORB_USERMGR_PATH), {u"users"_s});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QFile::Permissions ownerOnlyFolder =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        for (const QString& folder : {u"data"_s, u"data/share"_s, u"data/share/orb-usermgr"_s}) {
            // The User flags depend on who runs the test, so they are masked out. What remains
            // must be exactly rwx for the owner, nothing for group or others.
            QCOMPARE(QFile::permissions(home.filePath(folder)) &
                         ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     ownerOnlyFolder);
        }
        // The store file itself gets read and write for the owner only.
        QCOMPARE(QFile::permissions(home.filePath(u"data/share/orb-usermgr/users.sqlite"_s)) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    void aNewStoreListsTheBuiltInAdministrator() {
        const Run table = run({u"users"_s});
        QCOMPARE(table.status, 0);
        // The table starts with this header, column widths included.
        QVERIFY(table.out.startsWith(u"id  name   type  description"_s));
        QVERIFY(table.out.contains(u"admin"_s));
        const QJsonObject admin = userNamed(u"admin"_s);
        QCOMPARE(admin[u"FUserID"_s].toInt(), 1);
        QCOMPARE(admin[u"FType"_s].toString(), u"s"_s);
        // Simplified Chinese, because run() removes ORB_LANG.
        QCOMPARE(admin[u"FDescription"_s].toString(), u"系统管理员"_s);
        // The JSON listing never includes the stored password field.
        QVERIFY(!admin.contains(u"FPassword"_s));
    }

    void theLanguageOptionTranslatesTheAdministratorsDescription() {
        // --lang en switches the description to English, and ORB_LANG=cht switches it to
        // traditional characters.
        QCOMPARE(run({u"--lang"_s, u"en"_s, u"users"_s}).out.contains(u"System Administrator"_s),
                 true);
        const Run traditional = run({u"users"_s}, {}, {u"ORB_LANG=cht"_s});
        QVERIFY(traditional.out.contains(u"系統管理員"_s));
    }

    void addedUsersKeepTheirPasswordAndTextExactly() {
        // Quotes, a semicolon, a comment marker and Chinese text must all come back unchanged from
        // the store.
        const QString description = u"x'); DROP TABLE users; -- 财务 O'Neil"_s;
        const Run added =
            run({u"add-user"_s, u"alice"_s, u"--description"_s, description, u"--password-stdin"_s},
                "s3cret\n");
        QCOMPARE(added.status, 0);
        // The admin holds id 1, so the first added user gets id 2.
        QVERIFY(added.out.startsWith(u"added user 2 'alice'"_s));
        const QJsonObject alice = userNamed(u"alice"_s);
        QCOMPARE(alice[u"FDescription"_s].toString(), description);
        QCOMPARE(alice[u"FType"_s].toString(), u"u"_s);
        // Without --user the operator is user 1, so the administrator is recorded as creator.
        QCOMPARE(alice[u"FCreator"_s].toInt(), 1);
        QCOMPARE(usersJson().size(), 2);

        // A trailing newline on standard input is not part of the password, so "s3cret" with or
        // without it matches.
        QCOMPARE(run({u"verify-password"_s, u"alice"_s}, "s3cret\n").status, 0);
        QCOMPARE(run({u"verify-password"_s, u"alice"_s}, "s3cret").status, 0);
        // Case matters in passwords, and an unknown user exits 1 like a wrong password.
        QCOMPARE(run({u"verify-password"_s, u"alice"_s}, "S3cret\n").status, 1);
        QCOMPARE(run({u"verify-password"_s, u"nobody"_s}, "s3cret\n").status, 1);
    }

    // Passwords are checked as the window saves them, and a "no" says why.
    void passwordsAreCheckedAsTheyAreSaved() {
        // A new store's administrator has no password until one is set.
        const Run unset = run({u"verify-password"_s, u"admin"_s}, "\n");
        expectOneErrorLine(unset);
        QVERIFY2(unset.err.contains(u"no password set"_s), qPrintable(unset.err));
        // The password is given with surrounding spaces. Verifying with plain "root" below
        // succeeds, so both set and verify trim it.
        QCOMPARE(run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, " root \n").status, 0);
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, " root \n").status, 0);  // trimmed alike
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "root").status, 0);

        // An unknown name and a wrong password get the same words.
        const Run wrong = run({u"verify-password"_s, u"admin"_s}, "toor\n");
        // A wrong password for a real user and any password for an unknown name produce
        // byte-identical stderr, so the message does not reveal whether the name exists.
        const Run nobody = run({u"verify-password"_s, u"nobody"_s}, "root\n");
        expectOneErrorLine(wrong);
        QCOMPARE(nobody.status, 1);
        QCOMPARE(nobody.err, wrong.err);

        // A token login is added without any password option.
        QCOMPARE(run({u"add-user"_s, u"tok"_s, u"--login"_s, u"token"_s}).status, 0);
        const Run token = run({u"verify-password"_s, u"tok"_s}, "\n");
        expectOneErrorLine(token);
        QVERIFY2(token.err.contains(u"does not log in with a password"_s), qPrintable(token.err));

        // Bytes that are not UTF-8 are refused, not read as U+FFFD: 0xFE does not open 0xFF.
        const Run badInput = run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, "\xff");
        // The refused set changes nothing, as the next check with "root" shows.
        expectOneErrorLine(badInput);
        QVERIFY2(badInput.err.contains(u"not valid UTF-8"_s), qPrintable(badInput.err));
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "root").status, 0);
        // Invalid UTF-8 on standard input for verify-password is a usage error (2), not a wrong
        // password (1).
        QCOMPARE(run({u"verify-password"_s, u"admin"_s}, "\xfe").status, 2);
        // printf '\377' writes the single byte 0xFF. Counting argv from 0 gives program, --store,
        // path, add-user, name, so the name is argument 4.
        const Run badArgument = runShell(u"add-user \"$(printf 'x\\377')\" --empty-password"_s);
        QCOMPARE(badArgument.status, 2);
        QVERIFY2(badArgument.err.contains(u"argument 4 is not valid UTF-8"_s),
                 qPrintable(badArgument.err));

        // Too long for the stored form: the limit is stated.
        const QByteArray tooLong(orb::LongestEncodablePassword() + 1, 'p');
        // One byte over orb::LongestEncodablePassword() is refused.
        const Run longPassword = run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, tooLong);
        expectOneErrorLine(longPassword);
        // The message states the limit as a number.
        QVERIFY2(longPassword.err.contains(QString::number(orb::LongestEncodablePassword())),
                 qPrintable(longPassword.err));
        // chopped(1) gives exactly the limit, which is accepted, so the boundary is pinned on both
        // sides.
        QCOMPARE(run({u"set-user"_s, u"admin"_s, u"--password-stdin"_s}, tooLong.chopped(1)).status,
                 0);
    }

    // A stored text cannot rewrite the terminal that lists it; JSON keeps it exactly.
    void theUsersTableShowsControlCharactersEscaped() {
        // Escape sequences that clear the screen and set the window title, the bell, and U+202E,
        // which reverses the display direction of the text after it.
        const QString description = u"\x1b[2J\x1b]0;owned\x07\u202Eevil"_s;
        QCOMPARE(run({u"add-user"_s, u"mal"_s, u"--login"_s, u"token"_s, u"--description"_s,
                      description})
                     .status,
                 0);
        const Run table = run({u"users"_s});
        QCOMPARE(table.status, 0);
        // None of these characters reaches the table output raw.
        QVERIFY(!table.out.contains(QChar(0x1b)) && !table.out.contains(QChar(0x07)) &&
                !table.out.contains(QChar(0x202E)));
        QVERIFY2(table.out.contains(u"\\x1b[2J\\x1b]0;owned\\x07\\u{202e}evil"_s),
                 qPrintable(table.out));
        QCOMPARE(userNamed(u"mal"_s)[u"FDescription"_s].toString(), description);
    }

    // Each row runs on a fresh store holding only the administrator, which the final size check in
    // addRefusals relies on.
    void addRefusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("space in the name") << QStringList{u"add-user"_s, u"a b"_s} << u"not ' '"_s;
        QTest::newRow("quote in the name")
            << QStringList{u"add-user"_s, u"O'Brien"_s} << u"not '''"_s;
        QTest::newRow("only spaces") << QStringList{u"add-user"_s, u"   "_s} << u"empty"_s;
        // 31 ASCII letters are 31 bytes, one over the 30-byte limit, while 30 letters fit in
        // fifteenChineseCharactersFit.
        QTest::newRow("31 letters")
            << QStringList{u"add-user"_s, QString(31, u'a')} << u"30 bytes"_s;
        // 16 fails and 15 fits, so the limit counts each 张 as 2 bytes (32 against 30). In UTF-8,
        // at 3 bytes each, even 15 would be 45.
        QTest::newRow("16 Chinese characters")
            << QStringList{u"add-user"_s, QString(16, u'张')} << u"30 bytes"_s;
        // Names are compared without regard to case, so ADMIN collides with admin. The message
        // names the name as given.
        QTest::newRow("name in use, other case")
            << QStringList{u"add-user"_s, u"ADMIN"_s, u"--empty-password"_s}
            << u"user 'ADMIN': This user name is already in use."_s;
        // Password login is the default, so it needs either a password or --empty-password.
        QTest::newRow("password login without a password")
            << QStringList{u"add-user"_s, u"pat"_s} << u"--password-stdin"_s;
        QTest::newRow("a password and the empty password")
            << QStringList{u"add-user"_s, u"pat"_s, u"--password-stdin"_s, u"--empty-password"_s}
            << u"not both"_s;
        // 101 characters, one over the 100-character limit.
        QTest::newRow("description over 100 characters")
            << QStringList{u"add-user"_s, u"bob"_s, u"--description"_s, QString(101, u'd')}
            << u"100 characters"_s;
        QTest::newRow("disabling the built-in administrator")
            << QStringList{u"set-user"_s, u"admin"_s, u"--disabled"_s}
            << u"user 'admin': The built-in system administrator cannot be disabled."_s;
        QTest::newRow("deleting the built-in administrator")
            << QStringList{u"delete-user"_s, u"--id"_s, u"1"_s} << u"cannot be deleted"_s;
        QTest::newRow("unknown user") << QStringList{u"set-user"_s, u"nobody"_s} << u"no user"_s;
        // Object 999 is not in the store's object list.
        QTest::newRow("unknown object")
            << QStringList{u"grants"_s, u"admin"_s, u"--object"_s, u"999"_s}
            << u"no permission object"_s;
    }

    void addRefusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const Run refused = run(arguments);
        expectOneErrorLine(refused);
        QVERIFY2(refused.err.contains(says), qPrintable(refused.err));
        // Still only the administrator, so a refusal leaves no partial user behind.
        QCOMPARE(usersJson().size(), 1);  // nothing was added
    }

    void fifteenChineseCharactersFit() {
        // 15 × 2 = 30 bytes and 30 ASCII letters both land exactly on the limit.
        QCOMPARE(run({u"add-user"_s, QString(15, u'张'), u"--empty-password"_s}).status, 0);
        QCOMPARE(run({u"add-user"_s, QString(30, u'a'), u"--empty-password"_s}).status, 0);
    }

    void setUserChangesOnlyWhatItIsGiven() {
        // bob becomes user 2. The status is not checked here, since the following checks read the
        // result back.
        run({u"add-user"_s, u"bob"_s, u"--description"_s, u"cashier"_s, u"--password-stdin"_s},
            "pw\n");
        const Run changed = run({u"set-user"_s, u"bob"_s, u"--disabled"_s});
        QCOMPARE(changed.status, 0);
        QJsonObject bob = userNamed(u"bob"_s);
        QCOMPARE(bob[u"FForbidden"_s].toInt(), 1);
        QCOMPARE(bob[u"FDescription"_s].toString(), u"cashier"_s);
        // The default operator, user 1, is recorded as the last to update.
        QCOMPARE(bob[u"FLastUpdatedUser"_s].toInt(), 1);
        // A disabled user's password lets nobody in; enabled again, it is as it was.
        const Run disabled = run({u"verify-password"_s, u"bob"_s}, "pw\n");
        expectOneErrorLine(disabled);
        QVERIFY2(disabled.err.contains(u"disabled"_s), qPrintable(disabled.err));
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--enabled"_s}).status, 0);
        QCOMPARE(run({u"verify-password"_s, u"bob"_s}, "pw\n").status, 0);
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--disabled"_s}).status, 0);

        // --id 2 is bob. --login smartkey shows up as FSafeMode 2 and drops the stored password.
        QCOMPARE(
            run({u"set-user"_s, u"--id"_s, u"2"_s, u"--enabled"_s, u"--login"_s, u"smartkey"_s})
                .status,
            0);
        bob = userNamed(u"bob"_s);
        QCOMPARE(bob[u"FForbidden"_s].toInt(), 0);
        QCOMPARE(bob[u"FSafeMode"_s].toInt(), 2);
        // A token login keeps no password.
        QCOMPARE(run({u"verify-password"_s, u"bob"_s}, "pw\n").status, 1);
        // Back to password login without a password would lock bob out: refused, unchanged.
        const Run locked = run({u"set-user"_s, u"bob"_s, u"--login"_s, u"password"_s});
        // The refusal points to --password-stdin, and FSafeMode is still 2 afterwards.
        expectOneErrorLine(locked);
        QVERIFY2(locked.err.contains(u"--password-stdin"_s), qPrintable(locked.err));
        QCOMPARE(userNamed(u"bob"_s)[u"FSafeMode"_s].toInt(), 2);
        // Switching back with a password in the same command is accepted.
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--login"_s, u"password"_s, u"--password-stdin"_s},
                     "new\n")
                     .status,
                 0);
        QCOMPARE(run({u"verify-password"_s, u"bob"_s}, "new\n").status, 0);
    }

    void deleteUserRemovesTheUserOnly() {
        // carol is user 2, so the output names id 2.
        run({u"add-user"_s, u"carol"_s, u"--login"_s, u"token"_s});
        const Run deleted = run({u"delete-user"_s, u"carol"_s});
        QCOMPARE(deleted.status, 0);
        QCOMPARE(deleted.out, u"deleted user 2 'carol'\n"_s);
        QCOMPARE(usersJson().size(), 1);
        // Deleting the same name again is a refusal, not a silent success.
        expectOneErrorLine(run({u"delete-user"_s, u"carol"_s}));
        // The administrator is kept, and nobody deletes himself.
        const Run admin = run({u"delete-user"_s, u"admin"_s});
        // The built-in administrator cannot be deleted even by the default operator, who is the
        // administrator.
        expectOneErrorLine(admin);
        QVERIFY2(admin.err.contains(u"system administrator cannot be deleted"_s),
                 qPrintable(admin.err));
        QCOMPARE(usersJson().size(), 1);
    }

    // A bare argument is always a name, also one made of digits; an id is given by --id.
    void aUserIsNamedOneWay() {
        // bob is 2, and a user literally named "2" becomes 3.
        QCOMPARE(run({u"add-user"_s, u"bob"_s, u"--login"_s, u"token"_s}).out,
                 u"added user 2 'bob'\n"_s);
        QCOMPARE(run({u"add-user"_s, u"2"_s, u"--login"_s, u"token"_s}).out,
                 u"added user 3 '2'\n"_s);
        // The bare "2" resolves by name to user 3, and bob is untouched, as the next line checks.
        QCOMPARE(run({u"delete-user"_s, u"2"_s}).out, u"deleted user 3 '2'\n"_s);
        QVERIFY(!userNamed(u"bob"_s).isEmpty());
        QCOMPARE(run({u"delete-user"_s, u"--id"_s, u"2"_s}).out, u"deleted user 2 'bob'\n"_s);
        // After the deletion, --id 2 finds no user.
        expectOneErrorLine(run({u"delete-user"_s, u"--id"_s, u"2"_s}));
        // A name is found as the store compares names: the key that keeps them unique.
        const Run upper = run({u"set-user"_s, u"ADMIN"_s, u"--description"_s, u"boss"_s});
        // Found case-insensitively, and reported with the stored spelling.
        QCOMPARE(upper.out, u"updated user 1 'admin'\n"_s);
        // Commands that take a user accept --id as well as a name.
        QCOMPARE(run({u"grants"_s, u"--id"_s, u"1"_s, u"--object"_s, u"1"_s}).status, 0);
        // Names that only look like another are refused, in English, naming that user.
        const Run lookAlike = run({u"add-user"_s, u"\u0430dmin"_s, u"--login"_s, u"token"_s});
        // U+0430 is the Cyrillic small a, so the name differs from admin only in a look-alike
        // letter.
        expectOneErrorLine(lookAlike);
        QVERIFY2(lookAlike.err.contains(u"looks too much like"_s) &&
                     lookAlike.err.contains(u"'admin'"_s),
                 qPrintable(lookAlike.err));
        // Full-width letters for "admin" count as the same name, so the store's comparison also
        // folds character width.
        const Run wide =
            run({u"add-user"_s, u"\uFF41\uFF44\uFF4D\uFF49\uFF4E"_s, u"--empty-password"_s});
        expectOneErrorLine(wide);
        QVERIFY2(wide.err.contains(u"already in use"_s), qPrintable(wide.err));
        // A name and --id together, or id 0, are usage errors with status 2.
        QCOMPARE(run({u"delete-user"_s, u"x"_s, u"--id"_s, u"1"_s}).status, 2);
        QCOMPARE(run({u"delete-user"_s, u"--id"_s, u"0"_s}).status, 2);
    }

    // --user names the operator, whose grant on object 1 decides, as in the window.
    void theOperatorsRightsDecide() {
        // Added in this order, these get ids 2 to 5: clerk 2, keeper 3, auditor 4, gone 5.
        for (const char* name : {"clerk", "keeper", "auditor", "gone"}) {
            QCOMPARE(
                run({u"add-user"_s, QString::fromLatin1(name), u"--login"_s, u"token"_s}).status,
                0);
        }
        run({u"add-user"_s, u"victim"_s, u"--login"_s, u"token"_s});  // id 6
        grant(3, 128);                                                // keeper manages users
        grant(4, 256);                                                // auditor authorizes only
        // gone, user 5, is disabled, so using it as operator must fail.
        QCOMPARE(run({u"set-user"_s, u"gone"_s, u"--disabled"_s}).status, 0);

        // One operator plus command, its expected status, and the text the error must contain.
        struct Case {
            QStringList operatorAndCommand;
            int status;
            QString says;
        };
        // Cases run in order against one store: refusals first, then successes. Listing users and
        // grants needs no bit, and bit 128 alone still cannot delete oneself or disable the
        // administrator.
        const QList<Case> cases{
            {{u"--user"_s, u"99999"_s, u"add-user"_s, u"x"_s}, 1, u"not an existing user"_s},
            {{u"--user"_s, u"0"_s, u"users"_s}, 1, u"not an existing user"_s},
            {{u"--user"_s, u"-7"_s, u"users"_s}, 1, u"not an existing user"_s},
            {{u"--user"_s, u"5"_s, u"users"_s}, 1, u"The operator is disabled"_s},
            {{u"--user"_s, u"2"_s, u"add-user"_s, u"x"_s, u"--login"_s, u"token"_s},
             1,
             u"bit 128"_s},
            {{u"--user"_s, u"2"_s, u"set-user"_s, u"admin"_s, u"--description"_s, u"x"_s},
             1,
             u"bit 128"_s},
            {{u"--user"_s, u"4"_s, u"delete-user"_s, u"victim"_s}, 1, u"bit 128"_s},
            {{u"--user"_s, u"3"_s, u"delete-user"_s, u"keeper"_s}, 1, u"cannot be deleted"_s},
            {{u"--user"_s, u"3"_s, u"set-user"_s, u"admin"_s, u"--disabled"_s},
             1,
             u"cannot be disabled"_s},
            {{u"--user"_s, u"2"_s, u"users"_s}, 0, QString()},
            {{u"--user"_s, u"2"_s, u"grants"_s, u"clerk"_s}, 0, QString()},
            {{u"--user"_s, u"3"_s, u"add-user"_s, u"y"_s, u"--login"_s, u"token"_s}, 0, QString()},
            {{u"--user"_s, u"3"_s, u"delete-user"_s, u"victim"_s}, 0, QString()},
        };
        // A failing case prints its arguments and stderr, so the row is visible in the test log.
        for (const Case& c : cases) {
            const Run result = run(c.operatorAndCommand);
            // The status is compared first, and the text only for refusals, since successes may
            // write nothing to stderr.
            QVERIFY2(result.status == c.status,
                     qPrintable(c.operatorAndCommand.join(u' ') + u": "_s + result.err));
            if (c.status != 0) {
                expectOneErrorLine(result);
                QVERIFY2(result.err.contains(c.says), qPrintable(result.err));
            }
        }
        // What was refused changed nothing; what was done is recorded under its operator.
        QVERIFY(userNamed(u"x"_s).isEmpty());
        // The refused disable left the administrator enabled. victim was deleted by the final
        // case, and y was created by keeper, id 3.
        QCOMPARE(userNamed(u"admin"_s)[u"FForbidden"_s].toInt(), 0);
        QVERIFY(userNamed(u"victim"_s).isEmpty());
        QCOMPARE(userNamed(u"y"_s)[u"FCreator"_s].toInt(), 3);
    }

    // Every change a command makes is in the audit trail, under its operator and command;
    // the filters narrow it, also to a user deleted since; reading it needs bit 256.
    void auditListsEveryChangeNewestLast() {
        // bob is 2 and keeper is 3. Each of the five commands below produces one audit record.
        QCOMPARE(run({u"add-user"_s, u"bob"_s, u"--empty-password"_s}).status, 0);
        QCOMPARE(run({u"add-user"_s, u"keeper"_s, u"--login"_s, u"token"_s}).status, 0);
        grant(3, 128);  // keeper manages users, without the right to read the trail
        // keeper, acting with bit 128, changes bob's description. This is the only record with
        // keeper as operator.
        QCOMPARE(run({u"--user"_s, u"3"_s, u"set-user"_s, u"bob"_s, u"--description"_s, u"出纳"_s})
                     .status,
                 0);
        QCOMPARE(run({u"set-user"_s, u"bob"_s, u"--disabled"_s}).status, 0);
        QCOMPARE(run({u"delete-user"_s, u"bob"_s}).status, 0);

        const Run listed = run({u"audit"_s, u"--json"_s});
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        const QJsonArray trail = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QStringList seen;
        // Each record is reduced to action, target name, operator name and source, so the order
        // and mapping can be compared as text.
        for (const QJsonValue record : trail) {
            seen << record[u"FAction"_s].toString() + u' ' + record[u"FUserName"_s].toString() +
                        u' ' + record[u"FOperatorName"_s].toString() + u' ' +
                        record[u"FSource"_s].toString();
        }
        // The same set-user command is recorded as change-user or disable-user, depending on what
        // it changed.
        QCOMPARE(seen, (QStringList{u"add-user bob admin orb-usermgr add-user"_s,
                                    u"add-user keeper admin orb-usermgr add-user"_s,
                                    u"change-user bob keeper orb-usermgr set-user"_s,
                                    u"disable-user bob admin orb-usermgr set-user"_s,
                                    u"delete-user bob admin orb-usermgr delete-user"_s}));
        // The third record, keeper's change, holds the description's new value in its details.
        QCOMPARE(trail[2][u"FDetails"_s][u"FDescription"_s][u"new"_s].toString(), u"出纳"_s);

        // Gives -1 for a failed run, so a refusal can never pass as zero matching records.
        const auto count = [&](const QStringList& filters) {
            const Run filtered = run(QStringList{u"audit"_s, u"--json"_s} + filters);
            return filtered.status == 0
                       ? int(QJsonDocument::fromJson(filtered.out.toUtf8()).array().size())
                       : -1;
        };
        // add, change, disable and delete all concern bob, so 4 records, even though bob no longer
        // exists.
        QCOMPARE(count({u"--target"_s, u"bob"_s}), 4);     // deleted since: found by name
        // KEEPER matches only keeper's own add-user record.
        QCOMPARE(count({u"--target"_s, u"KEEPER"_s}), 1);  // found as the store compares names
        QCOMPARE(count({u"--operator"_s, u"keeper"_s}), 1);
        // A range covering every possible run date keeps all 5 records.
        QCOMPARE(count({u"--since"_s, u"2000-01-01"_s, u"--until"_s, u"2999-12-31T23:59:59Z"_s}),
                 5);
        QCOMPARE(count({u"--since"_s, u"2999-01-01"_s}), 0);
        // Midnight at +08:00 on that date is long before any record, so an offset in --until is
        // accepted.
        QCOMPARE(count({u"--until"_s, u"2000-01-01T00:00:00+08:00"_s}), 0);

        const Run table = run({u"audit"_s});
        QCOMPARE(table.status, 0);
        // 1 header line plus 5 records gives 6 lines.
        QCOMPARE(table.out.count(u'\n'), 6);  // a header and a line per record

        // keeper has bit 128 but not 256, so reading the audit trail is refused.
        const Run refused = run({u"--user"_s, u"3"_s, u"audit"_s});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"bit 256"_s), qPrintable(refused.err));
        const Run badTime = run({u"audit"_s, u"--since"_s, u"yesterday"_s});
        // A time that cannot be parsed is a usage error, and the message names the option.
        QCOMPARE(badTime.status, 2);
        QVERIFY2(badTime.err.contains(u"--since"_s), qPrintable(badTime.err));
    }

    // The rights over users are account set 0's: a grant of another account set gives none,
    // and grants says which account set each grant is.
    void aGrantOfAnotherLedgerGivesNoRightsOverUsers() {
        // carl is user 2.
        QCOMPARE(run({u"add-user"_s, u"carl"_s, u"--login"_s, u"token"_s}).status, 0);
        // 144 is 128 + 16, so it includes bit 128, but on account set 3. The refusal below shows
        // that only account set 0 counts.
        const Run granted = run({u"grant"_s, u"carl"_s, u"--object"_s, u"1"_s, u"--ledger"_s,
                                 u"3"_s, u"--mask"_s, u"144"_s});
        QVERIFY2(granted.status == 0, qPrintable(granted.err));
        const Run refused =
            run({u"--user"_s, u"2"_s, u"add-user"_s, u"dora"_s, u"--login"_s, u"token"_s});
        QCOMPARE(refused.status, 1);
        // The refusal names the missing right rather than a bit number.
        QVERIFY2(refused.err.contains(u"Maintain Users"_s), qPrintable(refused.err));
        QVERIFY(userNamed(u"dora"_s).isEmpty());

        const Run json = run({u"grants"_s, u"carl"_s, u"--object"_s, u"1"_s, u"--json"_s});
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        // The JSON row keeps the account set and mask exactly as granted.
        QCOMPARE(rows[0][u"FAcctID"_s].toInt(), 3);
        QCOMPARE(rows[0][u"FAccessMask"_s].toInt(), 144);
        const Run table = run({u"grants"_s, u"carl"_s, u"--object"_s, u"1"_s});
        QVERIFY2(table.out.contains(u"ledger"_s), qPrintable(table.out));
        QVERIFY2(table.out.split(u'\n').value(1).simplified().startsWith(u"1 系统管理 3 144"_s),
                 qPrintable(table.out));
    }

    void grantsListEveryObject() {
        // Without --object, every permission object is listed for the user, even where no grant
        // exists.
        const Run grants = run({u"grants"_s, u"admin"_s, u"--json"_s});
        QCOMPARE(grants.status, 0);
        const QJsonArray objects = QJsonDocument::fromJson(grants.out.toUtf8()).array();
        QVERIFY(objects.size() >= 2);
        QCOMPARE(objects[0][u"FObjectID"_s].toInt(), 1);
        // Each object entry carries a granted field.
        QVERIFY(objects[0].toObject().contains(u"granted"_s));
        const Run one = run({u"grants"_s, u"admin"_s, u"--object"_s, u"4"_s});
        QCOMPARE(one.status, 0);
        // --object 4 narrows the listing to a single row.
        QCOMPARE(one.out.count(u'\n'), 2);  // the header and object 4
    }

    void encodePasswordPrintsTheStoredForm() {
        const Run encoded = run({u"encode-password"_s}, "abc\n");
        QCOMPARE(encoded.status, 0);
        // The output must equal the library's own encoding of the trimmed input, so host and
        // library agree on the stored form.
        QCOMPARE(encoded.out, orb::EncodePassword(u"abc"_s) + u'\n');
        // Empty standard input encodes the empty password instead of failing.
        QCOMPARE(run({u"encode-password"_s}, "").out, orb::EncodePassword(QString()) + u'\n');
    }

    void updateDbAnswers() {
        const Run updated = run({u"update-db"_s});
        QCOMPARE(updated.status, 0);
        // A store the host has just made needs no update.
        QCOMPARE(updated.out, u"the store is up to date\n"_s);
    }

    // Every row must exit 2 with a single line on stderr.
    void usageErrorsExitTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s};
        QTest::newRow("missing argument") << QStringList{u"add-user"_s};
        QTest::newRow("option of another command") << QStringList{u"users"_s, u"--disabled"_s};
        // fr is not one of the accepted languages.
        QTest::newRow("bad language") << QStringList{u"--lang"_s, u"fr"_s, u"users"_s};
        // A password given as an argument is refused; passwords come only through standard input.
        QTest::newRow("password on the command line")
            << QStringList{u"add-user"_s, u"x"_s, u"--password"_s, u"pw"_s};
    }

    void usageErrorsExitTwo() {
        QFETCH(QStringList, arguments);
        const Run refused = run(arguments);
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.err.count(u'\n'), 1);
    }

    void anUnusableStoreIsOneClearLine() {
        // The folders are not created for a store named with --store, unlike the default store, so
        // the error must name the path.
        m_store = m_folder.filePath(u"missing/folder/store.sqlite"_s);
        const Run failed = run({u"users"_s});
        expectOneErrorLine(failed);
        QVERIFY2(failed.err.contains(u"missing/folder/store.sqlite"_s), qPrintable(failed.err));

        // 8192 bytes of 'x' are no SQLite database. The error names the file, not a bare SQLite
        // message.
        m_store = m_folder.filePath(u"garbage.sqlite"_s);
        QFile garbage(m_store);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();
        const Run corrupt = run({u"users"_s});
        expectOneErrorLine(corrupt);
        QVERIFY2(corrupt.err.contains(u"garbage.sqlite"_s), qPrintable(corrupt.err));
    }

    void withoutADisplayTheWindowSaysSo() {
        // No command opens the window. All three variables are removed, so Qt has no display to
        // use.
        const Run refused = run({}, {}, {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s});
        // Only a nonzero status is required here, not exactly 1 or 2.
        QVERIFY(refused.status != 0);
        QCOMPARE(refused.err.count(u'\n'), 1);
        QVERIFY(refused.err.contains(u"display"_s));
    }

    void screenshotsRenderTheWindowAndItsDialogs_data() {
        QTest::addColumn<QStringList>("arguments");
        // No extra arguments renders the main list window. The other rows open one dialog, with
        // admin or object 4 selected where the dialog needs one.
        QTest::newRow("list") << QStringList{};
        QTest::newRow("add") << QStringList{u"--dialog"_s, u"add"_s};
        QTest::newRow("properties")
            << QStringList{u"--dialog"_s, u"properties"_s, u"--select"_s, u"admin"_s};
        QTest::newRow("warrant") << QStringList{u"--dialog"_s, u"warrant"_s,  u"--select"_s,
                                                u"admin"_s,    u"--object"_s, u"4"_s};
    }

    void screenshotsRenderTheWindowAndItsDialogs() {
        QFETCH(QStringList, arguments);
        const QString png = m_folder.filePath(u"shot.png"_s);
        // Removes the previous row's image, so a run that writes nothing cannot pass on an old
        // file.
        QFile::remove(png);
        // The offscreen platform lets the host draw without any display.
        const Run shot = run(QStringList{u"--screenshot"_s, png} + arguments, {},
                             {u"QT_QPA_PLATFORM=offscreen"_s});
        QCOMPARE(shot.status, 0);
        const QImage image(png);
        QVERIFY(!image.isNull());
        // A loadable image larger than 300 by 200 pixels.
        QVERIFY(image.width() > 300 && image.height() > 200);
    }
};

// The test process itself makes no GUI application; only the host draws, and QImage just reads its
// file.
QTEST_GUILESS_MAIN(TestHostCli)
#include "tst_host_cli.moc"
