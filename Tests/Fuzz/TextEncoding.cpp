// Bytes in an encoding read as UTF-8 text, and UTF-8 text written in an encoding.

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Core/QVTextEncoding.h"
#include "Encodings.h"
#include "FuzzInput.h"

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

/// iconv's own, strict, judgement.
bool IconvReadsAsUTF8(std::string_view text)
{
    std::string ignored;
    QVIconv conversion("UTF-32LE", kUTF8);
    return conversion.convert(text, ignored) == 0 && text.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    g_text_encoding = input.pick(kEncodings);
    const auto bytes = input.rest();
    Expect(IsValidUTF8(bytes) == IconvReadsAsUTF8(bytes));

    try {
        // iconv reads sequences beyond U+10FFFF as UTF-8 and passes them on; the result writer refuses them.
        if (const auto text = ConvertTextEncoding(bytes, kUTF8, g_text_encoding))
            Expect(IsValidUTF8(*text) || *text == bytes);
    } catch (const QVPlugin_Exception&) { // Bytes that end inside a character.
    }

    // Text that the encoding can express reads back as it was, or in Unicode's encodings and Latin-1 exactly so; in
    // others, iconv reads some bytes as characters that look alike. It writes an escape as it is, though in an
    // encoding with shift states that begins a sequence.
    if (IsValidUTF8(bytes) && bytes.find('\x1B') == bytes.npos) {
        std::string encoded;
        try {
            encoded = EncodeText(std::string(bytes));
        } catch (const QVPlugin_Exception&) {
            return 0;
        }
        const auto decoded = ConvertTextToUTF8(encoded, g_text_encoding);
        if (StartsWithIgnoringCase(g_text_encoding, "UTF") || g_text_encoding == "ISO-8859-1")
            Expect(decoded == bytes);
        else
            Expect(EncodeText(decoded) == encoded);
    }
    return 0;
}
