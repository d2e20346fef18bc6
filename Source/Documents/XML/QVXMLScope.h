#pragma once

#include <libxml/globals.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quilvane {

/// Gives a variable another value for as long as it lives.
template <typename T>
class Override {
public:
    Override(T& variable, std::type_identity_t<T> value) : variable_(variable), before_(std::exchange(variable, value))
    {
    }
    ~Override() { variable_ = before_; }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    T& variable_;
    T before_;
};

/// The opener that refuses everything.
xmlParserInputBuffer* OpenNothing(const char* address, xmlCharEncoding encoding);

/// Every use of libxml2 and libxslt lies within a scope. While it lives, their messages on the calling thread are
/// collected, the parser has its plain defaults, and it can open no file or address. Afterwards the thread's settings
/// are as they were, since the host may use the libraries too. Of nested scopes, the innermost collects.
class QVXMLScope {
public:
    QVXMLScope();
    ~QVXMLScope();

    /// The innermost scope of the calling thread, which must have one.
    static QVXMLScope& current() { return *innermost_; }

    /// libxslt has one message handler for the whole process. Between these two calls it is ours, and passes what is
    /// said outside a scope on to the handler that it replaced.
    static void take_xslt_messages();
    static void give_back_xslt_messages();

    void add_message(std::string_view message) noexcept;
    /// An error of our own finding, as one line without its line feed.
    void add_error(const std::string& message);
    /// While a parser's own handler takes the messages that have a place in the document, every other message that
    /// the library gives lacks one, and this writes it. Unset, such a message is kept as the library gives it, and
    /// one that comes without its place gets the line feed that the library's others end in.
    void write_messages_without_place(std::function<void(std::string_view)> writer)
    {
        without_place_ = std::move(writer);
    }

    /// All that was said, warnings included, as valid UTF-8.
    std::string messages() const;
    /// The latest message that was more than a warning or a matter of validity, without its place; empty when there
    /// was none.
    std::string last_error_message() const;
    bool has_error() const { return !last_error_message_.empty(); }
    /// Whether memory ran out while a message was kept.
    bool lost_message() const { return lost_message_; }

private:
    [[gnu::format(printf, 2, 3)]] static void collect(void* context, const char* format, ...);
    void take(std::string_view message) noexcept;
    void note_last_error() noexcept;

    static inline constinit thread_local QVXMLScope* innermost_ = nullptr;

    std::string messages_;
    std::string last_error_message_;
    bool lost_message_ = false;
    std::function<void(std::string_view)> without_place_;

    Override<QVXMLScope*> collector_{innermost_, this};
    Override<void (*)(void*, const char*, ...)> handler_{xmlGenericError, collect};
    Override<xmlStructuredErrorFunc> structured_handler_{xmlStructuredError, nullptr};
    // A parser starts from these, and its options can only add to them.
    Override<int> substitute_entities_{xmlSubstituteEntitiesDefaultValue, 0};
    Override<int> load_dtd_{xmlLoadExtDtdDefaultValue, 0};
    Override<int> validate_{xmlDoValidityCheckingDefaultValue, 0};
    Override<int> keep_blanks_{xmlKeepBlanksDefaultValue, 1};
    // By default a buffer grows by what each piece needs, and long text is copied over and over.
    Override<xmlBufferAllocationScheme> growth_{xmlBufferAllocScheme, XML_BUFFER_ALLOC_DOUBLEIT};
    Override<xmlParserInputBufferCreateFilenameFunc> opener_{xmlParserInputBufferCreateFilenameValue, OpenNothing};
};

} // namespace quilvane
