/*
 * Evaluates an XPath expression on XML text and gives the result as a string.
 * ApplyXPathExpression() parses within a scope and hands the tree to Evaluate(), which prepares a
 * context, runs the expression and picks the form of the result by `kind`. An error that the scope
 * has noted takes the place of the result, so both reach the caller as plain text.
 */
#include "Documents/XML/QVXPath.h"

#include "Documents/XML/QVXMLParser.h"
#include "Documents/XML/QVXMLRecursion.h"
#include "Documents/XML/QVXMLScope.h"

#include <libxml/xpathInternals.h>

#include <algorithm>

namespace quilvane {

namespace {

/// Stops at the first entry that is no pair.
void RegisterNamespaces(xmlXPathContext& context, std::string_view list)
{
    // In "a=urn:one b=urn:two", the first turn finds `equals` at 1 and `end` at 9, which gives "a"
    // and "urn:one", and the next starts at 10. The last pair ends with the list; `start` is then
    // npos, so no further "=" is found.
    for (std::size_t start = list.find_first_not_of(' '), equals; (equals = list.find('=', start)) != list.npos;) {
        const auto end = std::min(list.find(' ', equals), list.size());
        const std::string prefix(list.substr(start, equals - start));
        const std::string address(list.substr(equals + 1, end - equals - 1));
        if (xmlXPathRegisterNs(&context, AsXmlText(prefix), AsXmlText(address)) != 0)
            return;
        start = list.find_first_not_of(' ', end);
    }
}

/// In document order; none for a value that is no node set.
std::span<xmlNode*> NodesOf(xmlXPathObject& value)
{
    if (value.type != XPATH_NODESET || !value.nodesetval)
        return {};
    // This sorts the value's own set in place. The span only borrows it and must not outlive the
    // value.
    xmlXPathNodeSetSort(value.nodesetval);
    return std::span(value.nodesetval->nodeTab, value.nodesetval->nodeNr);
}

std::string XPathObjectAsText(xmlXPathObject& value)
{
    return TakeXmlText(Allocated(xmlXPathCastToString(&value)));
}

std::string NodeSetToValueList(std::span<xmlNode*> nodes)
{
    std::string list;
    for (auto* node : nodes)
        list += TakeXmlText(Allocated(xmlXPathCastNodeToString(node))) + '\r';
    // Only the last separator goes: "x" and "y" give "x\ry". A node without text keeps its empty
    // line.
    if (!list.empty())
        list.pop_back();
    return list;
}

std::string XPathObjectAsXML(xmlDoc& document, xmlXPathObject& value)
{
    std::string xml;
    if (const auto nodes = NodesOf(value); !nodes.empty()) {
        auto output = OutputTo(xml);
        xmlNodeDumpOutput(output.get(), &document, nodes.front(), /*level*/ 0, /*format*/ 1, nullptr);
        // The dump itself returns nothing, so this is where a failed write shows.
        Finish(std::move(output));
    }
    return xml;
}

std::string Evaluate(xmlDoc& document, const std::string& xpath, std::string_view namespaces, xmlXPathObjectType kind)
{
    const Owned<xmlXPathContext, xmlXPathFreeContext> context(Allocated(xmlXPathNewContext(&document)));
    // The limit and the prefixes must be in the context before the expression is evaluated.
    FitRecursionToStack(*context);
    RegisterNamespaces(*context, namespaces);
    xmlXPathOrderDocElems(&document); // Without it, sorting siblings takes quadratic time.

    const Owned<xmlXPathObject, xmlXPathFreeObject> value(xmlXPathEval(AsXmlText(xpath), context.get()));
    // The empty text is only a placeholder, which the caller replaces with the error that the
    // scope noted.
    if (!value)
        return {};
    if (kind == XPATH_NODESET && value->type == XPATH_NODESET)
        return NodeSetToValueList(NodesOf(*value));
    // A value that is no node set, such as count(//a), comes as text for XPATH_NODESET too, say
    // "3". For the kinds that ask for XML it gives an empty text, as there is no node to write.
    return kind == XPATH_NODESET || kind == XPATH_STRING ? XPathObjectAsText(*value)
                                                         : XPathObjectAsXML(document, *value);
}

} // namespace

std::string ApplyXPathExpression(std::string_view xml, const std::string& xpath, std::string_view namespaces,
                                 xmlXPathObjectType kind)
{
    if (xml.empty())
        return {};
    const QVXMLScope scope;
    const auto document = ParseXML({xml, QVXMLSource::Encoding::kUTF8});
    auto result = document ? Evaluate(*document, xpath, namespaces, kind) : "";
    // A warning does not count as an error here, so it leaves the result standing.
    return scope.has_error() ? scope.last_error_message() : std::move(result);
}

} // namespace quilvane
