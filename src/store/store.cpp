#include "store/store.h"

#include "store/open_connection.h"
#include "store/seed_catalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

Store::Store(StoreOptions options)
    : m_options(std::move(options)),
      m_hasher(m_options.hashLimits),
      m_connection(OpenConnection(m_options.location,
                                  ConnectionSettings{.busyTimeout = m_options.busyTimeout})),
      m_schema(m_options.schema.empty() ? ProductSchema(m_connection->engine()) : m_options.schema),
      m_latestVersion(LatestVersion(m_schema)) {
    // Read before anything that may write, so that a newer store stays exactly as it was.
    m_connection->requireOwnStore();
    const int version = m_connection->schemaVersion();
    checkNotNewer(version);
    m_connection->prepareJournal();
    if (version == 0) {
        createIfNew();
    }
    m_current = m_connection->schemaVersion() == m_latestVersion;
}

std::shared_ptr<Connection> Store::openReadConnection() const {
    // Lists are read a chunk at a time, so a list of a million users is never held whole; on
    // SQLite through a connection of their own, out of the way of the next change; on
    // PostgreSQL through the thread's one connection, in a read transaction of their own
    // that a change ends after taking in the rest of any list still open.
    return OpenConnection(m_options.location,
                          ConnectionSettings{.busyTimeout = m_options.busyTimeout,
                                             .create = false,
                                             .queryOnly = true,
                                             .streamRows = true});
}

void Store::checkNotNewer(int version) const {
    if (version > m_latestVersion) {
        throw StoreFailure(
            StoreError::NewerSchema,
            u"用户存储由本程序的较新版本写入，本程序无法使用，存储未更改"_s +
                u"：%1 (layout version %2, this program knows up to %3)"_s.arg(
                    location(), QString::number(version), QString::number(m_latestVersion)));
    }
}

void Store::createIfNew() {
    Transaction transaction(*m_connection, TransactionKind::Write);
    // Another program may have created the store since the version was read.
    const int version = m_connection->schemaVersion();
    if (version != 0) {
        checkNotNewer(version);
        return;
    }
    UpgradeSchema(*m_connection, m_schema, 0);
    m_connection->markOwnStore();
    SeedStore(*m_connection);
    transaction.commit();
}

void Store::requireCurrentSchema() {
    if (m_current) {
        return;
    }
    // Another program may have run UpdateDB meanwhile.
    const int version = m_connection->schemaVersion();
    checkNotNewer(version);
    if (version < m_latestVersion) {
        throw StoreFailure(
            StoreError::OutdatedSchema,
            u"用户存储的结构版本较旧，请先升级用户存储（UpdateDB）"_s +
                u"：%1 (layout version %2, this program needs %3)"_s.arg(
                    location(), QString::number(version), QString::number(m_latestVersion)));
    }
    m_current = true;
}

void Store::upgrade() {
    if (m_connection->schemaVersion() == 0) {
        createIfNew();
    } else {
        Transaction transaction(*m_connection, TransactionKind::Write);
        const int version = m_connection->schemaVersion();
        checkNotNewer(version);
        if (version < m_latestVersion) {
            UpgradeSchema(*m_connection, m_schema, version);
            m_connection->markOwnStore();
        }
        transaction.commit();
    }
    m_current = true;
}

}  // namespace orb::store
