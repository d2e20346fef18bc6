#pragma once

// The host's values as classes. Every member throws std::bad_alloc when the host is out of memory and std::exception
// for any other failure of the host.

#include "fmx/Calls.h"

#include <exception>
#include <memory>
#include <new>
#include <type_traits>

namespace fmx {

namespace detail {

inline void Check(ErrorSlot slot)
{
    if (slot == ErrorSlot::kOutOfMemory)
        throw std::bad_alloc();
    if (slot == ErrorSlot::kFailure)
        throw std::exception();
}

template <typename Result, typename... Parameters, typename... Arguments>
Result Call(Result (*function)(Parameters...), Arguments... arguments)
{
    auto slot = ErrorSlot::kNone;
    if constexpr (std::is_void_v<Result>) {
        function(arguments..., slot);
        Check(slot);
    } else {
        const Result result = function(arguments..., slot);
        Check(slot);
        return result;
    }
}

/// Only the host makes, copies and destroys its objects; a plug-in holds references and owning pointers.
template <typename>
class HostObject {
protected:
    HostObject() = default;
    ~HostObject() = default;
};

template <auto Delete>
struct Deleter {
    void operator()(auto* object) const noexcept
    {
        auto ignored = ErrorSlot::kNone;
        Delete(object, ignored);
    }
};

template <typename Object, auto Delete>
class Owner : public std::unique_ptr<Object, Deleter<Delete>> {
protected:
    template <typename... Arguments>
    explicit Owner(auto constructor, Arguments... arguments)
        : std::unique_ptr<Object, Deleter<Delete>>(Call(constructor, arguments...))
    {
    }
};

} // namespace detail

/// UTF-16 text. Sizes count 16-bit units.
class Text : detail::HostObject<Text> {
public:
    void Assign(const char* text, Encoding encoding) { detail::Call(FM_Text_Assign, this, text, encoding); }
    void AssignUnicode(const char16_t* text) { detail::Call(FM_Text_AssignUnicode, this, text); }
    /// Takes UTF-16 units as well as whole code points.
    void AssignWide(const wchar_t* text) { detail::Call(FM_Text_AssignWide, this, text); }
    void SetText(const Text& other) { detail::Call(FM_Text_SetText, this, &other); }
    void AppendText(const Text& other) { detail::Call(FM_Text_AppendText, this, &other); }

    std::uint32_t GetSize() const { return detail::Call(FM_Text_GetSize, this); }
    /// Copies at most `count` units from the start, without a terminator.
    void GetUnicode(char16_t* buffer, std::uint32_t count) const
    {
        detail::Call(FM_Text_GetUnicode, this, buffer, count);
    }
    /// Writes as much of the text as fits, and a terminator.
    void GetBytes(char* buffer, std::uint64_t capacity, Encoding encoding) const
    {
        detail::Call(FM_Text_GetBytes, this, buffer, capacity, encoding);
    }
};

class FixPt : detail::HostObject<FixPt> {
public:
    void AssignDouble(double value) { detail::Call(FM_FixPt_AssignDouble, this, value); }
    void AssignFixPt(const FixPt& other) { detail::Call(FM_FixPt_AssignFixPt, this, &other); }
    /// The whole part, or the nearest value that fits.
    std::int32_t AsLong() const { return detail::Call(FM_FixPt_AsLong, this); }
    double AsFloat() const { return detail::Call(FM_FixPt_AsFloat, this); }
};

class Locale : detail::HostObject<Locale> {
public:
    using Type = LocaleType;
};

/// A four-character code.
class QuadChar : detail::HostObject<QuadChar> {
public:
    void Assign(const QuadChar& other) { detail::Call(FM_QuadChar_operatorAS, this, &other); }
    char operator[](int index) const { return detail::Call(FM_QuadChar_operatorAR, this, index); }
    bool operator==(const QuadChar& other) const { return detail::Call(FM_QuadChar_operatorEQ, this, &other); }
};

/// A container: an ordered list of streams, each a run of bytes with a four-character type.
class BinaryData : detail::HostObject<BinaryData> {
public:
    int GetCount() const { return detail::Call(FM_BinaryData_GetCount, this); }
    /// The first stream of that type, or -1.
    int GetIndex(const QuadChar& type) const { return detail::Call(FM_BinaryData_GetIndex, this, &type); }
    void GetType(int index, QuadChar& type) const { detail::Call(FM_BinaryData_GetType, this, index, &type); }
    std::uint32_t GetSize(int index) const { return detail::Call(FM_BinaryData_GetSize, this, index); }
    errcode GetData(int index, std::uint32_t offset, std::uint32_t amount, void* buffer) const
    {
        return detail::Call(FM_BinaryData_GetData, this, index, offset, amount, buffer);
    }
    /// Without a "FNAM" stream this leaves `name` alone and answers an error.
    errcode GetFNAMData(Text& name) const { return detail::Call(FM_BinaryData_GetFNAMData, this, &name); }
    /// Without a "SIZE" stream this gives 0 and 0 and answers an error.
    errcode GetSIZEData(short& width, short& height) const
    {
        return detail::Call(FM_BinaryData_GetSIZEData, this, &width, &height);
    }

