/*
 * Turns the pieces of a mail into MIME text. The constructor and the setters parse the addresses
 * and store finished header fields; build_message() makes the tree when as_string() asks for it: a
 * "mixed" root with the fields, then the text, with any HTML beside it as an alternative, then a
 * Base64 part for each attachment. The attached files are read only then, so they must stay in
 * place until as_string() returns.
 */
#include "Network/QVSMTPEmailMessage.h"

#include "Core/QVError.h"
#include "Core/QVFileContents.h"
#include "Core/QVText.h"
#include "Crypto/QVBase64.h"
#include "Network/QVLocalTime.h"
#include "Network/QVMailFields.h"
#include "Network/QVMimeticMIMEEntity.h"
#include "Network/QVTransferSettings.h"

#include <boost/filesystem/exception.hpp>

#include <algorithm>

namespace quilvane {

namespace {

using Entity = std::unique_ptr<QVMimeticMIMEEntity>;

QVSMTPEmailMessage::Addresses AddressesOfLines(const std::string& text)
{
    QVSMTPEmailMessage::Addresses addresses;
    const QVValueList<std::string> lines(text, true, false);
    for (const auto& line : lines.values)
        addresses.append(get_address_list(SingleMailLine(line)));
    return addresses;
}

Entity Base64Part(const std::string& content_type, ByteView bytes)
{
    // 57 bytes make 76 Base64 characters (57 / 3 * 4), the longest line that MIME allows. Being a
    // multiple of 3, 57 leaves padding to the last line alone.
    constexpr std::size_t kBytesPerLine = 57;
    constexpr std::size_t kLineSize = 76 + 2;
    std::string lines;
    // One line is added for a rest: 100 bytes take 100 / 57 + 1 = 2 lines, so 156 characters are
    // reserved.
    lines.reserve((bytes.size() / kBytesPerLine + 1) * kLineSize);
    while (!bytes.empty()) {
        const auto line = bytes.first(std::min(bytes.size(), kBytesPerLine));
        lines.append(Base64_Encode(line)).append("\r\n");
        bytes = bytes.subspan(line.size());
    }

    auto part = std::make_unique<QVMimeticMIMEEntity>(content_type, std::move(lines));
    part->add_field("Content-Transfer-Encoding", "base64");
    return part;
}

bool HasOverlongLine(std::string_view text)
{
    // The transfer doubles a full stop that begins a line.
    for (std::size_t start = 0; start < text.size();) {
        // Lines end in CR LF here, hence the 2 below. Without a "\r" find() gives npos, the rest
        // of the text is the line, and start then passes the end.
        const auto line = text.substr(start, text.find('\r', start) - start);
        if (line.size() + line.starts_with('.') > kLongestMailLine)
            return true;
        start += line.size() + 2;
    }
    return false;
}

Entity TextPart(const std::string& subtype, const std::string& text)
{
    const auto content_type = "text/" + subtype + FieldParameter("charset", "utf-8");
    // Base64 breaks the text into short lines and so keeps the long one intact for the reader.
    if (HasOverlongLine(text))
        return Base64Part(content_type, text);
    return std::make_unique<QVMimeticMIMEEntity>(content_type, text);
}

Entity TextOrAlternatives(const std::string& text, const std::string& html)
{
    if (html.empty())
        return TextPart("plain", text);
    auto alternatives = std::make_unique<QVMimeticMIMEEntity>("alternative");
    // Plain text goes first, because mail readers prefer the last alternative that they can show.
    alternatives->add_part(TextPart("plain", text));
    alternatives->add_part(TextPart("html", html));
    return alternatives;
}

Bytes ReadAttachment(const Path& path)
try {
    return ReadFileAsBinary(path);
} catch (const boost::filesystem::filesystem_error& error) {
    throw QVPlugin_Exception(error.code().value());
}

Entity AttachmentPart(const QVAttachment& attachment)
{
    const auto name = SingleMailLine(attachment.path.filename().native());
    const auto given_type = SingleMailLine(attachment.content_type);
    // A parameter follows the type, so a separator left at its end would come twice: "text/csv; "
    // becomes "text/csv".
    const auto type = Trimmed(given_type, "; \t");

    auto part = Base64Part(std::string(type.empty() ? kDefaultAttachmentType : type) + FieldParameter("name", name),
                           ReadAttachment(attachment.path));
    part->add_field("Content-Disposition", "attachment" + FieldParameter("filename", name));
    return part;
}

} // namespace

QVSMTPEmailMessage::QVSMTPEmailMessage(const std::string& from, const std::string& to, const std::string& subject,
                                       const std::string& text)
{
    auto custom_fields = std::exchange(g_smtp_custom_headers, {});
    custom_fields["Date"] = LocalTimeAsText("%w, %e %b %Y %H:%M:%S %Z");

    from_ = get_address_list(SingleMailLine(from));
    to_ = AddressesOfLines(to);
    // The entity writes its body as it is and HasOverlongLine() looks for CR LF, so line ends are
    // settled here.
    text_ = WithCRLFLineEnds(text) + "\r\n\r\n";
    fields_ = {{"To", AddressField(to_)},
               {"From", AddressField(from_)},
               {"Subject", EncodedWords(subject)},
               {"MIME-Version", "1.0"}};
    fields_.insert(fields_.end(), custom_fields.begin(), custom_fields.end());
}

void QVSMTPEmailMessage::set_cc_addresses(const std::string& cc)
{
    cc_ = AddressesOfLines(cc);
    set_address_field("Cc", cc_);
}

void QVSMTPEmailMessage::set_bcc_addresses(const std::string& bcc)
{
    // No field is added, so the mail does not show these addresses; they serve the transfer's
    // recipient list alone.
    bcc_ = AddressesOfLines(bcc);
}

void QVSMTPEmailMessage::set_reply_to(const std::string& reply)
{
    set_address_field("Reply-To", get_address_list(SingleMailLine(reply)));
}

void QVSMTPEmailMessage::set_html_alternative(const std::string& html)
{
    html_ = WithCRLFLineEnds(html);
}

/// Takes the place of a custom field of that name, unless there is no address.
void QVSMTPEmailMessage::set_address_field(const std::string& name, const Addresses& addresses)
{
    if (addresses.values.empty())
        return;
    // Without regard to case, a custom "reply-to" gives way too, and so does the field of an
    // earlier call.
    const auto same_name = [&](const auto& field) { return EqualsIgnoringCase(field.first, name); };
    if (const auto earlier = std::ranges::find_if(fields_, same_name); earlier != fields_.end())
        fields_.erase(earlier);
    fields_.emplace_back(name, AddressField(addresses));
}

Entity QVSMTPEmailMessage::build_message() const
{
    auto message = std::make_unique<QVMimeticMIMEEntity>("mixed");
    for (const auto& [name, value] : fields_)
        message->add_field(name, value);
    message->add_part(TextOrAlternatives(text_, html_));
    for (const auto& attachment : attachments_)
        message->add_part(AttachmentPart(attachment));
    return message;
}

std::string QVSMTPEmailMessage::as_string() const
{
    return build_message()->as_string();
}

} // namespace quilvane
