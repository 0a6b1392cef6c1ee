#include "store/sqlite_connection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// Marks a user store in the file's header ("ORBU"), so that another program's file is never
// taken for one.
constexpr int64_t kApplicationId = 0x4F524255;

// By the engine's result code, never by its message text, which changes between versions.
StoreError classify(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreError::Busy;
        case SQLITE_READONLY:
            return StoreError::ReadOnly;
        case SQLITE_FULL:
            return StoreError::Full;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreError::Corrupt;
        case SQLITE_CONSTRAINT:
            return StoreError::Constraint;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return StoreError::CannotOpen;
        case SQLITE_IOERR:
            return StoreError::IoError;
        default:
            return StoreError::Failure;
    }
}

ConstraintKind constraintOf(int code) {
    switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
            return ConstraintKind::Unique;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return ConstraintKind::ForeignKey;
        default:
            return (code & 0xff) == SQLITE_CONSTRAINT ? ConstraintKind::Other
                                                      : ConstraintKind::None;
    }
}

class SqliteConnection;

class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<const SqliteConnection> connection, sqlite3_stmt* statement)
        : m_connection(std::move(connection)), m_statement(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    void bind(int parameter, const SqlValue& value) override;
    bool step() override;
    void reset() override { sqlite3_reset(m_statement); }

    int columnCount() const override { return sqlite3_column_count(m_statement); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_statement, column));
    }
    ValueKind kind(int column) const override;
    int64_t integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const override { return sqlite3_column_double(m_statement, column); }
    QString text(int column) const override {
        // The pointer comes first: asking for the byte count first could convert twice.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return TextFromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }

private:
    std::shared_ptr<const SqliteConnection> m_connection;
    sqlite3_stmt* m_statement;
};

class SqliteConnection final : public Connection,
                               public std::enable_shared_from_this<SqliteConnection> {
public:
    SqliteConnection(QString location, sqlite3* db) : m_location(std::move(location)), m_db(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    const QString& location() const override { return m_location; }
    Engine engine() const override { return Engine::Sqlite; }
    using Connection::prepare;
    std::unique_ptr<Statement> prepare(QStringView sql) override;

    void begin(TransactionKind kind) override {
        execute(kind == TransactionKind::Write ? u"BEGIN IMMEDIATE" : u"BEGIN");
    }
    void commit() override { execute(u"COMMIT"); }
    void rollback() noexcept override;

    int schemaVersion() override;
    void setSchemaVersion(int version) override {
        execute(u"PRAGMA user_version = %1"_s.arg(version));
    }
    void prepareJournal() override;
    void requireOwnStore() override;
    void markOwnStore() override { execute(u"PRAGMA application_id = %1"_s.arg(kApplicationId)); }
    // A private copy the connection reads instead of the store, gone with the connection.
    void keepSnapshot(std::unique_ptr<QTemporaryDir> snapshot) { m_snapshot = std::move(snapshot); }

    [[noreturn]] void fail(int code) const {
        RaiseSqliteFailure(m_location, code, sqlite3_errmsg(m_db));
    }

private:
    QString m_location;
    sqlite3* m_db;
    std::unique_ptr<QTemporaryDir> m_snapshot;
};

void SqliteStatement::bind(int parameter, const SqlValue& value) {
    // The SQL names its parameters $1, $2, ... as PostgreSQL does; SQLite knows them by name.
    const QByteArray name = '$' + QByteArray::number(parameter);
    const int index = sqlite3_bind_parameter_index(m_statement, name.constData());
    if (index == 0) {
        throw StoreFailure(StoreError::Failure,
                           u"语句没有该参数"_s + u"："_s + QString::fromLatin1(name));
    }
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_statement, index, *number);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        rc = sqlite3_bind_null(m_statement, index);
    }
    if (rc != SQLITE_OK) {
        m_connection->fail(rc);
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    m_connection->fail(rc);
}

ValueKind SqliteStatement::kind(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return ValueKind::Integer;
        case SQLITE_FLOAT:
            return ValueKind::Real;
        case SQLITE_TEXT:
            return ValueKind::Text;
        case SQLITE_BLOB:
            return ValueKind::Blob;
        default:
            return ValueKind::Null;
    }
}

std::unique_ptr<Statement> SqliteConnection::prepare(QStringView sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), 0,
                                        &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(rc);
    }
    return std::make_unique<SqliteStatement>(shared_from_this(), statement);
}

