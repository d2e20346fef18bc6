#include "Documents/QVXMLLibrary.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxslt/extra.h>
#include <libxslt/xslt.h>

namespace quilvane {

void InitialiseLibXSLT()
{
    xmlInitParser();
    xmlSubstituteEntitiesDefault(1);
    xmlLoadExtDtdDefaultValue = 1;
    xmlLineNumbersDefault(1);
    xsltInit();
    xsltRegisterAllExtras();
    exsltRegisterAll();
}

void CleanupLibXSLT()
{
    // libxslt releases its tables through libxml2, so it goes first.
    xsltCleanupGlobals();
    xmlCleanupParser();
}

} // namespace quilvane
