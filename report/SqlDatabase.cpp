/*
 * Owns one in-memory SQLite connection, whose contents vanish with the object.
 */
#include "report/SqlDatabase.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

SqlDatabase::SqlDatabase() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite can hand out a handle even when opening fails, and a throwing constructor never
        // reaches the destructor.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open SQLite: " + why);
    }
}

// Statements must be destroyed first: sqlite3_close refuses while one is unfinalized.
SqlDatabase::~SqlDatabase() { sqlite3_close(db_); }

void SqlDatabase::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("query failed: " + why);
    }
}

std::unique_ptr<SqlStatement> SqlDatabase::prepare(std::string_view sql) { return std::make_unique<SqlStatement>(db_, sql); }