void SqliteConnection::rollback() noexcept {
    // Some failures (a full disk, an I/O error) already rolled the transaction back.
    if (sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

int SqliteConnection::schemaVersion() {
    const auto statement = prepare(u"PRAGMA user_version");
    return statement->step() ? int(statement->integer(0)) : 0;
}

void SqliteConnection::prepareJournal() {
    // Readers go on while one connection writes. A read-only store keeps the mode it has.
    if (sqlite3_db_readonly(m_db, "main") != 1) {
        prepare(u"PRAGMA journal_mode = WAL")->step();
    }
}

void SqliteConnection::requireOwnStore() {
    const auto number = [this](QStringView sql) {
        const auto statement = prepare(sql);
        return statement->step() ? statement->integer(0) : 0;
    };
    const int64_t applicationId = number(u"PRAGMA application_id");
    if (applicationId == kApplicationId) {
        return;
    }
    const int64_t objects = number(u"SELECT count(*) FROM sqlite_schema");
    const int64_t ours = number(
        u"SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN"
        u" ('users', 'objects', 'purviews', 'grants')");
    // New and empty; or made by this program before stores were marked.
    if (applicationId == 0 &&
        ((objects == 0 && schemaVersion() == 0) || (ours == 4 && schemaVersion() >= 1))) {
        return;
    }
    throw StoreFailure(StoreError::ForeignFile,
                       u"该文件不是用户存储，属于其他程序，未作任何更改"_s + u"："_s + m_location);
}

bool isPlainPath(const QString& location) {
    return !location.startsWith(u"file:"_s) && location != u":memory:"_s;
}

// Whether new files can be made beside the store: the -wal and -shm files of a WAL store.
bool folderTakesFiles(const QString& path) {
    return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

// A store in WAL mode (its header's read and write versions are 2).
bool isWalStore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 &&
           header[19] == 2;
}

// A WAL store that nothing can be written beside (a read-only medium or folder) and that has
// no -wal file: everything committed is in the file itself, but SQLite cannot make the index
// it reads through. It is read as it is, from a private copy; what could not be copied whole
// (the store changed meanwhile) is refused.
std::unique_ptr<QTemporaryDir> snapshotOf(const QString& location) {
    auto folder = std::make_unique<QTemporaryDir>();
    const QString copy = folder->filePath(u"users.sqlite"_s);
    const QFileInfo before(location);
    if (!folder->isValid() || !QFile::copy(location, copy)) {
        throw StoreFailure(StoreError::CannotOpen,
                           u"只读位置上的用户存储无法复制读取"_s + u"："_s + location);
    }
    const QFileInfo after(location);
    if (after.size() != before.size() || after.lastModified() != before.lastModified() ||
        QFileInfo::exists(location + u"-wal"_s)) {
        throw StoreFailure(StoreError::Busy, u"只读位置上的用户存储正被其他程序修改，请稍后再试"_s +
                                                 u"："_s + location);
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return folder;
}

// The file a location names: a plain path, or the path of a "file:" URI (empty for an
// in-memory database or a read-only URI, which never make a file).
QString fileOf(const QString& location) {
    if (isPlainPath(location)) {
        return location;
    }
    if (!location.startsWith(u"file:"_s)) {
        return QString();
    }
    const QUrl url(location);
    const QString mode = QUrlQuery(url).queryItemValue(u"mode"_s);
    QString path = url.path(QUrl::FullyDecoded);
    if (mode == u"memory"_s || mode == u"ro"_s || path.isEmpty() || path == u":memory:"_s) {
        return QString();
    }
    return path;
}

// Where a new file at `path` is made: through a symbolic link, dangling or not, to its
// target.
QString creationPath(const QString& path) {
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(target);
        if (!link.isSymLink()) {
            break;
        }
        const QString next = link.symLinkTarget();
        if (next.isEmpty()) {
            break;
        }
        target = next;
    }
    return target;
}

// A store is a regular file: a device or a pipe given as the store is refused before SQLite
// makes journal files beside it.
void requireRegularFile(const QString& location, const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw StoreFailure(
            StoreError::CannotOpen,
            u"用户存储必须是普通文件，不能是设备、目录或管道"_s + u"："_s + location);
    }
}

// A new store file is made readable by its owner only: it holds password hashes. SQLite
// gives its -wal and -shm files the same permissions. A file that is there but still empty
// (made by touch, or by another tool's umask) is a new store too.
void createPrivately(const QString& location, const QString& path) {
    const QByteArray name = QFile::encodeName(creationPath(path));
    const int fd =
        ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        // Somebody else's file stays readable by him whatever is written into it.
        if (info.st_uid != ::geteuid()) {
            throw StoreFailure(
                StoreError::CannotOpen,
                u"空的用户存储文件属于其他用户，不能在其中建立存储"_s + u"："_s + location);
        }
        ::chmod(name.constData(), S_IRUSR | S_IWUSR);
    }
}

