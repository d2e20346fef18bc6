/*
 * Gives a plug-in the flat calls with which it makes, reads, changes and frees host objects
 * through opaque handles. A call hands its work as a lambda to Serve, which first asks
 * host::FailingCall whether this call has to fail, then runs the lambda and turns an exception
 * into a value in the caller's error slot; inside the lambda, Own turns handles back into host
 * objects. Calls that free an object skip Serve and leave the slot alone. Calculations, SQL
 * statements and registrations go on to the evaluator, the database and the registry.
 */
#include "fmx/Calls.h"

#include "StandIn/Database.h"
#include "StandIn/Evaluator.h"
#include "StandIn/Faults.h"
#include "StandIn/Registry.h"

#include <algorithm>

namespace fmx {

namespace {

constexpr errcode kSuccess = 0;
// Also the answer when a stream is shorter than the amount asked for, or when a SIZE stream is not
// four bytes long.
constexpr errcode kNoSuchStream = 10;

struct SystemLocale : Locale {};

/// The body of every call: no exception leaves the library.
template <typename Body, typename Result = std::invoke_result_t<Body>>
Result Serve(ErrorSlot& slot, Body body) noexcept
try {
    // The slot is overwritten by each served call, so success clears an error left there earlier.
    // The count comes before the body, so a call picked to fail changes no object.
    slot = host::FailingCall::count_call();
    // A failed call gives an empty result: a null pointer, 0 or false. For a call that answers an
    // errcode this is the same 0 as kSuccess, so the slot has to be read before the result.
    return slot == ErrorSlot::kNone ? body() : Result();
} catch (const std::bad_alloc&) {
    slot = ErrorSlot::kOutOfMemory;
    return Result();
} catch (...) {
    slot = ErrorSlot::kFailure;
    return Result();
}

// The object behind each kind of handle.
// clang-format off
auto& Own(Text* handle)             { return *static_cast<host::Text*>(handle); }
// The casts check nothing, so a handle must be non-null and point to an object made as the
// matching host type, by a constructor call here or by the evaluator when it calls a plug-in.
auto& Own(const Text* handle)       { return *static_cast<const host::Text*>(handle); }
auto& Own(FixPt* handle)            { return *static_cast<host::Number*>(handle); }
auto& Own(const FixPt* handle)      { return *static_cast<const host::Number*>(handle); }
auto& Own(QuadChar* handle)         { return *static_cast<host::Quad*>(handle); }
auto& Own(const QuadChar* handle)   { return *static_cast<const host::Quad*>(handle); }
auto& Own(BinaryData* handle)       { return *static_cast<host::Container*>(handle); }
auto& Own(const BinaryData* handle) { return *static_cast<const host::Container*>(handle); }
auto& Own(Data* handle)             { return *static_cast<host::Value*>(handle); }
auto& Own(const Data* handle)       { return *static_cast<const host::Value*>(handle); }
auto& Own(const DataVect* handle)   { return *static_cast<const host::Values*>(handle); }
// clang-format on

host::Session& SessionOf(const ExprEnv* environment)
{
    auto* const session = static_cast<const host::Environment*>(environment)->session;
    // FM_ExprEnv_Constructor1 passes no session; FillEnvironment in LoadedPlugin.cpp sets it
    // later. Without one, the exception ends in Serve as kFailure, even under FM_ExprEnv_Evaluate,
    // whose own handler takes only CalculationError.
    if (!session)
        throw std::logic_error("the environment was never filled");
    return *session;
}

// Appends without looking for a stream of the same type. With two FNAM streams, the first stays
// the one that FM_BinaryData_GetIndex finds.
errcode AddStream(BinaryData* container, std::string type, std::string bytes)
{
    Own(container).streams.emplace_back(std::move(type), std::move(bytes));
    return kSuccess;
}

} // namespace

// Text

Text* FM_Text_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Text; });
}

void FM_Text_Delete(Text* self, ErrorSlot&)
{
    delete &Own(self);
}

void FM_Text_Assign(Text* self, const char* terminated, Encoding, ErrorSlot& slot)
{
    // The new text is complete before it is assigned, so running out of memory while building it
    // leaves the old one in place. The encoding argument is not used.
    Serve(slot, [&] { Own(self) = host::Text(terminated); });
}

void FM_Text_AssignUnicode(Text* self, const char16_t* terminated, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = host::Text(terminated); });
}

void FM_Text_AssignWide(Text* self, const wchar_t* terminated, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = host::Text(terminated); });
}

void FM_Text_SetText(Text* self, const Text* other, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = Own(other); });
}

void FM_Text_AppendText(Text* self, const Text* other, ErrorSlot& slot)
{
    // The sum is a new text, so a text can be appended to itself: "ab" becomes "abab".
    Serve(slot, [&] { Own(self) = Own(self) + Own(other); });
}

