#include "Core/QVRegularExpression.h"

#include "Core/QVBytes.h"
#include "Core/QVError.h"
#include "Core/QVMemory.h"
#include "Core/QVOwned.h"
#include "Core/QVText.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace quilvane {

namespace {

using Clock = std::chrono::steady_clock;
using Code = Owned<pcre2_code, pcre2_code_free>;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr std::size_t kBacktrackingMemory = 256 * kMiB;

/// Making machine code takes longer than searching a short text, and takes a process-wide lock.
constexpr std::size_t kShortestTextForJIT = kKiB;

bool HasOption(std::string_view options, char letter)
{
    return std::ranges::any_of(options, [&](char option) { return ToLower(option) == letter; });
}

std::uint32_t CompileFlags(std::string_view options)
{
    return (HasOption(options, 'i') ? PCRE2_CASELESS : 0) | (HasOption(options, 'm') ? PCRE2_MULTILINE : 0) |
           (HasOption(options, 's') ? PCRE2_DOTALL : 0) | (HasOption(options, 'x') ? PCRE2_EXTENDED : 0);
}

/// The expression with a callout that is reached once for each place in the text where a match is attempted.
std::string WithCallout(std::string expression)
{
    // Settings such as (*UTF) and (*ANYCRLF) count only at the very beginning.
    std::size_t start = 0;
    while (expression.compare(start, 2, "(*") == 0) {
        const auto end = expression.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_=0123456789", start + 2);
        if (end == std::string::npos || expression[end] != ')')
            break;
        start = end + 1;
    }
    return expression.insert(start, "(?C)");
}

Code Compile(std::string expression, std::uint32_t flags)
{
    // \C could end a match inside a character, which is unsafe after (*UTF).
    flags |= PCRE2_NEVER_BACKSLASH_C;
    constexpr int kMostRepairs = 1000; // Each costs a pass over the expression.
    for (int repairs = 0; repairs <= kMostRepairs; ++repairs) {
        int error = 0;
        std::size_t offset = 0;
        if (Code code{pcre2_compile(AsUnsigned(expression.data()), expression.size(), flags, &error, &offset, nullptr)})
            return code;
        // PCRE2 refuses two things that Perl reads as plain characters: the hyphen in [\w-.], and a letter that means
        // nothing after a backslash.
        const bool escaped = offset > 0 && expression[offset - 1] == '\\';
        if (error == PCRE2_ERROR_CLASS_INVALID_RANGE && expression[offset] == '-' && !escaped)
            expression.insert(offset, 1, '\\');
        else if (error == PCRE2_ERROR_UNKNOWN_ESCAPE && escaped)
            expression.erase(offset - 1, 1);
        else
            break;
    }
    throw QVPlugin_Exception(kUnexpectedError);
}

/// A compiled expression, with an allowance of time and memory for searching one text of the given size.
class Matcher {
public:
    Matcher(std::string_view expression, std::string_view options, std::size_t text_size)
        : expression_(expression), compile_flags_(CompileFlags(options)), text_size_(text_size),
          code_(Compile(WithCallout(std::string(expression)), compile_flags_)),
          groups_(Allocated(pcre2_match_data_create_from_pattern(code_.get(), nullptr))),
          context_(Allocated(pcre2_match_context_create(nullptr))),
          deadline_(Clock::now() + std::chrono::seconds(5 + text_size / kMiB))
    {
        // PCRE2 counts steps anew for each attempt, so it takes the deadline to bound all of them together.
        // One step may run over the whole text, so an attempt gets only a few before watch_every_step() takes over.
        limit_steps(std::clamp<std::size_t>(100'000'000 / (text_size + 1), 100, 1'000'000));
        pcre2_set_callout(context_.get(), check_deadline, this);
        pcre2_set_heap_limit(context_.get(), kBacktrackingMemory / kKiB);

        if (text_size >= kShortestTextForJIT && pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0) {
            stack_.reset(Allocated(pcre2_jit_stack_create(32 * kKiB, kBacktrackingMemory, nullptr)));
            pcre2_jit_stack_assign(context_.get(), nullptr, stack_.get());
        }

        // Look-behinds add up when they are nested. They count characters, which have up to four bytes.
        // \X tells where a flag begins by counting the halves before it, so it must see those in pairs.
        std::uint32_t longest = 0;
        pcre2_pattern_info(code_.get(), PCRE2_INFO_MAXLOOKBEHIND, &longest);
        reach_ = 2 * 4 * (1 + longest * (1 + std::ranges::count(expression, '(')));
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    /// More bytes than a search can look at before its start.
    std::size_t reach() const { return reach_; }

    bool search(std::string_view subject, std::size_t start, std::uint32_t flags)
    {
        subject_ = subject;
        do
            group_count_ = pcre2_match(code_.get(), AsUnsigned(subject.data()), subject.size(), start, flags,
                                       groups_.get(), context_.get());
        while (group_count_ == PCRE2_ERROR_MATCHLIMIT && watch_every_step());
        if (group_count_ == PCRE2_ERROR_NOMATCH)
            return false;
        // A \K in a group that a look-around calls can move the start of a match out of bounds.
        const auto* const ends = pcre2_get_ovector_pointer(groups_.get());
        if (group_count_ < 0 || ends[0] < start || ends[0] > ends[1])
            throw QVPlugin_Exception(kUnexpectedError);
        return true;
    }

    /// The part of the subject that a group of the latest match took, if any. Group 0 is the whole match.
    std::string_view group(int number) const
    {
        if (number >= group_count_)
            return {};
        const auto* const ends = pcre2_get_ovector_pointer(groups_.get()) + 2 * number;
        return ends[0] == PCRE2_UNSET ? std::string_view() : subject_.substr(ends[0], ends[1] - ends[0]);
    }

private:
    void limit_steps(std::size_t steps) { pcre2_set_match_limit(context_.get(), static_cast<std::uint32_t>(steps)); }

    /// Changes to slower code that minds the deadline within an attempt too, and so may take many more steps. Tells
    /// whether that is new.
    bool watch_every_step()
    {
        if (compile_flags_ & PCRE2_AUTO_CALLOUT)
            return false;
        compile_flags_ |= PCRE2_AUTO_CALLOUT;
        // An expression that the callouts make too large goes on without them.
        Attempt([&] { code_ = Compile(std::string(expression_), compile_flags_); });
        if (stack_)
            pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
        limit_steps(std::clamp<std::size_t>(8 * text_size_, 10'000'000, UINT32_MAX));
        return true;
    }

    static int check_deadline(pcre2_callout_block*, void* matcher)
    {
        constexpr unsigned kCalloutsPerCheck = 16; // Reading the clock costs more than most attempts do.
        auto& self = *static_cast<Matcher*>(matcher);
        return ++self.callouts_ % kCalloutsPerCheck == 0 && Clock::now() > self.deadline_ ? PCRE2_ERROR_CALLOUT : 0;
    }

    std::string_view expression_;
    std::uint32_t compile_flags_;
    std::size_t text_size_;
    Code code_;
    Owned<pcre2_match_data, pcre2_match_data_free> groups_;
    Owned<pcre2_match_context, pcre2_match_context_free> context_;
    Owned<pcre2_jit_stack, pcre2_jit_stack_free> stack_;
    Clock::time_point deadline_;
    unsigned callouts_ = 0;
    std::size_t reach_;
    std::string_view subject_;
    int group_count_ = 0;
};

/// A dollar sign before anything but a digit stays, and so does what follows it: "$$1" names no group.
void AppendReplacement(std::string_view replacement, const Matcher& matcher, std::string& output)
{
    for (std::size_t index = 0; index < replacement.size(); ++index) {
        if (replacement[index] != '$' || index + 1 == replacement.size())
            output += replacement[index];
        else if (const char next = replacement[++index]; next >= '0' && next <= '9')
            output += matcher.group(next - '0');
        else
            output += {'$', next};
    }
}

/// Each search after the first sees the text as replaced so far, which matters to ^, \b and look-behinds. Moving all
/// the rest for each match would take quadratic time, so the end of the output is copied in front of the rest instead.
/// The room for it grows only as the output does: a few nested look-behinds can reach gigabytes.
void AppendReplaced(std::string_view value, Matcher& matcher, std::string_view replacement, bool all,
                    std::string& output)
{
    const auto room = std::min(matcher.reach(), value.size());
    std::string buffer;
    ReserveLarge(buffer, room + value.size());
    buffer.append(room, '\0').append(value);
    std::size_t rest = room; // Where the part of the value that is not yet replaced begins.
    const auto value_start = output.size();
    // After (*UTF), every search would otherwise check all the rest again.
    for (std::uint32_t checks = 0; rest < buffer.size(); checks = PCRE2_NO_UTF_CHECK) {
        const auto behind = std::min(output.size() - value_start, matcher.reach());
        if (behind > rest) {
            // Doubling keeps the moves of the rest few.
            const auto larger = std::max(behind, 2 * rest);
            buffer.insert(0, larger - rest, '\0');
            rest = larger;
        }
        char* const subject = &buffer[rest - behind];
        output.copy(subject, behind, output.size() - behind);
        if (!matcher.search({subject, behind + buffer.size() - rest}, behind, PCRE2_NOTEMPTY | checks))
            break;
        const auto match = matcher.group(0);
        const auto match_start = static_cast<std::size_t>(match.data() - buffer.data());
        output.append(buffer, rest, match_start - rest);
        AppendReplacement(replacement, matcher, output);
        rest = match_start + match.size();
        if (!all)
            break;
    }
    output.append(buffer, rest);
}

} // namespace

std::string regular_expression(std::string_view text, std::string_view expression, std::string_view options,
                               std::optional<std::string_view> replacement)
{
    Matcher matcher(expression, options, text.size());
    const bool by_value = options.find('v') != std::string_view::npos;
    const bool all = HasOption(options, 'g');

    std::string output;
    // Room that is never written to costs nothing, and moving a grown output does.
    ReserveLarge(output, replacement ? 2 * text.size() : 0);
    for (std::size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
        end = by_value ? text.find('\r', start) : std::string_view::npos;
        const auto value = text.substr(start, end - start);
        if (start > 0)
            output += '\r';
        if (replacement)
            AppendReplaced(value, matcher, *replacement, all, output);
        else if (matcher.search(value, 0, 0))
            output += matcher.group(0);
    }
    return output;
}

} // namespace quilvane
