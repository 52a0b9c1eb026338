#pragma once
// One prepared statement of the report's SQLite database. Values only ever
// reach SQL through bind(), never through the statement's text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

using SqlValue = std::variant<std::monostate, long long, double, std::string>;

class SqlStatement {
public:
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Binds parameter `index` (1-based); a missing value binds NULL.
    SqlStatement& bind(int index, const SqlValue& value);
    // Steps once: true while a row is there. Throws on an SQL error.
    bool step();
    // Runs a statement that returns no rows, then makes it ready again.
    void run();
    void reset();

    bool isNull(int column) const;
    long long integer(int column) const;
    double number(int column) const;
    std::string text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};
