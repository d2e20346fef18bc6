#include "Documents/XML/QVXMLLibrary.h"

#include "Documents/XML/QVXMLScope.h"
#include "Documents/XML/QVXMLTypes.h"

#include <libexslt/exslt.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlschemastypes.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/xslt.h>

namespace quilvane {

namespace {

/// The libraries would make these tables when they first need them, without a lock, on several threads at once.
void MakeSharedTables()
{
    xmlSchemaInitTypes();
    xmlInitializeCatalog();
    xsltExtModuleFunctionLookup(AsXmlText("none"), EXSLT_COMMON_NAMESPACE); // A miss makes the table of modules.
}

} // namespace

void InitialiseLibXSLT()
{
    xmlInitParser();
    xmlSubstituteEntitiesDefault(1);
    xmlLoadExtDtdDefaultValue = 1;
    xmlLineNumbersDefault(1);
    xsltInit();
    xsltRegisterAllExtras();
    exsltRegisterAll();
    MakeSharedTables();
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
