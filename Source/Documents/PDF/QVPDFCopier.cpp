/*
 * Copies objects from one document to another with a worklist instead of recursion along
 * references. The constructor gives the chosen pages their target objects, settles what must stay
 * behind, then fills the pages. Where a value refers to an object, refer_to() yields a reference
 * to its copy, or null, and queues the object on first sight; fill_pending() works off the queue.
 * The map of copies lasts as long as the copier, so bookmarks and form values copied later share
 * objects with the pages.
 */
#include "Documents/PDF/QVPDFCopier.h"

#include <algorithm>

namespace quilvane {

using namespace PoDoFo;

namespace {

/// Adds a page, its annotations and the form fields that those show.
void AddWithAnnotations(const QVPDFPage& page, std::unordered_set<const PdfObject*>& objects)
{
    objects.insert(page.object);
    for (const auto* annotation : ValuesOf(ValueAt(page.object, "Annots"))) {
        // The climb stops at an object already in the set, which ends loops of parents and avoids
        // walking up twice from two widgets of one field.
        while (annotation && objects.insert(annotation).second)
            annotation = ValueAt(annotation, "Parent");
    }
}

void AddUnlessNull(PdfDictionary& dictionary, const PdfName& key, const PdfVariant& value)
{
    // A null stands for something left out, so its key is left out too.
    if (!value.IsNull())
        dictionary.AddKey(key, value);
}

} // namespace

QVPDFCopier::QVPDFCopier(const PdfMemDocument& source, const QVPDFPageTree& tree, std::span<const QVPDFPage> chosen,
                         PdfVecObjects& target)
    : target_(target), destinations_(source.GetCatalog()), copies_all_(chosen.size() == tree.pages.size())
{
    // All pages get their numbers first, since they may refer to each other.
    for (const auto& page : chosen) {
        pages_.push_back(target_.CreateObject("Page"));
        // A page that the tree lists twice gets two objects. References lead to the first, because
        // emplace() keeps an existing entry.
        copies_.emplace(page.object, pages_.back());
        chosen_pages_.insert(page.object);
    }

    // A reference to a tree node or the catalog would otherwise pull in the rest of the document.
    // The set must be complete before the first page is filled, as refer_to() consults it.
    left_out_.insert(tree.nodes.begin(), tree.nodes.end());
    left_out_.insert({source.GetCatalog(), ValueAt(source.GetCatalog(), "StructTreeRoot")});
    if (!copies_all_)
        leave_out_others(tree, chosen);

    for (std::size_t index = 0; index < chosen.size(); ++index)
        fill_page(*pages_[index], chosen[index]);
    fill_pending();
}

PdfObject* QVPDFCopier::copy_bookmark(const PdfObject& bookmark)
{
    // page_of() is null for a bookmark that leads to no page here, such as one with a web address,
    // so it is dropped unless all pages are copied.
    if (!copies_all_ && !chosen_pages_.contains(destinations_.page_of(&bookmark)))
        return nullptr;

    auto* copy = target_.CreateObject();
    // The keys that link to other bookmarks are not taken, because the caller chains the copies
    // anew.
    for (const auto key : {"Title", "Dest", "A", "C", "F"}) {
        if (const auto* value = ValueAt(&bookmark, key))
            AddUnlessNull(copy->GetDictionary(), key, copy_entry(bookmark, key, *value));
    }
    fill_pending();
    return copy;
}

PdfVariant QVPDFCopier::copy(const PdfObject& value)
{
    const auto copied = copy_value(value);
    fill_pending();
    return copied;
}

const PdfObject* QVPDFCopier::copy_of(const PdfObject* object) const
{
    const auto entry = copies_.find(object);
    return entry == copies_.end() ? nullptr : entry->second;
}

void QVPDFCopier::leave_out_others(const QVPDFPageTree& tree, std::span<const QVPDFPage> chosen)
{
    // The chosen pages go in as well, and their objects come out again below, so a field shown on
    // both a chosen and another page is kept.
    for (const auto& page : tree.pages)
        AddWithAnnotations(page, left_out_);

    std::unordered_set<const PdfObject*> kept;
    for (const auto& page : chosen)
        AddWithAnnotations(page, kept);
    for (const auto* object : kept) {
        const auto* page = IsName(ValueAt(object, "Subtype"), "Link") ? destinations_.page_of(object) : nullptr;
        // With pages 2 and 3 of five chosen, a link from 2 to 3 is copied and one from 2 to 5 is
        // not. A destination may hold a number in place of a page, and such a link stays.
        const bool leads_away = page && page->IsDictionary() && !chosen_pages_.contains(page);
        if (!leads_away)
            left_out_.erase(object);
    }
}

void QVPDFCopier::fill_page(PdfObject& copy, const QVPDFPage& page)
{
    auto& entries = copy.GetDictionary();
    for (const auto& [key, value] : page.object->GetDictionary()) {
        // The beads (B) of an article run on through the other pages.
        if (key != "Parent" && key != "Resources" && key != "B")
            AddUnlessNull(entries, key, copy_entry(*page.object, key, *value));
    }
    // The attributes hold the page's own value or the nearest inherited one. A value that several
    // pages inherit becomes one object that they share, since copies are found by address.
    for (std::size_t index = 0; index < kInheritedKeys.size(); ++index) {
        const PdfName key = kInheritedKeys[index];
        const auto* value = page.attributes[index];
        if (!entries.HasKey(key))
            AddUnlessNull(entries, key, key == "Resources" ? copy_resources(*page.object, value) : refer_to(value));
    }
}

void QVPDFCopier::fill_pending()
{
    while (!pending_.empty()) {
        const auto& object = *pending_.back();
        // Popping comes before copying, as copy_value() may push further objects.
        pending_.pop_back();
        auto& copy = *copies_.at(&object);
        copy.PdfVariant::operator=(copy_value(object)); // PdfObject's own assignment would drop the object's number.
        if (object.HasStream())
            dynamic_cast<PdfMemStream&>(*copy.GetStream()) = *object.GetStream(); // The two share their bytes.
    }
}

PdfVariant QVPDFCopier::refer_to(const PdfObject* object)
{
    if (!object || left_out_.contains(object))
        return PdfVariant::NullValue;
    // An object refused below keeps a null entry, which copy_of() reports as not copied. Chosen
    // pages already have their entries, so the test for stray pages does not reach them.
    auto& copy = copies_[object];
    if (!copy) {
        // Pages that are in no tree any more, and the logical structure, hold text that the chosen pages do not show.
        const auto* type = ValueAt(object, "Type");
        if (IsName(type, "Page") || IsName(type, "StructElem"))
            return PdfVariant::NullValue;
        copy = target_.CreateObject();
        // The entry is set before the object is filled, so two objects that refer to each other
        // both find a copy and the work ends.
        pending_.push_back(object);
    }
    return copy->Reference();
}

PdfVariant QVPDFCopier::copy_value(const PdfObject& value)
{
    if (value.IsReference())
        return refer_to(Resolved(&value));
    if (value.IsArray()) {
        PdfArray array;
        // Nulls stay in an array because positions count: [page /Fit] becomes [null /Fit] when its
        // page is left out.
        for (const auto& element : value.GetArray())
            array.push_back(copy_value(element));
        return array;
    }
    if (value.IsDictionary()) {
        PdfDictionary dictionary;
        for (const auto& [key, entry] : value.GetDictionary())
            AddUnlessNull(dictionary, key, copy_entry(value, key, *entry));
        return dictionary;
    }
    return value;
}

PdfVariant QVPDFCopier::copy_entry(const PdfObject& dictionary, const PdfName& key, const PdfObject& value)
{
    const auto* resolved = Resolved(&value);
    if (key == "Resources")
        return copy_resources(dictionary, resolved);
    if (key == "SD" && IsGoToAction(&dictionary)) // The same destination again, in the logical structure.
        return PdfVariant::NullValue;

    // Names stay behind in the source, and in the target they could mean something else.
    if (key == "Dest" || (key == "D" && IsGoToAction(&dictionary))) {
        if (const auto* destination = destinations_.find(resolved))
            return refer_to(destination);
    }

    // These lists may not have gaps.
    if ((key == "Annots" || key == "Kids") && resolved && resolved->IsArray()) {
        PdfArray members;
        // A member written directly in the list becomes an object of its own in the target.
        for (const auto* member : ValuesOf(resolved)) {
            if (const auto reference = refer_to(member); !reference.IsNull())
                members.push_back(reference);
        }
        return members;
    }
    return copy_value(value);
}

PdfVariant QVPDFCopier::copy_resources(const PdfObject& user, const PdfObject* resources)
{
    if (copies_all_ || !resources || !resources->IsDictionary())
        return refer_to(resources);

    PdfDictionary kinds;
    // Each user gets its own dictionary with just the entries reported for it, while the resources
    // themselves go through refer_to() and stay shared.
    for (const auto& [kind, used] : resources_.used(user, *resources)) {
        PdfDictionary names;
        for (const auto& [name, resource] : used)
            AddUnlessNull(names, name, refer_to(resource));
        kinds.AddKey(kind, names);
    }
    return kinds;
}

} // namespace quilvane