    errcode Add(const QuadChar& type, std::uint32_t amount, const void* buffer)
    {
        return detail::Call(FM_BinaryData_Add, this, &type, amount, buffer);
    }
    errcode AddFNAMData(const Text& name) { return detail::Call(FM_BinaryData_AddFNAMData, this, &name); }
    errcode AddSIZEData(short width, short height)
    {
        return detail::Call(FM_BinaryData_AddSIZEData, this, width, height);
    }
};

/// A value of any type. The references it gives live until it changes.
class Data : detail::HostObject<Data> {
public:
    NativeType GetNativeType() const { return detail::Call(FM_Data_GetNativeType, this); }
    const Text& GetAsText() const { return *detail::Call(FM_Data_GetAsText, this); }
    const FixPt& GetAsNumber() const { return *detail::Call(FM_Data_GetAsNumber, this); }
    bool GetAsBoolean() const { return detail::Call(FM_Data_GetAsBoolean, this); }

    void SetAsText(const Text& text, const Locale& locale, NativeType type)
    {
        detail::Call(FM_Data_SetAsText, this, &text, &locale, type);
    }
    void SetAsNumber(const FixPt& number, NativeType type) { detail::Call(FM_Data_SetAsNumber, this, &number, type); }
    void SetBinaryData(const BinaryData& container, bool force_native_type)
    {
        detail::Call(FM_Data_SetBinaryData, this, &container, force_native_type);
    }
};

/// The parameters of a call. An index at or beyond Size() is a failure.
class DataVect : detail::HostObject<DataVect> {
public:
    std::uint32_t Size() const { return detail::Call(FM_DataVect_Size, this); }
    const Data& At(std::uint32_t index) const { return *detail::Call(FM_DataVect_At, this, index); }
    const Text& AtAsText(std::uint32_t index) const { return *detail::Call(FM_DataVect_AtAsText, this, index); }
    const FixPt& AtAsNumber(std::uint32_t index) const { return *detail::Call(FM_DataVect_AtAsNumber, this, index); }
    bool AtAsBoolean(std::uint32_t index) const { return detail::Call(FM_DataVect_AtAsBoolean, this, index); }
    /// Has no streams for a value that is no container.
    const BinaryData& AtAsBinaryData(std::uint32_t index) const
    {
        return *detail::Call(FM_DataVect_AtAsBinaryData, this, index);
    }
};

/// The context that a calculation runs in. A new one is unusable until the host has filled it.
class ExprEnv : detail::HostObject<ExprEnv> {
public:
    errcode Evaluate(const Text& calculation, Data& result) const
    {
        return detail::Call(FM_ExprEnv_Evaluate, this, &calculation, &result);
    }
    errcode ExecuteFileSQLTextResult(const Text& statement, const Text& file_name, const DataVect& arguments,
                                     Data& result, char16_t column_separator, char16_t row_separator) const
    {
        return detail::Call(FM_ExprEnv_ExecuteFileSQLTextResult, this, &statement, &file_name, &arguments, &result,
                            column_separator, row_separator);
    }
    std::uint64_t SessionID() const { return detail::Call(FM_ExprEnv_SessionID, this); }
    std::uint64_t FileID() const { return detail::Call(FM_ExprEnv_FileID, this); }

