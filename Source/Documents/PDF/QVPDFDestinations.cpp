/*
 * Resolves links and bookmarks to pages. The constructor keeps the catalog's dictionary of named
 * destinations and flattens the tree of string names into a map; find() looks in one or the other
 * by the type of the name, and page_of() builds on it. The results point into the document, which
 * must outlive them.
 */
#include "Documents/PDF/QVPDFDestinations.h"

#include <optional>
#include <unordered_set>

namespace quilvane {

namespace {

std::optional<std::string> BytesOfString(const PdfObject* value)
{
    if (!value || !(value->IsString() || value->IsHexString()) || !value->GetString().IsValid())
        return std::nullopt;
    return std::string(value->GetString().GetString(), value->GetString().GetLength());
}

} // namespace

QVPDFDestinations::QVPDFDestinations(const PdfObject* catalog) : by_name_(ValueAt(catalog, "Dests"))
{
    PDFObjects pending{ValueAt(ValueAt(catalog, "Names"), "Dests")};
    std::unordered_set<const PdfObject*> seen;
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        for (const auto* kid : ValuesOf(ValueAt(node, "Kids"))) {
            if (seen.insert(kid).second)
                pending.push_back(kid);
        }
        const auto pairs = ValuesOf(ValueAt(node, "Names"));
        // Stepping by one tolerates gaps, as ValuesOf() drops nulls. [(a) null (b) X] arrives as
        // (a) (b) X: b still finds X, and a gets a string, which find() rejects.
        for (std::size_t index = 1; index < pairs.size(); ++index) {
            if (const auto name = BytesOfString(pairs[index - 1]))
                by_string_.emplace(*name, pairs[index]);
        }
    }
}

const PdfObject* QVPDFDestinations::find(const PdfObject* destination) const
{
    if (destination && destination->IsName()) {
        destination = ValueAt(by_name_, destination->GetName());
    } else if (const auto name = BytesOfString(destination)) {
        const auto entry = by_string_.find(*name);
        destination = entry == by_string_.end() ? nullptr : entry->second;
    }
    // A named destination may be a dictionary that holds the array under D.
    if (const auto* wrapped = ValueAt(destination, "D"))
        destination = wrapped;
    // page_of() takes the first element unchecked and relies on the array not being empty.
    return destination && destination->IsArray() && !destination->GetArray().empty() ? destination : nullptr;
}

const PdfObject* QVPDFDestinations::page_of(const PdfObject* link) const
{
    const auto* action = ValueAt(link, "A");
    // Dest counts only where there is no GoTo action.
    const auto* destination = find(IsGoToAction(action) ? ValueAt(action, "D") : ValueAt(link, "Dest"));
    return destination ? Resolved(&destination->GetArray().front()) : nullptr;
}

bool IsGoToAction(const PdfObject* object)
{
    return IsName(ValueAt(object, "S"), "GoTo");
}

} // namespace quilvane
