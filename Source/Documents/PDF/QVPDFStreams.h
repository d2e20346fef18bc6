#pragma once

#include <boost/interprocess/streams/bufferstream.hpp>
#include <podofo/podofo.h>

#include <functional>
#include <string_view>

namespace quilvane {

namespace detail {
struct ViewStream {
    boost::interprocess::ibufferstream stream;
};
} // namespace detail

/// PoDoFo's input device over bytes that outlive it, which PoDoFo's own device would copy.
class ViewDevice : detail::ViewStream, public PoDoFo::PdfInputDevice {
public:
    explicit ViewDevice(std::string_view bytes) : ViewStream{{bytes.data(), bytes.size()}}, PdfInputDevice(&stream) {}
};

/// Compression applied twice lets a kilobyte stand for hours of reading: this is as much as one call decodes.
inline constexpr std::size_t kMostDecodedPDFBytes = std::size_t{1} << 30;

/// PoDoFo believes the length that a stream states, and so silently cuts it short or lets it run on into other objects.
/// This measures such streams by their closing keyword, as viewers do; reading one that has none throws PdfError.
/// Belongs right after loading. `device` is the one that the document reads `file` through, and `token_buffer` the
/// size of the buffer that its parser read tokens into.
void MendStreamLengths(PoDoFo::PdfMemDocument& document, const PoDoFo::PdfRefCountedInputDevice& device,
                       std::string_view file, std::size_t token_buffer);

/// Which parameters each filter of a stream decodes with.
enum class DecodeParameters {
    /// Those that the format gives: one dictionary for all, or an element of an array each, resolved.
    Stated,
    /// Those that PoDoFo's parser gives as it loads a document: a direct DecodeParms dictionary for all, and where
    /// there is none, the stream's own dictionary.
    Loading,
};

/// Gives `sink` the decoded content of a stream in pieces. The filters run one after the other on small pieces, so that
/// decoding stops soon after `decoded`, which counts what every stream of a call has given, passes a gigabyte, however
/// many times the content was compressed. Throws PdfError for damage, at the limit, and for an object without a stream.
void DecodeStream(const PoDoFo::PdfObject& object, std::size_t& decoded,
                  const std::function<void(std::string_view)>& sink,
                  DecodeParameters parameters = DecodeParameters::Stated);

} // namespace quilvane
