#include "Documents/PDF/QVPDF.h"

#include "Bridge/QVParameters.h"
#include "Core/QVFileBuffer.h"
#include "Core/QVPlatform.h"
#include "Crypto/QVOpenSSL.h"
#include "Documents/PDF/QVPDFEncryption.h"
#include "Documents/PDF/QVPDFObjects.h"
#include "Documents/PDF/QVPDFStreams.h"
#include "Documents/PDF/QVPDFStructure.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <unordered_set>
#include <utility>

namespace quilvane {

using namespace PoDoFo;

namespace {

struct OwnedBytes {
    Bytes bytes;
};

/// PoDoFo reads objects as they are needed, so the document must own the bytes. Its own device would copy them twice.
class MemoryDevice : OwnedBytes, public ViewDevice {
public:
    explicit MemoryDevice(Bytes content) : OwnedBytes{std::move(content)}, ViewDevice(AsText(bytes)) {}
};

/// PoDoFo numbers an object as the file does where the table points, so that a damaged table can give two objects one
/// number, which would then be written twice, or give one a number that no object may have. Of two, the one that
/// PoDoFo holds on to stays; where it holds both, such as a catalog and the properties that it adds to a document
/// without them, the table is broken.
void ForgetMisnumbered(PdfMemDocument& document)
{
    const auto* info = document.GetInfo();
    const auto* tree = document.GetPagesTree();
    const std::unordered_set<const PdfObject*> held{document.GetCatalog(), info ? info->GetObject() : nullptr,
                                                    tree ? tree->GetObject() : nullptr};
    auto& objects = document.GetObjects();
    std::map<PdfReference, PdfObject*> kept;
    for (auto* object : objects) {
        const auto [entry, added] = kept.try_emplace(object->Reference(), object);
        if (added || !held.contains(object) || entry->second == object)
            continue;
        if (held.contains(entry->second))
            throw PdfError(ePdfError_InvalidXRef);
        entry->second = object;
    }
    std::vector<PdfObject*> others;
    for (auto* object : objects) {
        const auto number = object->Reference().ObjectNumber();
        const bool numbered = number > 0 && number <= kMostObjectNumber;
        if (!numbered && held.contains(object))
            throw PdfError(ePdfError_InvalidXRef);
        if (!numbered || kept.at(object->Reference()) != object)
            others.push_back(object);
    }
    for (auto* other : others)
        delete objects.RemoveObject(std::find(objects.begin(), objects.end(), other));
}

/// Makes null each reference in `value` to one of `added`.
void ForgetReferencesTo(PdfVariant& value, const std::set<PdfReference>& added)
{
    if (value.IsReference() && added.contains(value.GetReference())) {
        value = PdfVariant::NullValue;
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray())
            ForgetReferencesTo(element, added);
    } else if (value.IsDictionary()) {
        for (auto& [key, entry] : value.GetDictionary().GetKeys())
            ForgetReferencesTo(*entry, added);
    }
}

/// PoDoFo adds a page tree in place of one that it could not read, and properties in place of missing ones. Those are
/// neither its parser's objects nor objects of an object stream.
bool IsAdded(const PdfObject* object, const QVPDFStructure& structure)
{
    return object && !dynamic_cast<const PdfParserObject*>(object) &&
           !structure.from_object_stream(object->Reference());
}

/// PoDoFo gives an object that it adds a number that the table leaves free, and the file may still refer to that
/// number: such references lead to an object that is missing, and so are null, rather than to the one added. A page
/// tree that it added stands for one that the file has and it could not read, which leaves the document without its
/// pages; so does a catalog that is a stream, which it finds where a damaged table leads.
void ForgetReferencesToAdded(PdfMemDocument& document, const QVPDFStructure& structure)
{
    auto* catalog = document.GetCatalog();
    const auto* info = document.GetInfo() ? document.GetInfo()->GetObject() : nullptr;
    const auto* tree = document.GetPagesTree() ? document.GetPagesTree()->GetObject() : nullptr;
    const auto* stored_catalog = dynamic_cast<const PdfParserObject*>(catalog);
    if (IsAdded(tree, structure) || (stored_catalog && stored_catalog->HasStreamToParse()))
        throw PdfError(ePdfError_NoObject);
    // Where no value of the file names the number that PoDoFo gave them, nothing refers to them by mistake.
    if (!IsAdded(info, structure) || !structure.may_be_named(info->Reference()))
        return;
    const std::set added{info->Reference()};
    for (auto* object : document.GetObjects()) {
        // An object that cannot be read refers to nothing; its damage is reported only if it is ever needed.
        if (object != info && Attempt([&] { ForgetReferencesTo(*object, added); }) == kLowMemoryError)
            throw std::bad_alloc();
    }
}

} // namespace

PDFDocument LoadPDF(Bytes bytes)
{
    // PoDoFo recurses through as many levels of arrays and dictionaries as a document may have.
    RequireStack(kDeepestPDFNesting * 1024);
    // Most encrypted documents need RC4, which only our own OpenSSL context has.
    const QVOpenSSLScope old_ciphers;
    auto document = NewPDF();
    AddFindableTrailer(bytes);
    const auto file = AsText(bytes); // Moving them leaves them where they are.
    const PdfRefCountedInputDevice device(new MemoryDevice(std::move(bytes)));
    const QVPDFStructure structure(device, file);
    device.Device()->Clear();
    device.Device()->Seek(0);
    document->LoadFromDevice(device);
    ForgetMisnumbered(*document);
    ForgetReferencesToAdded(*document, structure);
    MendStreamLengths(*document, device, file, structure.token_buffer());
    DecryptAll(*document);
    // This forgets the unused numbers, which take quadratic time to write.
    document->GetObjects().SetCanReuseObjectNumbers(false);
    return document;
}

PDFDocument NewPDF()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        PdfError::EnableLogging(false);
        PdfError::EnableDebug(false);
    });
    return std::make_unique<PdfMemDocument>();
}

PDFDocument LoadPDF(const Path& path)
{
    // PoDoFo's own file reader would wait on a pipe, and is several times slower.
    Bytes bytes;
    const auto error = Attempt([&] { bytes = ReadFileAsBinary(path); });
    if (error == kLowMemoryError)
        throw std::bad_alloc();
    if (error != kNoError)
        throw PdfError(ePdfError_FileNotFound);
    return LoadPDF(std::move(bytes));
}

PDFDocument ParameterAsPDF(const fmx::DataVect& parameters, unsigned index)
{
    if (!BinaryDataAvailable(parameters, index))
        return LoadPDF(ParameterAsPath(parameters, index));

    auto bytes = ParameterAsVectorChar(parameters, index);
    StopIfErrorRecorded();
    return LoadPDF(std::move(bytes));
}

void WritePDF(PdfMemDocument& document, QVFile& file)
{
    // A table has one entry for each number. PoDoFo gives an object that it adds a generation above that of a number
    // that the table leaves free, which a file may still use for an object of its own.
    std::unordered_set<pdf_objnum> numbers;
    for (const auto* object : document.GetObjects()) {
        if (!numbers.insert(object->Reference().ObjectNumber()).second)
            throw PdfError(ePdfError_InvalidXRef);
    }
    QVFileBuffer buffer(file);
    std::ostream stream(&buffer);
    PdfOutputDevice device(&stream);
    // The document's own Write() would encrypt it again with an empty owner password and keys from srand() and rand().
    PdfWriter writer(&document.GetObjects(), std::as_const(document).GetTrailer());
    writer.SetPdfVersion(document.GetPdfVersion());
    writer.Write(&device);
    buffer.finish();
}

} // namespace quilvane