std::uint32_t FM_Text_GetSize(const Text* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return static_cast<std::uint32_t>(Own(self).units().size()); });
}

void FM_Text_GetUnicode(const Text* self, char16_t* buffer, std::uint32_t count, ErrorSlot& slot)
{
    // Copies at most count units and adds no terminator; a count beyond the text's size copies
    // just what there is.
    Serve(slot, [&] { Own(self).units().copy(buffer, count); });
}

void FM_Text_GetBytes(const Text* self, char* buffer, std::uint64_t capacity, Encoding, ErrorSlot& slot)
{
    Serve(slot, [&] {
        const auto& text = Own(self);
        // A UTF-16 unit needs at most three bytes in UTF-8 (a surrogate pair takes four for its
        // two units), so a capacity above three times the size holds the whole text and its
        // terminator, which can then be written straight into the buffer. Otherwise the bytes are
        // built apart and cut to fit: "abcdef" with a capacity of 4 compares 4 to 18 and writes
        // three bytes and the terminator. A capacity of 0 writes nothing.
        if (capacity > 3 * text.units().size())
            buffer[text.write_utf8(buffer)] = '\0';
        else if (capacity > 0)
            buffer[text.utf8().copy(buffer, capacity - 1)] = '\0';
    });
}

// Numbers and locales

FixPt* FM_FixPt_Constructor1(std::int32_t value, int, ErrorSlot& slot)
{
    return Serve(slot, [&] { return new host::Number(value); });
}

void FM_FixPt_Delete(FixPt* self, ErrorSlot&)
{
    delete &Own(self);
}

void FM_FixPt_AssignDouble(FixPt* self, double value, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self).value = value; });
}

void FM_FixPt_AssignFixPt(FixPt* self, const FixPt* other, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = Own(other); });
}

std::int32_t FM_FixPt_AsLong(const FixPt* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).whole(); });
}

double FM_FixPt_AsFloat(const FixPt* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).value; });
}

Locale* FM_Locale_Constructor1(LocaleType, ErrorSlot& slot)
{
    return Serve(slot, [] { return new SystemLocale; });
}

void FM_Locale_Delete(Locale* self, ErrorSlot&)
{
    delete static_cast<SystemLocale*>(self);
}

// Four-character codes

QuadChar* FM_QuadChar_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Quad; });
}

QuadChar* FM_QuadChar_Constructor2(char a, char b, char c, char d, ErrorSlot& slot)
{
    // The braces make a string of exactly four characters, so a zero among them is kept and does
    // not end the string.
    return Serve(slot, [&] { return new host::Quad(std::string{a, b, c, d}); });
}

QuadChar* FM_QuadChar_Constructor3(const QuadChar* other, ErrorSlot& slot)
{
    return Serve(slot, [&] { return new host::Quad(Own(other)); });
}

void FM_QuadChar_Delete(QuadChar* self, ErrorSlot&)
{
    delete &Own(self);
}

void FM_QuadChar_operatorAS(QuadChar* self, const QuadChar* other, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = Own(other); });
}

char FM_QuadChar_operatorAR(const QuadChar* self, int index, ErrorSlot& slot)
{
    // at() throws for an index outside the code, which the caller sees as kFailure and a zero
    // character. A negative index becomes a huge unsigned one and ends the same way.
    return Serve(slot, [&] { return Own(self).characters.at(index); });
}

bool FM_QuadChar_operatorEQ(const QuadChar* self, const QuadChar* other, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).characters == Own(other).characters; });
}

// Containers

BinaryData* FM_BinaryData_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Container; });
}

BinaryData* FM_BinaryData_Constructor2(const BinaryData* other, ErrorSlot& slot)
{
    return Serve(slot, [&] { return new host::Container(Own(other)); });
}

void FM_BinaryData_Delete(BinaryData* self, ErrorSlot&)
{
    delete &Own(self);
}

int FM_BinaryData_GetCount(const BinaryData* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return static_cast<int>(Own(self).streams.size()); });
}

int FM_BinaryData_GetIndex(const BinaryData* self, const QuadChar* type, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        const auto& streams = Own(self).streams;
        const auto stream = std::ranges::find(streams, Own(type).characters, &host::Stream::type);
        // Gives the first stream of this type, or -1 if there is none. A failed call gives 0,
        // which can also be a valid index; the slot tells the two apart.
        return stream == streams.end() ? -1 : static_cast<int>(stream - streams.begin());
    });
}

void FM_BinaryData_GetType(const BinaryData* self, int index, QuadChar* type, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(type).characters = Own(self).streams.at(index).type; });
}

