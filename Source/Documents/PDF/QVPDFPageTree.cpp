/*
 * Walks a page tree with an explicit stack, handing inherited attributes down to each page, and
 * appends pages to a tree. Appending first counts the real pages by such a walk, then makes sure
 * that the root hands nothing down, and last sets the root's count.
 */
#include "Documents/PDF/QVPDFPageTree.h"

#include <algorithm>
#include <unordered_set>

namespace quilvane {

using namespace PoDoFo;

namespace {

void Adopt(PdfObject& node, PdfObject& kid)
{
    // Both directions are set here, but not the count, which is left to the caller.
    node.MustGetIndirectKey("Kids")->GetArray().push_back(kid.Reference());
    kid.GetDictionary().AddKey("Parent", node.Reference());
}

/// The root of the page tree, after putting a new one above a root that has something to hand down.
PdfObject& PlainRoot(PdfMemDocument& document)
{
    auto& root = *document.GetCatalog()->MustGetIndirectKey("Pages");
    // An appended page without a Rotate of its own, for example, would otherwise take on the
    // root's.
    if (std::ranges::none_of(kInheritedKeys, [&](auto key) { return ValueAt(&root, key); }))
        return root;

    auto& above = *document.GetObjects().CreateObject("Pages");
    above.GetDictionary().AddKey("Kids", PdfArray());
    Adopt(above, root);
    document.GetCatalog()->GetDictionary().AddKey("Pages", above.Reference());
    return above;
}

} // namespace

QVPDFPageTree::QVPDFPageTree(const PdfMemDocument& document)
{
    std::vector<QVPDFPage> pending{{ValueAt(document.GetCatalog(), "Pages"), {}}};
    std::unordered_set<const PdfObject*> seen;
    while (!pending.empty()) {
        // This is a copy, since pushing kids may move the stack's elements.
        auto node = pending.back();
        pending.pop_back();
        if (!node.object || !node.object->IsDictionary())
            throw PdfError(ePdfError_PageNotFound);
        for (std::size_t index = 0; index < kInheritedKeys.size(); ++index) {
            if (const auto* own = ValueAt(node.object, kInheritedKeys[index]))
                node.attributes[index] = own;
        }

        const auto* kids = ValueAt(node.object, "Kids");
        // A node without kids is a page unless it calls itself a tree node, whatever else its type
        // says.
        if (!kids && !IsName(ValueAt(node.object, "Type"), "Pages")) {
            pages.push_back(node);
            continue;
        }
        // Meeting the same array of kids again means a loop or a shared branch, and both are
        // refused.
        if (!kids || !kids->IsArray() || !seen.insert(kids).second)
            throw PdfError(ePdfError_BrokenFile);
        nodes.push_back(node.object);
        const auto& array = kids->GetArray();
        // Kids are pushed last to first, so that [A B C] is popped as A, B, C and the pages keep
        // their order.
        for (auto kid = array.rbegin(); kid != array.rend(); ++kid) {
            // The elements of an array that has grown no longer know their document.
            const auto* object = kid->IsReference() ? document.GetObjects().GetObject(kid->GetReference()) : &*kid;
            pending.push_back({Resolved(object), node.attributes});
        }
    }
}

void AddToPageTree(PdfMemDocument& document, const std::vector<PdfObject*>& pages)
{
    // A broken tree throws here, before the tree is changed.
    const auto count = QVPDFPageTree(document).pages.size() + pages.size();
    auto& root = PlainRoot(document);
    for (auto* page : pages)
        Adopt(root, *page);
    root.GetDictionary().AddKey("Count", static_cast<pdf_int64>(count));
}

} // namespace quilvane
