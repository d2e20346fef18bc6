/*
 * Converts between UTF-8, UTF-16 and wide strings. Convert serves both directions between the
 * first two: it alternates between copying a run of ASCII and moving one other character with Take
 * and Put. None of these checks the room left in the output, so the callers first provide for the
 * longest result: one unit per UTF-8 byte, three bytes per UTF-16 unit, two units per wide
 * character.
 */
#include "StandIn/Text.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// Room that is not cleared. A large one gets huge pages, so that timings show the plug-in and not our page faults.
template <typename Unit>
std::unique_ptr<Unit[]> Room(std::size_t units)
{
    constexpr std::size_t kHugePage = 2 << 20;
    auto room = std::make_unique_for_overwrite<Unit[]>(units);
    void* start = room.get();
    // std::align moves `start` up to a huge page boundary and takes the skipped bytes off `size`,
    // or gives null when no whole huge page fits. If 5 MiB begin 1 MiB before a boundary, 4 MiB
    // remain and two pages are advised.
    if (auto size = units * sizeof(Unit); std::align(kHugePage, kHugePage, start, size))
        madvise(start, size / kHugePage * kHugePage, MADV_HUGEPAGE);
    return room;
}

bool IsSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

/// Copies the ASCII at the front of `input`, in blocks that the compiler turns into vector instructions.
template <typename From, typename To>
void CopyASCII(std::basic_string_view<From>& input, To*& output)
{
    constexpr std::size_t kBlock = 32;
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass as
    // ASCII.
    const auto bits = [](From unit) { return static_cast<std::make_unsigned_t<From>>(unit); };
    for (; input.size() >= kBlock; input.remove_prefix(kBlock), output += kBlock) {
        std::make_unsigned_t<From> all = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            all |= bits(input[i]);
        // The loop below still copies the units of this block that precede the first one outside
        // ASCII.
        if (all >= 0x80)
            break;
        std::transform(input.data(), input.data() + kBlock, output, [](From unit) { return static_cast<To>(unit); });
    }
    for (; !input.empty() && bits(input.front()) < 0x80; input.remove_prefix(1))
        *output++ = static_cast<To>(input.front());
}

/// Takes the character at the front, which is not ASCII.
char32_t Take(std::string_view& utf8)
{
    const auto lead = static_cast<unsigned char>(utf8.front());
    // The leading one bits give the length of the sequence: 0xE2 is 11100010, so three bytes. A
    // stray continuation byte counts as 1 and is refused.
    const std::size_t length = std::countl_one(lead);
    const auto continues = [](char byte) { return (byte & 0xC0) == 0x80; };
    if (length < 2 || length > std::min<std::size_t>(4, utf8.size()) ||
        !std::ranges::all_of(utf8.substr(1, length - 1), continues)) {
        // Drops the lead byte alone, so that what follows is read afresh: E2 41 becomes U+FFFD and
        // "A".
        utf8.remove_prefix(1);
        return kReplacement;
    }
    char32_t value = lead & (0x7F >> length);
    for (const char byte : utf8.substr(1, length - 1))
        value = value << 6 | (byte & 0x3F);
    utf8.remove_prefix(length);
    // Indexed by length, to refuse overlong forms: C0 80 decodes to 0, which is below 0x80. A
    // value above 0x10FFFF passes here and is replaced in Put.
    constexpr char32_t kSmallest[] = {0x80, 0x800, 0x10000};
    return value < kSmallest[length - 2] || IsSurrogate(value) ? kReplacement : value;
}

char32_t Take(std::u16string_view& units)
{
    const char32_t first = units.front();
    units.remove_prefix(1);
    if (!IsSurrogate(first))
        return first;
    // A low surrogate without a high one before it, or a high one without a low one after it. The
    // unit after it stays in the input.
    if (first >= 0xDC00 || units.empty() || (units.front() & 0xFC00) != 0xDC00)
        return kReplacement;
    const char32_t second = units.front();
    units.remove_prefix(1);
    // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200), which is 0x1F600.
    return 0x10000 + ((first & 0x3FF) << 10 | (second & 0x3FF));
}

void Put(char32_t value, char16_t*& output)
{
    if (value > 0x10FFFF)
        value = kReplacement;
    if (value >= 0x10000) {
        *output++ = static_cast<char16_t>(0xD800 | (value - 0x10000) >> 10);
        value = 0xDC00 | (value & 0x3FF);
    }
    *output++ = static_cast<char16_t>(value);
}

/// Writes a character that is not ASCII.
void Put(char32_t value, char*& output)
{
    // The cast keeps the low byte of the shifted 0xFF80, which is C0, E0 or F0 for one, two or
    // three following bytes. U+20AC has two, so it becomes E2 82 AC.
    int following = value < 0x800 ? 1 : value < 0x10000 ? 2 : 3;
    *output++ = static_cast<char>(0xFF80 >> following | value >> 6 * following);
    while (following-- > 0)
        *output++ = static_cast<char>(0x80 | (value >> 6 * following & 0x3F));
}

template <typename From, typename To>
std::size_t Convert(std::basic_string_view<From> input, To* const start)
{
    To* output = start;
    // Copying before each test makes sure that Take and Put meet no ASCII.
    for (CopyASCII(input, output); !input.empty(); CopyASCII(input, output))
        Put(Take(input), output);
    return output - start;
}

} // namespace

Text::Text(std::string_view utf8)
{
    size_ = Convert(utf8, allocate(utf8.size()));
}

Text::Text(std::u16string_view units) : size_(units.size())
{
    std::ranges::copy(units, allocate(size_));
}

Text::Text(std::wstring_view units_or_code_points)
{
    char16_t* output = allocate(2 * units_or_code_points.size());
    // Surrogates pass through Put unchanged, so wide strings that hold UTF-16 keep their pairs.
    for (const wchar_t value : units_or_code_points)
        Put(static_cast<char32_t>(value), output);
    size_ = output - storage_.get();
}

std::string Text::utf8() const
{
    const auto room = Room<char>(3 * size_);
    return {room.get(), write_utf8(room.get())};
}

std::size_t Text::write_utf8(char* buffer) const
{
    return Convert(units(), buffer);
}

Text operator+(const Text& left, const Text& right)
{
    Text sum;
    sum.size_ = left.size_ + right.size_;
    std::ranges::copy(right.units(), std::ranges::copy(left.units(), sum.allocate(sum.size_)).out);
    return sum;
}

char16_t* Text::allocate(std::size_t capacity)
{
    storage_ = Room<char16_t>(capacity);
    return storage_.get();
}

} // namespace host
