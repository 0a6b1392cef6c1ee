// update-db: the store's layout brought up to date; backup: a copy of an SQLite store

#include "host/host_commands.h"
#include "host/operator_rights.h"
#include "store/open_connection.h"
#include "store/pg_connection.h"
#include "store/register_store.h"
#include "store/sqlite_backup.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

int RunUpdateDb(const HostOptions&, CommandSession& session) {
    if (!session.component().UpdateDB()) {
        throw CommandRefused{u"the store answered that it could not be brought up to date"_s};
    }
    session.out << u"the store is up to date\n"_s;
    return kExitOk;
}

int RunBackup(const HostOptions& options, CommandSession& session) {
    // A copy holds every password hash and grant: it takes the right to change grants.
    RequireRight(session.operatorUser(), OperatorRight::AuthorizeUsers);
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    if (store::EngineOf(location) == store::Engine::Postgres) {
        throw CommandRefused{
            u"backup copies an SQLite store; back up a PostgreSQL store with the server's own "
            u"tool, for example: pg_dump --format=custom --file FILE '%1'"_s.arg(
                store::LocationWithoutPassword(location))};
    }
    const QString target = options.arguments.at(0);
    const store::BackupResult copied = store::BackupSqliteStore(location, target);
    session.out << u"backed up %1 to %2 (%3 bytes)\n"_s.arg(location, target,
                                                            QString::number(copied.bytes));
    return kExitOk;
}

}  // namespace orb::host
