/*
 * Checks XML text against a schema and turns XML text into its canonical form. Each entry point
 * opens a QVXMLScope before it parses, so that whatever the library says on the way gathers there.
 * validate_xml() gives those messages as its answer, while canonical_xml() leaves them aside and
 * reports failure by throwing.
 */
#include "Documents/XML/QVXMLSchema.h"

#include "Documents/XML/QVXMLFileAccess.h"
#include "Documents/XML/QVXMLParser.h"

#include <libxml/c14n.h>
#include <libxml/xmlschemas.h>

namespace quilvane {

namespace {

/// The host's text is Unicode, whatever its declaration says. The validator cannot walk entity references, so the
/// internal entities are substituted, under the parser's guards.
XmlDocument Parse(std::string_view text)
{
    return ParseXML({text, QVXMLSource::Encoding::kUTF8}, XML_PARSE_NOENT);
}

bool IsValid(std::string_view xml, std::string_view schema_text)
{
    const QVXMLFileAccess access;
    const auto schema_document = Parse(schema_text);
    if (!schema_document)
        return false;
    // The compiler only borrows the tree. `schema_document` remains its owner and, being declared
    // first, is freed after the compiler and the schema that refer to it.
    const Owned<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> compiler(
        Allocated(xmlSchemaNewDocParserCtxt(schema_document.get())));
    const Owned<xmlSchema, xmlSchemaFree> schema(xmlSchemaParse(compiler.get()));
    if (!schema)
        return false;

    const auto document = Parse(xml);
    const Owned<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validator(Allocated(xmlSchemaNewValidCtxt(schema.get())));
    // Zero means valid, a positive number is the code of a fault, and a negative one is a failure
    // of the validator itself, so only zero will do.
    return document && xmlSchemaValidateDoc(validator.get(), document.get()) == 0;
}

} // namespace

std::string validate_xml(std::string_view xml, std::string_view schema)
{
    if (schema.empty())
        return "The schema is empty\n";
    if (xml.empty())
        return "The document is empty\n";

    const QVXMLScope scope;
    const bool is_valid = IsValid(xml, schema);
    if (scope.lost_message())
        RecordError(kLowMemoryError);
    const auto messages = scope.messages();
    // A valid document may still bring warnings. A failure without a message gets a sentence of
    // its own, because an empty answer stands for a valid document.
    return is_valid || !messages.empty() ? messages : "The document could not be validated\n";
}

std::string canonical_xml(std::string_view xml)
{
    const QVXMLScope scope;
    const auto document = ParseXML({xml, QVXMLSource::Encoding::kUTF8});
    std::string canonical;
    auto output = OutputTo(canonical);
    constexpr int kWithComments = 1;
    if (!document || xmlC14NDocSaveTo(document.get(), nullptr, XML_C14N_1_1, nullptr, kWithComments, output.get()) < 0)
        throw QVPlugin_Exception(kUnexpectedError);
    // The output may still hold bytes back, so it must be finished before `canonical` is complete.
    Finish(std::move(output));
    return canonical;
}

} // namespace quilvane
