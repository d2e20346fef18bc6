/*
 * Turns the text of a calculation into a tree of closures and then runs the tree against a
 * session. Parser works down from the loosest operators to operands and calls, eating rest_ from
 * the front; syntax errors, unknown functions and wrong parameter counts surface while it parses,
 * before a plug-in is called. Running the tree evaluates parameters, reads variables and calls
 * plug-in functions and steps through CallPlugin. The closures hold the session by reference, so
 * it must outlive them.
 */
#include "StandIn/Evaluator.h"

#include "StandIn/Registry.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>

namespace host {

namespace {

using Expression = std::function<Value()>;

constexpr std::string_view kPilcrow = "¶";
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

/// Bounds the depth of parentheses, and of script steps that perform one another, so that neither exhausts the stack.
class Nesting {
public:
    Nesting() { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;

    // The object asked counts itself, so the 101st on a thread is the first that is too deep.
    bool too_deep() const { return depth_ > 100; }

private:
    static inline thread_local int depth_ = 0;
};

Expression Constant(Value value)
{
    return [value = std::move(value)] { return value; };
}

Value Apply(char operation, const Value& left, const Value& right)
{
    const double a = left.number.value;
    const double b = right.number.value;
    switch (operation) {
    case '+':
        return Value(a + b);
    case '-':
        return Value(a - b);
    case '*':
        return Value(a * b);
    case '/':
        return Value(a / b);
    // Reached just for &, since operation() takes its symbols from kOperators.
    default:
        return Value(left.text + right.text);
    }
}

/// A host path begins with the name of its volume. An empty TMPDIR names no folder, and counts as none.
Value TemporaryPath()
{
    const char* const variable = std::getenv("TMPDIR");
    const std::string folder = variable && *variable ? variable : "/tmp";
    // A folder of /tmp gives "/Volume/tmp/"; a closing slash that is already there is not doubled.
    return Value(Text("/Volume" + folder + (folder.ends_with('/') ? "" : "/")));
}

Value CallPlugin(const auto& callee, std::span<const Expression> arguments, Session& session)
{
    Values parameters;
    for (const auto& argument : arguments)
        parameters.items.push_back(argument());
    // The environment exists for this one call, so a plug-in must not keep its handle. The answer
    // code goes to on_answer alone and does not affect the value given back.
    Value result;
    const auto answer = callee.body(callee.id, Environment(&session), parameters, result);
    if (session.on_answer)
        session.on_answer({callee.name, parameters, answer});
    return result;
}

/// Recursive descent from a calculation's text to a tree of closures.
class Parser {
public:
    Parser(std::string_view text, Session& session) : text_(text), rest_(text), session_(session) {}

    Expression parse()
    {
        auto whole = operation();
        if (skip_blanks(); !rest_.empty())
            fail("expected an operator");
        return whole;
    }

    /// Takes a leading "$name =", if there is one, and gives the name.
    std::optional<std::string> assignment()
    {
        if (accept("$")) {
            if (auto variable = name(); accept("="))
                return variable;
        }
        // For "$x + 1" the name has been read by now, so the parser goes back to the start and
        // parse() sees the whole line.
        rest_ = text_;
        return std::nullopt;
    }

private:
    Expression operation(std::size_t level = 0)
    {
        // Loosest first; each level parses its terms one level tighter. In 1+2*3 the level of +
        // gets 1 and the closure for 2*3, which gives 7. The terms of a level are applied from
        // left to right, so 1-2-3 is -4.
        static constexpr std::string_view kOperators[] = {"&", "+-", "*/"};
        if (level == std::size(kOperators))
            return operand();

        auto first = operation(level + 1);
        std::vector<std::pair<char, Expression>> others;
        while (skip_blanks(), !rest_.empty() && kOperators[level].find(rest_.front()) != std::string_view::npos) {
            const char symbol = take(1).front();
            others.emplace_back(symbol, operation(level + 1));
        }
        if (others.empty())
            return first;
        return [first = std::move(first), others = std::move(others)] {
            Value value = first();
            for (const auto& [symbol, other] : others)
                value = Apply(symbol, value, other());
            return value;
        };
    }

    Expression operand()
    {
        const Nesting nesting;
        if (nesting.too_deep())
            fail("nested too deeply");
        // Takes a single operand, so the minus binds tighter than the operators between operands:
        // -2+3 is 1.
        if (accept("-"))
            return [inner = operand()] { return Value(-inner().number.value); };
        if (accept("(")) {
            auto inner = operation();
            expect(")");
            return inner;
        }
        if (accept("\""))
            return Constant(Value(Text(quoted())));
        if (accept(kPilcrow))
            return Constant(Value(Text("\r")));
        if (accept("$"))
            return [&session = session_, variable = name()] { return session.variables[variable]; };
        if (rest_.find_first_of("0123456789.") == 0)
            return Constant(Value(number()));
        return call();
    }

