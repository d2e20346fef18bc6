#pragma once

// The writers of an external function's result. One that throws leaves the result as it was.

#include "Bridge/QVImage.h"
#include "Core/QVBytes.h"
#include "Core/QVValueList.h"

#include <fmx/Wrappers.h>

#include <string>
#include <string_view>

namespace quilvane {

void SetResult(double number, fmx::Data& result);

// The host makes its texts from terminated strings, so a NUL in a text result arrives as kNULStandIn, and the rest of
// the text after it. Narrow text that is not UTF-8 throws kInvalidUTF8Error.

/// U+FFFD, the replacement character.
inline constexpr std::string_view kNULStandIn = "\xEF\xBF\xBD";
inline constexpr char32_t kNULStandInCodePoint = 0xFFFD;

void SetResult(const fmx::Text& text, fmx::Data& result);
void SetResult(const std::string& text, fmx::Data& result);
void SetResult(const std::wstring& text, fmx::Data& result);
void SetResult(const QVValueList<std::string>& list, fmx::Data& result);
/// The bytes as UTF-8 text.
void SetResult(const Bytes& bytes, fmx::Data& result);

void SetResult(const fmx::BinaryData& container, fmx::Data& result);

/// A container that holds `data` as a file, compressed for the type "ZLIB". Without a file name the result is instead
/// the data as text, converted from the thread's encoding. A type that is not four bytes long throws std::out_of_range.
void SetResult(const std::string& file_name, ByteView data, std::string_view type, long width, long height,
               fmx::Data& result);
/// The same without a size, which a picture's type does not make up.
void SetResult(const std::string& file_name, ByteView data, fmx::Data& result, std::string_view type = "FILE");
void SetResult(const std::string& file_name, const QVImage& image, fmx::Data& result);

/// The whole body of a function that reports a text: it leaves the last errors alone and answers its own code.
fmx::errcode TextConstantFunction(std::string_view text, fmx::Data& result);

} // namespace quilvane
