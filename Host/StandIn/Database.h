#pragma once

#include "StandIn/Text.h"

namespace host {

/// Runs one statement on the process's in-memory database and answers SQLite's result code, 0 for success.
/// A separator of 0 stands for none. Safe on any thread.
fmx::errcode ExecuteSQL(const Text& statement, char16_t column_separator, char16_t row_separator, Text& rows);

/// Drops the database; the next statement finds an empty one.
void CloseDatabase();

} // namespace host
