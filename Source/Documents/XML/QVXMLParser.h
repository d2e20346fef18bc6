#pragma once

// The one way into the XML parser; it needs a QVXMLScope. Text of any size is allowed, and no external entity or DTD is
// read. Allowing large text also lifts the library's guards against entity bombs and deep nesting, so ours stand here.

#include "Core/QVFile.h"
#include "Documents/XML/QVXMLTypes.h"

#include <optional>

namespace quilvane {

/// The bytes of a document, as the library pulls them. A copy reads on from the same place. It owns neither the text
/// nor the file.
class QVXMLSource {
public:
    enum class Encoding { kAsDeclared, kUTF8 };

    /// The address names the document in messages, and is the base of the relative addresses in it.
    QVXMLSource(std::string_view text, Encoding encoding, std::string address = {});
    QVXMLSource(const QVFile& file, std::string address);

    /// The library's read callback, for a pointer to a source.
    static int read(void* source, char* buffer, int capacity) noexcept;

    std::uint64_t size() const { return size_; }
    // These three are in the form that the library takes.
    const char* address() const { return address_.empty() ? nullptr : address_.c_str(); }
    const char* encoding() const { return encoding_ == Encoding::kUTF8 ? "UTF-8" : nullptr; }
    int options() const;

private:
    std::string_view text_;
    const QVFile* file_ = nullptr;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    Encoding encoding_;
    std::string address_;
};

/// Why a document may not be read, in the terms of a parser's error.
struct QVXMLRefusal {
    int code;
    const char* message;
    int line = 0;
};

inline constexpr QVXMLRefusal kTooDeeplyNested = {XML_ERR_INTERNAL_ERROR, "Elements are nested too deeply"};

/// The document's tree, with its entities not substituted unless the options include XML_PARSE_NOENT, and then only
/// the internal ones. Null when it does not parse or is refused; the scope then holds the reason.
XmlDocument ParseXML(QVXMLSource source, int further_options = 0);

/// For the pull reader, whose parser cannot be guarded: looks ahead at the entities, quietly and without building the
/// tree. Where the document declares none, it reads no further than the first tag.
std::optional<QVXMLRefusal> CheckEntities(QVXMLSource source);

/// Whether a node, lying within `ancestors` elements, holds elements too deep for the library's recursive walks.
bool IsTooDeeplyNested(const xmlNode& node, int ancestors);

} // namespace quilvane
