/*
 * Wraps one SQLite connection and the statements compiled on it. prepare() hands out a Statement
 * that borrows a compiled statement from the cache; the caller binds, steps and reads columns, and
 * destroying the Statement resets it for the next use. Statements must therefore be gone before
 * their Database, which finalises the cached ones.
 */
#include "peers/webserver/database.h"

#include <sqlite3.h>
#include <utility>

namespace webserver {

// Emptying the source keeps two objects from releasing the same statement.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), cached_(other.cached_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
        cached_ = other.cached_;
    }
    return *this;
}

Statement::~Statement() { release(); }

// A cached statement is reset, which also ends its hold on the database, and its bindings are
// cleared so old values can't leak into the next use.
void Statement::release() {
    if (!stmt_) return;
    if (cached_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view need not outlive this
    // call.
    if (stmt_) sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    if (stmt_) sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

Statement::Step Statement::step() {
    if (!stmt_) return Step::Error;
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Error;
    }
}

std::int64_t Statement::int64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string Statement::blob(int column) const {
    if (!stmt_) return {};
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // Ask for the size after fetching the pointer, since fetching may convert the value and change
    // its length. A null pointer, as for SQL NULL, gives an empty string.
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::string Statement::text(int column) const {
    if (!stmt_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::unique_ptr<Database> Database::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : "cannot open the database";
        // SQLite usually returns a handle even when opening fails, so it is closed here, after its
        // message has been copied.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the object owns the handle, so the failure return below closes it too.
    std::unique_ptr<Database> out(new Database(db));
    sqlite3_busy_timeout(db, 5000);
    if (!out->exec("PRAGMA foreign_keys = ON") || !out->exec("PRAGMA journal_mode = WAL") ||
        !out->exec("PRAGMA synchronous = NORMAL")) {
        if (error) *error = out->lastError();
        return nullptr;
    }
    return out;
}

Database::~Database() {
    // Finalise before closing: sqlite3_close refuses while statements remain.
    for (auto& [sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

bool Database::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement Database::prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    // Hands out the same underlying statement again, so an earlier Statement for this SQL must be
    // released first.
    if (it != cache_.end()) return Statement(it->second, true);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Statement();
    }
    cache_.emplace(sql, stmt);
    return Statement(stmt, true);
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
std::string Database::lastError() const { return sqlite3_errmsg(db_); }
// The low byte holds the primary code: the extended code for a unique violation, 2067, masks to
// 19, which is SQLITE_CONSTRAINT.
bool Database::lastErrorWasConstraint() const { return (sqlite3_errcode(db_) & 0xFF) == SQLITE_CONSTRAINT; }

} // namespace webserver
