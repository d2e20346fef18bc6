/*
 * Reads values without trusting their type or presence: references are followed here, and a
 * missing, null or mistyped value comes out as a null pointer that the other functions accept, so
 * calls can be nested.
 */
#include "Documents/PDF/QVPDFObjects.h"

namespace quilvane {

using namespace PoDoFo;

const PdfObject* Resolved(const PdfObject* value)
{
    constexpr int kMostReferences = 8;
    // The limit ends loops of references. A value behind seven references is found, one behind
    // eight is not.
    for (int references = 0; value && references < kMostReferences; ++references) {
        if (!value->IsReference())
            return value->IsNull() ? nullptr : value;
        value = value->GetOwner() ? value->GetOwner()->GetObject(value->GetReference()) : nullptr;
    }
    return nullptr;
}

const PdfObject* ValueAt(const PdfObject* dictionary, const PdfName& key)
{
    return dictionary && dictionary->IsDictionary() ? Resolved(dictionary->GetDictionary().GetKey(key)) : nullptr;
}

PDFObjects ValuesOf(const PdfObject* collection)
{
    PDFObjects values;
    if (collection && collection->IsArray()) {
        for (const auto& element : collection->GetArray())
            values.push_back(Resolved(&element));
    } else if (collection && collection->IsDictionary()) {
        for (const auto& [key, value] : collection->GetDictionary())
            values.push_back(Resolved(value));
    }
    // Callers need no null checks, but an element's index may differ from that in the array.
    std::erase(values, nullptr);
    return values;
}

bool IsName(const PdfObject* value, const PdfName& name)
{
    return value && value->IsName() && value->GetName() == name;
}

} // namespace quilvane
