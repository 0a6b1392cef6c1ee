// Seeds a user store with many users for the list benchmarks: store_bench_seed LOCATION [COUNT]
// (an SQLite file or a postgresql:// URI).
// One transaction, in bulk, and one Argon2id hash shared by every user, so a million users
// take seconds;
// the store itself is created (with its administrator and catalogue) by the product code.

#include <array>
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include "automation/variant.h"
#include "store/cuser.h"
#include "store/open_connection.h"
#include "store/store_sql.h"
#include "store/user_name.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: store_bench_seed LOCATION [COUNT]\n", stderr);
        return 2;
    }
    const QString& location = arguments.at(1);
    const int count = arguments.size() > 2 ? arguments.at(2).toInt() : 100'000;
    try {
        orb::store::StoreOptions options;
        options.location = location;
        const orb::store::cUser creator(options);
        const orb::store::PasswordHasher hasher(options.hashLimits);
        const QString hash = hasher.hash(orb::EncodePassword(u"bench"_s));
        const QString now = orb::FormatGeneralDate(QDateTime::currentDateTime());

        const auto connection = orb::store::OpenConnection(location, {});
        orb::store::Transaction transaction(*connection, orb::store::TransactionKind::Write);
        // In bulk, as an import would (COPY into PostgreSQL).
        const auto insert = connection->bulkInsert(
            u"users"_s,
            u"FName, FNameKey, FNameSkeleton, FType, FDescription, FPassword,"
            u" FForbidden, FSafeMode, FAcctAuth, FCreator, FcreateTime,"
            u" FLastUpdatedUser, FLastUpdatedTime"_s);
        for (int i = 1; i <= count; ++i) {
            const QString name = u"user%1"_s.arg(i, 6, 10, QChar(u'0'));
            // About half the descriptions are Chinese, as in an installation in China.
            const QString description =
                i % 2 == 0 ? u"财务部会计 %1 号"_s.arg(i) : u"Accounting clerk no. %1"_s.arg(i);
            const std::array<orb::store::SqlValue, 13> values{name,
                                                              orb::store::NameKey(name),
                                                              orb::store::NameSkeleton(name),
                                                              u"u"_s,
                                                              description,
                                                              hash,
                                                              int64_t(0),
                                                              int64_t(0),
                                                              int64_t(0),
                                                              int64_t(1),
                                                              now,
                                                              int64_t(0),
                                                              QString()};
            insert->add(values);
        }
        insert->finish();
        transaction.commit();
    } catch (const orb::AutomationError& error) {
        QTextStream(stderr) << error.description() << '\n';
        return 1;
    }
    return 0;
}
