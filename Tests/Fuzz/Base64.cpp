// Base64 and hexadecimal digits, read from any text and written from any bytes.

#include "Core/QVText.h"
#include "Crypto/QVBase64.h"
#include "FuzzInput.h"

#include <optional>
#include <stdexcept>

using namespace quilvane;
using quilvane::fuzz::Expect;

namespace {

/// What Base64 reads back from `text`, if it reads it at all.
std::optional<Bytes> Decoded(std::string_view text)
{
    try {
        return Base64_Decode(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Bytes written in either alphabet read back as they were.
    for (const bool url : {false, true}) {
        const auto text = Base64_Encode(input, url);
        Expect(text.size() % 4 == 0);
        Expect(AsText(Decoded(text).value()) == input);
    }

    // A text that reads as bytes reads as the same bytes once those are written again.
    if (const auto bytes = Decoded(input))
        Expect(Decoded(Base64_Encode(*bytes)) == bytes);

    const auto hex = HexEncode(input, LetterCase::kUpper);
    Expect(AsText(HexDecode(hex)) == input && HexEncode(input, LetterCase::kLower) == ToLower(hex));
    try {
        const auto bytes = HexDecode(input);
        Expect(HexEncode(bytes, LetterCase::kLower) == ToLower(std::string(input)));
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
