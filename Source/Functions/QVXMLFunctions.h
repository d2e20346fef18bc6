#pragma once

// XSLT, XPath, and checking, stripping and splitting XML.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

inline constexpr short kXSLTApplyID = 115;
inline constexpr short kXPathAllID = 202;

/// Also answers for QV_XSLT_ApplyInMemory.
ExternalFunction QV_XSLTApply;
/// Also answers for QV_XPathAll.
ExternalFunction QV_XPath;
ExternalFunction QV_XMLStripNodes;
ExternalFunction QV_XMLParse;
ExternalFunction QV_SplitQVFileNodes;
ExternalFunction QV_XMLValidate;
ExternalFunction QV_XML_Canonical;

} // namespace quilvane