    Expression call()
    {
        // Kept so that an error about the parameters points at the function's name and not behind
        // the list.
        const auto start = rest_;
        const auto callee = name();
        if (callee == "True" || callee == "False")
            return Constant(Value(callee == "True", fmx::NativeType::kBoolean));
        // Handled before arguments(), which would take TemporaryPath for a function to call.
        if (callee == "Get") {
            for (const auto token : {"(", "TemporaryPath", ")"})
                expect(token);
            return TemporaryPath;
        }

        auto given = arguments();
        const auto require = [&](bool condition, const std::string& reason) {
            if (!condition)
                throw CalculationError(reason, position_of(start));
        };
        if (callee == "Char") {
            require(given.size() == 1, "Char takes one parameter");
            return [code = given.front()] { return Value(Text(std::wstring(1, code().number.whole()))); };
        }
        if (callee == "Step") {
            require(!given.empty(), "Step takes the ID of a script step");
            // The ID is itself a calculation, so the step is looked up when the tree runs. The
            // position is worked out now because the closure does not hold the parser.
            return [&session = session_, given = std::move(given), position = position_of(start)] {
                const auto step = FindScriptStep(static_cast<short>(given.front()().number.whole()));
                if (!step)
                    throw CalculationError("no script step has this ID", position);
                return CallPlugin(*step, std::span(given).subspan(1), session);
            };
        }
        const auto function = FindFunction(callee);
        // Has to come before the next check, which reads the function's members.
        require(function.has_value(), "there is no function " + callee);
        require(std::ssize(given) >= function->minimum && std::ssize(given) <= function->maximum,
                "wrong number of parameters for " + function->prototype);
        return
            [&session = session_, function, given = std::move(given)] { return CallPlugin(*function, given, session); };
    }

    std::vector<Expression> arguments()
    {
        std::vector<Expression> all;
        // No list and an empty list are the same: "f" and "f()" both give no arguments.
        if (accept("(") && !accept(")")) {
            do
                all.push_back(operation());
            while (accept(";"));
            expect(")");
        }
        return all;
    }

    std::string quoted()
    {
        std::string content;
        // Uses take_if and not accept, because blanks inside the quotes belong to the text. A
        // backslash that starts none of the escapes below stays in the text as it is.
        while (!take_if("\"")) {
            if (rest_.empty())
                fail("expected a closing quote");
            if (take_if(kPilcrow))
                content += '\r';
            else if (take_if("\\¶"))
                content += kPilcrow;
            else if (rest_.starts_with("\\\"") || rest_.starts_with("\\\\"))
                content += take(2).back();
            else
                content += take(1);
        }
        return content;
    }

    double number()
    {
        double value = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc())
            fail("expected a number");
        take(end - rest_.data());
        return value;
    }

    std::string name()
    {
        const auto word = take(rest_.find_first_not_of(kNameCharacters));
        if (word.empty())
            fail("expected a value");
        return std::string(word);
    }

    std::string_view take(std::size_t count)
    {
        // substr cuts an oversized count, so the npos from a search that finds no end takes all
        // the rest.
        const auto taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    bool take_if(std::string_view token) { return rest_.starts_with(token) && !take(token.size()).empty(); }
    void skip_blanks() { take(rest_.find_first_not_of(" \t\r\n")); }

    bool accept(std::string_view token)
    {
        skip_blanks();
        return take_if(token);
    }

    void expect(std::string_view token)
    {
        if (!accept(token))
            fail("expected " + std::string(token));
    }

    std::size_t position_of(std::string_view rest) const
    {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. In "¶" 2,
        // with its quotes, the final 2 has five bytes but four characters before it, and so stands
        // at position 5.
        const auto starts_character = [](char byte) { return (byte & 0xC0) != 0x80; };
        return 1 + std::ranges::count_if(text_.substr(0, text_.size() - rest.size()), starts_character);
    }

    [[noreturn]] void fail(const std::string& reason) const { throw CalculationError(reason, position_of(rest_)); }

    std::string_view text_;
    std::string_view rest_;
    Session& session_;
};

} // namespace

Value Evaluate(std::string_view calculation, Session& session)
{
    // Lives until the calculation has run, so a step that evaluates another calculation adds to
    // the depth. With 100 of these alive, the next operand is the 101st and fails.
    const Nesting nesting;
    return Parser(calculation, session).parse()();
}

Value EvaluateOrAssign(std::string_view line, Session& session)
{
    Parser parser(line, session);
    const auto variable = parser.assignment();
    // Worked out before the variable is assigned: $x = $x + 1 reads the old value, and an
    // exception leaves that value in place.
    auto value = parser.parse()();
    if (!variable)
        return value;
    session.variables[*variable] = std::move(value);
    return {};
}

} // namespace host
