#include "Functions/QVStorageFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"

#include <map>
#include <vector>

namespace quilvane {

// Each function sets its result before it changes a store, so a call that fails has changed nothing.

namespace {

using Array = QVValueList<std::string>;

thread_local std::vector<Array> arrays;
thread_local std::map<std::string, std::string> variables;
thread_local std::map<std::string, std::vector<std::string>> stacks;

/// The element at the position that a parameter gives, or null.
template <typename T>
T* ElementNamedBy(const fmx::DataVect& parameters, unsigned index, std::vector<T>& elements)
{
    const auto position = ParameterAsIndex(parameters, index);
    return position < elements.size() ? &elements[position] : nullptr;
}

void SetVariable(const std::string& name, std::string value, fmx::Data& result)
{
    if (value.empty()) {
        variables.erase(name);
        return;
    }
    SetResult(value, result);
    variables[name] = std::move(value);
}

void Push(const std::string& name, std::string value, fmx::Data& result)
{
    SetResult(value, result);
    stacks[name].push_back(std::move(value));
}

void Pop(const std::string& name, fmx::Data& result)
{
    const auto entry = stacks.find(name);
    if (entry == stacks.end() || entry->second.empty())
        return;
    SetResult(entry->second.back(), result);
    entry->second.pop_back();
    if (entry->second.empty())
        stacks.erase(entry);
}

} // namespace

fmx::errcode QV_ArraySetFromValueList(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto array = ParameterAsStringValueList(parameters, 0, false, ParameterAsBoolean(parameters, 1));
        SetResult(static_cast<double>(arrays.size() + 1), result);
        arrays.push_back(std::move(array));
    });
}

fmx::errcode QV_ArrayGetSize(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        if (const auto* array = ElementNamedBy(parameters, 0, arrays))
            SetResult(static_cast<double>(array->values.size()), result);
    });
}

fmx::errcode QV_ArrayGetValue(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto* const array = ElementNamedBy(parameters, 0, arrays);
        const auto* const value = array ? ElementNamedBy(parameters, 1, array->values) : nullptr;
        SetResult(value ? *value : std::string(), result);
    });
}

fmx::errcode QV_ArrayDelete(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data&)
{
    return Guarded([&] {
        if (const auto position = ParameterAsIndex(parameters, 0); position < arrays.size())
            arrays.erase(arrays.begin() + position);
    });
}

fmx::errcode QV_ArrayFind(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        if (const auto* array = ElementNamedBy(parameters, 0, arrays))
            SetResult(array->find(ParameterAsUTF8String(parameters, 1)), result);
    });
}

fmx::errcode QV_ArrayChangeValue(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto* const array = ElementNamedBy(parameters, 0, arrays);
        if (!array)
            return;
        auto* const value = ElementNamedBy(parameters, 1, array->values);
        auto new_value = ParameterAsUTF8String(parameters, 2);
        SetResult(value != nullptr, result);
        if (value)
            *value = std::move(new_value);
    });
}

fmx::errcode QV_Variable(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto name = ParameterAsUTF8String(parameters, 0);
        if (name.empty())
            return;
        if (id == kVariableSetID)
            SetVariable(name, ParameterAsUTF8String(parameters, 1), result);
        else if (id == kVariableGetID)
            SetResult(variables.contains(name) ? variables[name] : std::string(), result);
    });
}

fmx::errcode QV_Stack(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto name = ParameterAsUTF8String(parameters, 0);
        if (name.empty())
            return;
        if (id == kStackPushID)
            Push(name, ParameterAsUTF8String(parameters, 1), result);
        else if (id == kStackPopID)
            Pop(name, result);
        else if (id == kStackCountID)
            SetResult(stacks.contains(name) ? static_cast<double>(stacks[name].size()) : 0, result);
        else if (id == kStackDeleteID)
            stacks.erase(name);
    });
}

} // namespace quilvane
