#include "Core/QVTextEncoding.h"

#include "Core/QVError.h"
#include "Core/QVText.h"

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

namespace quilvane {

using namespace std::string_view_literals;

thread_local std::string g_text_encoding = kUTF8;

namespace {

/// "utf-16le" and "UTF16LE" are one encoding.
std::string Normalised(std::string name)
{
    std::erase(name, '-');
    return ToUpper(std::move(name));
}

/// The encoding under a name that fixes its byte order, and the size of the mark that told it. iconv's own choice for
/// unmarked UTF-16 is the machine's order, and it would forget a mark between pieces.
std::pair<std::string, std::size_t> WithByteOrder(const std::string& encoding, std::string_view beginning)
{
    const auto name = Normalised(encoding);
    if (name == "UTF16") {
        if (beginning.starts_with("\xFF\xFE"))
            return {"UTF-16LE", 2};
        return {"UTF-16BE", beginning.starts_with("\xFE\xFF") ? 2 : 0};
    }
    if (name == "UTF32") {
        if (beginning.starts_with("\0\0\xFE\xFF"sv))
            return {"UTF-32BE", 4};
        return {"UTF-32LE", beginning.starts_with("\xFF\xFE\0\0"sv) ? 4 : 0};
    }
    return {encoding, 0};
}

/// True for a text that shows by its first bytes that it will fall back to UTF-16.
bool HasUnreadableUTF16Mark(const std::string& encoding, std::string_view beginning)
{
    auto mark = beginning.substr(0, WithByteOrder("UTF-16", beginning).second);
    std::string ignored;
    return !mark.empty() && QVIconv(kUTF8, encoding).convert(mark, ignored) == EILSEQ;
}

bool IsSingleByteEncoding(const std::string& encoding)
{
    QVIconv conversion(kUTF8, encoding);
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        std::string_view input(&byte, 1);
        std::string character;
        if (conversion.convert(input, character) != EILSEQ && character.empty())
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> ConvertTextEncoding(ByteView data, const std::string& to, const std::string& from)
{
    auto text = AsText(data);
    return QVTextConverter(to, from, text).convert(text, 0, true);
}

std::string ConvertTextToUTF8(ByteView data, const std::string& from)
{
    auto text = ConvertTextEncoding(data, kUTF8, from);
    if (!text)
        throw QVPlugin_Exception(kInvalidUTF8Error);
    return std::move(*text);
}

std::string EncodeText(std::string text, std::string_view earlier)
{
    if (g_text_encoding == kUTF8 && IsValidUTF8(text))
        return text;
    QVIconv conversion(earlier.empty() ? g_text_encoding : WithByteOrder(g_text_encoding, earlier).first, kUTF8);
    std::string bytes;
    if (!earlier.empty()) {
        // iconv writes a mark along with the first character.
        std::string_view first = " ";
        conversion.convert(first, bytes);
        bytes.clear();
    }
    std::string_view input = text;
    if (const int error = conversion.convert(input, bytes))
        throw QVPlugin_Exception(error);
    conversion.finish(bytes);
    return bytes;
}

bool EncodingWritesMark()
{
    return EncodeText(" ").size() * 2 != EncodeText("  ").size();
}

QVIconv::QVIconv(const std::string& to, const std::string& from) : descriptor_(iconv_open(to.c_str(), from.c_str()))
{
    if (descriptor_ == reinterpret_cast<iconv_t>(-1))
        ThrowSystemError();
}

QVIconv::~QVIconv()
{
    iconv_close(descriptor_);
}

int QVIconv::convert(std::string_view& input, std::string& output)
{
    if (input.empty())
        return 0;
    char* next = const_cast<char*>(input.data()); // iconv does not write through it.
    std::size_t left = input.size();
    const int error = run(&next, &left, output);
    input.remove_prefix(input.size() - left);
    return error;
}

void QVIconv::finish(std::string& output)
{
    std::size_t nothing = 0;
    run(nullptr, &nothing, output);
}

int QVIconv::run(char** input, std::size_t* input_left, std::string& output)
{
    int error = E2BIG;
    while (error == E2BIG) {
        std::size_t room = *input_left + 64;
        output.resize(output.size() + room);
        char* next = output.data() + output.size() - room;
        error = iconv(descriptor_, input, input_left, &next, &room) == std::size_t(-1) ? errno : 0;
        output.resize(output.size() - room);
    }
    return error;
}

QVTextConverter::QVTextConverter(std::string to, const std::string& from, std::string_view beginning)
    : to_(std::move(to))
{
    // Without the look at the mark, a later piece of such a text could pass as UTF-8 full of NUL bytes.
    const std::string encodings[] = {HasUnreadableUTF16Mark(from, beginning) ? "UTF-16" : from, kUTF8, "UTF-16"};
    for (auto* candidate = candidates_; const auto& encoding : encodings) {
        std::tie(candidate->encoding, candidate->mark_size) = WithByteOrder(encoding, beginning);
        ++candidate;
    }
}

std::optional<std::string> QVTextConverter::convert(std::string_view& piece, std::uint64_t offset, bool last)
{
    for (auto& [encoding, mark_size, conversion] : candidates_) {
        if (encoding == kUTF8 && to_ == kUTF8 && IsValidUTF8(piece))
            return std::string(std::exchange(piece, {}));

        if (!conversion)
            conversion.emplace(to_, encoding);
        auto rest = piece.substr(offset < mark_size ? std::min<std::size_t>(mark_size - offset, piece.size()) : 0);
        std::string text;
        const int error = conversion->convert(rest, text);
        if (last || error == EILSEQ)
            conversion->finish(text);
        if (error == EILSEQ)
            continue;
        if (error != 0 && (last || rest.size() == piece.size()))
            throw QVPlugin_Exception(error);
        piece = rest;
        return text;
    }
    piece = {};
    return std::nullopt;
}

bool QVTextConverter::is_self_synchronising() const
{
    const auto name = Normalised(candidates_[0].encoding);
    return name == "UTF8" || name.starts_with("UTF16") || name.starts_with("UTF32") ||
           IsSingleByteEncoding(candidates_[0].encoding);
}

std::size_t QVTextConverter::bytes_of_earlier_character(std::string_view piece) const
{
    const auto name = Normalised(candidates_[0].encoding);
    if (name == "UTF8") {
        const auto front = piece.substr(0, 3);
        return std::ranges::find_if_not(front, IsUTF8Continuation) - front.begin();
    }
    if (name.starts_with("UTF16") && piece.size() >= 2) {
        const bool low_surrogate = (piece[name == "UTF16LE" ? 1 : 0] & 0xFC) == 0xDC;
        return low_surrogate ? 2 : 0;
    }
    return 0;
}

} // namespace quilvane
