#include "Functions/QVValueListFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"

namespace quilvane {

namespace {

constexpr bool kCaseSensitive = true;
constexpr bool kKeepEmpty = true;
constexpr bool kDropEmpty = false;

} // namespace

fmx::errcode QV_ValuesUnique(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool case_sensitive = ParameterAsBoolean(parameters, 1, true);
        SetResult(ParameterAsStringValueList(parameters, 0, case_sensitive, kKeepEmpty).unique(), result);
    });
}

fmx::errcode QV_ValuesFilterOut(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool case_sensitive = ParameterAsBoolean(parameters, 2, true);
        const auto list = ParameterAsStringValueList(parameters, 0, case_sensitive, kDropEmpty);
        SetResult(list.filter_out(ParameterAsStringValueList(parameters, 1, case_sensitive, kDropEmpty)), result);
    });
}

fmx::errcode QV_ValuesContainsDuplicates(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool case_sensitive = ParameterAsBoolean(parameters, 1, true);
        SetResult(ParameterAsStringValueList(parameters, 0, case_sensitive, kDropEmpty).contains_duplicates(), result);
    });
}

fmx::errcode QV_ValuesSort(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool ascending = ParameterAsBoolean(parameters, 1, true);
        const bool numeric = ParameterAsBoolean(parameters, 2);
        SetResult(ParameterAsStringValueList(parameters, 0, kCaseSensitive, kDropEmpty).sort(ascending, numeric),
                  result);
    });
}

fmx::errcode QV_ValuesTimesDuplicated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto list = ParameterAsStringValueList(parameters, 0, kCaseSensitive, kDropEmpty);
        SetResult(list.times_duplicated(ParameterAsLong(parameters, 1)), result);
    });
}

fmx::errcode QV_ValuesTrim(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto list = ParameterAsStringValueList(parameters, 0, kCaseSensitive, kKeepEmpty);
        list.trim_values();
        SetResult(list, result);
    });
}

} // namespace quilvane