std::uint32_t FM_BinaryData_GetSize(const BinaryData* self, int index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return static_cast<std::uint32_t>(Own(self).streams.at(index).bytes->size()); });
}

errcode FM_BinaryData_GetData(const BinaryData* self, int index, std::uint32_t offset, std::uint32_t amount,
                              void* buffer, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        // copy() stops at the end of the stream and throws if offset lies beyond it. For a stream
        // of 10 bytes, offset 8 and amount 4 put two bytes in the buffer and answer kNoSuchStream;
        // offset 11 ends as kFailure.
        const auto copied = Own(self).streams.at(index).bytes->copy(static_cast<char*>(buffer), amount, offset);
        return copied == amount ? kSuccess : kNoSuchStream;
    });
}

errcode FM_BinaryData_GetFNAMData(const BinaryData* self, Text* name, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        const auto* const bytes = Own(self).find("FNAM");
        if (!bytes)
            return kNoSuchStream;
        Own(name) = host::Text(*bytes);
        return kSuccess;
    });
}

errcode FM_BinaryData_GetSIZEData(const BinaryData* self, short* width, short* height, ErrorSlot& slot)
{
    // Both numbers are zeroed before the stream is looked up, so a missing or malformed SIZE
    // stream leaves zeros. When Serve refuses the call, the lambda does not run and both keep
    // their old values.
    return Serve(slot, [&] {
        *width = *height = 0;
        const auto* const bytes = Own(self).find("SIZE");
        if (!bytes || bytes->size() != 4)
            return kNoSuchStream;
        // Each number is two bytes, high byte first. The mask undoes sign extension where char is
        // signed: 640 is stored as 02 80, and an unmasked 80 would widen to a negative int and
        // swamp the high byte. With the mask, 2 << 8 | 128 gives 640.
        const auto number_at = [&](int i) { return static_cast<short>((*bytes)[i] << 8 | ((*bytes)[i + 1] & 0xFF)); };
        *width = number_at(0);
        *height = number_at(2);
        return kSuccess;
    });
}

errcode FM_BinaryData_Add(BinaryData* self, const QuadChar* type, std::uint32_t amount, const void* buffer,
                          ErrorSlot& slot)
{
    const auto* const bytes = static_cast<const char*>(buffer);
    return Serve(slot, [&] { return AddStream(self, Own(type).characters, std::string(bytes, bytes + amount)); });
}

errcode FM_BinaryData_AddFNAMData(BinaryData* self, const Text* name, ErrorSlot& slot)
{
    return Serve(slot, [&] { return AddStream(self, "FNAM", Own(name).utf8()); });
}

errcode FM_BinaryData_AddSIZEData(BinaryData* self, short width, short height, ErrorSlot& slot)
{
    // The reverse of number_at in FM_BinaryData_GetSIZEData: 640 becomes the bytes 02 80. The two
    // must keep the same byte order.
    const auto bytes = [](short number) { return std::string{char(number >> 8), char(number)}; };
    return Serve(slot, [&] { return AddStream(self, "SIZE", bytes(width) + bytes(height)); });
}

// Values

Data* FM_Data_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Value; });
}

void FM_Data_Delete(Data* self, ErrorSlot&)
{
    delete &Own(self);
}

NativeType FM_Data_GetNativeType(const Data* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).type; });
}

const Text* FM_Data_GetAsText(const Data* self, ErrorSlot& slot)
{
    // Points into the value, not to a copy, so the caller must not delete it and can use it only
    // while the value lives. The pointers that the parameter list gives out follow the same rule.
    return Serve(slot, [&] { return &Own(self).text; });
}

const FixPt* FM_Data_GetAsNumber(const Data* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return &Own(self).number; });
}

bool FM_Data_GetAsBoolean(const Data* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).number.value != 0; });
}

void FM_Data_SetAsText(Data* self, const Text* text, const Locale*, NativeType type, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = host::Value(Own(text), type); });
}

void FM_Data_SetAsNumber(Data* self, const FixPt* number, NativeType type, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = host::Value(Own(number).value, type); });
}

void FM_Data_SetBinaryData(Data* self, const BinaryData* container, bool, ErrorSlot& slot)
{
    Serve(slot, [&] { Own(self) = host::Value(Own(container)); });
}

// Parameter lists

DataVect* FM_DataVect_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Values; });
}

void FM_DataVect_Delete(DataVect* self, ErrorSlot&)
{
    delete &Own(self);
}

std::uint32_t FM_DataVect_Size(const DataVect* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return static_cast<std::uint32_t>(Own(self).items.size()); });
}

const Data* FM_DataVect_At(const DataVect* self, std::uint32_t index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return &Own(self).items.at(index); });
}

