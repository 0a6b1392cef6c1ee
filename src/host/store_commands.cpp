// update-db: the store's layout brought up to date; backup: a copy of an SQLite store;
// copy-store: the whole store moved into another, of either engine

#include <cstdio>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

#include "host/host_commands.h"
#include "host/operator_rights.h"
#include "host/server_client.h"
#include "remote/remote_store.h"
#include "store/audit_trail.h"
#include "store/copy_store.h"
#include "store/open_connection.h"
#include "store/register_store.h"
#include "store/shown_location.h"
#include "store/sqlite_backup.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

// The component updates the store's layout; a false answer becomes a refusal and nothing is
// printed to standard output.
int RunUpdateDb(const HostOptions&, CommandSession& session) {
    if (!session.component().UpdateDB()) {
        throw CommandRefused{u"the store answered that it could not be brought up to date"_s};
    }
    session.out << u"the store is up to date\n"_s;
    return kExitOk;
}

int RunBackup(const HostOptions& options, CommandSession& session) {
    // With --server, the server makes the backup and the target path is on the server's machine;
    // --store and the local engine checks are not used.
    if (const remote::ServerConnectionPtr server = ConnectToServer(options)) {
        const remote::ServerBackup copied =
            remote::BackupThroughServer(*server, options.arguments.at(0));
        session.out << u"backed up the store of %1 to %2 on the server (%3 bytes)\n"_s.arg(
            server->servers(), copied.path, QString::number(copied.bytes));
        return kExitOk;
    }
    // An empty --store falls back to the default store location.
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    // A PostgreSQL location is refused with a suggested pg_dump command, and the location in it is
    // shown without its password.
    if (store::EngineOf(location) == store::Engine::Postgres) {
        throw CommandRefused{
            u"backup copies an SQLite store; back up a PostgreSQL store with the server's own "
            u"tool, for example: pg_dump --format=custom --file FILE '%1'"_s.arg(
                store::LocationWithoutPassword(location))};
    }
    const QString target = options.arguments.at(0);
    // The copy and the audit record both carry the operator's id; the record holds the target's
    // absolute path and the byte count.
    const store::BackupResult copied =
        store::BackupSqliteStore(location, target, session.operatorUser().id);
    store::RecordStoreAction(
        location, session.operatorUser().id, u"backup"_s,
        QJsonObject{{u"to"_s, QFileInfo(target).absoluteFilePath()}, {u"bytes"_s, copied.bytes}});
    session.out << u"backed up %1 to %2 (%3 bytes)\n"_s.arg(location, target,
                                                            QString::number(copied.bytes));
    return kExitOk;
}

// Returns the message for a missing --to, or an empty string when --to is given.
QString CheckCopyStoreOptions(const HostOptions& options) {
    return options.copyTarget.isEmpty() ? u"copy-store needs --to PATH|URL"_s : QString();
}

int RunCopyStore(const HostOptions& options, CommandSession& session) {
    const QString location =
        options.store.isEmpty() ? store::DefaultStoreLocation() : options.store;
    // A long copy says how far it is, once a second: a bar for a person at a terminal, a line
    // each time for a log. A copy done within a second says nothing.
    const bool terminal = isatty(fileno(stderr)) == 1;
    QElapsedTimer running;
    running.start();
    qint64 toldAt = 0;
    bool barShown = false;
    // Called by CopyStore with the table, the stage and done/total rows. Reports at most once a
    // second, except that a finished call is always drawn when a partial bar is on screen, so that
    // bar ends at 100% and its line is closed.
    const auto progress = [&](const QString& table, store::CopyStage stage, qint64 done,
                              qint64 total) {
        const bool finished = done == total;
        if (running.elapsed() - toldAt < 1000 && !(finished && barShown)) {
            return;
        }
        toldAt = running.elapsed();
        const QString doing = stage == store::CopyStage::Copying ? u"copying"_s : u"checking"_s;
        // A table with no rows counts as 100% instead of dividing by zero; 250 of 1000 rows gives
        // 25.
        const int percent = total == 0 ? 100 : int(done * 100 / total);
        if (!terminal) {
            session.err << u"%1 %2: %3 of %4 rows (%5%)\n"_s.arg(doing, table)
                               .arg(done)
                               .arg(total)
                               .arg(percent);
        } else {
            // Twenty cells, one per 5%: at 25%, five '#' then fifteen '.'.
            const QString bar = QString(percent / 5, u'#') + QString(20 - percent / 5, u'.');
            // The carriage return redraws the bar in place; the table name is padded to 8
            // characters and the percent right-aligned in 3.
            session.err << u"\r%1 %2 [%3] %4% (%5/%6)"_s.arg(doing)
                               .arg(table, -8)
                               .arg(bar)
                               .arg(percent, 3)
                               .arg(done)
                               .arg(total);
            // Marks a partial bar as on screen, so the finished call for it is not skipped by the
            // one-second limit.
            barShown = !finished;
            if (finished) {
                session.err << u'\n';
            }
        }
        session.err.flush();
    };
    const int32_t operatorId = session.operatorUser().id;
    // The audit entry is recorded against the source location, with both locations shown without
    // their passwords.
    const auto copied = store::CopyStore(location, options.copyTarget, operatorId, progress);
    store::RecordStoreAction(
        location, operatorId, u"copy-store"_s,
        QJsonObject{{u"from"_s, store::LocationWithoutPassword(location)},
                    {u"to"_s, store::LocationWithoutPassword(options.copyTarget)}});
    // Each copied table is listed with its name padded to 8, its row count and the first 16 hex
    // digits of its checksum.
    for (const store::CopiedTable& table : copied) {
        session.out << u"%1: %2 rows, checksum %3\n"_s.arg(table.name, -8)
                           .arg(table.rows)
                           .arg(QString::fromLatin1(table.checksum.toHex().left(16)));
    }
    session.out << u"copied %1 to %2; every table's rows and checksum match\n"_s.arg(
        store::LocationWithoutPassword(location),
        store::LocationWithoutPassword(options.copyTarget));
    return kExitOk;
}

}  // namespace orb::host
