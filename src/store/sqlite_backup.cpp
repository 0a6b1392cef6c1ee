#include "store/sqlite_backup.h"

#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>

#include <QFileInfo>
#include <QTemporaryFile>

#include "store/open_connection.h"
#include "store/operator_check.h"
#include "store/sqlite_connection.h"
#include "store/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

Database open(const QString& location, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(location.toUtf8().constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        RaiseSqliteFailure(location, rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

}  // namespace

BackupResult BackupSqliteStore(const QString& source, const QString& target, int32_t operatorId) {
    RequireOperator(*OpenConnection(source, {.create = false, .queryOnly = true}), operatorId,
                    UserRight::AuthorizeUsers);
    if (QFileInfo::exists(target)) {
        throw StoreFailure(StoreError::InvalidValue,
                           u"文件已存在，备份从不覆盖已有文件"_s + u"："_s + target);
    }
    // Written beside the target, then renamed: a failed or interrupted backup leaves no file
    // that looks like a backup.
    QTemporaryFile part(target + u".part-XXXXXX"_s);
    if (!part.open()) {
        throw StoreFailure(StoreError::CannotOpen,
                           u"无法写入备份"_s + u"：%1 (%2)"_s.arg(target, part.errorString()));
    }
    part.close();

    Database from = open(source, SQLITE_OPEN_READONLY);
    Database to = open(part.fileName(), SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) {
        RaiseSqliteFailure(target, sqlite3_extended_errcode(to.get()), sqlite3_errmsg(to.get()));
    }
    // Every page in one step: one read snapshot of the store, so writers elsewhere (in WAL
    // mode) carry on, and a write made meanwhile cannot make the copy start again.
    int rc = SQLITE_OK;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
             std::chrono::steady_clock::now() < giveUp);
    BackupResult result{sqlite3_backup_pagecount(backup), 0};
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        RaiseSqliteFailure(source, rc, sqlite3_errstr(rc));
    }
    if (const int finished = sqlite3_errcode(to.get()); finished != SQLITE_OK) {
        RaiseSqliteFailure(target, finished, sqlite3_errmsg(to.get()));
    }

    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(to.get(), "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        RaiseSqliteFailure(target, sqlite3_extended_errcode(to.get()), sqlite3_errmsg(to.get()));
    }
    const bool sound =
        sqlite3_step(check) == SQLITE_ROW &&
        qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    if (!sound) {
        throw StoreFailure(StoreError::Corrupt,
                           u"备份未通过 SQLite 的完整性检查，未保留任何文件"_s + u"："_s + source);
    }
    // Closed first: the copy's own log files (it keeps the store's WAL mode) go with it.
    to.reset();
    from.reset();
    result.bytes = QFileInfo(part.fileName()).size();
    // rename() refuses an existing target: a file made there meanwhile is not replaced either.
    if (!part.rename(target)) {
        throw StoreFailure(
            StoreError::CannotOpen,
            u"备份无法放到目标位置"_s + u"：%1 (%2)"_s.arg(target, part.errorString()));
    }
    part.setAutoRemove(false);
    return result;
}

}  // namespace orb::store
