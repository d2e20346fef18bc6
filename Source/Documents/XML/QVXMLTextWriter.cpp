/*
 * Wraps libxml2's text writer, which appends to a string that save() finally puts in the file.
 * Calls must follow the order of the document: an element's start, its attributes, its content,
 * its end.
 */
#include "Documents/XML/QVXMLTextWriter.h"

#include "Core/QVFileContents.h"

namespace quilvane {

QVXMLTextWriter::QVXMLTextWriter(Path path) : path_(std::move(path))
{
    auto output = OutputTo(document_);
    writer_.reset(Allocated(xmlNewTextWriter(output.get())));
    // The new writer owns the output from here on. Released earlier, it would leak if no writer
    // could be made; kept, it would be closed twice.
    output.release();
    checked(xmlTextWriterStartDocument(writer_.get(), "1.0", "UTF-8", nullptr));
}

void QVXMLTextWriter::start_element(const std::string& name)
{
    checked(xmlTextWriterStartElement(writer_.get(), AsXmlText(name)));
}

void QVXMLTextWriter::attribute(const std::string& name, const std::string& value)
{
    checked(xmlTextWriterWriteAttribute(writer_.get(), AsXmlText(name), AsXmlText(value)));
}

void QVXMLTextWriter::end_element()
{
    checked(xmlTextWriterEndElement(writer_.get()));
}

void QVXMLTextWriter::write_string(const std::string& text)
{
    checked(xmlTextWriterWriteString(writer_.get(), AsXmlText(text)));
}

void QVXMLTextWriter::write_raw(const std::string& text)
{
    checked(xmlTextWriterWriteRaw(writer_.get(), AsXmlText(text)));
}

void QVXMLTextWriter::save()
{
    checked(xmlTextWriterEndDocument(writer_.get()));
    // Text may still wait in the writer's buffer, so `document_` is complete only after this.
    checked(xmlTextWriterFlush(writer_.get()));
    if (const auto error = WriteInExistingFolder(path_, document_))
        throw QVXMLReaderInterface_Exception(error);
}

} // namespace quilvane
