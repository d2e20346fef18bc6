#pragma once

#include "Documents/XML/QVXMLScope.h"

namespace quilvane {

/// Within a QVXMLScope, lets a stylesheet or schema load the documents that it names, and a stylesheet write further
/// ones. A loaded document is held to the rules of ParseXML. Only regular files are read, and "-" is a file's name.
class QVXMLFileAccess {
public:
    QVXMLFileAccess();

private:
    Override<xmlParserInputBufferCreateFilenameFunc> reading_;
    Override<xmlOutputBufferCreateFilenameFunc> writing_;
};

} // namespace quilvane
