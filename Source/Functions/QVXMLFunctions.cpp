#include "Functions/QVXMLFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Documents/XML/QVXMLSchema.h"
#include "Documents/XML/QVXMLSplit.h"
#include "Documents/XML/QVXMLTextReader.h"
#include "Documents/XML/QVXPath.h"
#include "Documents/XML/QVXSLT.h"

namespace quilvane {

fmx::errcode QV_XSLTApply(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const bool from_file = id == kXSLTApplyID;
        const auto xml =
            from_file ? ParameterPathOrContainerAsUTF8(parameters, 0) : ParameterAsUTF8String(parameters, 0);
        if (!xml.empty()) // A missing file still gets its empty result.
            StopIfErrorRecorded();
        const auto address = from_file ? ParameterAsPath(parameters, 0) : Path();
        const auto xslt = ParameterAsUTF8String(parameters, 1);
        SetResult(ApplyXSLTInMemory(xml, xslt, ParameterAsPath(parameters, 2), address), result);
    });
}

fmx::errcode QV_XPath(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto xml = ParameterAsUTF8String(parameters, 0);
        const auto xpath = ParameterAsUTF8String(parameters, 1);
        const auto namespaces = ParameterAsUTF8String(parameters, 2);
        const bool as_text = ParameterAsBoolean(parameters, 3, true);
        const auto kind = id == kXPathAllID ? XPATH_NODESET : as_text ? XPATH_STRING : XPATH_UNDEFINED;
        SetResult(ApplyXPathExpression(xml, xpath, namespaces, kind), result);
    });
}

fmx::errcode QV_XMLStripNodes(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // White space, and all punctuation that cannot be part of a name.
    constexpr std::string_view kSeparators = " \t\n\v\f\r!\"#$%&'()*+,/;<=>?@[\\]^`{|}~";
    return Guarded([&] {
        const QVValueList<std::string> names(ParameterAsUTF8String(parameters, 2), kSeparators, true, false);
        const int code = StripXMLNodes(ParameterAsPath(parameters, 0), ParameterAsPath(parameters, 1), names.values);
        SetResult(code, result);
        return code;
    });
}

fmx::errcode QV_XMLParse(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<QVXMLReaderInterface_Exception>([&] {
        auto text = ParameterAsUTF8String(parameters, 0);
        auto reader = Trimmed(text).starts_with('<') ? QVXMLTextReader(std::move(text)) : QVXMLTextReader(Path(text));
        SetResult(reader.parse(), result);
    });
}

fmx::errcode QV_SplitQVFileNodes(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { SetResult(SplitQVXMLFiles(ParameterAsPath(parameters, 0)), result); });
}

fmx::errcode QV_XMLValidate(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        SetResult(validate_xml(ParameterAsUTF8String(parameters, 0), ParameterAsUTF8String(parameters, 1)), result);
    });
}

fmx::errcode QV_XML_Canonical(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { SetResult(canonical_xml(ParameterAsUTF8String(parameters, 0)), result); });
}

} // namespace quilvane
