#include "Documents/XML/QVXSLT.h"

#include "Core/QVFileContents.h"
#include "Core/QVPlatform.h"
#include "Core/QVText.h"
#include "Documents/XML/QVXMLFileAccess.h"
#include "Documents/XML/QVXMLParser.h"
#include "Documents/XML/QVXMLRecursion.h"

#include <libexslt/exslt.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/functions.h>
#include <libxslt/imports.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <random>

namespace quilvane {

namespace {

using Stylesheet = Owned<xsltStylesheet, xsltFreeStylesheet>;
constexpr auto kText = QVXMLSource::Encoding::kUTF8;
// The processor knows nothing of entity references, and would drop them with their text. Nor does it know CDATA
// sections: it would take one for a text node of its own, apart from the text around it.
constexpr int kAsTheProcessorSees = XML_PARSE_NOENT | XML_PARSE_NOCDATA;

/// Stands in for EXSLT's math:random, which draws from the host's rand().
void Random(xmlXPathParserContext* context, int argument_count)
{
    const auto draw = [&] {
        thread_local std::mt19937_64 generator(std::hash<std::string_view>()(AsText(RandomBytes(8))));
        xmlXPathReturnNumber(context, std::uniform_real_distribution()(generator));
    };
    if (argument_count != 0)
        xmlXPathErr(context, XPATH_INVALID_ARITY);
    else if (Attempt(draw) != kNoError)
        xmlXPathErr(context, XPATH_MEMORY_ERROR);
}

/// Stands in for document(). The stylesheet's address is no valid base, and would keep document('') from finding it.
void Document(xmlXPathParserContext* context, int argument_count)
{
    const Override no_address(xsltXPathGetTransformContext(context)->style->doc->URL, nullptr);
    xsltDocumentFunction(context, argument_count);
}

void ReplaceFunction(xmlXPathContext& context, const char* name, const xmlChar* address, xmlXPathFunction function)
{
    xmlXPathRegisterFuncNS(&context, AsXmlText(name), address, nullptr);
    if (xmlXPathRegisterFuncNS(&context, AsXmlText(name), address, function) != 0)
        throw std::bad_alloc();
}

Stylesheet Compile(const std::string& xslt)
{
    const auto text = ConvertFileMakerEOLs(xslt);
    auto document = ParseXML({text, kText}, kAsTheProcessorSees);
    if (!document)
        return nullptr;
    Stylesheet stylesheet(Allocated(xsltNewStylesheet()));
    FitRecursionToStack(*stylesheet->xpathCtxt);
    if (xsltParseStylesheetUser(stylesheet.get(), document.get()) != 0) {
        stylesheet.reset(); // It still points into the document.
        return nullptr;
    }
    document.release()->URL = xmlCharStrdup("<FileMaker::Text::XSLT>");
    return stylesheet;
}

/// Null for UTF-8.
xmlCharEncodingHandler* EncoderFor(xsltStylesheet* stylesheet)
{
    const xmlChar* encoding;
    XSLT_GET_IMPORT_PTR(encoding, stylesheet, encoding);
    const auto name = ViewOf(encoding);
    return name.empty() || EqualsIgnoringCase(name, "UTF-8") ? nullptr : xmlFindCharEncodingHandler(name.data());
}

/// The output as the stylesheet wants it written, or nothing after a failure. Only a file gets the stylesheet's
/// encoding; the host's text is always UTF-8.
std::optional<std::string> Transform(QVXMLSource xml, const std::string& xslt, bool for_file)
{
    const QVXMLFileAccess access;
    const auto stylesheet = Compile(xslt);
    const auto document = stylesheet ? ParseXML(std::move(xml), XML_PARSE_COMPACT | kAsTheProcessorSees) : nullptr;
    if (!document)
        return std::nullopt;

    const Owned<xsltTransformContext, xsltFreeTransformContext> context(
        Allocated(xsltNewTransformContext(stylesheet.get(), document.get())));
    // What document() loads comes from files, which keep the encoding that they declare.
    xsltSetCtxtParseOptions(context.get(), XML_PARSE_HUGE | kAsTheProcessorSees);
    FitRecursionToStack(*context);
    ReplaceFunction(*context->xpathCtxt, "random", EXSLT_MATH_NAMESPACE, Random);
    ReplaceFunction(*context->xpathCtxt, "document", nullptr, Document);
    const XmlDocument result(
        xsltApplyStylesheetUser(stylesheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
    if (!result || QVXMLScope::current().has_error())
        return std::nullopt;

    std::string text;
    auto output = OutputTo(text, for_file ? EncoderFor(stylesheet.get()) : nullptr);
    if (xsltSaveResultTo(output.get(), result.get(), stylesheet.get()) < 0)
        return std::nullopt;
    Finish(std::move(output));
    return text;
}

std::string ReportXSLTError(const QVXMLScope& scope, const Path& address)
{
    return scope.messages() + (address.empty() ? "" : "no result for " + address.string() + '\n');
}

} // namespace

std::string ApplyXSLTInMemory(std::string_view xml, const std::string& xslt, const Path& output, const Path& address)
{
    if (xml.empty() || xslt.empty())
        return {};
    const QVXMLScope scope;
    auto text = Transform({xml, kText, address.string()}, xslt, !output.empty());
    if (scope.lost_message())
        throw QVPlugin_Exception(kUnexpectedError);
    if (!text)
        return ReportXSLTError(scope, address);
    if (output.empty())
        return std::move(*text);
    RecordError(WriteInExistingFolder(output, *text));
    return {};
}

} // namespace quilvane
