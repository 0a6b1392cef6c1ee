#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "automation/runtime_error.h"
#include "component/user_rights.h"
#include "store/cobject.h"
#include "store/cuser.h"
#include "store/store.h"

Q_DECLARE_METATYPE(orb::Variant)

namespace orb {
// How QCOMPARE shows a Variant: its type and value.
char* toString(const Variant& value);
}  // namespace orb

namespace orb::test {

// NamedValues contents in the order they are stored.
using Fields = QList<std::pair<QString, Variant>>;
using RowValues = QHash<QString, Variant>;

// The engine the store's tests run on: SQLite, or PostgreSQL when ORB_TEST_STORE_ENGINE is
// "postgresql" (CTest runs each store test program once per engine). PostgreSQL needs
// ORB_TEST_POSTGRES_URL: a database on a server the tests may make schemas in.
store::Engine TestEngine();
QString EngineName(store::Engine engine);
// Why the tests cannot run on their engine, or nothing when they can.
std::optional<QString> EngineUnavailable();
// Whether an unavailable engine fails the run instead of skipping it (ORB_TEST_POSTGRES_REQUIRED
// is 1, as in CI, where a missing server is a broken setup, not a developer's machine).
bool EngineRequired();
// Whether the PostgreSQL tests reach the server through a pooler in transaction mode
// (ORB_TEST_POSTGRES_POOLED is 1): each store is then a database of its own, and session
// options given in a URL do not reach the server.
bool Pooled();

// Skips the test class (from initTestCase) when its engine cannot be reached, saying why.
#define ORB_REQUIRE_TEST_ENGINE()                                 \
    do {                                                          \
        if (const auto reason = orb::test::EngineUnavailable()) { \
            if (orb::test::EngineRequired()) {                    \
                QFAIL(qPrintable(*reason));                       \
            }                                                     \
            QSKIP(qPrintable(*reason));                           \
        }                                                         \
    } while (false)

// Runs a statement of the test server's administration (CREATE DATABASE, CREATE TABLESPACE,
// which no transaction may hold) on a connection of its own to ORB_TEST_POSTGRES_URL.
void AdministerTestServer(const QString& sql);
void AdministerServer(const QString& url, const QString& sql);

// A user store of its own that disappears with the object: an SQLite file in a temporary
// folder, or a PostgreSQL schema of its own in the test database (a database of its own
// behind a pooler). Services made here use the smallest hash limits, so tests stay fast.
class TemporaryStore {
public:
    TemporaryStore();
    explicit TemporaryStore(store::Engine engine);
    ~TemporaryStore();
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;

    store::Engine engine() const { return m_engine; }
    // What a host is given as --store, and what every error names. A PostgreSQL store's
    // connections carry its schema's name as their application name.
    QString location() const;
    // PostgreSQL: the location with more session settings ("-cname=value ...").
    QString locationWith(const QString& sessionOptions) const;
    QString schema() const { return m_schema; }
    // The same store for a client that may only read: SQLite's mode=ro, a PostgreSQL session
    // whose transactions are read-only.
    QString readOnlyLocation() const;
    // The SQLite file (SQLite only).
    QString path() const { return m_folder.filePath(QStringLiteral("users.sqlite")); }
    QString folder() const { return m_folder.path(); }
    store::StoreOptions options() const;

    // A user service on the store, acting for the operator (the administrator unless named).
    std::shared_ptr<store::cUser> users(int32_t operatorId = kAdministratorId) const;
    std::shared_ptr<store::cObject> objects() const;
    // A connection of the test's own, to look at the store behind the services.
    std::shared_ptr<store::Connection> inspect() const;
    // A connection to the store that makes it if it is not there yet, for tests of the
    // statement layer itself (no tables are made).
    std::shared_ptr<store::Connection> scratch() const;

private:
    QTemporaryDir m_folder;
    store::Engine m_engine;
    QString m_schema;  // PostgreSQL
};

// A location where no store can be reached: a missing folder, a server socket nobody serves.
QString UnreachableLocation(store::Engine engine, const QString& folder);

// Whether the store has a table of that name.
bool HasTable(store::Connection& connection, const QString& name);

// Everything the store holds, to compare before and after: the SQLite file's bytes, or every
// row of every table of a PostgreSQL store and its layout version.
QByteArray StoreContents(const TemporaryStore& store);

// What is wrong with the store as a whole, each problem in words: the engine's own integrity
// check (SQLite), constraints that no longer hold (names sharing a key, keys that do not fit
// their names, grants of nobody, entries without their parent, flags out of range), and a
// store without its built-in administrator. Empty for a sound store.
QStringList ConsistencyProblems(store::Connection& connection);

// Users written straight into the store (made first if need be) in one transaction, as another
// program or an import would: thousands in a moment, without a password hash each.
struct DirectUser {
    QString name;
    QString description;
    bool disabled = false;
};
void InsertUsers(const TemporaryStore& store, const QList<DirectUser>& users);

NamedValuesPtr MakeNamedValues(const Fields& fields);

// The fields the user dialog sends for a new user, texts already in quotes.
Fields NewUserFields(const QString& quotedName, const QString& storedForm);

// The fields with one value replaced (or added at the end) / left out.
Fields With(Fields fields, const QString& name, const Variant& value);
Fields Without(Fields fields, const QString& name);

// Reads every row to the end, taking the named columns.
QList<RowValues> ReadRows(const RecordsetPtr& recordset, const QStringList& columns);
QList<Variant> ReadColumn(const RecordsetPtr& recordset, const QString& column);

// The error an action raised, or nothing.
std::optional<AutomationError> ErrorOf(const std::function<void()>& action);

// The column named "value" of every row a query of the store's own tables gives,
// bypassing the services.
QList<Variant> RawColumn(store::Connection& connection, QStringView sql,
                         std::initializer_list<store::SqlValue> values = {});

}  // namespace orb::test

Q_DECLARE_METATYPE(orb::test::Fields)
