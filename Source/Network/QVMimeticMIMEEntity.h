#pragma once

#include <mimetic/mimeentity.h>

#include <memory>
#include <string>

namespace quilvane {

/// A mail or one of its parts. It writes its fields as they were given, and CR LF whatever line end is asked for.
///
/// mimetic's multipart entities are avoided: making one seeds the host's rand() and races on static state.
class QVMimeticMIMEEntity : public mimetic::MimeEntity {
public:
    /// A multipart entity with a random boundary.
    explicit QVMimeticMIMEEntity(const std::string& multipart_subtype);
    /// A part with a body, which is written as it is.
    QVMimeticMIMEEntity(const std::string& content_type, std::string content);
    QVMimeticMIMEEntity(const QVMimeticMIMEEntity&) = delete;
    QVMimeticMIMEEntity& operator=(const QVMimeticMIMEEntity&) = delete;

    void add_field(const std::string& name, const std::string& value);
    void add_part(std::unique_ptr<QVMimeticMIMEEntity> part);

    std::string as_string() const;

private:
    std::ostream& write(std::ostream& out, const char* line_end) const override;

    std::string boundary_;
};

} // namespace quilvane
