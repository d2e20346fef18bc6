/*
 * Puts libxml2's pull reader behind a class that throws, for a file or for text in memory. Both
 * constructors end in initialise(), which checks the entities first and keeps a refusal rather
 * than throwing it. A caller then either runs parse() for the messages, where a refusal becomes
 * one of them, or steps with read(), which throws its code. The other methods answer for the node
 * that the last step reached, and those that need its whole content go through expand().
 */
#include "Documents/XML/QVXMLTextReader.h"

#include "Core/QVText.h"

#include <boost/filesystem/operations.hpp>

namespace quilvane {

QVXMLTextReader::QVXMLTextReader(const Path& path, Entities entities) : path_(path.string())
{
    if (!exists(path))
        throw QVXMLReaderInterface_Exception(kFileNotFoundError);
    const auto error = Attempt([&] {
        char first_byte[1];
        file_.emplace(path, O_RDONLY).read_at(0, first_byte); // Fails for a folder or a pipe.
    });
    if (error != kNoError)
        throw QVXMLReaderInterface_Exception(error);
    // The source refers to members, because the library goes on reading from it long after the
    // constructor is done.
    initialise({*file_, path_}, entities);
}

QVXMLTextReader::QVXMLTextReader(std::string text) : path_("XML"), text_(ConvertFileMakerEOLs(std::move(text)))
{
    initialise({text_, QVXMLSource::Encoding::kUTF8, path_}, Entities::kAsReferences);
}

void QVXMLTextReader::initialise(QVXMLSource source, Entities entities)
{
    refusal_ = CheckEntities(source);
    const int options = source.options() | (entities == Entities::kSubstituted ? XML_PARSE_NOENT : 0);
    // The library keeps this pointer for its reads, so the source is moved to its final place
    // before its address is taken. `reader_` is declared after the source, file and text, and so
    // is freed before them.
    auto& kept = source_.emplace(std::move(source));
    reader_.reset(xmlReaderForIO(QVXMLSource::read, nullptr, &kept, kept.address(), kept.encoding(), options));
    if (!reader_)
        throw QVXMLReaderInterface_Exception(last_error(kUnexpectedError));
}

std::string QVXMLTextReader::parse()
{
    if (refusal_) {
        report(path_, refusal_->line, std::string(refusal_->message) + '\n');
        return scope_.messages();
    }

    xmlTextReaderSetErrorHandler(reader_.get(), error_reader, this);
    scope_.write_messages_without_place([this](std::string_view message) {
        report(path_, kNoLine, std::string(message) + (message.ends_with('\n') ? "" : "\n"));
    });
    int answer;
    // The answer is 1 for a node, 0 at the end and negative for a failure.
    while ((answer = xmlTextReaderRead(reader_.get())) == 1) {
    }
    auto messages = scope_.messages();
    if (messages.empty())
        checked(answer); // Silence would say that the document is sound.
    return messages;
}

void QVXMLTextReader::error_reader(void* self, const char* message, xmlParserSeverities,
                                   xmlTextReaderLocatorPtr locator)
{
    auto& reader = *static_cast<QVXMLTextReader*>(self);
    // The library's C code calls this, so no exception may leave it; a failure is recorded
    // instead.
    RecordError(Attempt([&] {
        const auto base = TakeXmlText(xmlTextReaderLocatorBaseURI(locator));
        reader.report(base.empty() ? reader.path_ : base, xmlTextReaderLocatorLineNumber(locator), message);
    }));
}

void QVXMLTextReader::report(std::string address, int line, std::string_view message)
{
    scope_.add_message(address.append(" at line " + std::to_string(line) + ' ').append(message) + '\n');
}

void QVXMLTextReader::read()
{
    if (refusal_)
        throw QVXMLReaderInterface_Exception(refusal_->code);
    at_end_ = checked(xmlTextReaderRead(reader_.get())) == 0;
}

void QVXMLTextReader::skip_unwanted_nodes()
{
    // An end tag has the depth of its start tag. For b in <a><b><c/></b><d/></a>, at depth 1, the
    // loop passes c at depth 2 and stops on </b>, and the last read() moves to d. An empty element
    // has no end tag, so that one read() is enough.
    if (!empty()) {
        const int element_depth = depth();
        do
            read();
        while (!at_end_ && depth() > element_depth);
    }
    read();
}

std::string QVXMLTextReader::name() const
{
    return std::string(ViewOf(xmlTextReaderConstName(reader_.get())));
}

std::string QVXMLTextReader::value() const
{
    return TakeXmlText(xmlTextReaderValue(reader_.get()));
}

void QVXMLTextReader::move_to_attribute(int index)
{
    if (checked(xmlTextReaderMoveToAttributeNo(reader_.get(), index)) == 0)
        throw QVXMLReaderInterface_Exception(kXMLValueMissing);
}

std::string QVXMLTextReader::get_attribute(const char* name) const
{
    return TakeXmlText(xmlTextReaderGetAttribute(reader_.get(), AsXmlText(name)));
}

std::string QVXMLTextReader::inner_xml()
{
    // expand() comes first, as it loads the subtree and refuses one that is nested too deeply. An
    // element without children needs no further call.
    return expand()->children ? TakeXmlText(Allocated(xmlTextReaderReadInnerXml(reader_.get()))) : "";
}

std::string QVXMLTextReader::outer_xml()
{
    expand();
    return TakeXmlText(Allocated(xmlTextReaderReadOuterXml(reader_.get())));
}

std::string QVXMLTextReader::as_string()
{
    return TakeXmlText(Allocated(xmlNodeGetContent(expand())));
}

xmlNode* QVXMLTextReader::expand()
{
    // The reader owns this node and may free it at the next read(), so callers copy what they need
    // at once.
    auto* node = xmlTextReaderExpand(reader_.get());
    if (!node)
        throw QVXMLReaderInterface_Exception(last_error(kUnexpectedError));
    if (IsTooDeeplyNested(*node, depth()))
        throw QVXMLReaderInterface_Exception(kTooDeeplyNested.code);
    return node;
}

} // namespace quilvane
