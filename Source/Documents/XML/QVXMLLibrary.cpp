#include "Documents/XML/QVXMLLibrary.h"

#include "Documents/XML/QVXMLScope.h"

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
    QVXMLScope::take_xslt_messages();
}

void CleanupLibXSLT()
{
    QVXMLScope::give_back_xslt_messages();
    // libxslt releases its tables through libxml2, so it goes first.
    xsltCleanupGlobals();
    xmlCleanupParser();
}

} // namespace quilvane
