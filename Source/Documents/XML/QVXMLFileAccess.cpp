/*
 * Replaces the library's hooks for opening documents by address, one for input and one for output.
 * A document to read is fetched whole into memory, from the network or from disk, and must pass
 * ParseXML before the library gets a buffer over the same bytes. A document to write goes to a
 * QVOutputFile, which is committed on closing only if no write failed. Once a buffer exists, its
 * close callback owns and deletes the object behind it.
 */
#include "Documents/XML/QVXMLFileAccess.h"

#include "Core/QVFileContents.h"
#include "Core/QVText.h"
#include "Documents/XML/QVXMLParser.h"

#include <libxml/nanohttp.h>
#include <libxml/uri.h>

namespace quilvane {

namespace {

/// The path in an address that names a file, with any escapes still in it.
std::string PathPart(std::string_view address)
{
    for (const std::string_view start : {"file://localhost/", "file:///", "file:/"}) {
        if (StartsWithIgnoringCase(address, start))
            return std::string(address.substr(start.size() - 1));
    }
    return std::string(address);
}

std::string Unescaped(const std::string& path)
{
    return TakeXmlText(reinterpret_cast<xmlChar*>(xmlURIUnescapeString(path.c_str(), 0, nullptr)));
}

Bytes Download(const char* address)
{
    // This is the library's own opener, called directly; going through the hook would lead back to
    // OpenForReading.
    const Owned<xmlParserInputBuffer, xmlFreeParserInputBuffer> input(
        __xmlParserInputBufferCreateFilename(address, XML_CHAR_ENCODING_NONE));
    // An HTTP error still yields an input, whose body would otherwise pass for the document. The
    // status is asked for only when the context is an HTTP one.
    if (!input || (input->readcallback == xmlIOHTTPRead && xmlNanoHTTPReturnCode(input->context) >= 400))
        throw QVPlugin_Exception(kFileNotFoundError);

    Bytes bytes;
    char piece[4096];
    while (const int count = input->readcallback(input->context, piece, sizeof piece)) {
        if (count < 0)
            throw QVPlugin_Exception(kUnexpectedError);
        bytes.insert(bytes.end(), piece, piece + count);
    }
    return bytes;
}

Bytes Fetch(const char* address)
{
    if (xmlIOHTTPMatch(address) || xmlIOFTPMatch(address))
        return Download(address);
    const auto path = PathPart(address);
    // The path is tried as written first, so a file whose name really contains %20 is found.
    return ReadFileAsBinary(RegularFileSize(path) ? path : Unescaped(path));
}

/// A document while the library parses it, with options that are not ours to choose. Whatever that parser asks for
/// before it closes the document is an external entity or DTD.
struct LoadedDocument {
    explicit LoadedDocument(const char* address)
        : bytes(Fetch(address)), source(AsText(bytes), QVXMLSource::Encoding::kAsDeclared, address)
    {
    }

    static int read(void* self, char* buffer, int capacity)
    {
        return QVXMLSource::read(&static_cast<LoadedDocument*>(self)->source, buffer, capacity);
    }

    static int close(void* self)
    {
        delete static_cast<LoadedDocument*>(self);
        return 0;
    }

    // Declared before the source, which only views these bytes.
    Bytes bytes;
    QVXMLSource source;
    Override<xmlParserInputBufferCreateFilenameFunc> opener{xmlParserInputBufferCreateFilenameValue, OpenNothing};
};

xmlParserInputBuffer* OpenForReading(const char* address, xmlCharEncoding encoding)
{
    xmlParserInputBuffer* input = nullptr;
    Attempt([&] {
        auto document = std::make_unique<LoadedDocument>(address);
        // ParseXML reads a copy of the source, so the library still starts at the first byte. The
        // tree made here is discarded.
        if (!ParseXML(document->source))
            return;
        input = Allocated(
            xmlParserInputBufferCreateIO(LoadedDocument::read, LoadedDocument::close, document.get(), encoding));
        document.release();
    });
    return input;
}

/// A file that a stylesheet writes beside its result.
struct WrittenDocument {
    explicit WrittenDocument(const char* address) : file(Unescaped(PathPart(address))) {}

    static int write(void* self, const char* bytes, int count)
    {
        auto& document = *static_cast<WrittenDocument*>(self);
        // A failure sticks, so a later write that succeeds cannot lead to a commit.
        document.failed |= Attempt([&] { document.file.write(ByteView(bytes, count)); }) != kNoError;
        return document.failed ? -1 : count;
    }

    static int close(void* self)
    {
        const std::unique_ptr<WrittenDocument> document(static_cast<WrittenDocument*>(self));
        return document->failed || Attempt([&] { document->file.commit(); }) != kNoError ? -1 : 0;
    }

    QVOutputFile file;
    bool failed = false;
};

xmlOutputBuffer* OpenForWriting(const char* address, xmlCharEncodingHandler* encoder, int /*compression*/)
{
    xmlOutputBuffer* output = nullptr;
    const auto error = Attempt([&] {
        auto document = std::make_unique<WrittenDocument>(address);
        output =
            Allocated(xmlOutputBufferCreateIO(WrittenDocument::write, WrittenDocument::close, document.get(), encoder));
        document.release();
    });
    // Without a buffer to take over the encoder, it has to be closed here.
    if (error != kNoError && encoder)
        xmlCharEncCloseFunc(encoder);
    return output;
}

} // namespace

QVXMLFileAccess::QVXMLFileAccess()
    : reading_(xmlParserInputBufferCreateFilenameValue, OpenForReading),
      writing_(xmlOutputBufferCreateFilenameValue, OpenForWriting)
{
}

} // namespace quilvane
