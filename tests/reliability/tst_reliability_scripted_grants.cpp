// orb-usermgr grant and copy-grants on each engine: entries by id or name with the
// permission dialog's rules (sub-entries follow, a parent goes with its last child), masks
// that do not fit refused, hidden entries' bits kept, the operator's right required, and
// every save in the audit trail.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

class TestReliabilityScriptedGrants : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    std::unique_ptr<TemporaryStore> m_store;

    orb::test::HostRun run(const QStringList& arguments) {
        const QProcessEnvironment env = orb::test::HostEnvironment(m_settings.path());
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, m_store->location()} + arguments, {},
                                  env);
    }

    // The user's mask on the object (ledger 0), as grants --json lists it.
    int maskOf(const QString& user, int object) {
        const auto listed =
            run({u"grants"_s, user, u"--object"_s, QString::number(object), u"--json"_s});
        return QJsonDocument::fromJson(listed.out.toUtf8()).array().at(0)[u"FAccessMask"_s].toInt();
    }

    // A mask written into the store past the service, as another edition's program may leave it.
    void storeMask(int32_t userID, int32_t object, int32_t mask) {
        m_store->inspect()->execute(
            u"INSERT INTO grants (FUserID, FObjectID, FAcctID, FAccessMask, FAcctAuth)"
            u" VALUES ($1, $2, 0, $3, 0) ON CONFLICT (FUserID, FObjectID, FAcctID)"
            u" DO UPDATE SET FAccessMask = excluded.FAccessMask",
            {int64_t(userID), int64_t(object), int64_t(mask)});
    }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));
    }

    void init() {
        m_store = std::make_unique<TemporaryStore>();
        m_store->users();
        for (const QString& name : {u"bob"_s, u"carol"_s, u"clerk"_s}) {
            QCOMPARE(run({u"add-user"_s, name, u"--empty-password"_s}).status, 0);
        }
    }
    void cleanup() { m_store.reset(); }

    // Object 1: 账套管理 (1) > 新建账套 (2), 结转到新账套 (4, never shown); 用户管理 (16) >
    // 用户维护 (128), 用户授权 (256); 系统参数设置 (512).
    void entriesFollowTheDialogsRules() {
        struct Step {
            QStringList options;
            int mask;
        };
        const QList<Step> steps{
            {{u"--allow"_s, u"用户维护"_s}, 16 + 128},            // the parent comes along
            {{u"--allow"_s, u"1,10"_s}, 16 + 128 + 1 + 2 + 512},  // by id; sub-entries follow
            {{u"--deny"_s, u"5"_s}, 1 + 2 + 512},                 // the last child takes its parent
            {{u"--deny"_s, u"账套管理"_s}, 512},                  // a parent takes its children
            {{u"--mask"_s, u"400"_s}, 400},                       // 16 + 128 + 256
        };
        for (const Step& step : steps) {
            const auto granted =
                run(QStringList{u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s} + step.options);
            QVERIFY2(granted.status == 0, qPrintable(granted.err));
            QCOMPARE(maskOf(u"bob"_s, 1), step.mask);
        }
        // Every save is in the trail, from this command.
        const auto audit = run({u"audit"_s, u"--target"_s, u"bob"_s, u"--json"_s});
        const QJsonArray trail = QJsonDocument::fromJson(audit.out.toUtf8()).array();
        QCOMPARE(trail.size(), 1 + steps.size());  // the add, then each save
        QCOMPARE(trail.last()[u"FSource"_s].toString(), u"orb-usermgr grant"_s);
        QCOMPARE(trail.last()[u"FDetails"_s][u"newMask"_s].toInt(), 400);
    }

    void whatDoesNotFitIsRefusedAndNothingSaved() {
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"512"_s}).status,
                 0);
        const QList<QStringList> refused{
            {u"--mask"_s, u"4096"_s},  // no entry has the bit
            {u"--mask"_s, u"-1"_s},
            {u"--mask"_s, u"516"_s},            // 4 is an entry this component never shows
            {u"--allow"_s, u"结转到新账套"_s},  // the same, by name
            {u"--allow"_s, u"no such entry"_s},
            {u"--allow"_s, u"99"_s},
        };
        for (const QStringList& options : refused) {
            const auto answer =
                run(QStringList{u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s} + options);
            QVERIFY2(answer.status == 1, qPrintable(options.join(u' ')));
            QVERIFY2(answer.err.contains(u"nothing was saved"_s), qPrintable(answer.err));
        }
        QCOMPARE(maskOf(u"bob"_s, 1), 512);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"77"_s, u"--mask"_s, u"1"_s}).status,
                 1);
        QCOMPARE(run({u"grant"_s, u"nobody"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"1"_s}).status,
                 1);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s}).status, 2);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--mask"_s, u"1"_s}).status, 2);
    }

    // A hidden entry's bit, set by a program that shows it, stays whatever is changed here.
    void hiddenEntriesKeepTheirBits() {
        storeMask(2, 1, 4 + 512);  // bob: 结转到新账套 (hidden) and 系统参数设置
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--deny"_s, u"10"_s}).status,
                 0);
        QCOMPARE(maskOf(u"bob"_s, 1), 4);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"5"_s}).status, 0);
        QCOMPARE(maskOf(u"bob"_s, 1), 5);
        // copy-grants gives the shown entries and keeps the receiver's hidden ones.
        storeMask(3, 1, 0);
        QCOMPARE(run({u"copy-grants"_s, u"bob"_s, u"carol"_s}).status, 0);
        QCOMPARE(maskOf(u"carol"_s, 1), 1);
    }

    void copyGrantsGivesEveryObjectOrOne() {
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"513"_s}).status,
                 0);
        QCOMPARE(run({u"grant"_s, u"bob"_s, u"--object"_s, u"2"_s, u"--mask"_s, u"3"_s}).status, 0);
        QCOMPARE(run({u"grant"_s, u"carol"_s, u"--object"_s, u"3"_s, u"--mask"_s, u"1"_s}).status,
                 0);
        QCOMPARE(run({u"copy-grants"_s, u"bob"_s, u"clerk"_s, u"--object"_s, u"2"_s}).status, 0);
        QCOMPARE(maskOf(u"clerk"_s, 1), 0);
        QCOMPARE(maskOf(u"clerk"_s, 2), 3);
        const auto copied = run({u"copy-grants"_s, u"bob"_s, u"carol"_s});
        QVERIFY2(copied.status == 0, qPrintable(copied.err));
        QCOMPARE(maskOf(u"carol"_s, 1), 513);
        QCOMPARE(maskOf(u"carol"_s, 2), 3);
        QCOMPARE(maskOf(u"carol"_s, 3), 0);  // bob has none there: carol's goes too
        QCOMPARE(run({u"copy-grants"_s, u"bob"_s, u"bob"_s}).status, 1);
        QCOMPARE(run({u"copy-grants"_s, u"bob"_s}).status, 2);
    }

    void bothNeedTheRightToAuthorize() {
        storeMask(4, 1, 16 + 128);  // clerk manages users, may not authorize
        const QList<QStringList> commands{
            {u"grant"_s, u"bob"_s, u"--object"_s, u"1"_s, u"--mask"_s, u"512"_s},
            {u"copy-grants"_s, u"clerk"_s, u"bob"_s}};
        for (const QStringList& command : commands) {
            const auto refused = run(QStringList{u"--user"_s, u"4"_s} + command);
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains(u"bit 256"_s), qPrintable(refused.err));
        }
        QCOMPARE(maskOf(u"bob"_s, 1), 0);
    }
};

QTEST_GUILESS_MAIN(TestReliabilityScriptedGrants)
#include "tst_reliability_scripted_grants.moc"
