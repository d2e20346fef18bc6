#pragma once

// What PoDoFo reads of a file as it loads it, checked before PoDoFo reads it: PoDoFo reads nested dictionaries by
// recursion without end, copies nested values again at every level, believes the length of an object stream whatever
// it is, and crashes on encryption dictionaries out of range. The checks follow PoDoFo's own parser through the file
// and read each token with PoDoFo's own tokenizer, so that they read the bytes that it will read, as it will read them.

#include "Core/QVBytes.h"

#include <podofo/podofo.h>

#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>

namespace quilvane {

/// The deepest nesting of arrays and dictionaries that a document may have: PoDoFo's own limit for arrays.
inline constexpr int kDeepestPDFNesting = 256;

/// PoDoFo looks for the last trailer only in the bytes just before the end of the file, and so misses one that holds a
/// long encryption dictionary. This appends a trailer that it finds, which refers to the table before the last one for
/// everything.
void AddFindableTrailer(Bytes& file);

/// The structure of a file as PoDoFo will read it.
class QVPDFStructure {
public:
    /// Throws PdfError for a file that PoDoFo could not read without ending the process, exhausting memory or taking
    /// far longer than its size warrants: nesting deeper than kDeepestPDFNesting, or reading and copying more than a
    /// budget in proportion to the file (both with the code that PoDoFo gives too deep arrays), streams of tables and
    /// objects that decode to more than the file's size warrants, a stream that runs past the end of the file, or an
    /// encryption dictionary that it would crash on; and where the checks cannot follow PoDoFo, such as more filters
    /// than they decode, with a code of PoDoFo's for it. `file` is what `device` reads.
    QVPDFStructure(const PoDoFo::PdfRefCountedInputDevice& device, std::string_view file);

    /// Whether PoDoFo read an object of this number from an object stream. The others that are not PoDoFo's parser
    /// objects are those that it added.
    bool from_object_stream(const PoDoFo::PdfReference& reference) const
    {
        return reference.GenerationNumber() == 0 && compressed_.contains(reference.ObjectNumber());
    }

    /// What the values of a file name in their references.
    struct Named {
        std::uint64_t highest = 0;
        std::set<PoDoFo::PdfReference> others;
    };

    /// Whether a value of the file may name this reference: none names a number above the highest that it names with
    /// generation 0, nor another generation than those it names.
    bool may_be_named(const PoDoFo::PdfReference& reference) const
    {
        return reference.GenerationNumber() == 0 ? reference.ObjectNumber() <= named_.highest
                                                 : named_.others.contains(reference);
    }

    /// The size of the buffer that PoDoFo's parser reads the tokens of objects into.
    std::size_t token_buffer() const { return token_buffer_; }

private:
    std::unordered_set<PoDoFo::pdf_objnum> compressed_;
    std::size_t token_buffer_ = 0;
    Named named_;
};

} // namespace quilvane
