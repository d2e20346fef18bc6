/*
 * Queries and encodes JSON for calculations and remembers why the last attempt failed. The working
 * functions run through GuardedJSON, which returns an error code and stores the exception's
 * description per thread. QV_JSON_Error_Description_Deprecated reads that text afterwards, so it
 * has to be called on the same thread and before the next JSON call.
 */
#include "Functions/QVJSONFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Documents/QVJSON.h"

namespace quilvane {

namespace {

// One copy per thread, so calculations running side by side do not overwrite each other's
// description.
thread_local std::string g_json_error_description;

/// Guarded(), which also keeps the description of this call's failure in place of the last one's.
short GuardedJSON(std::invocable auto&& work)
{
    // Cleared before the work, so a call that succeeds, or fails with some other exception, leaves
    // the description empty.
    g_json_error_description.clear();
    return Guarded<QVJSON_Exception>([&] {
        try {
            work();
        } catch (const QVJSON_Exception& exception) {
            g_json_error_description = exception.description();
            // Rethrown so that the surrounding Guarded() still turns the failure into the returned
            // code.
            throw;
        }
    });
}

} // namespace

fmx::errcode QV_JSONPath_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return GuardedJSON([&] {
        QVJSON(ParameterAsUTF8String(parameters, 0)).json_path_query(ParameterAsUTF8String(parameters, 1), result);
    });
}

fmx::errcode QV_JSON_Error_Description_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& result)
{
    // Does not go through GuardedJSON, which would clear the description before it could be read.
    return TextConstantFunction(g_json_error_description, result);
}

fmx::errcode QV_JSON_ArraySize(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return GuardedJSON([&] {
        const auto size = JSONArraySize(ParameterAsUTF8String(parameters, 0), ParameterAsUTF8String(parameters, 1));
        SetResult(static_cast<double>(size), result);
    });
}

fmx::errcode QV_JSON_Encode_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return GuardedJSON([&] {
        const auto key = ParameterAsUTF8String(parameters, 0);
        // A single parameter is encoded by itself; otherwise the first is the key for the second.
        // That value is passed on as host data, not as text, so encode() can still see its native
        // type.
        if (parameters.Size() == 1)
            SetResult(QVJSON::encode(key), result);
        else
            SetResult(QVJSON::encode(key, parameters.At(1), ParameterAsUTF8String(parameters, 2)), result);
    });
}

} // namespace quilvane
