#pragma once

#include "Documents/XML/QVXMLParser.h"
#include "Documents/XML/QVXMLReaderInterface.h"

#include <libxml/xmlreader.h>

namespace quilvane {

/// Walks a document node by node, without holding it in memory. Failures throw QVXMLReaderInterface_Exception.
class QVXMLTextReader : public QVXMLReaderInterface {
public:
    /// Only internal entities are ever substituted.
    enum class Entities { kAsReferences, kSubstituted };

    /// Throws filesystem_error for a path that cannot be examined.
    explicit QVXMLTextReader(const Path& path, Entities entities = Entities::kAsReferences);
    /// The text is UTF-8, whatever it declares, and may have the host's line ends.
    explicit QVXMLTextReader(std::string text);

    /// Reads the whole document and gives what the parser said, which is nothing for a sound one.
    std::string parse();

    void read();
    /// Moves from a start tag to whatever follows the element.
    void skip_unwanted_nodes();
    bool at_end() const { return at_end_; }

    int node_type() const { return checked(xmlTextReaderNodeType(reader_.get())); }
    int depth() const { return checked(xmlTextReaderDepth(reader_.get())); }
    /// Whether the element is written as one tag.
    bool empty() const { return checked(xmlTextReaderIsEmptyElement(reader_.get())); }
    /// With its prefix.
    std::string name() const;
    std::string value() const;

    /// Namespace declarations count as attributes.
    int number_of_attributes() const { return checked(xmlTextReaderAttributeCount(reader_.get())); }
    void move_to_attribute(int index);
    void move_to_element() { checked(xmlTextReaderMoveToElement(reader_.get())); }
    /// Empty when the element has no such attribute.
    std::string get_attribute(const char* name) const;

    // These three read the whole of the current node into memory.

    std::string inner_xml();
    std::string outer_xml();
    /// The text within the node, without any tags.
    std::string as_string();

private:
    void initialise(QVXMLSource source, Entities entities);
    xmlNode* expand();
    /// The line number of a message that has no place in the document, as the library gives it for one whose line it
    /// does not know.
    static constexpr int kNoLine = -1;

    void report(std::string address, int line, std::string_view message);
    static void error_reader(void* self, const char* message, xmlParserSeverities, xmlTextReaderLocatorPtr locator);

    std::string path_;
    std::string text_;
    std::optional<QVFile> file_;
    std::optional<QVXMLSource> source_;
    std::optional<QVXMLRefusal> refusal_;
    Owned<xmlTextReader, xmlFreeTextReader> reader_;
    bool at_end_ = false;
};

} // namespace quilvane
