/*
 * Builds a mail as a tree of entities and writes it as text: fields and parts are added first,
 * then as_string() writes the root, and write() streams the parts in turn.
 */
#include "Network/QVMimeticMIMEEntity.h"

#include "Core/QVPlatform.h"
#include "Network/QVMailFields.h"

#include <sstream>

namespace quilvane {

QVMimeticMIMEEntity::QVMimeticMIMEEntity(const std::string& multipart_subtype)
    : boundary_("=_" + HexEncode(RandomBytes(16), LetterCase::kLower))
{
    add_field("Content-Type", "multipart/" + multipart_subtype + FieldParameter("boundary", boundary_));
}

QVMimeticMIMEEntity::QVMimeticMIMEEntity(const std::string& content_type, std::string content)
{
    add_field("Content-Type", content_type);
    body().swap(content);
}

void QVMimeticMIMEEntity::add_field(const std::string& name, const std::string& value)
{
    header().emplace_back(name, value);
}

void QVMimeticMIMEEntity::add_part(std::unique_ptr<QVMimeticMIMEEntity> part)
{
    // The slot is made before release(), so that the unique_ptr still owns the part if the list
    // cannot grow.
    auto& place = body().parts().emplace_back();
    place = part.release(); // mimetic's destructor deletes the parts.
}

std::string QVMimeticMIMEEntity::as_string() const
{
    std::ostringstream out(std::string(size(), '\0')); // A growing buffer would hold large attachments once more.
    // Otherwise a failure inside the stream would only set a flag, and a cut-off mail would be
    // returned.
    out.exceptions(std::ios::badbit);
    write(out, nullptr);
    return std::move(out).str();
}

std::ostream& QVMimeticMIMEEntity::write(std::ostream& out, const char*) const
{
    for (const auto& field : header())
        out << FoldedField(field.name() + ": " + field.value()) << "\r\n";

    if (boundary_.empty())
        return out << "\r\n" << body() << std::flush;
    // The CR LF before the first boundary is also the empty line that ends the fields.
    for (const auto* const part : body().parts())
        out << "\r\n--" << boundary_ << "\r\n" << *part;
    return out << "\r\n--" << boundary_ << "--\r\n" << std::flush;
}

} // namespace quilvane
