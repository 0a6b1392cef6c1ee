/*
 * Helpers shared by the store tests: they pick the engine from the environment, make a throwaway
 * store, and look at what a store holds. A PostgreSQL TemporaryStore gets a schema (or, behind a
 * pooler, a database) with a random name. It is created on construction and dropped on destruction
 * through AdministerTestServer, which uses a short libpq connection of its own. Every location,
 * service and inspection connection is derived from that name and ORB_TEST_POSTGRES_URL. The
 * remaining helpers build NamedValues field lists, write users straight into the tables, and drain
 * recordsets into plain lists for comparison.
 */
#include "store_test_support.h"

#include <algorithm>
#include <libpq-fe.h>

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include "component/user_rights.h"
#include "providers/ordered_named_values.h"
#include "store/open_connection.h"
#include "store/password_hash.h"
#include "store/pg_connection.h"
#include "store/store_recordset.h"
#include "store/store_sql.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

// QTest prints this text when a QCOMPARE of Variants fails and frees the buffer itself, hence the
// qstrdup copy. The value in parentheses is added only for a non-null, non-empty, non-object
// Variant; otherwise just the type name shows.
char* toString(const Variant& value) {
    QString text = value.typeName();
    if (!value.isNull() && !value.isEmpty() && !value.isObject()) {
        text += u"("_s + CStr(value) + u")"_s;
    }
    return qstrdup(text.toUtf8().constData());
}

}  // namespace orb