    static errcode RegisterExternalFunction(const QuadChar& plugin, short id, const Text& name, const Text& prototype,
                                            short minimum, short maximum, std::uint32_t flags, ExternalFunction body)
    {
        return detail::Call(FM_ExprEnv_RegisterExternalFunction, &plugin, id, &name, &prototype, minimum, maximum,
                            flags, body);
    }
    static errcode RegisterExternalFunctionEx(const QuadChar& plugin, short id, const Text& name, const Text& prototype,
                                              const Text& description, short minimum, short maximum,
                                              std::uint32_t flags, ExternalFunction body)
    {
        return detail::Call(FM_ExprEnv_RegisterExternalFunctionEx, &plugin, id, &name, &prototype, &description,
                            minimum, maximum, flags, body);
    }
    static errcode UnRegisterExternalFunction(const QuadChar& plugin, short id)
    {
        return detail::Call(FM_ExprEnv_UnRegisterExternalFunction, &plugin, id);
    }
    static errcode RegisterScriptStep(const QuadChar& plugin, short id, const Text& name, const Text& definition,
                                      const Text& description, std::uint32_t flags, ExternalFunction body)
    {
        return detail::Call(FM_ExprEnv_RegisterScriptStep, &plugin, id, &name, &definition, &description, flags, body);
    }
    static errcode UnRegisterScriptStep(const QuadChar& plugin, short id)
    {
        return detail::Call(FM_ExprEnv_UnRegisterScriptStep, &plugin, id);
    }
};

// Each of these has the host make a new object, and frees it again.

struct TextUniquePtr : detail::Owner<Text, FM_Text_Delete> {
    TextUniquePtr() : Owner(FM_Text_Constructor1) {}
};

struct FixPtUniquePtr : detail::Owner<FixPt, FM_FixPt_Delete> {
    FixPtUniquePtr(std::int32_t value, int precision) : Owner(FM_FixPt_Constructor1, value, precision) {}
};

struct LocaleUniquePtr : detail::Owner<Locale, FM_Locale_Delete> {
    explicit LocaleUniquePtr(Locale::Type type) : Owner(FM_Locale_Constructor1, type) {}
};

struct QuadCharUniquePtr : detail::Owner<QuadChar, FM_QuadChar_Delete> {
    QuadCharUniquePtr() : Owner(FM_QuadChar_Constructor1) {}
    QuadCharUniquePtr(char a, char b, char c, char d) : Owner(FM_QuadChar_Constructor2, a, b, c, d) {}
    explicit QuadCharUniquePtr(const QuadChar& other) : Owner(FM_QuadChar_Constructor3, &other) {}
};

struct BinaryDataUniquePtr : detail::Owner<BinaryData, FM_BinaryData_Delete> {
    BinaryDataUniquePtr() : Owner(FM_BinaryData_Constructor1) {}
    explicit BinaryDataUniquePtr(const BinaryData& other) : Owner(FM_BinaryData_Constructor2, &other) {}
};

struct DataUniquePtr : detail::Owner<Data, FM_Data_Delete> {
    DataUniquePtr() : Owner(FM_Data_Constructor1) {}
};

struct DataVectUniquePtr : detail::Owner<DataVect, FM_DataVect_Delete> {
    DataVectUniquePtr() : Owner(FM_DataVect_Constructor1) {}
};

struct ExprEnvUniquePtr : detail::Owner<ExprEnv, FM_ExprEnv_Delete> {
    ExprEnvUniquePtr() : Owner(FM_ExprEnv_Constructor1) {}
};

} // namespace fmx
