#pragma once

#include <libxml/xpath.h>

#include <string>
#include <string_view>

namespace quilvane {

/// The value of an XPath 1.0 expression, or the library's message if the text or the expression is at fault.
///
/// `namespaces` holds pairs such as "a=urn:one b=urn:two". The `kind` XPATH_STRING gives the value as text,
/// XPATH_NODESET the texts of all nodes as a value list, and any other the first node as XML.
std::string ApplyXPathExpression(std::string_view xml, const std::string& xpath, std::string_view namespaces,
                                 xmlXPathObjectType kind);

} // namespace quilvane
