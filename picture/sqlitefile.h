#pragma once
// A thin hold on one SQLite connection: statements closed on every way out,
// and every result code looked at once, to tell damage (the file is not a
// database, or not whole) from a passing refusal (another copy writing, a
// full disk), which the callers treat differently.

#include <sqlite3.h>

#include <cstdint>
#include <string>

class SqliteFile {
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Opens (making when missing) the file at path, waiting up to busyMs
    // for another connection's lock at each step later on.
    bool Open(const std::string& path, int busyMs);
    void Close();
    sqlite3* Handle() const { return db_; }

    // Runs sql (one or more statements, no rows wanted).
    bool Exec(const char* sql);
    // The first column of the first row of sql as a number; fallback when
    // there is none or it failed.
    int64_t Number(const char* sql, int64_t fallback = -1);
    // The first column of the first row as text; empty when none.
    std::string Text(const char* sql);

    // Whether any call so far found the file damaged or not a database.
    bool Damaged() const { return damaged_; }
    // Notes a result code; true when it is a success (OK, ROW, DONE).
    bool Check(int rc);

private:
    sqlite3* db_ = nullptr;
    bool damaged_ = false;
};

// One prepared statement, reset after each use and finalised with it.
class SqliteStatement {
public:
    SqliteStatement(SqliteFile& file, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ready() const { return statement_ != nullptr; }
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& BindBlob(int index, const void* bytes, int64_t size);
    // Steps once: true with a row, false at the end or on an error (Failed).
    bool Step();
    // Steps to the end; true when it ended well.
    bool Run();
    bool Failed() const { return failed_; }
    void Reset();

    int64_t Number(int column) const { return sqlite3_column_int64(statement_, column); }
    const void* Blob(int column) const { return sqlite3_column_blob(statement_, column); }
    int64_t Bytes(int column) const { return sqlite3_column_bytes(statement_, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    SqliteFile& file_;
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};
