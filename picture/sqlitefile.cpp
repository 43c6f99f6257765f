/*
 * SqliteFile owns the connection and SqliteStatement one prepared statement on it. Result codes
 * from opening, preparing and stepping go through SqliteFile::Check, which remembers damage until
 * the next Open; a row skips it, being plain success. A statement holds a reference to its file,
 * so the file object must outlive it.
 */
#include "picture/sqlitefile.h"

SqliteFile::~SqliteFile() { Close(); }

bool SqliteFile::Open(const std::string& path, int busyMs) {
    Close();
    damaged_ = false;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, so it is closed here too, after
        // the code is noted.
        Check(rc);
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, busyMs);
    return true;
}

void SqliteFile::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteFile::Check(int rc) {
    // The low byte is the primary code, extended codes add detail above it: 267
    // (SQLITE_CORRUPT_VTAB) gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) damaged_ = true;
    return primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE;
}

bool SqliteFile::Exec(const char* sql) { return db_ && Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

int64_t SqliteFile::Number(const char* sql, int64_t fallback) {
    SqliteStatement statement(*this, sql);
    return statement.Ready() && statement.Step() ? statement.Number(0) : fallback;
}

std::string SqliteFile::Text(const char* sql) {
    SqliteStatement statement(*this, sql);
    return statement.Ready() && statement.Step() ? statement.Text(0) : std::string();
}

SqliteStatement::SqliteStatement(SqliteFile& file, const char* sql) : file_(file) {
    if (!file.Handle() || !file.Check(sqlite3_prepare_v2(file.Handle(), sql, -1, &statement_, nullptr))) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        failed_ = true;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* bytes, int64_t size) {
    // Bound without a copy: the caller keeps the bytes until the step.
    if (statement_) sqlite3_bind_blob64(statement_, index, bytes, sqlite3_uint64(size), SQLITE_STATIC);
    return *this;
}

bool SqliteStatement::Step() {
    if (!statement_) return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (!file_.Check(rc)) failed_ = true;
    return false;
}

bool SqliteStatement::Run() {
    // Failed stays set until Reset, so an error in an earlier step also makes this false.
    while (Step()) {}
    return !failed_;
}

void SqliteStatement::Reset() {
    if (!statement_) return;
    // The result is not looked at: it only repeats the last step's error, which Step has already
    // noted.
    sqlite3_reset(statement_);
    // A reset alone keeps the bound values, including pointers to blobs the caller may since have
    // freed.
    sqlite3_clear_bindings(statement_);
    failed_ = false;
}
