/*
 * Checks that creating the token-authentication and smart-key components by prog id depends on a
 * Tokens section in registry.conf inside a temporary settings folder. declare rewrites that
 * section before each row. creationError returns the automation error number that CreateObject
 * raises, or 0 when creation succeeds. A row expects 429 unless the component's entry is 1.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "providers/register_providers.h"

using namespace Qt::Literals::StringLiterals;

class TestTokenProbes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;

    // Truncate removes the previous row's declarations, since every row writes the same file.
    void declare(const QByteArray& lines) {
        QFile file(m_settings.filePath(u"registry.conf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT\\Tokens]\n" + lines);
    }

    static int creationError(const QString& progId) {
        try {
            orb::CreateObject(progId);
        } catch (const orb::AutomationError& error) {
            return error.number();
        }
        return 0;
    }

private slots:
    void initTestCase() {
        // The variable is set before RegisterProviders and kept for the whole run; m_settings
        // lives as long as the test object, so the folder does too.
        qputenv("ORB_SETTINGS_DIR", m_settings.path().toUtf8());
        orb::RegisterProviders();
    }

    void aComponentIsPresentOnlyWhenTheInstallationSaysSo_data() {
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<int>("token");
        QTest::addColumn<int>("smartKey");
        QTest::newRow("nothing declared") << QByteArray() << 429 << 429;
        QTest::newRow("token only") << QByteArray("Activcard.Authentication=1\n") << 0 << 429;
        QTest::newRow("both, one switched off")
            << QByteArray("Activcard.Authentication=0\nCEKey.ClsCEKey=1\n") << 429 << 0;
        QTest::newRow("not a yes or no") << QByteArray("CEKey.ClsCEKey=maybe\n") << 429 << 429;
    }

    void aComponentIsPresentOnlyWhenTheInstallationSaysSo() {
        QFETCH(QByteArray, declared);
        QFETCH(int, token);
        QFETCH(int, smartKey);
        declare(declared);
        // Each creation must take account of the file written just above, so the result follows
        // the current row's declarations.
        QCOMPARE(creationError(orb::progid::TokenAuthentication), token);
        QCOMPARE(creationError(orb::progid::SmartKey), smartKey);
    }
};

QTEST_GUILESS_MAIN(TestTokenProbes)
#include "tst_token_probes.moc"