const Text* FM_DataVect_AtAsText(const DataVect* self, std::uint32_t index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return &Own(self).items.at(index).text; });
}

const FixPt* FM_DataVect_AtAsNumber(const DataVect* self, std::uint32_t index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return &Own(self).items.at(index).number; });
}

bool FM_DataVect_AtAsBoolean(const DataVect* self, std::uint32_t index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return Own(self).items.at(index).number.value != 0; });
}

const BinaryData* FM_DataVect_AtAsBinaryData(const DataVect* self, std::uint32_t index, ErrorSlot& slot)
{
    return Serve(slot, [&] { return &Own(self).items.at(index).container; });
}

// Environments

ExprEnv* FM_ExprEnv_Constructor1(ErrorSlot& slot)
{
    return Serve(slot, [] { return new host::Environment; });
}

void FM_ExprEnv_Delete(ExprEnv* self, ErrorSlot&)
{
    delete static_cast<host::Environment*>(self);
}

errcode FM_ExprEnv_Evaluate(const ExprEnv* self, const Text* calculation, Data* result, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        // This inner handler keeps a bad calculation out of the error slot: the slot stays kNone,
        // the answer is kBadCalculation and result keeps its earlier value.
        try {
            Own(result) = host::Evaluate(Own(calculation).utf8(), SessionOf(self));
            return kSuccess;
        } catch (const host::CalculationError&) {
            return host::kBadCalculation;
        }
    });
}

errcode FM_ExprEnv_ExecuteFileSQLTextResult(const ExprEnv* self, const Text* statement, const Text* file_name,
                                            const DataVect*, Data* result, char16_t column_separator,
                                            char16_t row_separator, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        SessionOf(self).database_name = Own(file_name).utf8();
        host::Text rows;
        const auto code = host::ExecuteSQL(Own(statement), column_separator, row_separator, rows);
        // Assigned whatever the code, so after an error result holds the rows read up to then, or
        // an empty text.
        Own(result) = host::Value(rows);
        return code;
    });
}

std::uint64_t FM_ExprEnv_SessionID(const ExprEnv* self, ErrorSlot& slot)
{
    return Serve(slot, [&] { return SessionOf(self).id; });
}

std::uint64_t FM_ExprEnv_FileID(const ExprEnv*, ErrorSlot& slot)
{
    return Serve(slot, [] { return std::uint64_t{1}; }); // The stand-in has one database.
}

errcode FM_ExprEnv_RegisterExternalFunction(const QuadChar* plugin, short id, const Text* name, const Text* prototype,
                                            short minimum, short maximum, std::uint32_t flags, ExternalFunction body,
                                            ErrorSlot& slot)
{
    // Does not use Serve itself, because the call it forwards to does; FailingCall thus counts one
    // plug-in call once. The null pointer says that there is no description.
    return FM_ExprEnv_RegisterExternalFunctionEx(plugin, id, name, prototype, nullptr, minimum, maximum, flags, body,
                                                 slot);
}

errcode FM_ExprEnv_RegisterExternalFunctionEx(const QuadChar* plugin, short id, const Text* name, const Text* prototype,
                                              const Text* description, short minimum, short maximum,
                                              std::uint32_t flags, ExternalFunction body, ErrorSlot& slot)
{
    return Serve(slot, [&] {
        // The texts are copied out of their handles, so the plug-in may free these once the call
        // returns. A null description is kept as nullopt, distinct from an empty one.
        return host::Register(host::Function{Own(plugin).characters, id, Own(name).utf8(), Own(prototype).utf8(),
                                             description ? std::optional(Own(description).utf8()) : std::nullopt,
                                             minimum, maximum, flags, body});
    });
}

errcode FM_ExprEnv_UnRegisterExternalFunction(const QuadChar* plugin, short id, ErrorSlot& slot)
{
    return Serve(slot, [&] { return host::UnregisterFunction(Own(plugin).characters, id); });
}

errcode FM_ExprEnv_RegisterScriptStep(const QuadChar* plugin, short id, const Text* name, const Text* definition,
                                      const Text* description, std::uint32_t flags, ExternalFunction body,
                                      ErrorSlot& slot)
{
    return Serve(slot, [&] {
        // Unlike for a function, the description is required: its handle is dereferenced without a
        // test.
        return host::Register(host::ScriptStep{Own(plugin).characters, id, Own(name).utf8(), Own(definition).utf8(),
                                               Own(description).utf8(), flags, body});
    });
}

errcode FM_ExprEnv_UnRegisterScriptStep(const QuadChar* plugin, short id, ErrorSlot& slot)
{
    return Serve(slot, [&] { return host::UnregisterScriptStep(Own(plugin).characters, id); });
}

} // namespace fmx
