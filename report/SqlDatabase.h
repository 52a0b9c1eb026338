#pragma once
// The report's database: SQLite in memory, filled by the loader and asked
// by the report's queries (report/queries.sql).
#include <memory>
#include <string_view>

#include "report/SqlStatement.h"

class SqlDatabase {
public:
    SqlDatabase();  // throws when SQLite cannot open a database
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Runs statements that take no parameters (the schema, the derived tables).
    void exec(std::string_view sql);
    std::unique_ptr<SqlStatement> prepare(std::string_view sql);

private:
    sqlite3* db_ = nullptr;
};
