// The addresses of a mail and the values of its header fields, written by a caller and passed on to a server.

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Crypto/QVBase64.h"
#include "FuzzInput.h"
#include "Network/QVMailFields.h"

using namespace quilvane;
using namespace quilvane::fuzz;

namespace {

/// The text that encoded words stand for.
std::string Decoded(std::string_view words)
{
    std::string text;
    for (std::size_t start = 0; (start = words.find("=?utf-8?B?", start)) != words.npos;) {
        start += 10;
        const auto end = words.find("?=", start);
        const auto bytes = Base64_Decode(words.substr(start, end - start));
        text.append(bytes.begin(), bytes.end());
    }
    return text;
}

/// The path of an address, which libcurl puts between angle brackets unless it begins with one, has only those two.
void CheckPath(const std::string& address)
{
    std::string path;
    try {
        path = strip_address(address);
    } catch (const QVPlugin_Exception& exception) {
        Expect(exception.code() == EINVAL && address.find_first_of("<>") != address.npos);
        return;
    }
    Expect(address.find(path) != address.npos);
    const auto command = path.starts_with('<') ? path : '<' + path + '>';
    Expect(command.find_first_of("<>", 1) == command.size() - 1 && command.ends_with('>'));
}

/// A list of recipients as a caller gives it: addresses separated by commas, on lines separated by carriage returns.
void CheckAddresses(std::string_view text)
{
    for (const auto& line : QVValueList<std::string>(text, true, false).values) {
        QVValueList<std::string> addresses;
        try {
            addresses = get_address_list(SingleMailLine(line));
        } catch (const QVPlugin_Exception& exception) { // A line break inside the line.
            Expect(exception.code() == EINVAL && line.find('\n') != line.npos);
            continue;
        }
        for (const auto& address : addresses.values) {
            Expect(!address.empty() && Trimmed(address) == address && line.find(address) != line.npos);
            CheckPath(address);
        }
        Expect(addresses.values.empty() == AddressField(addresses).empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckAddresses(text);

    // Encoded words stand for the whole text, and none cuts a character of it.
    if (IsValidUTF8(text)) {
        const auto words = EncodedWords(text);
        Expect(Decoded(words) == text);
        for (std::size_t start = 0; (start = words.find("=?utf-8?B?", start)) != words.npos; start += 10) {
            const auto end = words.find("?=", start + 10);
            Expect(IsValidUTF8(AsText(Base64_Decode(words.substr(start + 10, end - start - 10)))));
        }
    }

    // A field, which is one line, folds into lines no longer than they must be, at blanks, which they begin with.
    if (text.find_first_of(kLineBreaks) != text.npos)
        return 0;
    const auto folded = FoldedField(text);
    std::string unfolded;
    for (std::size_t start = 0; start <= folded.size();) {
        const auto end = std::min(folded.find("\r\n", start), folded.size());
        const auto line = std::string_view(folded).substr(start, end - start);
        Expect(line.size() <= kLongestMailLine || line.find(' ', 1) > kLongestMailLine);
        Expect(start == 0 || line.starts_with(' '));
        unfolded += line;
        start = end + 2;
    }
    Expect(unfolded == text);
    return 0;
}
