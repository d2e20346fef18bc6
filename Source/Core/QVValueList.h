#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quilvane {

/// A list as the host writes one: values separated by carriage returns.
///
/// The std::string instance has every operation; the std::wstring one has append(), join() and unique().
template <typename T>
class QVValueList {
public:
    using View = std::basic_string_view<typename T::value_type>;

    QVValueList() = default;
    /// Splits at every character of `delimiters`. An empty text has no values, even with `retain_empty`.
    QVValueList(View text, View delimiters, bool is_case_sensitive, bool retain_empty);
    /// Splits at carriage returns.
    QVValueList(View text, bool is_case_sensitive, bool retain_empty);

    void append(const QVValueList& other);
    void trim_values();
    void to_lower();

    // Whatever gives a text here gives values joined with carriage returns.

    T join() const;
    /// Each value at its first occurrence.
    T unique() const;
    /// The values that are not in `filter`. Only this list's `case_sensitive` counts.
    T filter_out(const QVValueList& filter) const;
    bool contains_duplicates() const;
    /// In byte order, or by the number that each value begins with.
    T sort(bool ascending, bool numeric) const;
    /// The distinct values that occur exactly `count` times, in byte order. Case always matters.
    QVValueList times_duplicated(long count) const;
    /// The positions, counted from 1, of the values equal to `value`. Case never matters.
    QVValueList find(View value) const;
    /// The values that begin with `prefix` in any case. Those that begin with it exactly lose it.
    T starts_with(View prefix) const;
    /// The number that each value begins with, or 0.
    std::vector<double> get_as_vector_double() const;

    std::vector<T> values;
    /// When false, unique(), filter_out() and contains_duplicates() take the letters A to Z as a to z.
    bool case_sensitive = true;
};

/// The mapped values in the order of their keys.
template <typename T>
std::vector<T> map_values(const std::map<T, T>& map)
{
    std::vector<T> values;
    for (const auto& [key, value] : map)
        values.push_back(value);
    return values;
}

} // namespace quilvane
