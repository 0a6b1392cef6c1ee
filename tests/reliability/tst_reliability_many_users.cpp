// orb-usermgr lists a store of many users, on each engine, as it writes rows while it reads
// them: the JSON is one valid array and the table one line a user, every user once, in the
// store's order, also past the rows the table measures its columns by.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "../support/host_run.h"
#include "automation/variant.h"
#include "store_test_support.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TemporaryStore;

namespace {

// More than the table measures its columns by, so rows are also written after its widths
// are fixed.
constexpr int kUsers = 2600;

QString nameOf(int i) { return u"user%1"_s.arg(i, 5, 10, QChar(u'0')); }

// Texts that JSON must escape and a terminal must not act on, and a wide one late in the list.
QString descriptionOf(int i) {
    switch (i % 4) {
        case 0:
            return u"财务部会计 %1 号"_s.arg(i);
        case 1:
            return u"quote \" backslash \\ tab \t no. %1"_s.arg(i);
        case 2:
            return u"line\nbreak %1"_s.arg(i);
        default:
            return i == kUsers - 1 ? QString(60, u'宽') : u"clerk %1"_s.arg(i);
    }
}

}  // namespace

class TestReliabilityManyUsers : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    std::unique_ptr<TemporaryStore> m_store;
    QList<int32_t> m_ids;  // every user's id, in the order the service lists them

    orb::test::HostRun run(const QStringList& arguments) {
        const QProcessEnvironment env = orb::test::HostEnvironment(m_settings.path());
        return orb::test::RunHost(QStringLiteral(ORB_USERMGR_PATH),
                                  QStringList{u"--store"_s, m_store->location()} + arguments, {},
                                  env);
    }

private slots:
    void initTestCase() {
        ORB_REQUIRE_TEST_ENGINE();
        QVERIFY(orb::test::RegisterHost(QStringLiteral(ORB_USERMGR_PATH), m_settings.path()));

        m_store = std::make_unique<TemporaryStore>();
        QList<orb::test::DirectUser> many;
        for (int i = 1; i < kUsers; ++i) {
            many.append({nameOf(i), descriptionOf(i), i % 3 == 0});
        }
        orb::test::InsertUsers(*m_store, many);
        const auto users = m_store->users();

        int32_t all = 0;
        QString noName;
        for (const auto rows = users->GetUsers(all, noName); !rows->isEOF(); rows->movenext()) {
            m_ids << orb::CLng(rows->fields(u"FUserID"_s));
        }
        QCOMPARE(m_ids.size(), kUsers);
    }

    void cleanupTestCase() { m_store.reset(); }

    void theJsonIsOneArrayOfEveryUserInOrder() {
        const auto listed = run({u"users"_s, u"--json"_s});
        QCOMPARE(listed.status, 0);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(listed.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray users = document.array();
        QCOMPARE(users.size(), kUsers);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const QJsonObject user = users.at(i).toObject();
            QCOMPARE(user[u"FUserID"_s].toInt(), m_ids.at(i));
            const int number = user[u"FName"_s].toString().mid(4).toInt();
            if (m_ids.at(i) != 1) {
                QCOMPARE(user[u"FDescription"_s].toString(), descriptionOf(number));
                QCOMPARE(user[u"FForbidden"_s].toInt(), number % 3 == 0 ? 1 : 0);
            }
        }
        // One user to a line, so that line tools can take the list apart as well.
        const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kUsers);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringView line = lines.at(i);
            line = line.mid(i == 0 ? 1 : 0).chopped(1);  // "[" before the first; "," or "]" after
            const QJsonObject user = QJsonDocument::fromJson(line.toUtf8()).object();
            QCOMPARE(user[u"FUserID"_s].toInt(), m_ids.at(i));
        }
    }

    void theTableIsOneLineAUserInOrder() {
        const auto listed = run({u"users"_s});
        QCOMPARE(listed.status, 0);
        const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kUsers + 1);
        QVERIFY(lines.first().startsWith(u"id  "_s));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QCOMPARE(lines.at(i).section(u' ', 0, 0).toInt(), m_ids.at(i - 1));
        }
        // Past the measured rows, a wider cell is written whole, escapes and all.
        QVERIFY(listed.out.contains(QString(60, u'宽')));
        QVERIFY(listed.out.contains(u"line\\nbreak 2598"_s));
    }
};

QTEST_GUILESS_MAIN(TestReliabilityManyUsers)
#include "tst_reliability_many_users.moc"
