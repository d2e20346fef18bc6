#include "Documents/PDF/QVPDFEncryption.h"

#include "Core/QVError.h"

namespace quilvane {

using namespace PoDoFo;

namespace {

/// Reads a document without decrypting it.
class PlainParser : public PdfParser {
public:
    PlainParser(PdfVecObjects& objects, const PdfRefCountedInputDevice& device) : PdfParser(&objects)
    {
        m_device = device;
        if (!IsPdfFile())
            throw PdfError(ePdfError_NoPdfFile);
        ReadDocumentStructure();
    }

    /// Object streams come last, and being encrypted they fail.
    void read_objects()
    {
        Attempt([this] { ReadObjectsInternal(); });
    }
};

bool HasString(const PdfDictionary& dictionary, const PdfName& key, pdf_long size)
{
    const auto* value = dictionary.GetKey(key);
    return value && (value->IsString() || value->IsHexString()) && value->GetString().IsValid() &&
           value->GetString().GetLength() >= size;
}

/// PoDoFo copies these strings without looking whether they are there, or how long they are.
bool LacksKeys(const PdfObject& object)
{
    if (!object.IsDictionary() || object.GetDictionary().GetKeyAsName("Filter") != "Standard")
        return false;
    const auto& entries = object.GetDictionary();
    if (const auto* version = entries.GetKey("V"); version && version->IsNumber() && version->GetNumber() < 5)
        return !HasString(entries, "O", 32) || !HasString(entries, "U", 32);
    return !HasString(entries, "O", 48) || !HasString(entries, "U", 48) || !HasString(entries, "OE", 32) ||
           !HasString(entries, "UE", 32) || !HasString(entries, "Perms", 16);
}

PdfString WithoutPadding(const PdfString& string)
{
    constexpr std::size_t kBlockSize = 16;
    auto bytes = (string.IsUnicode() ? "\xFE\xFF" : "") + std::string(string.GetString(), string.GetLength());
    const std::size_t padding = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back());
    if (bytes.size() % kBlockSize != 0 || padding > kBlockSize || !bytes.ends_with(std::string(padding, bytes.back())))
        return string;
    return {bytes.data(), static_cast<pdf_long>(bytes.size() - padding), string.IsHex()};
}

void RemovePadding(PdfObject& value)
{
    if (value.IsArray()) {
        for (auto& element : value.GetArray())
            RemovePadding(element);
    } else if (value.IsDictionary()) {
        for (auto& [key, entry] : value.GetDictionary().GetKeys())
            RemovePadding(*entry);
    } else if ((value.IsString() || value.IsHexString()) && value.GetString().IsValid()) {
        value.PdfVariant::operator=(WithoutPadding(value.GetString()));
    }
}

} // namespace

void CheckEncryption(const PdfRefCountedInputDevice& device)
{
    PdfVecObjects objects;
    objects.SetAutoDelete(true);
    PlainParser parser(objects, device);
    const auto* trailer = parser.GetTrailer();
    const auto* encryption = trailer ? trailer->GetDictionary().GetKey("Encrypt") : nullptr;
    if (!encryption)
        return;

    const auto* id = trailer->GetDictionary().GetKey("ID");
    bool damaged = LacksKeys(*encryption) || (id && id->IsArray() && id->GetArray().empty());
    // PoDoFo finds the dictionary by its offset, whatever number it bears there, so any object may be the one.
    parser.read_objects();
    for (const auto* object : objects)
        Attempt([&] { damaged |= LacksKeys(*object); });
    if (damaged)
        throw PdfError(ePdfError_InvalidEncryptionDict);
}

void DecryptAll(PdfMemDocument& document)
{
    if (!document.GetEncrypted())
        return;
    const bool is_padded = document.GetEncrypt()->GetEncryptAlgorithm() >= PdfEncrypt::ePdfEncryptAlgorithm_AESV2;
    for (auto* object : document.GetObjects()) {
        // The others came from an object stream, where strings are not encrypted one by one.
        if (!dynamic_cast<PdfParserObject*>(object))
            continue;
        object->HasStream(); // Reads the object and its stream, which PoDoFo would put off.
        if (is_padded)
            RemovePadding(*object);
    }
}

} // namespace quilvane