// A copy's target: made here without following a link, or an empty regular file of this
// user's own with no access for anybody else, so nobody holds it open to read what is written
// into it. Nothing SQLite would open beside it may be there either (another user's -wal file
// would take every page). Answers the file's identity, to check SQLite opened this very file.
AutomationError notANewFile(const QString& location) {
    return StoreFailure(
        StoreError::InvalidValue,
        u"目标文件已存在，且不是本用户私有的空文件，存储只能复制到新文件中，未复制任何内容"_s +
            u"："_s + location);
}

struct stat claimNewFile(const QString& location, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    for (const char* beside : {"-journal", "-wal", "-shm"}) {
        if (::lstat((name + beside).constData(), &info) == 0) {
            throw notANewFile(location);
        }
    }
    int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) {
        throw StoreFailure(
            StoreError::CannotOpen,
            u"无法创建目标文件"_s +
                u"：%1 (%2)"_s.arg(location, QString::fromLocal8Bit(::strerror(errno))));
    }
    if (fd < 0) {
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    const bool claimed = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         info.st_size == 0 && info.st_uid == ::geteuid() &&
                         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!claimed) {
        throw notANewFile(location);
    }
    return info;
}

}  // namespace

void RaiseSqliteFailure(const QString& location, int code, const char* engineMessage) {
    throw EngineFailure(location, Engine::Sqlite, classify(code), constraintOf(code),
                        QString::fromUtf8(engineMessage));
}

std::shared_ptr<Connection> OpenSqliteConnection(const QString& location,
                                                 const SqliteSettings& settings) {
    int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    QString opened = location;
    std::unique_ptr<QTemporaryDir> snapshot;
    std::optional<struct stat> claimed;
    if (isPlainPath(location) && QFileInfo::exists(location) && !folderTakesFiles(location) &&
        isWalStore(location)) {
        // Never read as immutable: committed changes may still be in the -wal file.
        flags =
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
        if (QFileInfo::exists(location + u"-wal"_s)) {
            if (!QFileInfo::exists(location + u"-shm"_s)) {
                throw StoreFailure(
                    StoreError::CannotOpen,
                    u"只读位置上的用户存储缺少 -shm 文件，无法可靠读取"_s + u"："_s + location);
            }
        } else {
            snapshot = snapshotOf(location);
            opened = snapshot->filePath(u"users.sqlite"_s);
        }
    } else {
        const QString file = fileOf(location);
        if (!file.isEmpty()) {
            requireRegularFile(location, file);
        }
        if (settings.newFileOnly) {
            if (file.isEmpty()) {
                throw StoreFailure(StoreError::InvalidValue,
                                   u"目标必须是文件"_s + u"："_s + location);
            }
            claimed = claimNewFile(location, file);
        } else if (settings.create) {
            flags |= SQLITE_OPEN_CREATE;
            if (!file.isEmpty()) {
                createPrivately(location, file);
            }
        }
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(opened.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QByteArray message =
            db ? QByteArray(sqlite3_errmsg(db)) : QByteArray(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        RaiseSqliteFailure(location, rc, message.constData());
    }
    if (claimed) {
        // The path still names the file claimed, not one put in its place meanwhile.
        struct stat now {};
        if (::stat(QFile::encodeName(fileOf(location)).constData(), &now) != 0 ||
            now.st_dev != claimed->st_dev || now.st_ino != claimed->st_ino) {
            sqlite3_close_v2(db);
            throw notANewFile(location);
        }
    }
    auto connection = std::make_shared<SqliteConnection>(location, db);
    connection->keepSnapshot(std::move(snapshot));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(settings.busyTimeout.count()));
    connection->execute(u"PRAGMA foreign_keys = ON");
    connection->execute(u"PRAGMA synchronous = FULL");
    if (settings.queryOnly) {
        connection->execute(u"PRAGMA query_only = ON");
    }
    // A connection that reads lists goes through each page once: a small cache does, and
    // keeps a list of a million users from filling the default 2 MB.
    if (settings.streamRows) {
        connection->execute(u"PRAGMA cache_size = -256");
    }
    return connection;
}

}  // namespace orb::store
