#include "Documents/XML/QVXMLScope.h"

#include "Core/QVError.h"
#include "Core/QVText.h"

#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

namespace quilvane {

namespace {

constinit xmlGenericErrorFunc g_replaced_xslt_handler = nullptr;

/// The library quotes its input by the byte, so a message can hold a broken character. Each such byte becomes "?".
std::string Repaired(std::string text)
{
    constexpr std::size_t kLongestCharacter = 4;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t size = 1;
        while (size <= kLongestCharacter && !IsValidUTF8(std::string_view(text).substr(start, size)))
            ++size;
        if (size <= kLongestCharacter)
            start += size;
        else
            text[start++] = '?';
    }
    return text;
}

/// The library reports validity in a domain of its own, but its parser checks a few matters of validity as it reads,
/// and reports them in the DTD's domain under codes of validity: whether xml:id is a name and is declared an ID, and
/// whether a token is repeated in an attribute's declared list. Of that domain, only such codes are about validity.
bool IsAboutValidity(const xmlError& error)
{
    return error.domain == XML_FROM_VALID ||
           (error.domain == XML_FROM_DTD && error.code >= XML_DTD_ATTRIBUTE_DEFAULT && error.code <= XML_DTD_DUP_TOKEN);
}

} // namespace

QVXMLScope::QVXMLScope()
{
    xmlResetLastError();
}

QVXMLScope::~QVXMLScope()
{
    xmlResetLastError();
}

void QVXMLScope::take_xslt_messages()
{
    // The handler's context stays, for the one that we pass messages on to.
    g_replaced_xslt_handler = std::exchange(xsltGenericError, collect);
}

void QVXMLScope::give_back_xslt_messages()
{
    if (xsltGenericError == collect)
        xsltGenericError = g_replaced_xslt_handler;
}

void QVXMLScope::add_message(std::string_view message) noexcept
{
    lost_message_ |= Attempt([&] { messages_ += message; }) != kNoError;
}

void QVXMLScope::add_error(const std::string& message)
{
    last_error_message_ = message + '\n';
    add_message(last_error_message_);
}

std::string QVXMLScope::messages() const
{
    return Repaired(messages_);
}

std::string QVXMLScope::last_error_message() const
{
    return Repaired(last_error_message_);
}

void QVXMLScope::collect(void* context, const char* format, ...)
{
    char message[10240];
    std::va_list arguments;
    va_start(arguments, format);
    const bool formatted = std::vsnprintf(message, sizeof message, format, arguments) >= 0;
    va_end(arguments);

    if (innermost_) {
        innermost_->lost_message_ |= !formatted;
        innermost_->take(formatted ? message : "");
        innermost_->note_last_error();
    } else if (formatted) {
        g_replaced_xslt_handler(context, "%s", message);
    }
}

/// The library writes the place, the kind and the message of a complaint in pieces, and ends the message with a line
/// feed. A complaint that it makes outside any parser, such as of an entity declared again, it passes on as the bare
/// message that it recorded, without a place and often without the line feed.
void QVXMLScope::take(std::string_view message) noexcept
{
    if (without_place_) {
        lost_message_ |= Attempt([&] { without_place_(message); }) != kNoError;
        return;
    }
    add_message(message);
    const auto* error = xmlGetLastError();
    if (!message.ends_with('\n') && error && error->message && message == error->message)
        add_message("\n");
}

/// The library records only its latest complaint, so a warning would hide the error before it. No parse here
/// validates, so a complaint of validity is no error either: the document is well-formed all the same.
void QVXMLScope::note_last_error() noexcept
{
    const auto* error = xmlGetLastError();
    if (error && error->level > XML_ERR_WARNING && !IsAboutValidity(*error))
        lost_message_ |= Attempt([&] {
                             last_error_message_ = error->message ? error->message : "Error";
                             if (!last_error_message_.ends_with('\n'))
                                 last_error_message_ += '\n';
                         }) != kNoError;
}

xmlParserInputBuffer* OpenNothing(const char*, xmlCharEncoding)
{
    return nullptr;
}

} // namespace quilvane
