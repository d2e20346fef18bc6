#pragma once

// The plain functions of libFMWrapper.so. Plug-in code uses the classes of Wrappers.h instead.

#include <cstdint>

namespace fmx {

class BinaryData;
class Data;
class DataVect;
class ExprEnv;
class FixPt;
class Locale;
class QuadChar;
class Text;

using errcode = short;

/// The last argument of every call. A call that sets it did nothing, and its return value means nothing.
enum class ErrorSlot { kNone = 0, kOutOfMemory = 1, kFailure = 2 };

enum class Encoding { kASCII = 0, kUTF8 = 1 };
enum class LocaleType { kSystem = 1 };
enum class NativeType { kInvalid = 0, kText, kNumber, kDate, kTime, kTimestamp, kContainer, kBoolean };

using ExternalFunction = errcode (*)(short id, const ExprEnv&, const DataVect& parameters, Data& result);

extern "C" {

Text* FM_Text_Constructor1(ErrorSlot&);
void FM_Text_Delete(Text*, ErrorSlot&);
void FM_Text_Assign(Text*, const char* terminated, Encoding, ErrorSlot&);
void FM_Text_AssignUnicode(Text*, const char16_t* terminated, ErrorSlot&);
void FM_Text_AssignWide(Text*, const wchar_t* terminated, ErrorSlot&);
void FM_Text_SetText(Text*, const Text* other, ErrorSlot&);
void FM_Text_AppendText(Text*, const Text* other, ErrorSlot&);
std::uint32_t FM_Text_GetSize(const Text*, ErrorSlot&);
void FM_Text_GetUnicode(const Text*, char16_t* buffer, std::uint32_t count, ErrorSlot&);
void FM_Text_GetBytes(const Text*, char* buffer, std::uint64_t capacity, Encoding, ErrorSlot&);

FixPt* FM_FixPt_Constructor1(std::int32_t value, int precision, ErrorSlot&);
void FM_FixPt_Delete(FixPt*, ErrorSlot&);
void FM_FixPt_AssignDouble(FixPt*, double value, ErrorSlot&);
void FM_FixPt_AssignFixPt(FixPt*, const FixPt* other, ErrorSlot&);
std::int32_t FM_FixPt_AsLong(const FixPt*, ErrorSlot&);
double FM_FixPt_AsFloat(const FixPt*, ErrorSlot&);

Locale* FM_Locale_Constructor1(LocaleType, ErrorSlot&);
void FM_Locale_Delete(Locale*, ErrorSlot&);

QuadChar* FM_QuadChar_Constructor1(ErrorSlot&);
QuadChar* FM_QuadChar_Constructor2(char, char, char, char, ErrorSlot&);
QuadChar* FM_QuadChar_Constructor3(const QuadChar* other, ErrorSlot&);
void FM_QuadChar_Delete(QuadChar*, ErrorSlot&);
void FM_QuadChar_operatorAS(QuadChar*, const QuadChar* other, ErrorSlot&);
char FM_QuadChar_operatorAR(const QuadChar*, int index, ErrorSlot&);
bool FM_QuadChar_operatorEQ(const QuadChar*, const QuadChar* other, ErrorSlot&);

BinaryData* FM_BinaryData_Constructor1(ErrorSlot&);
BinaryData* FM_BinaryData_Constructor2(const BinaryData* other, ErrorSlot&);
void FM_BinaryData_Delete(BinaryData*, ErrorSlot&);
int FM_BinaryData_GetCount(const BinaryData*, ErrorSlot&);
int FM_BinaryData_GetIndex(const BinaryData*, const QuadChar* type, ErrorSlot&);
void FM_BinaryData_GetType(const BinaryData*, int index, QuadChar* type, ErrorSlot&);
std::uint32_t FM_BinaryData_GetSize(const BinaryData*, int index, ErrorSlot&);
errcode FM_BinaryData_GetData(const BinaryData*, int index, std::uint32_t offset, std::uint32_t amount, void* buffer,
                              ErrorSlot&);
errcode FM_BinaryData_GetFNAMData(const BinaryData*, Text* name, ErrorSlot&);
errcode FM_BinaryData_GetSIZEData(const BinaryData*, short* width, short* height, ErrorSlot&);
errcode FM_BinaryData_Add(BinaryData*, const QuadChar* type, std::uint32_t amount, const void* buffer, ErrorSlot&);
errcode FM_BinaryData_AddFNAMData(BinaryData*, const Text* name, ErrorSlot&);
errcode FM_BinaryData_AddSIZEData(BinaryData*, short width, short height, ErrorSlot&);

Data* FM_Data_Constructor1(ErrorSlot&);
void FM_Data_Delete(Data*, ErrorSlot&);
NativeType FM_Data_GetNativeType(const Data*, ErrorSlot&);
const Text* FM_Data_GetAsText(const Data*, ErrorSlot&);
const FixPt* FM_Data_GetAsNumber(const Data*, ErrorSlot&);
bool FM_Data_GetAsBoolean(const Data*, ErrorSlot&);
void FM_Data_SetAsText(Data*, const Text*, const Locale*, NativeType, ErrorSlot&);
void FM_Data_SetAsNumber(Data*, const FixPt*, NativeType, ErrorSlot&);
void FM_Data_SetBinaryData(Data*, const BinaryData*, bool force_native_type, ErrorSlot&);

DataVect* FM_DataVect_Constructor1(ErrorSlot&);
void FM_DataVect_Delete(DataVect*, ErrorSlot&);
std::uint32_t FM_DataVect_Size(const DataVect*, ErrorSlot&);
const Data* FM_DataVect_At(const DataVect*, std::uint32_t index, ErrorSlot&);
const Text* FM_DataVect_AtAsText(const DataVect*, std::uint32_t index, ErrorSlot&);
const FixPt* FM_DataVect_AtAsNumber(const DataVect*, std::uint32_t index, ErrorSlot&);
bool FM_DataVect_AtAsBoolean(const DataVect*, std::uint32_t index, ErrorSlot&);
const BinaryData* FM_DataVect_AtAsBinaryData(const DataVect*, std::uint32_t index, ErrorSlot&);

ExprEnv* FM_ExprEnv_Constructor1(ErrorSlot&);
void FM_ExprEnv_Delete(ExprEnv*, ErrorSlot&);
errcode FM_ExprEnv_Evaluate(const ExprEnv*, const Text* calculation, Data* result, ErrorSlot&);
errcode FM_ExprEnv_ExecuteFileSQLTextResult(const ExprEnv*, const Text* statement, const Text* file_name,
                                            const DataVect* arguments, Data* result, char16_t column_separator,
                                            char16_t row_separator, ErrorSlot&);
std::uint64_t FM_ExprEnv_SessionID(const ExprEnv*, ErrorSlot&);
std::uint64_t FM_ExprEnv_FileID(const ExprEnv*, ErrorSlot&);
errcode FM_ExprEnv_RegisterExternalFunction(const QuadChar* plugin, short id, const Text* name, const Text* prototype,
                                            short minimum, short maximum, std::uint32_t flags, ExternalFunction,
                                            ErrorSlot&);
errcode FM_ExprEnv_RegisterExternalFunctionEx(const QuadChar* plugin, short id, const Text* name, const Text* prototype,
                                              const Text* description, short minimum, short maximum,
                                              std::uint32_t flags, ExternalFunction, ErrorSlot&);
errcode FM_ExprEnv_UnRegisterExternalFunction(const QuadChar* plugin, short id, ErrorSlot&);
errcode FM_ExprEnv_RegisterScriptStep(const QuadChar* plugin, short id, const Text* name, const Text* definition,
                                      const Text* description, std::uint32_t flags, ExternalFunction, ErrorSlot&);
errcode FM_ExprEnv_UnRegisterScriptStep(const QuadChar* plugin, short id, ErrorSlot&);

} // extern "C"

} // namespace fmx
