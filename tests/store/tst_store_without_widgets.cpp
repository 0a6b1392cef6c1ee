// The user service as a process that only serves it loads it: linked with the store alone, it
// keeps and checks users without a line of window code in the process.

#include <link.h>

#include <QTemporaryDir>
#include <QTest>

#include "component/operator_rights.h"
#include "component/user_rights.h"
#include "store/cuser.h"
#include "store/store_codes.h"
#include "support/plain_named_values.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList loadedLibraries() {
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            static_cast<QStringList*>(found)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &names);
    return names;
}

orb::NamedValuesPtr values(const QList<std::pair<QString, orb::Variant>>& fields) {
    auto named = std::make_shared<orb::test::PlainNamedValues>();
    for (const auto& [name, value] : fields) {
        named->Add(name, value);
    }
    return named;
}

}  // namespace

class TestStoreWithoutWidgets : public QObject {
    Q_OBJECT

private slots:
    void theServiceDecidesWithoutTheWindows() {
        QTemporaryDir folder;
        orb::store::StoreOptions options;
        options.location = folder.filePath(u"users.sqlite"_s);
        options.hashLimits = orb::store::HashLimits::minimum();
        orb::store::cUser users(options);
        users.BindOperator(orb::kAdministratorId);
        auto added =
            values({{u"FName"_s, u"'clerk'"_s}, {u"FPassword"_s, orb::EncodePassword(u"pw"_s)}});
        QCOMPARE(orb::CInt(users.NewUser(added)), int16_t(0));

        // The clerk acting: the rules refuse him, and say so.
        users.BindOperator(2);
        int32_t none = 0;
        const orb::OperatorRights rights = orb::ReadOperatorRights(users.GetOperatorRights(none));
        QVERIFY(rights.mayAct());
        QVERIFY(!rights.manageUsers);
        auto again = values({{u"FUserID"_s, int32_t(2)}, {u"FDescription"_s, u"'boss'"_s}});
        try {
            users.UpdateUser(again);
            QFAIL("a clerk changed a user");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), int(orb::store::StoreError::NotPermitted));
        }

        const QStringList loaded = loadedLibraries();
        for (const QString& windowCode :
             {u"libQt6Widgets"_s, u"libQt6Gui"_s, u"liborb-usermgr-core"_s}) {
            QVERIFY2(loaded.filter(windowCode).isEmpty(), qPrintable(loaded.join(u'\n')));
        }
        QVERIFY2(!loaded.filter(u"liborb-usermgr-rules"_s).isEmpty(),
                 qPrintable(loaded.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestStoreWithoutWidgets)
#include "tst_store_without_widgets.moc"
