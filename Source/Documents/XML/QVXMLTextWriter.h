#pragma once

#include "Core/QVFile.h"
#include "Documents/XML/QVXMLReaderInterface.h"
#include "Documents/XML/QVXMLTypes.h"

#include <libxml/xmlwriter.h>

namespace quilvane {

/// Builds a UTF-8 document in memory, without indentation. Only save() touches the file. Failures throw
/// QVXMLReaderInterface_Exception.
class QVXMLTextWriter : public QVXMLReaderInterface {
public:
    explicit QVXMLTextWriter(Path path);

    void start_element(const std::string& name);
    void attribute(const std::string& name, const std::string& value);
    void end_element();
    /// Escapes the text, as write_raw() does not.
    void write_string(const std::string& text);
    void write_raw(const std::string& text);

    /// Closes the elements that are still open, and writes the file.
    void save();

private:
    Path path_;
    std::string document_;
    Owned<xmlTextWriter, xmlFreeTextWriter> writer_;
};

} // namespace quilvane
