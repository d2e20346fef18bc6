#include "Bridge/QVResults.h"

#include "Bridge/QVContainer.h"
#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"
#include "Core/QVGzip.h"
#include "Core/QVMemory.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"

#include <algorithm>

namespace quilvane {

namespace {

/// The text with kNULStandIn in place of each NUL.
std::string WithNULsReplaced(std::string_view text)
{
    std::string replaced;
    ReserveLarge(replaced, text.size() + (kNULStandIn.size() - 1) * std::ranges::count(text, '\0'));
    for (std::size_t start = 0; start <= text.size();) {
        const auto nul = std::min(text.find('\0', start), text.size());
        replaced.append(text.substr(start, nul - start));
        if (nul < text.size())
            replaced += kNULStandIn;
        start = nul + 1;
    }
    return replaced;
}

} // namespace

void SetResult(double number, fmx::Data& result)
{
    constexpr int kPrecision = 16;
    const fmx::FixPtUniquePtr value(0, kPrecision);
    value->AssignDouble(number);
    result.SetAsNumber(*value, fmx::NativeType::kNumber);
}

void SetResult(const fmx::Text& text, fmx::Data& result)
{
    result.SetAsText(text, *fmx::LocaleUniquePtr(fmx::Locale::Type::kSystem), fmx::NativeType::kText);
}

void SetResult(const std::string& text, fmx::Data& result)
{
    if (!IsValidUTF8(text))
        throw QVPlugin_Exception(kInvalidUTF8Error);
    if (text.find('\0') == text.npos)
        SetResult(*MakeText(text), result);
    else
        SetResult(*MakeText(WithNULsReplaced(text)), result);
}

void SetResult(const std::wstring& text, fmx::Data& result)
{
    auto whole = text;
    std::ranges::replace(whole, L'\0', static_cast<wchar_t>(kNULStandInCodePoint));
    const fmx::TextUniquePtr value;
    value->AssignWide(whole.c_str());
    SetResult(*value, result);
}

void SetResult(const QVValueList<std::string>& list, fmx::Data& result)
{
    SetResult(list.join(), result);
}

void SetResult(const Bytes& bytes, fmx::Data& result)
{
    SetResult(std::string(AsText(bytes)), result);
}

void SetResult(const fmx::BinaryData& container, fmx::Data& result)
{
    result.SetBinaryData(container, true);
}

void SetResult(const std::string& file_name, ByteView data, std::string_view type, long width, long height,
               fmx::Data& result)
{
    const QVQuadChar stream_type(type);
    const bool compress = stream_type.is_zlib() && !data.empty();
    if (!file_name.empty()) {
        const auto compressed = compress ? CompressContainerStream(data) : Bytes();
        SetResult(*MakeContainer(file_name, compress ? compressed : data, stream_type, width, height), result);
    } else if (compress) {
        throw QVPlugin_Exception(kInvalidUTF8Error); // Compressed bytes are never text.
    } else {
        SetResult(ConvertTextToUTF8(data, g_text_encoding), result);
    }
}

void SetResult(const std::string& file_name, ByteView data, fmx::Data& result, std::string_view type)
{
    SetResult(file_name, data, type, kNoSize, kNoSize, result);
}

void SetResult(const std::string& file_name, const QVImage& image, fmx::Data& result)
{
    SetResult(file_name, image.bytes, image.get_type(), image.width, image.height, result);
}

fmx::errcode TextConstantFunction(std::string_view text, fmx::Data& result)
{
    return Attempt([&] { SetResult(std::string(text), result); });
}

} // namespace quilvane