namespace orb::test {

namespace {

// Read anew on each call; it is empty when the variable is unset, which EngineUnavailable reports.
QString postgresUrl() { return qEnvironmentVariable("ORB_TEST_POSTGRES_URL"); }

// The test database's URL with session options added.
QString withOptions(QString url, const QString& options) {
    url += url.contains(u'?') ? u'&' : u'?';
    return url + u"options="_s + QString::fromLatin1(QUrl::toPercentEncoding(options));
}

// The URL of another database on the same server (or pooler).
QString withDatabase(const QString& url, const QString& database) {
    const qsizetype query = url.indexOf(u'?');
    const qsizetype slash = url.lastIndexOf(u'/', query < 0 ? -1 : query);
    return url.left(slash + 1) + database + (query < 0 ? QString() : url.mid(query));
}

}  // namespace

void AdministerTestServer(const QString& sql) { AdministerServer(postgresUrl(), sql); }

// Both plain commands and row-returning statements count as success. The connection is finished
// before any throw, so a failing statement leaves no connection open. The thrown message starts
// with the statement itself.
void AdministerServer(const QString& url, const QString& sql) {
    PGconn* connection = PQconnectdb(url.toUtf8().constData());
    QString failure;
    if (PQstatus(connection) != CONNECTION_OK) {
        failure = QString::fromUtf8(PQerrorMessage(connection));
    } else {
        PGresult* result = PQexec(connection, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK &&
            PQresultStatus(result) != PGRES_TUPLES_OK) {
            failure = QString::fromUtf8(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    // Needed even when the connection failed, since PQconnectdb still returns an object to free.
    PQfinish(connection);
    if (!failure.isEmpty()) {
        throw store::StoreFailure(store::StoreError::Failure, sql + u": "_s + failure.trimmed());
    }
}

// Any value other than "postgresql", including none, selects SQLite.
store::Engine TestEngine() {
    return qEnvironmentVariable("ORB_TEST_STORE_ENGINE") == u"postgresql"_s
               ? store::Engine::Postgres
               : store::Engine::Sqlite;
}

QString EngineName(store::Engine engine) {
    return engine == store::Engine::Sqlite ? u"SQLite"_s : u"PostgreSQL"_s;
}

std::optional<QString> EngineUnavailable() {
    // SQLite needs nothing outside the process, so only PostgreSQL without a URL is unavailable.
    if (TestEngine() == store::Engine::Postgres && postgresUrl().isEmpty()) {
        return u"no PostgreSQL server for the tests: ORB_TEST_POSTGRES_URL is not set "
               u"(scripts/postgres.sh start DIR makes one)"_s;
    }
    return std::nullopt;
}

bool EngineRequired() { return qEnvironmentVariable("ORB_TEST_POSTGRES_REQUIRED") == u"1"_s; }

bool Pooled() {
    return TestEngine() == store::Engine::Postgres &&
           qEnvironmentVariable("ORB_TEST_POSTGRES_POOLED") == u"1"_s;
}

TemporaryStore::TemporaryStore() : TemporaryStore(TestEngine()) {}

// The temporary folder is made for both engines, so a failure to make it throws even for
// PostgreSQL. The name is 64 random bits as 16 lowercase hex digits, zero-padded, e.g.
// "orb_test_000000000000001f".
TemporaryStore::TemporaryStore(store::Engine engine) : m_engine(engine) {
    if (!m_folder.isValid()) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall, m_folder.errorString());
    }
    if (m_engine == store::Engine::Postgres) {
        m_schema =
            u"orb_test_%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
        // A pooler passes no session options, so a pooled store is a database of its own
        // rather than a schema chosen by search_path.
        AdministerTestServer((Pooled() ? u"CREATE DATABASE "_s : u"CREATE SCHEMA "_s) + m_schema);
    }
}

// FORCE drops the pooled database despite connections still open to it, and CASCADE drops the
// schema's tables with it. A failure is only warned about, because a destructor must not throw.
TemporaryStore::~TemporaryStore() {
    if (m_engine == store::Engine::Postgres) {
        try {
            AdministerTestServer(Pooled() ? u"DROP DATABASE "_s + m_schema + u" WITH (FORCE)"_s
                                          : u"DROP SCHEMA "_s + m_schema + u" CASCADE"_s);
        } catch (const AutomationError& error) {
            qWarning("%s", qPrintable(error.description()));
        }
    }
}

QString TemporaryStore::location() const {
    return m_engine == store::Engine::Sqlite ? path() : locationWith(QString());
}

// Unpooled, the schema is selected by search_path and the extra options follow after a space. For
// example, with "-cdefault_transaction_read_only=on" the options are "-csearch_path=orb_test_…
// -cdefault_transaction_read_only=on". The application_name is joined with '&' because withOptions
// has already started the query.
QString TemporaryStore::locationWith(const QString& sessionOptions) const {
    if (Pooled()) {
        const QString url = withDatabase(postgresUrl(), m_schema);
        return sessionOptions.isEmpty() ? url : withOptions(url, sessionOptions);
    }
    QString options = u"-csearch_path="_s + m_schema;
    if (!sessionOptions.isEmpty()) {
        options += u' ' + sessionOptions;
    }
    return withOptions(postgresUrl(), options) + u"&application_name="_s + m_schema;
}

// For SQLite this is a URI such as "file:/tmp/x/users.sqlite?mode=ro"; for PostgreSQL, every
// transaction of the session defaults to read-only.
QString TemporaryStore::readOnlyLocation() const {
    return m_engine == store::Engine::Sqlite
               ? u"file:"_s + path() + u"?mode=ro"_s
               : locationWith(u"-cdefault_transaction_read_only=on"_s);
}

store::StoreOptions TemporaryStore::options() const {
    store::StoreOptions options;
    options.location = location();
    options.hashLimits = store::HashLimits::minimum();
    return options;
}

// Each call makes a new service over the same location, bound to the given operator.
std::shared_ptr<store::cUser> TemporaryStore::users(int32_t operatorId) const {
    auto users = std::make_shared<store::cUser>(options());
    users->BindOperator(operatorId);
    return users;
}

std::shared_ptr<store::cObject> TemporaryStore::objects() const {
    return std::make_shared<store::cObject>(options());
}

// create is false, so inspecting a store that does not yet exist does not make it.
std::shared_ptr<store::Connection> TemporaryStore::inspect() const {
    return store::OpenConnection(location(),
                                 store::ConnectionSettings{.create = false, .shared = false});
}

std::shared_ptr<store::Connection> TemporaryStore::scratch() const {
    return store::OpenConnection(location(), store::ConnectionSettings{});
}

// libpq reads a host starting with '/' as a Unix socket directory, so an empty folder has no
// server listening.
QString UnreachableLocation(store::Engine engine, const QString& folder) {
    if (engine == store::Engine::Sqlite) {
        return folder + u"/missing/users.sqlite"_s;
    }
    // A socket folder without a server in it.
    return u"postgresql://orb@/orbtest?host="_s + folder;
}

// PostgreSQL folds unquoted table names to lower case, hence lower($1). The query's single count,
// named "value" for RawColumn, must be exactly 1.
bool HasTable(store::Connection& connection, const QString& name) {
    const QStringView sql =
        connection.engine() == store::Engine::Sqlite
            ? QStringView(
                  u"SELECT count(*) AS value FROM sqlite_schema WHERE type = 'table' AND name = $1")
            : QStringView(
                  u"SELECT count(*) AS value FROM pg_tables"
                  u" WHERE schemaname = current_schema() AND tablename = lower($1)");
    return RawColumn(connection, sql, {name}) == QList<Variant>{int32_t(1)};
}

// A SQLite file that cannot be opened yields empty bytes. For PostgreSQL, each row becomes a line
// "table|col1|col2…" after the schema version. Rows are ordered by their first two columns so two
// dumps of equal stores match, and absent tables are skipped.
QByteArray StoreContents(const TemporaryStore& store) {
    if (store.engine() == store::Engine::Sqlite) {
        QFile file(store.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const auto connection = store.inspect();
    QByteArray contents = QByteArray::number(connection->schemaVersion());
    for (const QString& table : {u"users"_s, u"objects"_s, u"purviews"_s, u"grants"_s}) {
        if (!HasTable(*connection, table)) {
            continue;
        }
        const auto rows = connection->prepare(u"SELECT * FROM "_s + table + u" ORDER BY 1, 2"_s);
        while (rows->step()) {
            contents += '\n' + table.toUtf8();
            for (int column = 0; column < rows->columnCount(); ++column) {
                contents += '|' + rows->text(column).toUtf8();
            }
        }
    }
    return contents;
}

// integrity_check returns a single "ok" row for a sound file, and foreign_key_check returns one
// row per orphan with the table in column 0. On PostgreSQL only constraints left NOT VALID in the
// current schema are reported.
QStringList ConsistencyProblems(store::Connection& connection) {
    QStringList problems;
    if (connection.engine() == store::Engine::Sqlite) {
        const auto integrity = connection.prepare(u"PRAGMA integrity_check");
        while (integrity->step()) {
            if (integrity->text(0) != u"ok"_s) {
                problems.append(u"integrity: "_s + integrity->text(0));
            }
        }
        const auto foreignKeys = connection.prepare(u"PRAGMA foreign_key_check");
        while (foreignKeys->step()) {
            problems.append(u"foreign key: a row of "_s + foreignKeys->text(0) +
                            u" refers to nothing"_s);
        }
    } else {
        const auto unchecked = connection.prepare(
            u"SELECT conname FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace"
            u" WHERE n.nspname = current_schema() AND NOT c.convalidated");
        while (unchecked->step()) {
            problems.append(u"constraint not validated: "_s + unchecked->text(0));
        }
    }
    // The rules, asked of the rows themselves: whatever a broken engine let through shows here.
    const std::initializer_list<std::pair<QStringView, QString>> rules{
        {u"SELECT count(*) FROM (SELECT FNameKey FROM users GROUP BY FNameKey"
         u" HAVING count(*) > 1) AS shared",
         u"users sharing a name key"_s},
        {u"SELECT count(*) FROM grants g WHERE NOT EXISTS"
         u" (SELECT 1 FROM users u WHERE u.FUserID = g.FUserID)",
         u"grants of users that do not exist"_s},
        {u"SELECT count(*) FROM grants g WHERE NOT EXISTS"
         u" (SELECT 1 FROM objects o WHERE o.FObjectID = g.FObjectID)",
         u"grants on objects that do not exist"_s},
        {u"SELECT count(*) FROM purviews p WHERE p.FParentPurviewID IS NOT NULL AND NOT EXISTS"
         u" (SELECT 1 FROM purviews q WHERE q.FObjectID = p.FObjectID"
         u" AND q.FPurviewID = p.FParentPurviewID)",
         u"entries without their parent"_s},
        {u"SELECT count(*) FROM users WHERE FForbidden NOT IN (0, 1) OR FAcctAuth NOT IN (0, 1)"
         u" OR FSafeMode NOT IN (0, 1, 2)",
         u"users with flags out of range"_s},
        {u"SELECT count(*) FROM grants WHERE FAcctAuth NOT IN (0, 1)",
         u"grants with flags out of range"_s},
        {u"SELECT 1 - count(*) FROM users WHERE FUserID = 1", u"no built-in administrator"_s},
    };
    // Each rule returns one count; a nonzero count is reported with it. For example, three users
    // sharing one key form one group, giving "users sharing a name key: 1". The administrator rule
    // reads 1 - count, so it is 0 only when user 1 exists.
    for (const auto& [sql, problem] : rules) {
        const auto count = connection.prepare(sql);
        if (count->step() && count->integer(0) != 0) {
            problems.append(u"%1: %2"_s.arg(problem).arg(count->integer(0)));
        }
    }
    // Recomputing each key from its name catches keys written by other means that disagree with
    // NameKey.
    const auto keys = connection.prepare(u"SELECT FName, FNameKey FROM users");
    while (keys->step()) {
        if (store::NameKey(keys->text(0)) != keys->text(1)) {
            problems.append(u"the key of '%1' is '%2'"_s.arg(keys->text(0), keys->text(1)));
        }
    }
    return problems;
}

// All rows go in through one write transaction, committed once at the end. The thirteen values are
// bound positionally, so their order must match the placeholders of kInsertUser. Every row gets
// the same fixed creation time.
void InsertUsers(const TemporaryStore& store, const QList<DirectUser>& users) {
    store.users();  // makes the store with its administrator
    const auto connection = store.inspect();
    store::Transaction transaction(*connection, store::TransactionKind::Write);
    const auto insert = connection->prepare(store::sql::kInsertUser);
    for (const DirectUser& user : users) {
        const std::initializer_list<store::SqlValue> values{user.name,
                                                            store::NameKey(user.name),
                                                            store::NameSkeleton(user.name),
                                                            QStringLiteral("u"),
                                                            user.description,
                                                            QString(),
                                                            int64_t(user.disabled),
                                                            int64_t(0),
                                                            int64_t(0),
                                                            int64_t(1),
                                                            QStringLiteral("2026-01-01 08:00:00"),
                                                            int64_t(0),
                                                            QString()};
        // Statement parameters are numbered from 1.
        int parameter = 1;
        for (const auto& value : values) {
            insert->bind(parameter++, value);
        }
        insert->step();
        // Resetting lets the same prepared statement take the next user's values.
        insert->reset();
    }
    transaction.commit();
}

// Values are added in list order, so duplicate names reach OrderedNamedValues as given.
NamedValuesPtr MakeNamedValues(const Fields& fields) {
    auto values = std::make_shared<OrderedNamedValues>();
    for (const auto& [name, value] : fields) {
        values->Add(name, value);
    }
    return values;
}

// Text fields carry their own quotes (e.g. "'u'"), as the dialog sends them; numbers are typed
// Variants.
Fields NewUserFields(const QString& quotedName, const QString& storedForm) {
    return {{u"FName"_s, quotedName},
            {u"FType"_s, u"'u'"_s},
            {u"FSafeMode"_s, int32_t(0)},
            {u"FPassword"_s, storedForm},
            {u"FDescription"_s, u"''"_s},
            {u"FForbidden"_s, int16_t(0)},
            {u"FAcctAuth"_s, int16_t(0)},
            {u"FCreator"_s, int32_t(1)},
            {u"FcreateTime"_s, u"'2026/12/12 17:47:53'"_s}};
}

// Only the first field of that name is replaced. For example, With(fields, "FSafeMode", 2) keeps
// FSafeMode's position, while an unknown name is appended last.
Fields With(Fields fields, const QString& name, const Variant& value) {
    const auto it = std::ranges::find(fields, name, &std::pair<QString, Variant>::first);
    if (it == fields.end()) {
        fields.append({name, value});
    } else {
        it->second = value;
    }
    return fields;
}

Fields Without(Fields fields, const QString& name) {
    // Every field of that name is removed, not just the first.
    fields.removeIf([&](const auto& field) { return field.first == name; });
    return fields;
}

QList<RowValues> ReadRows(const RecordsetPtr& recordset, const QStringList& columns) {
    QList<RowValues> rows;
    // Consumes the recordset: it is left at EOF, so a second read returns nothing.
    for (; !recordset->isEOF(); recordset->movenext()) {
        RowValues row;
        for (const QString& column : columns) {
            row.insert(column, recordset->fields(column));
        }
        rows.append(row);
    }
    return rows;
}

QList<Variant> ReadColumn(const RecordsetPtr& recordset, const QString& column) {
    QList<Variant> values;
    for (const RowValues& row : ReadRows(recordset, {column})) {
        values.append(row.value(column));
    }
    return values;
}

// Only AutomationError is caught; any other exception reaches the test.
std::optional<AutomationError> ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& error) {
        return error;
    }
    return std::nullopt;
}

// The query must name its result column "value", as HasTable does with "AS value".
QList<Variant> RawColumn(store::Connection& connection, QStringView sql,
                         std::initializer_list<store::SqlValue> values) {
    store::StoreRecordset rows(connection.prepare(sql, values));
    QList<Variant> column;
    for (; !rows.isEOF(); rows.movenext()) {
        column.append(rows.fields(u"value"_s));
    }
    return column;
}

}  // namespace orb::test
