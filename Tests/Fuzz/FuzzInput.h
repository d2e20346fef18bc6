#pragma once

// What the harnesses share: parameters taken from the front of an input, and a check that ends the process.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quilvane::fuzz {

/// Ends the process when an expectation fails, which the fuzzer reports as a crash along with the input.
/// (Clang 14 has no std::source_location.)
inline void Expect(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "Expectation failed at %s:%d\n", file, line);
    std::abort();
}

/// An input from which a harness takes its parameters, front first.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    /// 0 once the input is used up.
    std::uint8_t byte()
    {
        if (rest_.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }

    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N])
    {
        return choices[byte() % N];
    }

    /// The next `count` bytes, or as many as are left.
    std::string_view take(std::size_t count)
    {
        const auto taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    /// The text before the next `separator`, which is taken too; all that is left when there is none.
    std::string_view until(char separator)
    {
        const auto text = rest_.substr(0, rest_.find(separator));
        rest_.remove_prefix(std::min(text.size() + 1, rest_.size()));
        return text;
    }

    bool empty() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

} // namespace quilvane::fuzz
