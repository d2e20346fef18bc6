/*
 * Runs SQL on a single in-memory SQLite database that the whole process shares. The first
 * statement opens it and it lives until CloseDatabase; both functions hold g_mutex throughout,
 * since Database() itself does not lock.
 */
#include "StandIn/Database.h"

#include <sqlite3.h>

#include <mutex>

namespace host {

namespace {

std::mutex g_mutex;
std::unique_ptr<sqlite3, int (*)(sqlite3*)> g_database(nullptr, sqlite3_close);

sqlite3* Database()
{
    if (!g_database) {
        sqlite3* opened = nullptr;
        sqlite3_open(":memory:", &opened);
        g_database.reset(opened);
    }
    return g_database.get();
}

} // namespace

fmx::errcode ExecuteSQL(const Text& statement, char16_t column_separator, char16_t row_separator, Text& rows)
{
    const std::lock_guard lock(g_mutex);
    sqlite3_stmt* prepared = nullptr;
    int code = sqlite3_prepare_v2(Database(), statement.utf8().c_str(), -1, &prepared, nullptr);
    // Declared after the lock, so the statement is finalized before another thread can enter.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(prepared, sqlite3_finalize);

    std::u16string text;
    // If the statement does not compile, prepared is null, the loop is skipped and the code from
    // sqlite3_prepare_v2 is the answer.
    for (bool first_row = true; prepared && (code = sqlite3_step(prepared)) == SQLITE_ROW; first_row = false) {
        if (!first_row && row_separator)
            text += row_separator;
        for (int column = 0; column < sqlite3_column_count(prepared); ++column) {
            if (column > 0 && column_separator)
                text += column_separator;
            // A NULL cell adds nothing but keeps its separators.
            if (const void* cell = sqlite3_column_text16(prepared, column))
                text += static_cast<const char16_t*>(cell);
        }
    }
    rows = Text(text);
    return static_cast<fmx::errcode>(code == SQLITE_DONE ? SQLITE_OK : code);
}

void CloseDatabase()
{
    const std::lock_guard lock(g_mutex);
    g_database.reset();
}

} // namespace host
