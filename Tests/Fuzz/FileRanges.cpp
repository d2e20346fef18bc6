// Ranges of bytes and of lines of a file in an encoding. Read a few bytes at a time, a range of lines must be what
// the same range is of the text that the whole file makes.

#include "Core/QVError.h"
#include "Core/QVFileContents.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"
#include "Encodings.h"
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

using namespace quilvane;
using namespace quilvane::fuzz;
using namespace std::string_view_literals;

namespace {

/// One file for all inputs, which has no name in any folder and so is gone when the process is.
const Path& FileOf(std::string_view contents)
{
    static const int descriptor = memfd_create("contents", MFD_CLOEXEC);
    static const Path path = "/proc/self/fd/" + std::to_string(descriptor);
    Expect(ftruncate(descriptor, 0) == 0 &&
           pwrite(descriptor, contents.data(), contents.size(), 0) == std::ssize(contents));
    return path;
}

/// Whether all of the bytes are text in the encoding, so that no part of them is read in another. iconv takes UTF-16
/// without a byte order mark in the machine's order, where the plug-in takes it as big-endian.
bool IsWhollyIn(std::string encoding, std::string_view bytes)
{
    if (encoding == "UTF-16" && !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF"))
        encoding = "UTF-16BE";
    std::string ignored;
    QVIconv conversion(kUTF8, encoding);
    return conversion.convert(bytes, ignored) == 0 && bytes.empty();
}

/// The size of a unit of UTF-16 or UTF-32 and of the file's byte order mark, and whether the units are big-endian; a
/// unit of 0 for any other encoding, and for unmarked UTF-32, which iconv takes as big-endian and the plug-in as
/// little.
struct Units {
    std::size_t size = 0, mark = 0;
    bool big_endian = true;
};

Units UnitsOf(const std::string& encoding, std::string_view bytes)
{
    const auto name = ToUpper(encoding);
    if (name == "UTF-16")
        return bytes.starts_with("\xFF\xFE") ? Units{2, 2, false} : Units{2, bytes.starts_with("\xFE\xFF") ? 2u : 0u};
    if (name == "UTF-16LE" || name == "UTF-16BE")
        return {2, 0, name.ends_with("BE")};
    if (name == "UTF-32" && bytes.starts_with("\xFF\xFE\0\0"sv))
        return {4, 4, false};
    if (name == "UTF-32" && bytes.starts_with("\0\0\xFE\xFF"sv))
        return {4, 4, true};
    return {};
}

/// The first and the last of `count` lines or bytes that a range selects, counted from 1. The first is after the last
/// when it selects none.
std::pair<std::uint64_t, std::uint64_t> Bounds(QVRange range, std::uint64_t count)
{
    if (range.is_open())
        return {1, 0};
    if (!range.counts_from_end())
        return {range.from, range.to ? std::min<std::uint64_t>(range.to, count) : count};
    if (range.near() > count)
        return {1, 0};
    return {count - std::min(range.far(), count) + 1, count - range.near() + 1};
}

/// The lines that a range selects, by counting them in the whole text.
std::string Selected(std::string_view text, QVRange range, std::string_view eol)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto found = text.find(eol, start);
        const auto end = found == text.npos ? text.size() : found + eol.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    std::string selected;
    for (auto [line, last] = Bounds(range, lines.size()); line <= last; ++line)
        selected += lines[line - 1];
    return selected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    g_text_encoding = input.pick(kEncodings);
    const std::string_view eol = input.pick({"\n"sv, "\r"sv, ","sv, "\0"sv, "\xA9"sv, "§"sv, "•"sv, "😀"sv});
    const QVRange range{input.byte() % 12u, input.byte() % 12u};
    const std::size_t chunk_size = input.byte() % 64 + 1;
    const auto contents = input.rest();
    const auto& path = FileOf(contents);

    // Bytes are selected as lines are.
    const auto [offset, count] = SelectBytes(range, contents.size());
    const auto [first, last] = Bounds(range, contents.size());
    Expect(first > last ? count == 0 : offset == first - 1 && count == last - first + 1);

    if (!IsWhollyIn(g_text_encoding, contents)) {
        try {
            ReadFileAsUTF8Extract(path, range);
            ReadFileAsUTF8Extract(path, range, eol, chunk_size);
        } catch (const QVPlugin_Exception&) { // Bytes that end inside a character.
        }
        return 0;
    }
    const auto whole = ReadFileAsUTF8Extract(path, {1, 0}, eol, contents.size() + 8);
    Expect(whole == ReadFileAsUTF8(path));
    Expect(ReadFileAsUTF8Extract(path, range, eol, chunk_size) == Selected(whole, range, eol));

    // Cut between two characters, such a file is the bytes on either side of the cut, each read in the order that the
    // mark at the start of the file tells.
    if (const auto units = UnitsOf(g_text_encoding, contents); units.size != 0) {
        const auto characters = (contents.size() - units.mark) / units.size;
        const auto cut = units.mark + units.size * (chunk_size % (characters + 1));
        const bool low_surrogate =
            units.size == 2 && cut < contents.size() && (contents[cut + (units.big_endian ? 0 : 1)] & 0xFC) == 0xDC;
        if (cut > 0 && !low_surrogate)
            Expect(ReadFileAsUTF8Extract(path, {1, cut}) + ReadFileAsUTF8Extract(path, {cut + 1, 0}) == whole);
    }
    return 0;
}
