#include "Core/QVValueList.h"

#include "Core/QVMemory.h"
#include "Core/QVText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <span>

namespace quilvane {

namespace {

/// Gathers values into one text, with carriage returns between them.
template <typename T>
class Joiner {
public:
    /// Makes room for all of `values`, so that the text never has to move.
    explicit Joiner(const std::vector<T>& values)
    {
        std::size_t size = 0;
        for (const auto& value : values)
            size += value.size() + 1;
        ReserveLarge(text_, size);
    }

    void add(typename QVValueList<T>::View value) { text_.append(value).push_back('\r'); }

    T text() &&
    {
        if (!text_.empty())
            text_.pop_back();
        return std::move(text_);
    }

private:
    T text_;
};

/// A set of values that stay where they are. One flat table makes it several times faster than std::unordered_set.
template <typename T>
class ValueSet {
public:
    explicit ValueSet(bool case_sensitive) : case_sensitive_(case_sensitive) {}

    /// Adds the value, and tells whether it was new.
    bool inserted(const T& value)
    {
        Slot& slot = slot_for(value);
        if (slot.value)
            return false;
        slot.value = &value;
        if (++size_ > slots_.size() / 2)
            grow();
        return true;
    }

    bool contains(const T& value) { return slot_for(value).value != nullptr; }

private:
    struct Slot {
        std::size_t hash = 0;
        const T* value = nullptr;
    };

    static auto folded(typename T::value_type character)
    {
        return character >= 'A' && character <= 'Z' ? static_cast<decltype(character)>(character | 0x20) : character;
    }

    std::size_t hash_of(const T& value)
    {
        if (case_sensitive_)
            return std::hash<T>()(value);
        key_.resize(value.size());
        std::ranges::transform(value, key_.begin(), folded);
        return std::hash<T>()(key_);
    }

    bool equal(const T& a, const T& b) const
    {
        return case_sensitive_ ? a == b : std::ranges::equal(a, b, {}, folded, folded);
    }

    /// The slot that holds the value, or else a free one made ready for it.
    Slot& slot_for(const T& value)
    {
        const auto hash = hash_of(value);
        for (auto position = hash;; ++position) {
            Slot& slot = slots_[position & (slots_.size() - 1)];
            if (!slot.value)
                return slot = {hash, nullptr};
            if (slot.hash == hash && equal(*slot.value, value))
                return slot;
        }
    }

    /// A table that starts small stays in the processor's cache when few values are distinct.
    void grow()
    {
        const auto count = 4 * slots_.size();
        std::vector<Slot> larger;
        ReserveLarge(larger, count);
        larger.resize(count);
        for (const Slot& slot : slots_) {
            if (!slot.value)
                continue;
            auto position = slot.hash;
            while (larger[position & (count - 1)].value)
                ++position;
            larger[position & (count - 1)] = slot;
        }
        slots_ = std::move(larger);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(32); ///< Their number is a power of two.
    std::size_t size_ = 0;
    bool case_sensitive_;
    T key_;
};

/// Reads a number as an input stream in the classic locale does. What a stream would refuse reads as 0.
template <std::floating_point Number>
Number LeadingNumber(std::string_view text)
{
    text = Trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.find_first_of("0123456789.") != 0)
        return 0;

