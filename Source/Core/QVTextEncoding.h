#pragma once

// Text inside the plug-in is UTF-8. The thread's encoding applies only where text becomes bytes or bytes become text.
// A name that iconv does not know, and input that ends inside a character, throw the system's error number.

#include "Core/QVBytes.h"

#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvane {

inline const std::string kUTF8 = "UTF-8";

/// The calling thread's encoding, by its iconv name.
extern thread_local std::string g_text_encoding;

/// Reads `data` as `from`; if it is not that, as UTF-8; and failing that as UTF-16, which is big-endian unless a byte
/// order mark says otherwise. Gives nothing when it is none of them.
std::optional<std::string> ConvertTextEncoding(ByteView data, const std::string& to, const std::string& from);

/// The same, but data that cannot be read throws kInvalidUTF8Error.
std::string ConvertTextToUTF8(ByteView data, const std::string& from);

/// The bytes of UTF-8 text in the thread's encoding. Throws EILSEQ for text that the encoding cannot express.
/// Bytes that are to follow `earlier` ones, of which the first four suffice, take their byte order and get no mark.
std::string EncodeText(std::string text, std::string_view earlier = {});

/// Whether a text in the thread's encoding begins with a mark, as one in "UTF-16" does.
bool EncodingWritesMark();

/// One iconv conversion, with its shift state.
class QVIconv {
public:
    QVIconv(const std::string& to, const std::string& from);
    ~QVIconv();
    QVIconv(const QVIconv&) = delete;
    QVIconv& operator=(const QVIconv&) = delete;

    /// Moves what converts from the front of `input` to the end of `output`. Answers 0 when that was all of it, EINVAL
    /// when the rest is the beginning of a character, and EILSEQ when it cannot be converted.
    int convert(std::string_view& input, std::string& output);
    /// Writes what is held back, and returns to the initial state.
    void finish(std::string& output);

private:
    int run(char** input, std::size_t* input_left, std::string& output);

    iconv_t descriptor_;
};

/// Converts a text in pieces, by the rules of ConvertTextEncoding.
class QVTextConverter {
public:
    /// `beginning` is at least the first four bytes of the text; a byte order mark there holds for every piece.
    QVTextConverter(std::string to, const std::string& from, std::string_view beginning);

    /// Converts `piece`, which begins at `offset` in the text, and removes it from the view. Unless it is the `last`, a
    /// character that the end of the piece cuts stays in the view. What of it lies within a byte order mark is skipped.
    std::optional<std::string> convert(std::string_view& piece, std::uint64_t offset, bool last);

    /// Whether pieces can be converted in any order, which needs an encoding whose characters show where they begin.
    bool is_self_synchronising() const;
    /// For such an encoding: how much of a piece, taken at a multiple of four, belongs to a character before it.
    std::size_t bytes_of_earlier_character(std::string_view piece) const;

private:
    struct Candidate {
        std::string encoding;
        std::size_t mark_size = 0;
        std::optional<QVIconv> conversion; ///< Opened when first needed.
    };

    std::string to_;
    Candidate candidates_[3];
};

} // namespace quilvane
