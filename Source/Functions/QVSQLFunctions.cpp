#include "Functions/QVSQLFunctions.h"

#include "Bridge/QVResults.h"
#include "Bridge/QVSQLCommand.h"
#include "Core/QVError.h"

namespace quilvane {

fmx::errcode QV_FileMakerSQL(short, const fmx::ExprEnv& environment, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto count = parameters.Size();
        const fmx::TextUniquePtr any_database;
        QVSQLCommand command(parameters.AtAsText(0), count == 4 ? parameters.AtAsText(3) : *any_database);
        if (count >= 2)
            command.set_column_separator(parameters.AtAsText(1));
        if (count >= 3)
            command.set_row_separator(parameters.AtAsText(2));
        // This also replaces an error left by any of our functions that the statement made the host call.
        g_last_error = command.execute(environment);
        SetResult(command.get_text_result(), result);
    });
}

} // namespace quilvane
