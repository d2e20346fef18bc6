#include "Documents/PDF/QVPDFEncryption.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace quilvane {

using namespace PoDoFo;

namespace {

bool IsInteger(const PdfObject* value, std::int64_t least, std::int64_t most)
{
    return value && value->IsNumber() && value->GetNumber() >= least && value->GetNumber() <= most;
}

bool IsOneOf(const PdfObject* value, std::initializer_list<std::int64_t> allowed)
{
    return value && value->IsNumber() && std::ranges::find(allowed, value->GetNumber()) != allowed.end();
}

/// A key of 40 to 128 bits in whole bytes.
bool IsKeyLength(const PdfObject* value)
{
    return IsInteger(value, 40, 128) && value->GetNumber() % 8 == 0;
}

bool HasString(const PdfDictionary& dictionary, const PdfName& key, pdf_long size)
{
    const auto* value = dictionary.GetKey(key);
    return value && (value->IsString() || value->IsHexString()) && value->GetString().IsValid() &&
           value->GetString().GetLength() >= size;
}

/// A key whose value is null is not there.
const PdfObject* ValueOf(const PdfDictionary& entries, const PdfName& key)
{
    const auto* value = entries.GetKey(key);
    return value && !value->IsNull() ? value : nullptr;
}

/// The method of the crypt filter that /StmF or /StrF names: None for the identity filter, which is the default, and
/// an empty name for a filter that is not there or is no dictionary.
PdfName MethodOf(const PdfDictionary& entries, const PdfName& key)
{
    const auto* name = ValueOf(entries, key);
    if (!name || (name->IsName() && name->GetName() == "Identity"))
        return "None";
    const auto* filters = ValueOf(entries, "CF");
    const auto* filter = name->IsName() && filters && filters->IsDictionary()
                             ? filters->GetDictionary().GetKey(name->GetName())
                             : nullptr;
    if (!filter || !filter->IsDictionary())
        return {};
    const auto* method = ValueOf(filter->GetDictionary(), "CFM");
    if (!method)
        return "None";
    return method->IsName() ? method->GetName() : PdfName();
}

/// /O and /U, which PoDoFo copies without looking how long they are: 32 bytes up to revision 4; 48 from revision 5 on,
/// with /OE, /UE and /Perms.
bool HasKeys(const PdfDictionary& entries, pdf_long size)
{
    return HasString(entries, "O", size) && HasString(entries, "U", size) &&
           (size < 48 ||
            (HasString(entries, "OE", 32) && HasString(entries, "UE", 32) && HasString(entries, "Perms", 16)));
}

/// Whether a dictionary of the standard security handler keeps to the ranges that the format gives for each version
/// (/V) and its revisions (/R). PoDoFo takes a key of another type for a crash or 0, and derives an RC4 key of
/// /Length bits however many those are.
bool KeepsToRanges(const PdfDictionary& entries)
{
    const auto* version = entries.GetKey("V");
    const auto* revision = entries.GetKey("R");
    const auto* length = entries.GetKey("Length");
    // PoDoFo reads /Length whatever the version, and would round a real number beyond its integers.
    if ((length && !length->IsNumber()) || !IsInteger(entries.GetKey("P"), INT32_MIN, UINT32_MAX))
        return false;
    if (IsOneOf(version, {1}) && IsOneOf(revision, {2, 3}))
        return HasKeys(entries, 32);
    // PoDoFo takes a missing /Length for 0 bits, not for the 40 of the format.
    if (IsOneOf(version, {2}) && IsOneOf(revision, {3}))
        return IsKeyLength(length) && HasKeys(entries, 32);

    const auto streams = MethodOf(entries, "StmF"), strings = MethodOf(entries, "StrF");
    const auto either = [&](std::initializer_list<const char*> methods) {
        return std::ranges::find(methods, streams) != methods.end() &&
               std::ranges::find(methods, strings) != methods.end();
    };
    // PoDoFo follows the stream filter's method alone, and /V2 there makes it RC4 with the key of /Length.
    if (IsOneOf(version, {4}) && IsOneOf(revision, {4}))
        return either({"None", "V2", "AESV2"}) && (streams != "V2" || IsKeyLength(length)) && HasKeys(entries, 32);
    if (IsOneOf(version, {5}) && IsOneOf(revision, {5, 6}))
        return either({"None", "AESV3"}) && HasKeys(entries, 48);
    return false;
}

bool IsDamaged(const PdfDictionary& dictionary)
{
    return dictionary.GetKeyAsName("Filter") == "Standard" && !KeepsToRanges(dictionary);
}

/// The string without the cipher's padding, or nothing where the padding is not one that the cipher adds.
std::optional<PdfString> WithoutPadding(const PdfString& string)
{
    constexpr std::size_t kBlockSize = 16;
    auto bytes = (string.IsUnicode() ? "\xFE\xFF" : "") + std::string(string.GetString(), string.GetLength());
    // A string of the initialization vector alone decrypts to nothing.
    if (bytes.empty())
        return string;
    const auto padding = static_cast<unsigned char>(bytes.back());
    if (bytes.size() % kBlockSize != 0 || padding == 0 || padding > kBlockSize ||
        !bytes.ends_with(std::string(padding, bytes.back())))
        return std::nullopt;
    return PdfString(bytes.data(), static_cast<pdf_long>(bytes.size() - padding), string.IsHex());
}

/// Removes the padding from every string in `value`; false if that of any is wrong.
bool RemovePadding(PdfObject& value)
{
    bool removed = true;
    if (value.IsArray()) {
        for (auto& element : value.GetArray())
            removed &= RemovePadding(element);
    } else if (value.IsDictionary()) {
        for (auto& [key, entry] : value.GetDictionary().GetKeys())
            removed &= RemovePadding(*entry);
    } else if ((value.IsString() || value.IsHexString()) && value.GetString().IsValid()) {
        const auto string = WithoutPadding(value.GetString());
        if (string)
            value.PdfVariant::operator=(*string);
        removed &= string.has_value();
    }
    return removed;
}

} // namespace

