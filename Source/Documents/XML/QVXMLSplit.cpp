/*
 * Streams one XML file into others, either as a copy without certain elements or as a separate
 * file for each element that asks for one. StripXMLNodes() pulls nodes from a reader and repeats
 * them on a writer, which is saved only after the last node. SplitQVXMLFiles() walks the same way
 * but writes each file as it meets the element, so files written before a failure remain. Both run
 * inside CodeOf(), which turns the exceptions of reader and writer into the returned code.
 */
#include "Documents/XML/QVXMLSplit.h"

#include "Core/QVFileContents.h"
#include "Core/QVText.h"
#include "Documents/XML/QVXMLTextReader.h"
#include "Documents/XML/QVXMLTextWriter.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace quilvane {

namespace {

class QVFileTextReader : public QVXMLTextReader {
public:
    explicit QVFileTextReader(const Path& path) : QVXMLTextReader(path) {}

    bool wanted() const
    {
        return node_type() == XML_READER_TYPE_ELEMENT && EqualsIgnoringCase(name(), "quilvane:file");
    }
    std::string name_attribute() const { return get_attribute("name"); }
    std::string type_attribute() const { return get_attribute("type"); }
    bool overwrite() const { return EqualsIgnoringCase(get_attribute("overwrite"), "true"); }
    bool is_xml() const { return EqualsIgnoringCase(type_attribute(), "xml"); }
};

/// Gives the code of a reader's or writer's failure, and lets any other pass.
int CodeOf(std::invocable auto work)
try {
    work();
    return kNoError;
} catch (const QVXMLReaderInterface_Exception& failure) {
    return failure.code();
}

void CopyStartTag(QVXMLTextReader& reader, QVXMLTextWriter& writer)
{
    writer.start_element(reader.name());
    for (int index = 0, count = reader.number_of_attributes(); index < count; ++index) {
        reader.move_to_attribute(index);
        writer.attribute(reader.name(), reader.value());
    }
    // On an attribute, the reader does not answer for the element. Without this step an element
    // such as <a x="1"/> would not count as empty, and since no end tag follows it, it would stay
    // open in the copy.
    reader.move_to_element();
    if (reader.empty())
        writer.end_element();
}

void CopyNode(QVXMLTextReader& reader, QVXMLTextWriter& writer)
{
    // Node types without a case here are dropped, such as the document type declaration and text
    // of nothing but white space, which the reader gives types of its own.
    switch (reader.node_type()) {
    case XML_READER_TYPE_ELEMENT:
        return CopyStartTag(reader, writer);
    case XML_READER_TYPE_TEXT:
        return writer.write_string(reader.value());
    case XML_READER_TYPE_CDATA:
        // The outer XML includes the section's markers, which write_string() would escape.
        return writer.write_raw(reader.outer_xml());
    case XML_READER_TYPE_END_ELEMENT:
        return writer.end_element();
    }
}

/// Whether `path`, with all its links followed, lies in or below `folder`, which has no links in it.
bool LiesWithin(const Path& path, const Path& folder)
{
    // The paths are compared by component, not by character: for the folder /a/b, /a/b/c.txt lies
    // within and /a/bc does not. The target need not exist yet.
    const auto target = weakly_canonical(path);
    // A link that is still there leads to nothing yet, and writing would follow it to who knows where.
    return !is_symlink(target) &&
           std::mismatch(folder.begin(), folder.end(), target.begin(), target.end()).first == folder.end();
}

void WriteFileElement(QVFileTextReader& reader, const Path& input)
{
    // This reads ahead without moving the reader, so its attributes are still at hand below. A
    // failure here is outside the attempt and ends the whole split.
    const auto content = reader.is_xml() ? reader.inner_xml() : reader.as_string();
    const auto mode = reader.overwrite() ? WriteMode::kTruncate : WriteMode::kAppend;
    RecordError(Attempt<boost::filesystem::filesystem_error>([&]() -> int {
        const auto folder = canonical(absolute(input).parent_path());
        // The type replaces an extension in the name: "notes.old" with the type "txt" becomes
        // "notes.txt", and with no type "notes".
        const auto path = Path(folder / reader.name_attribute()).replace_extension(reader.type_attribute());
        // The input is still being read, so an element may not write to it either.
        if (!LiesWithin(path, folder) || equivalent(path, input))
            return EACCES;
        return WriteInExistingFolder(path, content, mode);
    }));
}

} // namespace

int StripXMLNodes(const Path& input, const Path& output, const std::vector<std::string>& names)
{
    return CodeOf([&] {
        // CopyNode() has no case for entity references, so their text would be lost if the reader
        // left them in place.
        QVXMLTextReader reader(input, QVXMLTextReader::Entities::kSubstituted);
        QVXMLTextWriter writer(output);
        for (reader.read(); !reader.at_end();) {
            if (reader.node_type() == XML_READER_TYPE_ELEMENT && std::ranges::count(names, reader.name()) > 0) {
                // This already stops on the node after the element. Another read() would lose that
                // node, which may itself be unwanted, so the loop has no step of its own.
                reader.skip_unwanted_nodes();
            } else {
                CopyNode(reader, writer);
                reader.read();
            }
        }
        writer.save();
    });
}

int SplitQVXMLFiles(const Path& input)
{
    return CodeOf([&] {
        QVFileTextReader reader(input);
        // Reading goes on into the element's content, so a wanted element within another is
        // written as well.
        for (reader.read(); !reader.at_end(); reader.read()) {
            if (reader.wanted())
                WriteFileElement(reader, input);
        }
    });
}

} // namespace quilvane