    Number number = 0;
    const auto length = std::from_chars(text.data(), text.data() + text.size(), number).ptr - text.data();
    const bool dangling_exponent = text.find_first_of("eE") == std::size_t(length);
    return dangling_exponent ? 0 : negative ? -number : number;
}

/// The first bytes of a value as a number that orders as they do.
std::uint64_t Prefix(std::string_view value)
{
    std::uint64_t prefix = 0;
    value.copy(reinterpret_cast<char*>(&prefix), sizeof prefix);
    static_assert(std::endian::native == std::endian::little);
    return __builtin_bswap64(prefix);
}

/// A value with its sort key, which is worked out once and lies where comparing it needs no detour.
template <typename Key>
using Entry = std::pair<Key, std::string_view>;

void Sort(std::span<Entry<long double>> entries)
{
    std::ranges::sort(entries);
}

/// Sorts by the keys, which are the values' bytes from `offset` on, and each run of equal keys by the next bytes.
void Sort(std::span<Entry<std::uint64_t>> entries, std::size_t offset = 0)
{
    constexpr std::size_t kLastOffset = 128; // Bounds the recursion.
    constexpr auto key = &Entry<std::uint64_t>::first;
    if (offset == kLastOffset)
        return void(std::ranges::sort(entries));
    if (!std::ranges::is_sorted(entries, {}, key))
        std::ranges::sort(entries, {}, key);

    offset += sizeof(std::uint64_t);
    for (auto start = entries.begin(), end = start; start != entries.end(); start = end) {
        end = std::find_if(start, entries.end(), [&](const auto& entry) { return entry.first != start->first; });
        // Values have no NULs, so a key that ends in one holds all the rest of its value.
        if (end - start == 1 || (start->first & 0xFF) == 0)
            continue;
        for (auto& [next_bytes, value] : std::span(start, end))
            next_bytes = Prefix(value.substr(offset));
        Sort({start, end}, offset);
    }
}

std::string SortedBy(auto key_of, const std::vector<std::string>& values, bool ascending)
{
    std::vector<Entry<decltype(key_of(""))>> entries;
    ReserveLarge(entries, values.size());
    for (const auto& value : values)
        entries.emplace_back(key_of(value), value);
    Sort(entries);
    if (!ascending)
        std::ranges::reverse(entries);

    Joiner sorted(values);
    for (const auto& [key, value] : entries)
        sorted.add(value);
    return std::move(sorted).text();
}

} // namespace

template <typename T>
QVValueList<T>::QVValueList(View text, View delimiters, bool is_case_sensitive, bool retain_empty)
    : case_sensitive(is_case_sensitive)
{
    if (text.empty())
        return;
    const bool one_delimiter = delimiters.size() == 1;
    if (one_delimiter)
        ReserveLarge(values, std::ranges::count(text, delimiters.front()) + 1);
    for (std::size_t start = 0, end = 0; end != View::npos; start = end + 1) {
        end = one_delimiter ? text.find(delimiters.front(), start) : text.find_first_of(delimiters, start);
        if (const auto value = text.substr(start, end - start); retain_empty || !value.empty())
            values.emplace_back(value);
    }
}

template <typename T>
QVValueList<T>::QVValueList(View text, bool is_case_sensitive, bool retain_empty)
    : QVValueList(text, "\r", is_case_sensitive, retain_empty)
{
}

template <typename T>
void QVValueList<T>::append(const QVValueList& other)
{
    values.insert(values.end(), other.values.begin(), other.values.end());
}

template <typename T>
void QVValueList<T>::trim_values()
{
    for (auto& value : values)
        value = T(Trimmed(value));
}

template <typename T>
void QVValueList<T>::to_lower()
{
    for (auto& value : values)
        value = ToLower(std::move(value));
}

template <typename T>
T QVValueList<T>::join() const
{
    Joiner all(values);
    for (const auto& value : values)
        all.add(value);
    return std::move(all).text();
}

template <typename T>
T QVValueList<T>::unique() const
{
    ValueSet<T> seen(case_sensitive);
    Joiner firsts(values);
    for (const auto& value : values) {
        if (seen.inserted(value))
            firsts.add(value);
    }
    return std::move(firsts).text();
}

template <typename T>
T QVValueList<T>::filter_out(const QVValueList& filter) const
{
    ValueSet<T> unwanted(case_sensitive);
    for (const auto& value : filter.values)
        unwanted.inserted(value);
    Joiner kept(values);
    for (const auto& value : values) {
        if (!unwanted.contains(value))
            kept.add(value);
    }
    return std::move(kept).text();
}

template <typename T>
bool QVValueList<T>::contains_duplicates() const
{
    ValueSet<T> seen(case_sensitive);
    return !std::ranges::all_of(values, [&](const T& value) { return seen.inserted(value); });
}

template <typename T>
T QVValueList<T>::sort(bool ascending, bool numeric) const
{
    return numeric ? SortedBy(LeadingNumber<long double>, values, ascending) : SortedBy(Prefix, values, ascending);
}

template <typename T>
QVValueList<T> QVValueList<T>::times_duplicated(long count) const
{
    std::map<View, long> occurrences;
    for (const auto& value : values)
        ++occurrences[value];
    QVValueList matches;
    for (const auto& [value, times] : occurrences) {
        if (times == count)
            matches.values.emplace_back(value);
    }
    return matches;
}

template <typename T>
QVValueList<T> QVValueList<T>::find(View value) const
{
    QVValueList positions;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (EqualsIgnoringCase(values[index], value))
            positions.values.push_back(std::to_string(index + 1));
    }
    return positions;
}

template <typename T>
T QVValueList<T>::starts_with(View prefix) const
{
    Joiner matches(values);
    for (const View value : values) {
        if (StartsWithIgnoringCase(value, prefix))
            matches.add(value.substr(value.starts_with(prefix) ? prefix.size() : 0));
    }
    return std::move(matches).text();
}

template <typename T>
std::vector<double> QVValueList<T>::get_as_vector_double() const
{
    std::vector<double> numbers(values.size());
    std::ranges::transform(values, numbers.begin(), LeadingNumber<double>);
    return numbers;
}

template class QVValueList<std::string>;
template void QVValueList<std::wstring>::append(const QVValueList&);
template std::wstring QVValueList<std::wstring>::join() const;
template std::wstring QVValueList<std::wstring>::unique() const;

} // namespace quilvane
