// A small RAII layer over one SQLite connection: prepared statements with
// bound values only, so no request text ever becomes part of SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace webserver {

class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool valid() const { return stmt_ != nullptr; }

    // Parameters count from 1, as in SQL ("?1").
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bindNull(int index);
    Statement& bindBlob(int index, std::string_view bytes);

    enum class Step { Row, Done, Error };
    Step step();
    // Runs a statement that returns no rows; true when it completed.
    bool run() { return step() == Step::Done; }
    // Every row read by `read` (a const Statement& to a T); nullopt when a
    // step fails.
    template <class T, class Read> std::optional<std::vector<T>> rows(Read read) {
        std::vector<T> out;
        Step s;
        while ((s = step()) == Step::Row)
            out.push_back(read(static_cast<const Statement&>(*this)));
        if (s == Step::Error) return std::nullopt;
        return out;
    }

    std::int64_t int64(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;

private:
    friend class Database;
    Statement(sqlite3_stmt* stmt, bool cached) : stmt_(stmt), cached_(cached) {}
    void release();
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false; // owned by the database's cache: reset, not finalised
};

class Database {
public:
    // Opens (creating when needed) the file, or an in-memory database for
    // ":memory:". File databases run in WAL mode.
    static std::unique_ptr<Database> open(const std::string& path, std::string* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Fixed SQL of our own (schema, pragmas, transactions); never request text.
    bool exec(const char* sql);
    // A null (invalid) statement when the SQL does not compile. Statements
    // are compiled once per SQL text and kept; the one connection is used by
    // one thread at a time, so a statement is never in use twice.
    Statement prepare(const std::string& sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    std::string lastError() const;
    bool lastErrorWasConstraint() const;

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// Runs BEGIN ... COMMIT around a block; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db), open_(db.exec("BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (open_) db_.exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return open_; }
    bool commit() {
        if (!open_) return false;
        open_ = false;
        if (db_.exec("COMMIT")) return true;
        db_.exec("ROLLBACK");
        return false;
    }

private:
    Database& db_;
    bool open_;
};

} // namespace webserver
