/*
 * Wraps one SQLite statement from compiling to finalizing. The order of use is bind, step, then
 * read the columns of the current row; reset() makes it ready for another round. Parameters count
 * from 1 but columns from 0.
 */
#include "report/SqlStatement.h"

#include <sqlite3.h>

#include <stdexcept>

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed because a string_view need not end in a zero byte. Text holding only
    // blanks or comments compiles to a null statement with SQLITE_OK, hence the second test.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK || !stmt_)
        throw std::runtime_error(std::string("cannot prepare a query: ") + sqlite3_errmsg(db));
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

SqlStatement& SqlStatement::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    // SQLITE_TRANSIENT makes SQLite copy a text, so `value` may go away right after the call.
    if (auto* i = std::get_if<long long>(&value)) rc = sqlite3_bind_int64(stmt_, index, *i);
    else if (auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt_, index, *d);
    else if (auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("cannot bind a value: ") + sqlite3_errmsg(db_));
    return *this;
}

bool SqlStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("query failed: ") + sqlite3_errmsg(db_));
}

void SqlStatement::run() {
    while (step()) {}
    reset();
}

void SqlStatement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them turns every parameter into NULL until it
    // is bound again.
    sqlite3_clear_bindings(stmt_);
}

bool SqlStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
long long SqlStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqlStatement::number(int column) const { return sqlite3_column_double(stmt_, column); }
// NULL comes back as an empty string, and only isNull() tells the two apart. The byte count is
// asked for after the text, so it fits the converted form.
std::string SqlStatement::text(int column) const {
    const unsigned char* s = sqlite3_column_text(stmt_, column);
    return s ? std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}
