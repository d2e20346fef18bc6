#pragma once

#include <fmx/Wrappers.h>

namespace quilvane {

/// One SQL statement for the host, which cannot change a schema in the middle of a calculation.
class QVSQLCommand {
public:
    /// Both texts must outlive the command. An empty file name leaves the choice of the database to the host.
    QVSQLCommand(const fmx::Text& expression, const fmx::Text& filename) : expression_(expression), filename_(filename)
    {
    }

    // A separator is the first UTF-16 unit of the text, or none when that is empty.

    void set_column_separator(const fmx::Text& separator);
    void set_row_separator(const fmx::Text& separator);

    /// Whether the statement's very first characters are ALTER, CREATE or DROP, in any case.
    bool is_ddl_command() const;

    /// Runs the statement and gives the host's answer. A schema change only joins those that wait for idle time.
    fmx::errcode execute(const fmx::ExprEnv& environment);
    const fmx::Text& get_text_result() const { return result_->GetAsText(); }

    /// For idle time: runs, in order, the schema changes that wait. If there were any, g_last_ddl_error then holds the
    /// first failure among them, or 0.
    static void execute_waiting();

private:
    fmx::errcode run(const fmx::ExprEnv& environment);

    const fmx::Text& expression_;
    const fmx::Text& filename_;
    fmx::DataUniquePtr result_;
    char16_t column_separator_ = u'\t';
    char16_t row_separator_ = u'\r';
};

} // namespace quilvane