void CheckEncryption(const PdfDictionary& encryption, const PdfDictionary& trailer)
{
    const auto* id = trailer.GetKey("ID");
    if (IsDamaged(encryption) || (id && id->IsArray() && id->GetArray().empty()))
        throw PdfError(ePdfError_InvalidEncryptionDict);
}

void DecryptAll(PdfMemDocument& document)
{
    if (!document.GetEncrypted())
        return;
    // PoDoFo removes the padding of 128-bit AES itself, and leaves that of 256-bit AES, of either revision, in the
    // strings.
    const bool is_padded = document.GetEncrypt()->GetEncryptAlgorithm() > PdfEncrypt::ePdfEncryptAlgorithm_AESV2;
    // Properties that came from an object stream, or that PoDoFo added, have no encrypted strings.
    auto* info = document.GetInfo() ? dynamic_cast<PdfParserObject*>(document.GetInfo()->GetObject()) : nullptr;
    std::vector<PdfObject*> damaged;
    for (auto* object : document.GetObjects()) {
        // The others came from an object stream, where strings are not encrypted one by one.
        if (!dynamic_cast<PdfParserObject*>(object))
            continue;
        object->HasStream(); // Reads the object and its stream, which PoDoFo would put off.
        if (is_padded && object != info && !RemovePadding(*object))
            damaged.push_back(object);
    }
    // On loading, PoDoFo gives the properties a modification date of its own, which is not encrypted.
    if (is_padded && info) {
        bool sound = true;
        for (auto& [key, entry] : info->GetDictionary().GetKeys()) {
            if (key != "ModDate")
                sound &= RemovePadding(*entry);
        }
        if (!sound)
            damaged.push_back(info);
    }

    // As PoDoFo does with an object whose string it cannot decrypt, such as one of the wrong length, a damaged object
    // is left out, and damaged properties give way to empty ones. Without a catalog or a page tree there is no
    // document.
    const auto* tree = document.GetPagesTree();
    auto& objects = document.GetObjects();
    for (auto* object : damaged) {
        if (object == document.GetCatalog() || (tree && object == tree->GetObject()))
            throw PdfError(ePdfError_NoObject);
        if (object == info)
            info->GetDictionary().Clear();
        else
            delete objects.RemoveObject(std::ranges::find(objects, object));
    }
}

} // namespace quilvane
