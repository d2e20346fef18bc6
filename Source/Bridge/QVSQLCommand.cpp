#include "Bridge/QVSQLCommand.h"

#include "Bridge/QVFileMakerPlugin.h"
#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"
#include "Core/QVText.h"

#include <mutex>
#include <utility>
#include <vector>

namespace quilvane {

namespace {

/// Holds no host objects: one that still waits when the process exits is destroyed after the host has gone.
struct SchemaChange {
    std::string expression;
    std::string filename;
};

class WaitingChanges {
public:
    void add(SchemaChange change)
    {
        const std::lock_guard lock(mutex_);
        changes_.push_back(std::move(change));
    }

    std::vector<SchemaChange> take_all()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(changes_, {});
    }

private:
    std::mutex mutex_;
    std::vector<SchemaChange> changes_;
};

constinit WaitingChanges g_ddl_command;

char16_t FirstUnit(const fmx::Text& text)
{
    char16_t unit = 0;
    text.GetUnicode(&unit, 1);
    return unit;
}

} // namespace

void QVSQLCommand::set_column_separator(const fmx::Text& separator)
{
    column_separator_ = FirstUnit(separator);
}

void QVSQLCommand::set_row_separator(const fmx::Text& separator)
{
    row_separator_ = FirstUnit(separator);
}

bool QVSQLCommand::is_ddl_command() const
{
    const auto statement = TextAsUTF8String(expression_);
    return StartsWithIgnoringCase(statement, "ALTER") || StartsWithIgnoringCase(statement, "CREATE") ||
           StartsWithIgnoringCase(statement, "DROP");
}

fmx::errcode QVSQLCommand::execute(const fmx::ExprEnv& environment)
{
    if (!is_ddl_command())
        return run(environment);
    g_ddl_command.add({TextAsUTF8String(expression_), TextAsUTF8String(filename_)});
    return kNoError;
}

void QVSQLCommand::execute_waiting()
{
    // The host may call our functions while it runs a statement, and they clear g_last_ddl_error.
    short first_failure = kNoError;
    for (const auto& change : g_ddl_command.take_all()) {
        const short answer = Attempt([&] {
            return QVSQLCommand(*MakeText(change.expression), *MakeText(change.filename)).run(*CurrentEnvironment());
        });
        if (first_failure == kNoError)
            first_failure = answer;
        g_last_ddl_error = first_failure;
    }
}

fmx::errcode QVSQLCommand::run(const fmx::ExprEnv& environment)
{
    const fmx::DataVectUniquePtr no_arguments;
    return environment.ExecuteFileSQLTextResult(expression_, filename_, *no_arguments, *result_, column_separator_,
                                                row_separator_);
}

} // namespace quilvane
